// Base64 in the standard alphabet (A-Z, a-z, 0-9, '+', '/', '=' as pad).
//
// TQBase64Encoder collects its output in a TQString and never inserts line
// breaks. It has no finishing call: a stream ends with
//     if (e.total % 3 != 0) e.EncodeGroup(e.pending, 0, e.total % 3);
// TQBase64Decoder hands out decoded bytes one at a time; DecodeBase64 and
// DecodeBase64ToString decode a whole text at once.
//
// Decoding never reports a bad character: any byte outside the alphabet,
// '=' included, counts as the value 0. Only the last group of a text is
// shortened by '=' (third character '=': one byte, else fourth '=': two).
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

// Streaming encoder (plain record).
struct TQBase64Encoder {
    bool active = false;        // set by Begin
    TQString output;            // the text produced so far
    int32_t total = 0;          // input bytes written so far
    uint8_t pending[3] = {};    // the unfinished group: total % 3 bytes valid

    // Starts a stream: active, empty output, total 0.
    void Begin();
    // Adds count bytes; every completed group of three is encoded at once,
    // the rest waits in `pending`. Nothing happens for count <= 0 or when
    // the output cannot grow.
    void Write(const void* bytes, int32_t count);
    // Appends the four characters for n = 1, 2 or 3 bytes at bytes + offset:
    // the last two are '=' for 1 byte, the last one for 2. Other n do nothing.
    void EncodeGroup(const void* bytes, int32_t offset, int32_t n);
};

// Streaming decoder (plain record) over a text it does not own, e.g.
//     TQBase64Decoder d = {text, 0, length};
struct TQBase64Decoder {
    const char* text = nullptr; // the base64 text (not owned)
    int32_t readPos = 0;        // offset of the next four-character group
    int32_t textLength = 0;
    int32_t waitCount = 0;      // decoded bytes waiting
    uint8_t waiting[11] = {};   // bytes not yet handed out: 8 plus one group

    // Decodes groups until at least n bytes wait. False when n > 8, or when
    // fewer than four characters remain before enough bytes wait (the bytes
    // decoded so far stay waiting).
    bool Fill(int32_t n);
    // Hands out the next decoded byte, filling first when nothing waits.
    // False when the text is exhausted.
    bool ReadByte(uint8_t* target);
};

// Decodes a whole text into target. -1 when textLength is negative or not a
// multiple of 4, or targetSize is smaller than textLength * 3 / 4; otherwise
// the number of bytes written.
int32_t DecodeBase64(void* target, int32_t targetSize, const char* text, int32_t textLength);

// The decoded bytes of a whole text as a string; an empty string without
// buffer when decoding fails.
TQString DecodeBase64ToString(const char* text, int32_t textLength);
