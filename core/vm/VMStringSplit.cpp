// VMString::Split, the string operation that fills a string array.
//
// PLACEHOLDER until the VM value arrays exist: the field count is computed
// in full, but the array is not filled (it needs VMStringArray's SetSize
// and Append). Whoever adds VMStringArray completes the array part here.
#include "core/vm/VMString.h"

#include "core/vm/VMString_p.h"

using namespace vmstring;

int32_t VMString::Split(VMStringArray* array, uint32_t separator) const
{
    (void)array;
    if (IsNull()) return 0;
    int32_t separators = 0;
    int32_t i = 0;
    while (i < length) {
        uint32_t code;
        int32_t step;
        if (IsDoubleByteAt(data, length, i)) {
            code = (static_cast<uint32_t>(ByteAt(data, i)) << 8) | ByteAt(data, i + 1);
            step = 2;
        } else {
            code = ByteAt(data, i);
            step = 1;
        }
        if (code == separator) ++separators;
        i += step;
    }
    return 1 + separators;
}
