// The names of a document's work folder: a time stamp and a try number
// hashed with CRC-32, joined to the base folder with a separator.
//
// The folder that receives the pixels of the layers paged out of memory is
// "<base>\<crc>" with crc the CRC-32 of the key "<stamp><try>" in
// lower-case hex (eight digits), stamp the local time
// "YYYY/MM/DD hh:mm:ss" and try 00 .. ff. Two documents that look for a
// folder within the same second meet the same names in the same order;
// the folder is created exclusively, so the second goes on to the next try.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

// Tries per call: 256 names ("%02x" of 0 .. 255).
const int32_t kWorkFolderTries = 256;

// "%04d/%02d/%02d %02d:%02d:%02d" of the time.
TQString FormatWorkFolderStamp(const SYSTEMTIME& time);
// The CRC-32 of stamp followed by the try number as "%02x".
uint32_t WorkFolderKeyCrc(const TQString& stamp, int32_t attempt);
// base + "\" + "%08x" of crc; no second separator when base already ends
// with one (a trailing byte of a double-byte character is not one).
TQString JoinWorkFolderName(const TQString& base, uint32_t crc);
