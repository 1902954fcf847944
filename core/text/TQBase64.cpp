// Base64 encoder and decoders (see TQBase64.h).
#include "core/text/TQBase64.h"

#include <string.h>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character; everything outside the alphabet, '='
// included, is 0.
uint32_t ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z') return uint32_t(c - 'A');
    if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 26);
    if (c >= '0' && c <= '9') return uint32_t(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

// Writes the four characters for n (1..3) bytes.
void EncodeInto(char* out, const uint8_t* in, int32_t n)
{
    // The bytes fill a 24-bit word from the top, and missing ones stay zero. The single byte 0x4D
    // gives 0x4D0000, whose top two 6-bit fields are 19 and 16, so the result is "TQ==".
    uint32_t bits = uint32_t(in[0]) << 16;
    if (n > 1) bits |= uint32_t(in[1]) << 8;
    if (n > 2) bits |= uint32_t(in[2]);
    out[0] = kAlphabet[(bits >> 18) & 63];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = n > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[3] = n > 2 ? kAlphabet[bits & 63] : '=';
}

// Decodes one group of four characters and answers the bytes written: three,
// except in the last group of a text, where '=' as third character gives one
// and '=' as fourth gives two.
int32_t DecodeGroup(const char* group, bool last, uint8_t* out)
{
    // The reverse packing: "TQ==" gives 19 << 18 | 16 << 12 = 0x4D0000, since '=' adds nothing.
    uint32_t bits = (ValueOf(group[0]) << 18) | (ValueOf(group[1]) << 12) | (ValueOf(group[2]) << 6) |
                    ValueOf(group[3]);
    // All three bytes are stored even when fewer count, so out needs room for three in a padded
    // group too.
    out[0] = uint8_t(bits >> 16);
    out[1] = uint8_t(bits >> 8);
    out[2] = uint8_t(bits);
    // The third character is tested first because a one-byte group has '=' in both places.
    if (last && group[2] == '=') return 1;
    if (last && group[3] == '=') return 2;
    return 3;
}

} // namespace

// ---------------------------------------------------------------------------
// TQBase64Encoder

void TQBase64Encoder::Begin()
{
    // `pending` needs no clearing: with total at 0, none of its bytes count as valid.
    active = true;
    output = TQString();
    total = 0;
}

void TQBase64Encoder::Write(const void* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0) return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);

    // Grow the output once for every group this call completes.
    int32_t have = total % 3;
    // With total 4 and count 5, one byte already waits, so (1 + 5) / 3 = 2 groups are completed.
    // The sum is 64-bit so that a large count cannot overflow it.
    int32_t groups = int32_t((int64_t(have) + count) / 3);
    char* out = nullptr;
    if (groups > 0) {
        int64_t newLength = int64_t(output.length) + int64_t(groups) * 4;
        // Leaving here keeps `pending` and total as they were, so the two still agree.
        if (newLength > INT32_MAX || !output.SetLength(int32_t(newLength))) return;
        out = output.data + newLength - int64_t(groups) * 4;
    }

    for (int32_t i = 0; i < count; ++i) {
        pending[have++] = in[i];
        if (have == 3) {
            EncodeInto(out, pending, 3);
            out += 4;
            have = 0;
        }
    }
    total += count;
}

void TQBase64Encoder::EncodeGroup(const void* bytes, int32_t offset, int32_t n)
{
    // Neither total nor `pending` changes here, so a later Write would carry on the same
    // unfinished group behind the padding.
    if (bytes == nullptr || n < 1 || n > 3) return;
    // Copy first: the bytes may be this encoder's own `pending`.
    uint8_t group[3] = {};
    memcpy(group, static_cast<const uint8_t*>(bytes) + offset, size_t(n));
    int32_t oldLength = output.length;
    if (oldLength > INT32_MAX - 4 || !output.SetLength(oldLength + 4)) return;
    EncodeInto(output.data + oldLength, group, n);
}

// ---------------------------------------------------------------------------
// TQBase64Decoder

bool TQBase64Decoder::Fill(int32_t n)
{
    // The loop decodes only while fewer than n bytes wait, so at most 7 + 3 = 10 bytes ever land
    // in `waiting`.
    if (n > 8) return false;
    while (waitCount < n) {
        if (text == nullptr || textLength - readPos < 4) return false;
        bool last = readPos + 4 == textLength;
        waitCount += DecodeGroup(text + readPos, last, waiting + waitCount);
        readPos += 4;
    }
    return true;
}

bool TQBase64Decoder::ReadByte(uint8_t* target)
{
    if (waitCount == 0 && !Fill(1)) return false;
    *target = waiting[0];
    --waitCount;
    // The next byte must stay at index 0, because Fill appends at waitCount.
    memmove(waiting, waiting + 1, size_t(waitCount));
    return true;
}

// ---------------------------------------------------------------------------
// Whole texts

int32_t DecodeBase64(void* target, int32_t targetSize, const char* text, int32_t textLength)
{
    if (textLength < 0 || textLength % 4 != 0) return -1;
    // Padding is not deducted: "TQ==" needs three bytes of room for its one byte, as DecodeGroup
    // writes all three.
    if (int64_t(targetSize) < int64_t(textLength) * 3 / 4) return -1;
    uint8_t* out = static_cast<uint8_t*>(target);
    int32_t written = 0;
    for (int32_t at = 0; at < textLength; at += 4) {
        written += DecodeGroup(text + at, at + 4 == textLength, out + written);
    }
    return written;
}

TQString DecodeBase64ToString(const char* text, int32_t textLength)
{
    if (textLength < 0 || textLength % 4 != 0) return TQString();
    TQString result;
    if (!result.SetLength(textLength / 4 * 3)) return TQString();
    int32_t written = DecodeBase64(result.data, result.length, text, textLength);
    if (written < 0) return TQString();
    // Cuts the room reserved for padding: "TQ==" reserves 3 bytes and keeps 1.
    result.SetLength(written);
    return result;
}
