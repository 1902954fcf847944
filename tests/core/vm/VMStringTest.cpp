// VMString buffer control and editing: null states, shared views and copy
// on write, views that outlive their source, typed access, appending,
// insertion, erasing, replacement, trims, lines, bounded copies, heaps,
// adopted blocks and the stream forms.
#include "core/vm/VMString.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/TQHeap.h"
#include "core/vm/VMIntSeq.h"
#include "core/io/TQMemoryFile.h"
#include "tests/core/vm/VMStringTestSupport.h"

using namespace vmtest;

namespace {

// Shift-JIS double-byte characters used below: both have 0x5C ('\') as
// their second byte; the third has 'A' as its second byte.
const char kHyo[] = "\x95\x5C";  // 表
const char kSo[] = "\x83\x5C";   // ソ
const char kA[] = "\x83\x41";    // ア

// A heap that counts its blocks and can refuse them.
class TestHeap : public TQHeap {
public:
    void* Alloc(uint32_t bytes) override
    {
        if (refuse) return nullptr;
        return TQHeap::Alloc(bytes);
    }
    bool refuse = false;
};

// ---------------------------------------------------------------------------
// States and sharing

TEST(VMString, NullStatesAndTypeAnswers)
{
    StringRef s;
    EXPECT_TRUE(s->IsNull());
    EXPECT_EQ(nullptr, s->buffer);
    EXPECT_FALSE(s->IsScalar());
    EXPECT_FALSE(s->IsArray());
    EXPECT_TRUE(s->IsString());
    EXPECT_EQ(kVMTypeIdString, s->GetTypeId());

    // A buffer that only carries a heap still counts as null.
    TestHeap heap;
    s->SetText(nullptr, 0, &heap);
    EXPECT_NE(nullptr, s->buffer);
    EXPECT_TRUE(s->IsNull());
    EXPECT_TRUE(s->UsesHeap(&heap));
    s->AppendText("abc");  // the next sizing allocates on the heap
    EXPECT_EQ("abc", Text(s.get()));
    EXPECT_TRUE(s->UsesHeap(&heap));
    EXPECT_GT(heap.GetUsedBytes(), 0);
    s->Clear();
    EXPECT_TRUE(s->IsNull());
    EXPECT_EQ(0, heap.GetUsedBytes());

    // GetCString of a null string gives it an empty buffer of its own.
    EXPECT_STREQ("", s->GetCString());
    EXPECT_FALSE(s->IsNull());
    EXPECT_EQ(0, s->length);
}

TEST(VMString, ViewsShareUntilOneWrites)
{
    StringRef a(MakeString("hello world"));
    StringRef view(a->Mid(6, 5));
    EXPECT_EQ("world", Text(view.get()));
    EXPECT_EQ(a->buffer, view->buffer);
    EXPECT_EQ(6, view->offset);
    EXPECT_FALSE(a->IsUnique());

    view->SetChar(0, 'W');  // copy on write: a keeps its text
    EXPECT_EQ("World", Text(view.get()));
    EXPECT_EQ("hello world", Text(a.get()));
    EXPECT_NE(a->buffer, view->buffer);
    EXPECT_TRUE(a->IsUnique());

    StringRef dup(a->Duplicate());
    EXPECT_EQ(a->buffer, dup->buffer);
    dup->ToUpper();
    EXPECT_EQ("HELLO WORLD", Text(dup.get()));
    EXPECT_EQ("hello world", Text(a.get()));

    // Assigning a string from a view of itself is safe.
    StringRef self(MakeString("abcdef"));
    StringRef part(self->Mid(2, 2));
    self->AssignView(self.get(), 1, 3);
    EXPECT_EQ("bcd", Text(self.get()));
    self->AssignView(part.get(), 0, -1);
    EXPECT_EQ("cd", Text(self.get()));
}

TEST(VMString, ViewOutlivingItsSourceActsOnItsOwnBytes)
{
    VMString* source = MakeString("0123456789");
    StringRef view(source->Mid(4, 4));
    source->Release();
    EXPECT_TRUE(view->IsUnique());
    EXPECT_EQ(4, view->offset);

    view->SetUInt32(0, 0x64636261u);  // "abcd", in place at the view's start
    EXPECT_EQ("abcd", Text(view.get()));
    char out[8];
    view->CopyTo(out, sizeof out);
    EXPECT_STREQ("abcd", out);

    view->KeepRange(1, 2);
    EXPECT_EQ("bc", Text(view.get()));
    EXPECT_EQ(0, view->offset);
    EXPECT_EQ(2, view->buffer->length);
    EXPECT_STREQ("bc", view->GetCString());
}

TEST(VMString, SetBytePastTheEndOfASharedString)
{
    StringRef a(MakeString("ab"));
    StringRef b(a->Duplicate());
    a->SetByte(5, 'x');
    EXPECT_EQ(6, a->length);
    EXPECT_EQ(std::string("ab\0\0\0x", 6), Text(a.get()));
    EXPECT_EQ("ab", Text(b.get()));
    a->SetByte(-1, 'y');  // negative: nothing
    EXPECT_EQ(6, a->length);
}

TEST(VMString, TypedAccessIsLittleEndianAndBounded)
{
    StringRef s;
    s->SetUInt16(0, 0x0201);
    s->SetInt32(2, -2);
    s->SetUInt32(6, 0x0A090807u);
    EXPECT_EQ(std::string("\x01\x02\xFE\xFF\xFF\xFF\x07\x08\x09\x0A", 10), Text(s.get()));
    EXPECT_EQ(0x0201, s->GetUInt16(0));
    EXPECT_EQ(-2, s->GetInt32(2));
    EXPECT_EQ(0x0A090807u, s->GetUInt32(6));
    EXPECT_EQ(0u, s->GetUInt32(7));  // does not lie wholly inside
    EXPECT_EQ(0, s->GetUInt16(-1));
    EXPECT_EQ(0, s->GetChar(10));
    EXPECT_EQ(0x0A, s->GetByte(9));

    StringRef t(MakeString("ab"));
    EXPECT_EQ('A', t->GetUpperChar(0));
    EXPECT_EQ('b', t->GetChar(1));
    char bytes[4] = {'-', '-', '-', '-'};
    t->CopyBytesTo(0, 2, bytes, 1);
    EXPECT_EQ(std::string("-ab-"), std::string(bytes, 4));
    t->CopyBytesTo(1, 2, bytes, 0);  // past the end: nothing
    EXPECT_EQ('-', bytes[0]);
}

TEST(VMString, SetLengthKeepsViewOnlyWhenAsked)
{
    StringRef a(MakeString("abcdef"));
    StringRef b(a->Duplicate());
    EXPECT_TRUE(b->SetLength(3, 0, true));  // shared: only the view shrinks
    EXPECT_EQ(a->buffer, b->buffer);
    EXPECT_EQ("abc", Text(b.get()));
    EXPECT_TRUE(b->SetLength(2, 0, false));  // a copy of its own
    EXPECT_NE(a->buffer, b->buffer);
    EXPECT_EQ("ab", Text(b.get()));
    EXPECT_FALSE(b->SetLength(-1, 0, false));
    EXPECT_EQ("ab", Text(b.get()));
}

// ---------------------------------------------------------------------------
// Appending and assignment

TEST(VMString, Appending)
{
    StringRef other(MakeString("xyz"));
    StringRef s;
    s->AppendString(other.get());  // a null string becomes a shared view
    EXPECT_EQ(other->buffer, s->buffer);
    s->AppendChar('!');
    s->AppendFill('-', 2);
    s->AppendText("ab");
    s->AppendMid(other.get(), 1, -1);
    s->AppendMid(other.get(), 3, 1);  // start at the end: nothing
    s->AppendUInt16(0x3231);
    EXPECT_EQ("xyz!--abyz12", Text(s.get()));
    EXPECT_EQ("xyz", Text(other.get()));

    s->AppendString(s.get());  // its own text
    EXPECT_EQ("xyz!--abyz12xyz!--abyz12", Text(s.get()));
    s->AppendBytes(s->data, 3, 1);
    EXPECT_EQ("xyz!--abyz12xyz!--abyz12yz!", Text(s.get()));

    // AppendText (null) only makes the buffer unique.
    StringRef shared(other->Duplicate());
    shared->AppendText(nullptr);
    EXPECT_NE(other->buffer, shared->buffer);
    EXPECT_EQ("xyz", Text(shared.get()));

    StringRef indented;
    indented->AppendIndentedText(2, "a\n\nb\r\nc");
    EXPECT_EQ("\t\ta\n\n\t\tb\r\n\t\tc", Text(indented.get()));
}

TEST(VMString, AssignFromTwoParts)
{
    StringRef a(MakeString("ab"));
    StringRef b(MakeString("cd"));
    StringRef s;
    s->AssignConcatStrings(a.get(), b.get());
    EXPECT_EQ("abcd", Text(s.get()));
    s->AssignConcatStrings(s.get(), s.get());
    EXPECT_EQ("abcdabcd", Text(s.get()));
    s->AssignConcatStrings(nullptr, b.get());  // the other alone, shared
    EXPECT_EQ(b->buffer, s->buffer);
    s->AssignConcatStrings(nullptr, nullptr);  // unchanged
    EXPECT_EQ("cd", Text(s.get()));
    s->AssignConcatStringText(a.get(), "!");
    EXPECT_EQ("ab!", Text(s.get()));
    s->AssignConcatTextString("x", nullptr);  // the text alone, copied
    EXPECT_EQ("x", Text(s.get()));
    s->AssignConcatText(nullptr, "yz");
    EXPECT_EQ("yz", Text(s.get()));
    s->AssignStringAndChar(a.get(), '.');
    EXPECT_EQ("ab.", Text(s.get()));
    s->AssignTextAndChar(nullptr, '#');
    EXPECT_EQ("#", Text(s.get()));
    s->AssignBytesAndChar(s->data, 1, '#');
    EXPECT_EQ("##", Text(s.get()));
}

// ---------------------------------------------------------------------------
// Insertion, overwriting, erasing, replacement

TEST(VMString, Insertion)
{
    StringRef s;
    s->InsertFill(5, ' ', 3);  // a null string: zeros up to the position
    EXPECT_EQ(std::string("\0\0\0\0\0   ", 8), Text(s.get()));

    StringRef t(MakeString("ace"));
    t->InsertChar(1, 'b');
    t->InsertText(3, "d");
    t->InsertText(5, "fg");
    t->InsertText(-1, "never");
    t->InsertText(0, nullptr);
    EXPECT_EQ("abcdefg", Text(t.get()));
    t->InsertUInt16(0, 0x3130);
    EXPECT_EQ("01abcdefg", Text(t.get()));
    t->InsertBytes(2, t->data, 2);  // its own bytes
    EXPECT_EQ("0101abcdefg", Text(t.get()));

    // Inserting into a shared string leaves the other holder alone.
    StringRef u(t->Duplicate());
    t->InsertText(0, ">");
    EXPECT_EQ(">0101abcdefg", Text(t.get()));
    EXPECT_EQ("0101abcdefg", Text(u.get()));

    StringRef other(MakeString("xy"));
    StringRef n;
    n->InsertString(0, other.get());
    EXPECT_EQ(other->buffer, n->buffer);
}

TEST(VMString, OverwriteEraseAndReplace)
{
    StringRef s(MakeString("abcdef"));
    s->OverwriteText(4, "XYZ");  // never grows
    EXPECT_EQ("abcdXY", Text(s.get()));
    s->OverwriteText(6, "Q");
    EXPECT_EQ("abcdXY", Text(s.get()));
    s->Erase(1, 2);
    EXPECT_EQ("adXY", Text(s.get()));
    s->Erase(2, 100);
    EXPECT_EQ("ad", Text(s.get()));
    s->Erase(2, 1);
    EXPECT_EQ("ad", Text(s.get()));

    // A zero byte is a member of every set; double-byte characters are
    // stepped over, so a second byte 0x5C is not a backslash.
    StringRef path(MakeBytes(std::string("a\\") + kHyo + std::string("\0b", 2)));
    path->ReplaceChars("\\", '/');
    EXPECT_EQ(std::string("a/") + kHyo + "/b", Text(path.get()));

    StringRef list(MakeString("a,b,,c"));
    StringRef comma(MakeString(", "));
    list->ReplaceCharsWithString(",", comma.get());
    EXPECT_EQ("a, b, , c", Text(list.get()));
    StringRef self(MakeString("x-y"));
    self->ReplaceCharsWithString("-", self.get());
    EXPECT_EQ("xx-yy", Text(self.get()));

    StringRef mixed(MakeString("Ab"));
    mixed->AppendText(kA);  // 0x83 'A': its second byte is not a letter here
    mixed->ToLower();
    EXPECT_EQ(std::string("ab") + kA, Text(mixed.get()));
    mixed->ToUpper();
    EXPECT_EQ(std::string("AB") + kA, Text(mixed.get()));
}

// ---------------------------------------------------------------------------
// Substrings and trims

TEST(VMString, SubstringsAndTrims)
{
    StringRef s(MakeString("  ab c \t"));
    StringRef copy(s->MidCopy(2, 4));
    EXPECT_EQ("ab c", Text(copy.get()));
    EXPECT_NE(s->buffer, copy->buffer);
    EXPECT_TRUE(TakeText(s->MidCopy(8, 1)).empty());
    VMString* outside = s->Mid(-1, 2);
    EXPECT_TRUE(outside->IsNull());
    EXPECT_EQ(2, outside->AddRef());  // a new string with count 1
    outside->Release();
    EXPECT_EQ(0, outside->Release());
    EXPECT_EQ("c \t", TakeText(s->Tail(5)));
    EXPECT_EQ("  a", TakeText(s->LeftCopy(3)));

    int32_t skipped = 10;
    StringRef trimmed(s->Trimmed(nullptr, &skipped));
    EXPECT_EQ("ab c", Text(trimmed.get()));
    EXPECT_EQ(12, skipped);
    EXPECT_EQ(s->buffer, trimmed->buffer);
    StringRef trimmedCopy(s->TrimmedCopy(" \ta", nullptr));
    EXPECT_EQ("b c", Text(trimmedCopy.get()));
    EXPECT_NE(s->buffer, trimmedCopy->buffer);

    // Nothing to remove: a string sharing the buffer.
    StringRef plain(MakeString("abc"));
    StringRef same(plain->TrimmedCopy(nullptr, nullptr));
    EXPECT_EQ(plain->buffer, same->buffer);

    StringRef lines(MakeString("\r\n x\n"));
    EXPECT_EQ("x", TakeText(lines->TrimmedWhitespace(nullptr)));
    lines->TrimWhitespace();
    EXPECT_EQ("x", Text(lines.get()));

    // Only set bytes: trimming in place leaves a null string.
    StringRef blanks(MakeString("  "));
    blanks->Trim(nullptr);
    EXPECT_TRUE(blanks->IsNull());

    StringRef keep(MakeString("abcdef"));
    keep->KeepTail(4);
    EXPECT_EQ("ef", Text(keep.get()));
    keep->KeepLeft(0);
    EXPECT_TRUE(keep->IsNull());
}

// ---------------------------------------------------------------------------
// Lines

TEST(VMString, FindLine)
{
    StringRef none(MakeString("no break"));
    EXPECT_EQ(-1, none->FindLine(nullptr, 1));

    StringRef text(MakeString("one\r\ntwo\rthree\nfour\r\n"));
    const struct {
        int32_t line;
        int32_t start;
        int32_t end;
    } lines[] = {{1, 0, 5}, {2, 5, 9}, {3, 9, 15}, {4, 15, 21}};
    for (const auto& l : lines) {
        int32_t start = 0;
        EXPECT_EQ(l.end, text->FindLine(&start, l.line)) << l.line;
        EXPECT_EQ(l.start, start) << l.line;
    }
    int32_t start = 0;
    EXPECT_EQ(-1, text->FindLine(&start, 5));
    EXPECT_EQ(-1, text->FindLine(nullptr, 0));
    start = 5;
    EXPECT_EQ(9, text->FindLine(&start, 1));  // counting from a position
    EXPECT_EQ(text->length, text->FindLine(nullptr, 4));

    text->ReplaceLineText(2, "2\n");
    EXPECT_EQ("one\r\n2\nthree\nfour\r\n", Text(text.get()));
    text->InsertTextAtLine(3, "> ");
    EXPECT_EQ("one\r\n2\n> three\nfour\r\n", Text(text.get()));
    text->ReplaceLineText(9, "x");  // no such line
    EXPECT_EQ("one\r\n2\n> three\nfour\r\n", Text(text.get()));
}

// ---------------------------------------------------------------------------
// Bounded copies

TEST(VMString, CopyToNeverCutsADoubleByteCharacter)
{
    StringRef s(MakeBytes(std::string("ab") + kHyo + "c"));
    const struct {
        int32_t size;
        std::string expected;
    } cases[] = {
        {4, "ab"},  // bytes 2 and 3 form one character
        {5, std::string("ab") + kHyo},
        {6, std::string("ab") + kHyo + "c"},
        {3, "ab"},
        {1, ""},
    };
    for (const auto& c : cases) {
        char out[8];
        memset(out, '#', sizeof out);
        s->CopyTo(out, c.size);
        EXPECT_EQ(c.expected, std::string(out)) << c.size;
    }
    char untouched[2] = {'#', '#'};
    s->CopyTo(untouched, 0);
    StringRef null;
    null->CopyTo(untouched, 2);
    EXPECT_EQ('#', untouched[0]);
}

// ---------------------------------------------------------------------------
// Terminators, heaps, adopted and attached blocks

TEST(VMString, NullTerminateCopiesOnlyWhenNeeded)
{
    StringRef s(MakeString("abcdef"));
    TQStringBuffer* whole = s->buffer;
    EXPECT_TRUE(s->NullTerminate());
    EXPECT_EQ(whole, s->buffer);

    StringRef head(s->Left(3));  // followed by 'd' in the shared buffer
    EXPECT_STREQ("abc", head->GetCString());
    EXPECT_NE(whole, head->buffer);
    EXPECT_EQ(3, head->length);

    // Borrowed memory that has a zero after the view is used as it is.
    static const char borrowed[] = "xyz";
    StringRef b;
    b->AssignBytes(borrowed, 2, -1, nullptr);
    EXPECT_EQ(borrowed, b->data);
    EXPECT_FALSE(b->IsUnique());
    EXPECT_STREQ("xy", b->GetCString());  // 'z' follows: a copy
    EXPECT_NE(borrowed, b->data);
}

TEST(VMString, StringsOnAHeap)
{
    TestHeap heap;
    StringRef s;
    EXPECT_TRUE(s->Allocate(5, 0, &heap));
    EXPECT_EQ(std::string(5, '\0'), Text(s.get()));
    EXPECT_TRUE(s->UsesHeap(&heap));
    EXPECT_TRUE(s->UsesHeap(nullptr));
    EXPECT_EQ(&heap, s->GetHeap());
    EXPECT_GE(s->GetBlockSize(), 16);
    s->OverwriteText(0, "hello");

    // Copies made from it stay on its heap.
    StringRef copy(s->MidCopy(1, 3));
    EXPECT_EQ(&heap, copy->GetHeap());

    // A refused block leaves the string as it was.
    heap.refuse = true;
    StringRef shared(s->Duplicate());
    s->AppendText(" world");
    EXPECT_EQ("hello", Text(s.get()));
    EXPECT_EQ(shared->buffer, s->buffer);
    heap.refuse = false;

    EXPECT_TRUE(s->SetHeap(nullptr));
    EXPECT_EQ(nullptr, s->GetHeap());
    EXPECT_EQ("hello", Text(s.get()));
    EXPECT_EQ(0, s->GetBlockSize());
}

TEST(VMString, AdoptedBlockViewNeverReachesPastTheBlock)
{
    const struct {
        int32_t viewOffset;
        int32_t offset;
        int32_t length;
    } cases[] = {{0, 0, 6}, {2, 2, 4}, {6, 6, 0}, {9, 6, 0}, {-3, 0, 6}};
    for (const auto& c : cases) {
        char* block = TQStringBuffer::AllocBlock(16, nullptr);
        memcpy(block, "abcdef", 6);
        StringRef s;
        s->AdoptBlock(block, c.viewOffset, 6, 16, nullptr);
        EXPECT_EQ(c.offset, s->offset) << c.viewOffset;
        EXPECT_EQ(c.length, s->length) << c.viewOffset;
        EXPECT_LE(s->offset + s->length, s->buffer->length);
        EXPECT_EQ(0, block[6]);  // zero bytes written behind the text
    }
    // Capacity 0 means the block is exactly the text: no terminator room.
    char* exact = TQStringBuffer::AllocBlock(3, nullptr);
    memcpy(exact, "abc", 3);
    StringRef s;
    s->AdoptBlock(exact, 0, 3, 0, nullptr);
    EXPECT_EQ(1, s->buffer->noTerminator);
    EXPECT_STREQ("abc", s->GetCString());
}

TEST(VMString, AttachBufferClampsTheView)
{
    StringRef source(MakeString("abcdef"));
    StringRef s;
    s->AttachBuffer(source->buffer, 4);
    EXPECT_EQ("abcd", Text(s.get()));
    s->AttachBuffer(source->buffer, 100);
    EXPECT_EQ("abcdef", Text(s.get()));
    s->AttachBuffer(source->buffer, -1);
    EXPECT_EQ(6, s->length);
    EXPECT_EQ(2, source->buffer->refs);  // the source and s, once each
    s->AttachBuffer(nullptr, 0);
    EXPECT_TRUE(s->IsNull());
}

TEST(VMString, ValueSlots)
{
    StringRef a(MakeString("abc"));
    StringRef b;
    EXPECT_TRUE(b->CopyFrom(a.get()));
    EXPECT_EQ(a->buffer, b->buffer);
    EXPECT_TRUE(b->CopyFrom(b.get()));
    VMRect rect;
    EXPECT_FALSE(b->CopyFrom(&rect));  // not a string: unchanged
    EXPECT_EQ("abc", Text(b.get()));
    EXPECT_EQ(0, a->Compare(b.get()));
    EXPECT_EQ(1, a->Compare(&rect));  // against a missing string
    VMString* same = a->ToString();
    EXPECT_EQ(a.get(), same);
    same->Release();
    StringRef c;
    c->FromString(a.get());
    EXPECT_EQ("abc", Text(c.get()));
    EXPECT_TRUE(b->CopyFrom(nullptr));
    EXPECT_TRUE(b->IsNull());
}

TEST(VMString, SplitCountsFields)
{
    StringRef s(MakeString("a,,b,"));
    EXPECT_EQ(4, s->Split(nullptr, ','));
    StringRef wide(MakeBytes(std::string("x") + kSo + "y" + kSo));
    EXPECT_EQ(3, wide->Split(nullptr, 0x835Cu));
    EXPECT_EQ(1, wide->Split(nullptr, '\\'));  // second bytes are no separators
    StringRef null;
    EXPECT_EQ(0, null->Split(nullptr, ','));
}

// ---------------------------------------------------------------------------
// Stream forms

TEST(VMStringStream, RoundTripAndShortStreams)
{
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(64, false));
    StringRef text(MakeString("abc"));
    EXPECT_TRUE(WriteLengthVMString(&out, text.get()));
    EXPECT_TRUE(WriteLengthVMString(&out, nullptr));
    EXPECT_TRUE(WriteVMString(&out, text.get()));
    EXPECT_TRUE(WriteVMString(&out, nullptr));
    ASSERT_EQ(14, out.GetSize());
    const std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), 14);
    EXPECT_EQ(std::string("\x03\0\0\0abc\0\0\0\0abc", 14), bytes);

    TQMemoryFile in;
    in.Attach(bytes.data(), 0, 14);
    EXPECT_EQ("abc", TakeText(ReadLengthVMString(&in)));
    EXPECT_TRUE(in.GetReadStatus());
    VMString* empty = ReadLengthVMString(&in);
    EXPECT_TRUE(in.GetReadStatus());
    EXPECT_EQ(0, empty->length);
    empty->Release();
    EXPECT_EQ("ab", TakeText(ReadVMString(&in, 2)));
    VMString* shortRead = ReadVMString(&in, 5);  // one byte left
    EXPECT_FALSE(in.GetReadStatus());
    EXPECT_TRUE(shortRead->IsNull());
    shortRead->Release();
}

TEST(VMStringStream, LengthsAreBoundedByTheStream)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"negative", std::string("\xFF\xFF\xFF\xFF" "abcd", 8)},
        {"huge", std::string("\xF0\xFF\xFF\x7F" "abcd", 8)},  // 2 GB announced, 4 bytes there
        {"one too many", std::string("\x05\0\0\0" "abcd", 8)},
        {"no length", std::string("\x01\0", 2)},
    };
    for (const auto& c : cases) {
        TQMemoryFile in;
        in.Attach(c.bytes.data(), 0, static_cast<int32_t>(c.bytes.size()));
        VMString* s = ReadLengthVMString(&in);
        EXPECT_FALSE(in.GetReadStatus()) << c.name;
        EXPECT_TRUE(s->IsNull()) << c.name;
        s->Release();
    }
    TQMemoryFile in;
    in.Attach("abcd", 0, 4);
    VMString* s = ReadVMString(&in, -1);
    EXPECT_FALSE(in.GetReadStatus());
    s->Release();

    // Past the first read block the string grows with what arrives.
    std::string large(200000, 'z');
    large[199999] = '!';
    TQMemoryFile all;
    all.Attach(large.data(), 0, 200000);
    StringRef whole(ReadVMString(&all, 200000));
    EXPECT_TRUE(all.GetReadStatus());
    EXPECT_EQ(large, Text(whole.get()));
    TQMemoryFile part;
    part.Attach(large.data(), 0, 150000);
    StringRef cut(ReadVMString(&part, 200000));
    EXPECT_FALSE(part.GetReadStatus());
    EXPECT_TRUE(cut->IsNull());
}

} // namespace
