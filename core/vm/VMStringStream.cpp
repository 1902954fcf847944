// The VM-string operations on a stream: reading a counted or length-
// prefixed string (bounded by what the stream delivers) and writing one.
#include "core/vm/VMString.h"

#include "core/io/TQFile.h"

namespace {

// The first block a stream read allocates; the string then doubles with
// what actually arrives.
const int32_t kFirstReadBlock = 65536;

} // namespace

VMString* ReadVMString(TQFile* file, int32_t count)
{
    VMString* s = new VMString;
    if (!file) return s;
    if (count < 0) {
        file->SetReadStatus(false);
        return s;
    }
    // Grow with what arrives: a damaged count costs a short read, not an
    // allocation of its size.
    int32_t got = 0;
    while (got < count) {
        const int32_t target =
            got == 0 ? (count < kFirstReadBlock ? count : kFirstReadBlock) : (got > count - got ? count : got * 2);
        if (!s->SetLength(target, 0, false) || file->Read(s->data, got, target - got) != target - got) {
            s->Clear();
            file->SetReadStatus(false);
            return s;
        }
        got = target;
    }
    file->SetReadStatus(true);
    return s;
}

VMString* ReadLengthVMString(TQFile* file)
{
    if (!file) return new VMString;
    const int32_t n = file->ReadInt32(0);
    if (!file->GetReadStatus()) return new VMString;
    if (n < 0) {
        file->SetReadStatus(false);
        return new VMString;
    }
    return ReadVMString(file, n);
}

bool WriteVMString(TQFile* file, const VMString* value)
{
    if (!file) return false;
    if (!value || !value->data || value->length <= 0) return true;
    return file->WriteBytes(value->data, value->length);
}

bool WriteLengthVMString(TQFile* file, const VMString* value)
{
    if (!file) return false;
    const int32_t n = (value && value->data) ? value->length : 0;
    if (!file->WriteInt32(n)) return false;
    return n == 0 || file->WriteBytes(value->data, n);
}
