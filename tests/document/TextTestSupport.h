// Helpers of the text layer tests: a font source that counts the objects it
// creates, text data built from a string and a few fonts, and the stored
// record's bytes.
#pragma once

#include <stdint.h>

#include "core/io/TQMemoryFile.h"
#include "document/TextImeData.h"
#include "tests/document/DocumentTestSupport.h"
#include "win32/TQImeFont.h"

namespace texttest {

inline TQImeFontSettings Settings(const char* face, int32_t size, bool bold = false, bool italic = false,
                                  bool anti = true)
{
    TQImeFontSettings s;
    s.faceName = face;
    s.pixelSize = size;
    s.bold = bold;
    s.italic = italic;
    s.antiAliased = anti;
    return s;
}

// A font cache that counts what it had to create, registered as the
// program's font source while it lives.
class CountingFontSource : public TQImeFontCache {
public:
    CountingFontSource() { SetImeFontSource(this); }
    ~CountingFontSource() override { SetImeFontSource(nullptr); }

    TQWin32FontObject* GetFontObject(const TQImeFontSettings& settings) override
    {
        if (!Find(settings)) ++created;
        return TQImeFontCache::GetFontObject(settings);
    }

    int32_t created = 0;
};

// Fills the data with the text; record i takes fonts[i % count] and colour
// 0x10 * i, and a little geometry so that the record is not all zeros.
inline void FillText(TextImeData& data, const WCHAR* text, TQWin32FontObject* const* fonts, int32_t fontCount)
{
    data.Clear();
    data.text.Assign(text);
    data.characters.SetSize(data.text.GetLength());
    for (int32_t i = 0; i < data.characters.GetCount(); ++i) {
        TQWin32ImeStatus& c = data.characters[i];
        c.color = 0x10u * uint32_t(i);
        c.box = VMRect(i * 10, 0, i * 10 + 10, 16);
        c.glyphX = float(i * 10) + 0.5f;
        c.glyphY = -12.25f;
        c.glyphWidth = 9.5f;
        c.glyphHeight = 16.0f;
        c.advanceWidth = 10.0f;
        c.advanceHeight = 16.0f;
        c.ascent = 13;
        c.descent = 3;
        c.SetFont(fontCount > 0 ? fonts[i % fontCount] : nullptr);
    }
}

// Line records as a layout leaves them: one per line, ends at the CRs.
inline void AddLines(TextImeData& data)
{
    data.lines.Clear();
    int32_t first = 0;
    const int32_t length = data.text.GetLength();
    for (int32_t i = 0; i <= length; ++i) {
        if (i == length || data.text.GetData()[i] == 13) {
            TQWin32ImeLineInfo line;
            line.first = first;
            line.end = i;
            line.extent = 18;
            line.baseline = 14;
            line.box = VMRect(0, 18 * data.lines.GetCount(), 40, 18 * (data.lines.GetCount() + 1));
            data.lines.Add(line);
            first = i + 1;
        }
    }
}

inline docsupport::Bytes RecordOf(TextImeData& data)
{
    TQMemoryFile file;
    file.Create(1024, false);
    if (!data.Write(&file)) return docsupport::Bytes();
    return docsupport::ContentOf(file);
}

// Offsets in the stored record.
const size_t kFontCountOffset = 151;

// The offsets after the font table of a record.
struct RecordLayout {
    size_t textSize;     // B
    size_t recordCount;  // R
    size_t records;      // first character record
    size_t lineCount;    // N
    size_t lines;        // first line record
};

inline RecordLayout LayoutOf(const docsupport::Bytes& b)
{
    RecordLayout l;
    size_t at = kFontCountOffset;
    const int32_t fonts = docsupport::GetI32(b, at);
    at += 4;
    for (int32_t i = 0; i < fonts; ++i) at += 4 + size_t(docsupport::GetI32(b, at)) + 7;
    l.textSize = at;
    at += 4 + size_t(docsupport::GetI32(b, at));
    l.recordCount = at;
    l.records = at + 4;
    at = l.records + 64 * size_t(docsupport::GetI32(b, l.recordCount));
    l.lineCount = at;
    l.lines = at + 4;
    return l;
}

} // namespace texttest
