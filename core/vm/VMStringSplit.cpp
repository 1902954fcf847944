// VMString::Split, the string operation that fills a string array.
#include "core/vm/VMString.h"

#include "core/vm/VMString_p.h"
#include "core/vm/VMValueArray.h"

using namespace vmstring;

namespace {

// The code of the character at i (a byte, or lead * 256 + second byte) and
// its length.
uint32_t CharacterAt(const char* data, int32_t length, int32_t i, int32_t* step)
{
    if (IsDoubleByteAt(data, length, i)) {
        *step = 2;
        return (static_cast<uint32_t>(ByteAt(data, i)) << 8) | ByteAt(data, i + 1);
    }
    *step = 1;
    return ByteAt(data, i);
}

// Appends the shared view of [start, end) and drops Mid's reference.
void AppendField(VMStringArray* array, const VMString* text, int32_t start, int32_t end)
{
    VMString* field = text->Mid(start, end - start);
    array->Append(field);
    field->Release();
}

} // namespace

int32_t VMString::Split(VMStringArray* array, uint32_t separator) const
{
    if (IsNull()) {
        if (array) array->SetSize(0);
        return 0;
    }
    int32_t separators = 0;
    int32_t step = 1;
    for (int32_t i = 0; i < length; i += step) {
        if (CharacterAt(data, length, i, &step) == separator) ++separators;
    }
    const int32_t result = 1 + separators;
    if (!array) return result;

    // This string may be one of the array's entries: keep it alive while
    // the array is emptied.
    VMString* self = const_cast<VMString*>(this);
    self->AddRef();
    array->SetSize(-result);
    int32_t start = 0;
    for (int32_t i = 0; i < length; i += step) {
        if (CharacterAt(data, length, i, &step) != separator) continue;
        AppendField(array, this, start, i);
        start = i + step;
    }
    if (start < length) AppendField(array, this, start, length);
    self->Release();
    return result;
}
