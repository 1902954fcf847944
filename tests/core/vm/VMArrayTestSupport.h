// Helpers of the VM array and object tests: a keyed test value that counts
// its live instances and has a stream form, a value array of them whose
// block requests are recorded (or refused), and memory-stream helpers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"
#include "core/vm/VMBase.h"
#include "core/vm/VMValueArray.h"

namespace vmtest {

// A counted value with an int32 key: GetHash, ToInt64 and ToDouble answer
// the key, Compare orders by it, Equals compares it. Stream form: the key
// as one int32.
class KeyValue : public VMValue {
public:
    static inline int live = 0;
    static const uint32_t kTypeId = 0x4B455931u;

    explicit KeyValue(int32_t k = 0) : key(k) { ++live; }

    uint32_t GetTypeId() const override { return kTypeId; }
    bool IsKindOf(uint32_t typeId) const override { return typeId == kTypeId; }
    uint32_t GetHash() const override { return static_cast<uint32_t>(key); }
    int64_t ToInt64() const override { return key; }
    double ToDouble() const override { return key; }
    int32_t Compare(const VMBase* other) const override
    {
        if (!other || !other->IsKindOf(kTypeId)) return -1;
        const int32_t k = static_cast<const KeyValue*>(other)->key;
        return key < k ? -1 : (key > k ? 1 : 0);
    }
    bool Equals(const VMBase* other) const override
    {
        return other && other->IsKindOf(kTypeId) && static_cast<const KeyValue*>(other)->key == key;
    }
    void ReadFrom(TQFile* stream) override
    {
        if (stream->GetReadStatus()) key = stream->ReadInt32(0);
    }
    bool WriteTo(TQFile* stream) const override { return stream->WriteInt32(key); }
    VMValue* Clone(bool) override { return new KeyValue(key); }
    int32_t RefCount() const { return refCount_; }

    int32_t key;

protected:
    ~KeyValue() override { --live; }
};

inline VMValue* NewKeyValue()
{
    return new KeyValue(-1);
}

// A value array of KeyValue entries (factory: key -1, or none) whose block
// requests are recorded and can be refused.
class KeyArray : public VMValueArray {
public:
    explicit KeyArray(bool withFactory = false) : VMValueArray(withFactory ? NewKeyValue : nullptr) {}

    uint32_t GetTypeId() const override { return 0x4B415252u; }
    bool IsKindOf(uint32_t typeId) const override
    {
        return typeId == 0x4B415252u || typeId == kVMTypeIdValueArray;
    }

    bool refuse = false;
    size_t largestBlock = 0;

protected:
    ~KeyArray() override {}
    void* AllocateStorage(size_t bytes) override
    {
        if (refuse) return nullptr;
        if (bytes > largestBlock) largestBlock = bytes;
        return VMValueArray::AllocateStorage(bytes);
    }
};

// Holds one reference and releases it at the end of the scope.
template <typename V>
class Ref {
public:
    explicit Ref(V* v) : v_(v) {}
    ~Ref()
    {
        if (v_) v_->Release(0);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    V* operator->() const { return v_; }
    V* get() const { return v_; }

private:
    V* v_;
};

// Appends a new KeyValue to the array (the array holds the only reference).
inline void AppendKey(VMValueArray* array, int32_t key)
{
    KeyValue* v = new KeyValue(key);
    array->Append(v);
    v->Release(0);
}

inline int32_t KeyAt(const VMValueArray* array, int32_t i)
{
    const VMValue* v = array->GetAt(i);
    return v ? static_cast<const KeyValue*>(v)->key : INT32_MIN;
}

inline std::vector<int32_t> Keys(const VMValueArray* array)
{
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < array->GetCount(); ++i) keys.push_back(KeyAt(array, i));
    return keys;
}

// The bytes written to a fresh memory file by write (file).
template <typename Write>
std::string WrittenBytes(Write write, bool* ok = nullptr)
{
    TQMemoryFile file;
    file.Create(64, false);
    const bool result = write(&file);
    if (ok) *ok = result;
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

inline std::string Int32Bytes(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    }
    return bytes;
}

} // namespace vmtest
