// The array whose element store can be shared by several arrays.
//
// A TQArrayObject keeps no record of its own: its record lives in an
// ArrayStorageObject, a TQObject that every array pointing into it holds
// one reference on. Share makes another array point at the same store, so
// both see the same elements and every later change made through either,
// size changes included; nothing is copied on write. Clear (and the
// destructor) give the array's reference back; the last array to let go
// destroys the elements with its own element operations and deletes the
// store.
//
// Stores are named "TQArrayObject-%d" with a counter kept per element type
// (starting at 0). The reference count is a plain integer: arrays sharing a
// store stay on one thread or under their owner's lock.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"

// The counter behind the store names of one element type.
template <typename T>
struct TQArrayObjectNameCounter {
    static inline int32_t next = 0;
};

template <typename T, typename A = typename TQArrayElementTraits<T>::Argument>
class TQArrayObject : public TQArrayBase<T, A> {
    typedef TQArrayBase<T, A> Base;

public:
    // The shared store: the TQObject part (name, references) followed by
    // the storage record.
    class ArrayStorageObject : public TQObject, public Base::ArrayStorage {
    public:
        ArrayStorageObject() : TQObject(FormatString("TQArrayObject-%d", TQArrayObjectNameCounter<T>::next))
        {
            ++TQArrayObjectNameCounter<T>::next;
            this->data = nullptr;
            this->count = 0;
            this->capacity = 0;
            this->growStep = 0;
        }

        // Called by the release that lets the store go; context is the
        // releasing array, which lends its element operations. Destroys the
        // elements, frees the block and deletes the store.
        void Destroy(void* context) override
        {
            TQArrayObject* array = static_cast<TQArrayObject*>(context);
            if (this->data) {
                if (array) {
                    array->DestroyRange(this->data, this->count, nullptr);
                    array->FreeStorage(this->data);
                } else {
                    Base::DestroyElements(this->data, this->count, nullptr);
                    Base::FreeBlock(this->data);
                }
            }
            this->data = nullptr;
            this->count = 0;
            this->capacity = 0;
            delete this;
        }
    };

    TQArrayObject() {}
    // Copying is an explicit choice between Share and Copy.
    TQArrayObject(const TQArrayObject&) = delete;
    TQArrayObject& operator=(const TQArrayObject&) = delete;
    ~TQArrayObject() override { Clear(); }

    // Gives this array's reference on its store back and detaches it,
    // whatever the count; the elements go with the last reference.
    void Clear() override
    {
        ArrayStorageObject* store = GetStorageObject();
        if (!store) return;
        this->storage = nullptr;
        store->Release(this);
    }

    // Makes this array use other's store (none when other has none yet; the
    // next size change of either array then creates a store of its own).
    void Share(const TQArrayObject& other)
    {
        ArrayStorageObject* store = other.GetStorageObject();
        if (store) store->Acquire();
        Clear();
        this->storage = store;
    }

    // The store this array points into, or null.
    ArrayStorageObject* GetStorageObject() const { return static_cast<ArrayStorageObject*>(this->storage); }

protected:
    // Creates a fresh store with this array's reference on it.
    bool AttachStorage() override
    {
        ArrayStorageObject* store = new (std::nothrow) ArrayStorageObject();
        if (!store) return false;
        store->Acquire();
        this->storage = store;
        return true;
    }
};
