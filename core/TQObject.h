// The reference-counted, named root object of the class library.
//
// A TQObject starts with a count of 0 and belongs to its creator until a
// holder takes the first reference (Acquire). Every holder gives its
// reference back with Release; the release that finds a count of 1 or less
// destroys the object through Destroy. Objects that are held are never
// deleted directly.
//
// The count is a plain integer: an object is held and released on one
// thread or under its owner's lock.
#pragma once

#include <stdint.h>

// First, so that windows.h maps GetClassName to GetClassNameA in every
// translation unit alike (declaration, definition and vtables of kinds
// that include Windows headers themselves).
#include "core/TQPlatform.h"
#include "core/text/TQString.h"

class TQObject {
public:
    // A null name gives the default name (MakeDefaultName); any other text,
    // the empty one included, is copied.
    explicit TQObject(const char* name = nullptr);
    // A name without data gives the default name; otherwise the name shares
    // the given string (an empty but non-null name stays empty).
    explicit TQObject(TQString name);
    // A copy is a new object: it shares the name and starts with count 0.
    TQObject(const TQObject& other);
    // Copies the name only; the count belongs to this object's holders.
    TQObject& operator=(const TQObject& other);
    virtual ~TQObject();

    // A shared copy of the name.
    virtual TQString GetName() const;
    // The name becomes a shared copy of the given string.
    virtual void SetName(TQString newName);
    // The name becomes a fresh copy of the text; null gives the empty (but
    // non-null) name.
    virtual void SetNameText(const char* text);
    // "class " followed by the name of the object's most derived class.
    virtual TQString GetClassName() const;
    // Deletes the object. A releasing holder calls it when the count runs
    // out; context is what that holder passed to Release (null for plain
    // holders), for kinds that need help to tidy up before they go.
    virtual void Destroy(void* context);

    // "Object-%d" with the program-wide object counter, which then advances.
    static TQString MakeDefaultName();

    // Takes one reference.
    void Acquire() { ++refCount; }
    // Gives one reference back; when the count was 1 or less before, the
    // object is destroyed (Destroy(context)) and must not be touched again.
    void Release(void* context = nullptr);
    // The number of holders.
    int32_t GetRefCount() const { return refCount; }

protected:
    TQString name;
    int32_t refCount;
};
