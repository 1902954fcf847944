// The reference-counted root object; see TQObject.h.
#include "core/TQObject.h"

#include <cxxabi.h>
#include <stdlib.h>

#include <typeinfo>

namespace {

// Numbers the default names over all classes; only MakeDefaultName uses it.
int32_t objectCounter = 0;

} // namespace

TQObject::TQObject(const char* text) : refCount(0)
{
    if (text)
        name = TQString(text);
    else
        name = MakeDefaultName();
}

TQObject::TQObject(TQString newName) : refCount(0)
{
    if (newName.GetData())
        name = static_cast<TQString&&>(newName);
    else
        name = MakeDefaultName();
}

TQObject::TQObject(const TQObject& other) : name(other.name), refCount(0) {}

TQObject& TQObject::operator=(const TQObject& other)
{
    name = other.name;
    return *this;
}

TQObject::~TQObject() {}

TQString TQObject::GetName() const
{
    return name;
}

void TQObject::SetName(TQString newName)
{
    name = static_cast<TQString&&>(newName);
}

void TQObject::SetNameText(const char* text)
{
    name = TQString(text ? text : "");
}

TQString TQObject::GetClassName() const
{
    // The compiler's type information holds the mangled name; undecorated it
    // reads "Namespace::Class".
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    TQString result = FormatString("class %s", (status == 0 && plain) ? plain : mangled);
    free(plain);
    return result;
}

void TQObject::Destroy(void* /*context*/)
{
    delete this;
}

TQString TQObject::MakeDefaultName()
{
    TQString result = FormatString("Object-%d", objectCounter);
    ++objectCounter;
    return result;
}

void TQObject::Release(void* context)
{
    const int32_t before = refCount;
    refCount = before - 1;
    if (before <= 1) Destroy(context);
}
