// Helpers of the VMString tests: an owner of one reference, builders and
// the text of a string as std::string.
#pragma once

#include <string>

#include "core/vm/VMString.h"

namespace vmtest {

// Holds one reference to a string and releases it at the end of the scope.
class StringRef {
public:
    explicit StringRef(VMString* s = new VMString) : s_(s) {}
    ~StringRef()
    {
        if (s_) s_->Release();
    }
    StringRef(const StringRef&) = delete;
    StringRef& operator=(const StringRef&) = delete;

    VMString* operator->() const { return s_; }
    VMString* get() const { return s_; }

private:
    VMString* s_;
};

inline VMString* MakeString(const char* text)
{
    VMString* s = new VMString;
    s->SetText(text, 0, nullptr);
    return s;
}

inline VMString* MakeBytes(const std::string& bytes)
{
    VMString* s = new VMString;
    s->AssignBytes(bytes.data(), static_cast<int32_t>(bytes.size()), 0, nullptr);
    return s;
}

inline std::string Text(const VMString* s)
{
    return (s && s->data) ? std::string(s->data, static_cast<size_t>(s->length)) : std::string();
}

// The text of a new string, which is released.
inline std::string TakeText(VMString* s)
{
    const std::string text = Text(s);
    if (s) s->Release();
    return text;
}

} // namespace vmtest
