// The root of the VM value model and its plain values: type ids and kind
// tests, the integer and float sequences (copies, equality, setters,
// Union, ToRect, stream forms with a short stream) and reference counting.
#include "core/vm/VMBase.h"
#include "core/vm/VMFloatSeq.h"
#include "core/vm/VMIntSeq.h"
#include "core/vm/VMString.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "core/io/TQMemoryFile.h"
#include "core/text/TQStringUtil.h"

namespace {

// Expected values go in as left, top, right, bottom, the order of the VMRect constructor. A
// mismatch is reported at the lines of this helper, not at the caller's.
void ExpectRect(const VMRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(right, r.right);
    EXPECT_EQ(bottom, r.bottom);
}

// The bytes a value writes to a fresh memory file.
std::string Written(const VMBase& value, bool* ok = nullptr)
{
    TQMemoryFile file;
    EXPECT_TRUE(file.Create(64, false));
    // The status is stored only when the caller passes a pointer. Without one, a test judges the
    // write by the length and content of the returned string.
    const bool result = value.WriteTo(&file);
    if (ok) *ok = result;
    // The bytes are copied into the string because the file ends with this function. GetSize
    // counts what was written, not the 64 passed to Create: a VMPoint yields 8.
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

// ---------------------------------------------------------------------------
// Type ids

TEST(VMTypeId, EachIsTheCrcOfTheLowerCaseClassName)
{
    const struct {
        const char* name;
        uint32_t id;
    } ids[] = {
        {"vmintseq", kVMTypeIdIntSeq},           {"vmpoint", kVMTypeIdPoint},
        {"vmsize", kVMTypeIdSize},               {"vmpointsize", kVMTypeIdPointSize},
        {"vmrect", kVMTypeIdRect},               {"vmfloatseq", kVMTypeIdFloatSeq},
        {"vmboundingbox2", kVMTypeIdBoundingBox2}, {"vmvector2", kVMTypeIdVector2},
        {"vmobject", kVMTypeIdObject},           {"vmbitmapobject", kVMTypeIdBitmapObject},
        {"vmobjectlayer", kVMTypeIdObjectLayer}, {"vmvaluearray", kVMTypeIdValueArray},
        {"vmobjectarray", kVMTypeIdObjectArray}, {"vmstringarray", kVMTypeIdStringArray},
        {"vmstring", kVMTypeIdString},
    };
    // Streaming the name into the assertion tells which row of the table failed.
    for (const auto& entry : ids) {
        EXPECT_EQ(entry.id, ComputeStringCrc32(TQString(entry.name))) << entry.name;
    }
    // The shapes the float sequences' exact tests ask for.
    EXPECT_EQ(kVMTypeIdVector3, ComputeStringCrc32(TQString("vmvector3")));
    EXPECT_EQ(kVMTypeIdVector4, ComputeStringCrc32(TQString("vmvector4")));
    EXPECT_EQ(kVMTypeIdMatrix, ComputeStringCrc32(TQString("vmmatrix")));
}

TEST(VMTypeId, ClassesAnswerTheirIdAndTheirBasesKinds)
{
    VMPoint point;
    VMSize size;
    VMPointSize placement;
    VMRect rect;
    VMBoundingBox2 box;
    VMVector2 vector;
    // The string lives on the heap and holds one reference from new, which the Release at the end
    // gives back. The other values are locals and are never released.
    VMString* text = new VMString;
    const struct {
        const VMBase* value;
        uint32_t id;
        uint32_t base;  // 0: none
    } cases[] = {
        {&point, kVMTypeIdPoint, kVMTypeIdIntSeq},
        {&size, kVMTypeIdSize, kVMTypeIdIntSeq},
        {&placement, kVMTypeIdPointSize, kVMTypeIdIntSeq},
        {&rect, kVMTypeIdRect, kVMTypeIdIntSeq},
        {&box, kVMTypeIdBoundingBox2, kVMTypeIdFloatSeq},
        {&vector, kVMTypeIdVector2, kVMTypeIdFloatSeq},
        {text, kVMTypeIdString, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, c.value->GetTypeId());
        EXPECT_TRUE(c.value->IsKindOf(c.id));
        if (c.base) {
            EXPECT_TRUE(c.value->IsKindOf(c.base));
        }
        // No row has VMObject among its bases, so a kind test that answered true to everything
        // would fail here.
        EXPECT_FALSE(c.value->IsKindOf(kVMTypeIdObject));
    }
    // Sharing a base does not make two classes the same kind, and the integer and float sequences
    // are separate families.
    EXPECT_FALSE(point.IsKindOf(kVMTypeIdSize));
    EXPECT_FALSE(box.IsKindOf(kVMTypeIdIntSeq));
    text->Release();
}

// ---------------------------------------------------------------------------
// Integer sequences

TEST(VMRect, DefaultsAndUnion)
{
    // Edges are inclusive, so a width is right - left + 1. The default 0 to -1 gives 0 and is
    // empty, while 5 to 5 gives 1.
    VMRect empty;
    ExpectRect(empty, 0, 0, -1, -1);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(VMRect(5, 5, 5, 5).IsEmpty());  // inclusive: one pixel

    const struct {
        VMRect a, b, result;
    } cases[] = {
        {VMRect(), VMRect(2, 3, 5, 7), VMRect(2, 3, 5, 7)},
        {VMRect(2, 3, 5, 7), VMRect(), VMRect(2, 3, 5, 7)},
        // Empty horizontally only: that axis takes the other's edges.
        {VMRect(0, 0, -1, 10), VMRect(4, 4, 6, 6), VMRect(4, 0, 6, 10)},
        {VMRect(5, 5, 5, 5), VMRect(7, 7, 7, 7), VMRect(5, 5, 7, 7)},
        {VMRect(0, 0, 10, 10), VMRect(-3, 2, 4, 20), VMRect(-3, 0, 10, 20)},
        // An other empty vertically only is empty: nothing changes.
        {VMRect(0, 0, 1, 1), VMRect(5, 5, 9, 4), VMRect(0, 0, 1, 1)},
    };
    // The receiver is judged per axis, the other rectangle as a whole. In the third row 0 to -1 is
    // empty, so 4 to 6 is taken, while vertically min(0, 4) and max(10, 6) give 0 to 10. In the
    // last row the other's 5 to 4 is empty vertically, so its horizontal 5 to 9 is ignored too.
    for (const auto& c : cases) {
        VMRect r = c.a;
        r.Union(c.b);
        ExpectRect(r, c.result.left, c.result.top, c.result.right, c.result.bottom);
    }
}

TEST(VMIntSeq, CopiesPointAtTheirOwnStorage)
{
    // The source is on the heap so that it can be destroyed before the checks. Copy constructor,
    // assignment and CopyFrom are covered separately, since each has to leave the element view on
    // the new object's own fields.
    VMRect* source = new VMRect(1, 2, 3, 4);
    VMRect copy(*source);
    VMRect assigned;
    assigned = *source;
    VMRect viaCopyFrom;
    EXPECT_TRUE(viaCopyFrom.CopyFrom(source));
    delete source;  // the copies must not look into it
    ExpectRect(copy, 1, 2, 3, 4);
    ExpectRect(assigned, 1, 2, 3, 4);
    ExpectRect(viaCopyFrom, 1, 2, 3, 4);
    // Element 2 is right, in the order left, top, right, bottom. A view still aimed elsewhere
    // would not show the 30.
    copy.right = 30;
    EXPECT_EQ(30, copy.GetAt(2));  // the view follows the fields
}

TEST(VMIntSeq, CopyFromAcrossKindsTakesWhatFits)
{
    VMRect r(9, 9, 9, 9);
    VMPoint p(1, 2);
    EXPECT_TRUE(r.CopyFrom(&p));
    ExpectRect(r, 1, 2, 9, 9);  // two elements taken, the rest kept
    VMPoint q(7, 7);
    EXPECT_TRUE(q.CopyFrom(&r));
    EXPECT_EQ(1, q.x);
    EXPECT_EQ(2, q.y);
    VMVector2 v(5.5f, 6.5f);
    // The answer is true although nothing was copied, so the result of CopyFrom does not tell
    // whether the elements changed. A null source and the object itself are accepted the same way.
    EXPECT_TRUE(q.CopyFrom(&v));  // not an integer sequence: unchanged
    EXPECT_EQ(1, q.x);
    EXPECT_TRUE(q.CopyFrom(nullptr));
    EXPECT_TRUE(q.CopyFrom(&q));
}

TEST(VMIntSeq, EqualsComparesCountAndElements)
{
    VMPoint point(3, 4);
    VMSize size(3, 4);
    // The rectangle starts with the point's 3 and 4, so only the count, four against two, can make
    // them differ.
    VMRect rect(3, 4, 0, 0);
    EXPECT_TRUE(point.Equals(&size));
    EXPECT_TRUE(size.Equals(&point));
    EXPECT_FALSE(point.Equals(&rect));
    EXPECT_FALSE(point.Equals(nullptr));
    VMSize other(3, 5);
    EXPECT_FALSE(point.Equals(&other));
    // The numbers match the point's, but a float sequence is not equal to an integer one.
    VMVector2 vector(3.0f, 4.0f);
    EXPECT_FALSE(point.Equals(&vector));
}

TEST(VMIntSeq, SetFloatsAndDoublesTruncateTowardZero)
{
    VMPoint p;
    // The negative value separates truncation from rounding down: -1.9 becomes -1, where floor
    // would give -2.
    const float floats[] = {1.9f, -1.9f};
    p.SetFloats(floats, 0, 2);
    EXPECT_EQ(1, p.x);
    EXPECT_EQ(-1, p.y);
    const double doubles[] = {0.0, 7.99, -7.99, 5.0};
    // The second argument is the start index and the third the number of elements offered. The
    // point holds two, so it takes 7.99 and -7.99 and the 5.0 is left over.
    p.SetDoubles(doubles, 1, 3);  // two elements from index 1
    EXPECT_EQ(7, p.x);
    EXPECT_EQ(-7, p.y);
    const int32_t ints[] = {10, 20, 30};
    VMRect r;
    // Three elements fill left, top and right; bottom keeps the default -1. A count of 0 then
    // changes nothing.
    r.SetInts(ints, 0, 3);  // fewer than four: the rest stays
    ExpectRect(r, 10, 20, 30, -1);
    r.SetInts(ints, 0, 0);
    ExpectRect(r, 10, 20, 30, -1);
}

TEST(VMPointSize, DefaultCoversNothing)
{
    VMPointSize ps;
    EXPECT_EQ(1000000000, ps.x);
    EXPECT_EQ(1000000000, ps.y);
    EXPECT_EQ(-1000000000, ps.cx);
    EXPECT_EQ(-1000000000, ps.cy);
}

TEST(VMIntSeq, StreamFormAndShortStream)
{
    bool ok = false;
    // The values make the layout visible: 0x01020304 must come out as 04 03 02 01, low byte first,
    // and -2 as FE FF FF FF. Sixteen bytes for four elements leave no room for a type id or a
    // count.
    const std::string bytes = Written(VMRect(1, -2, 0x01020304, -1), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), "\x01\x00\x00\x00\xFE\xFF\xFF\xFF\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 16));
    EXPECT_EQ(8u, Written(VMPoint(1, 2)).size());
    EXPECT_EQ(8u, Written(VMSize(1, 2)).size());
    EXPECT_EQ(16u, Written(VMPointSize()).size());

    // Only 8 of the 16 bytes: left and top arrive, right is the read's
    // default 0, bottom stays, and the status tells the caller.
    TQMemoryFile shortFile;
    shortFile.Attach(bytes.data(), 0, 8);
    // The sevens show which fields were stored. Right becomes 0 from the failed read, but bottom
    // keeps its 7, so nothing is stored after the first failure.
    VMRect r(7, 7, 7, 7);
    r.ReadFrom(&shortFile);
    ExpectRect(r, 1, -2, 0, 7);
    EXPECT_FALSE(shortFile.GetReadStatus());

    // A stream already failed reads nothing.
    TQMemoryFile failed;
    failed.Attach(bytes.data(), 0, 16);
    // All 16 bytes are there, so only the status can keep the fields from being read.
    failed.SetReadStatus(false);
    VMRect untouched(5, 5, 5, 5);
    untouched.ReadFrom(&failed);
    ExpectRect(untouched, 5, 5, 5, 5);

    TQMemoryFile full;
    full.Attach(bytes.data(), 0, 16);
    VMRect back;
    back.ReadFrom(&full);
    EXPECT_TRUE(full.GetReadStatus());
    ExpectRect(back, 1, -2, 0x01020304, -1);
}

TEST(VMIntSeq, WriteFailsOnAReadingStream)
{
    const char bytes[4] = {0};
    TQMemoryFile reading;
    reading.Attach(bytes, 0, 4);
    // The attached file is open for reading, and the refusal reaches the caller through the return
    // value.
    EXPECT_FALSE(VMPoint(1, 2).WriteTo(&reading));
}

// ---------------------------------------------------------------------------
// Float sequences

TEST(VMBoundingBox2, ToRect)
{
    // The outer form rounds outward: 0.5 to 2.5 becomes floor 0 and ceil 3. The inner form rounds
    // inward, to ceil 1 and floor 2. A box of no width, such as -1.5 to -1.5, is not empty and
    // gives -2 to -1.
    const struct {
        float x0, y0, x1, y1;
        bool inner;
        bool answer;
        int32_t left, top, right, bottom;
    } cases[] = {
        {0.5f, 0.5f, 2.5f, 2.5f, false, true, 0, 0, 3, 3},
        {0.5f, 0.5f, 2.5f, 2.5f, true, true, 1, 1, 2, 2},
        // Inside one pixel: the inner rectangle collapses onto one pixel.
        {2.3f, 2.3f, 2.7f, 2.7f, true, true, 2, 2, 2, 2},
        {-2.7f, -2.7f, -2.3f, -2.3f, true, true, -2, -2, -2, -2},
        {-1.5f, 3.0f, -1.5f, 3.0f, false, true, -2, 3, -1, 3},
        {1.0f, 1.0f, 0.0f, 0.0f, false, false, 0, 0, -1, -1},  // the default, empty
        {0.0f, 0.0f, 1.0f, -0.5f, true, false, 0, 0, -1, -1},
        {NAN, 0.0f, 1.0f, 1.0f, false, false, 0, 0, -1, -1},  // unordered counts as empty
    };
    // In the collapsed rows inward rounding would cross the edges: 2.3 to 2.7 gives 3 and 2. The
    // pixel used is the one truncation toward zero yields, 2 here and -2 for -2.7 to -2.3.
    for (const auto& c : cases) {
        // Starting from nines proves that a false answer still overwrites the output with the
        // empty rectangle.
        VMRect out(9, 9, 9, 9);
        EXPECT_EQ(c.answer, VMBoundingBox2(c.x0, c.y0, c.x1, c.y1).ToRect(out, c.inner));
        ExpectRect(out, c.left, c.top, c.right, c.bottom);
    }
    VMRect out;
    EXPECT_FALSE(VMBoundingBox2().ToRect(out, false));
    ExpectRect(out, 0, 0, -1, -1);
}

TEST(VMFloatSeq, EqualsWithinTolerance)
{
    VMVector2 a(1.0f, 2.0f);
    // The difference of about 0.00005 is accepted and the next one, about 0.0002, is not, so the
    // tolerance lies between them.
    VMVector2 close(1.00005f, 2.0f);
    VMVector2 distant(1.0002f, 2.0f);
    EXPECT_TRUE(a.Equals(&close));
    EXPECT_FALSE(a.Equals(&distant));
    EXPECT_FALSE(a.Equals(nullptr));
    VMBoundingBox2 box(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(a.Equals(&box));  // counts differ
    VMPoint point(1, 2);
    EXPECT_FALSE(a.Equals(&point));
}

TEST(VMVector2, SetFloatsChoosesByCount)
{
    float matrix[16];
    // Each element equals its index, so a result names the position it was read from: 12 and 13
    // for the full matrix.
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);
    VMVector2 v;
    v.SetFloats(matrix, 0, 16);  // the translation of a 4 x 4 matrix
    EXPECT_EQ(12.0f, v.x);
    EXPECT_EQ(13.0f, v.y);
    v.SetFloats(matrix, 3, 2);
    EXPECT_EQ(3.0f, v.x);
    EXPECT_EQ(4.0f, v.y);
    // A single element is spread over both components, while a count of 0 leaves the vector alone.
    v.SetFloats(matrix, 7, 1);
    EXPECT_EQ(7.0f, v.x);
    EXPECT_EQ(7.0f, v.y);
    v.SetFloats(matrix, 0, 0);
    EXPECT_EQ(7.0f, v.x);
    const double doubles[] = {0.1, 0.2};
    v.SetDoubles(doubles, 0, 2);
    EXPECT_EQ(0.1f, v.x);
    EXPECT_EQ(0.2f, v.y);
    // CopyFrom goes through the vector's own SetFloats.
    VMBoundingBox2 box(5.0f, 6.0f, 7.0f, 8.0f);
    // The box offers four elements, and the vector takes the first two. Only the count of 16 above
    // selects elements 12 and 13.
    EXPECT_TRUE(v.CopyFrom(&box));
    EXPECT_EQ(5.0f, v.x);
    EXPECT_EQ(6.0f, v.y);
}

TEST(VMFloatSeq, ShapeTestsAndAccessors)
{
    VMBoundingBox2 box;
    VMVector2 vector;
    // With true the test asks for the exact type, with false only for enough elements. The box has
    // four, so it passes as a vector of two or four only in the loose form.
    EXPECT_FALSE(box.HasVector2(true));
    EXPECT_TRUE(box.HasVector2(false));
    EXPECT_TRUE(vector.HasVector2(true));
    EXPECT_FALSE(vector.HasMatrix(false));
    EXPECT_FALSE(vector.HasVector3(false));
    EXPECT_TRUE(box.HasVector4(false));
    EXPECT_FALSE(box.HasVector4(true));
    EXPECT_FALSE(box.HasScalar(true));
    EXPECT_TRUE(box.HasScalar(false));

    box.Set4(1.0f, 2.0f, 3.0f, 4.0f);
    // Z and W are the third and fourth elements, here x1 and y1, and GetValue reads the first. The
    // sum 3.0 + 0.5 is exact in a float, so plain equality works.
    box.AddZ(0.5f);
    box.SetW(9.0f);
    EXPECT_EQ(3.5f, box.x1);
    EXPECT_EQ(9.0f, box.GetW());
    EXPECT_EQ(1.0f, box.GetValue());
    const float src[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    box.SetBox(src, 1, 4);
    EXPECT_EQ(1.0f, box.x0);
    EXPECT_EQ(4.0f, box.y1);
    // SetBox is all or nothing, unlike SetInts on a rectangle, which takes what it is given. Had
    // it written anything, x0 would now be 0.
    box.SetBox(src, 0, 3);  // fewer than four: nothing
    EXPECT_EQ(1.0f, box.x0);
    box.Fill(0.25f);
    EXPECT_EQ(0.25f, box.y0);

    // The bound itself counts as positive, and one component below it is enough to fail the size.
    EXPECT_TRUE(VMVector2(1.0f, 0.0001f).IsPositiveSize());
    EXPECT_FALSE(VMVector2(1.0f, 0.00009f).IsPositiveSize());
}

TEST(VMFloatSeq, StreamForm)
{
    bool ok = false;
    // Each float is stored as its four IEEE bytes, low byte first: 1.0 is 0x3F800000 and so 00 00
    // 80 3F.
    const std::string bytes = Written(VMBoundingBox2(1.0f, -2.0f, 0.5f, 0.0f), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), "\x00\x00\x80\x3F\x00\x00\x00\xC0\x00\x00\x00\x3F\x00\x00\x00\x00", 16));
    EXPECT_EQ(8u, Written(VMVector2()).size());

    TQMemoryFile shortFile;
    // Six bytes hold one float and half of the next. The torn one reads as 0 instead of a partial
    // value, and x1 is not reached.
    shortFile.Attach(bytes.data(), 0, 6);
    VMBoundingBox2 box(7.0f, 7.0f, 7.0f, 7.0f);
    box.ReadFrom(&shortFile);
    EXPECT_EQ(1.0f, box.x0);
    EXPECT_EQ(0.0f, box.y0);
    EXPECT_EQ(7.0f, box.x1);
    EXPECT_FALSE(shortFile.GetReadStatus());
}

// ---------------------------------------------------------------------------
// Defaults of the root and reference counting

// A value that records its last release.
class CountedValue : public VMValue {
public:
    // The counter belongs to the test and must outlive the value. It sits outside the object so
    // that it can still be read after the last release.
    explicit CountedValue(int* releases) : releases_(releases) {}
    uint32_t GetTypeId() const override { return 0x12345678u; }
    bool IsKindOf(uint32_t typeId) const override { return typeId == 0x12345678u; }
    int32_t OnLastRelease(int32_t argument) override
    {
        // Counting comes before the call to the base, so no member is touched once the base has
        // handled the last release.
        ++*releases_;
        return VMValue::OnLastRelease(argument);
    }

private:
    int* releases_;
};

TEST(VMValue, ReleaseDestroysAtTheLastReference)
{
    int releases = 0;
    // A new value already holds one reference, so a single Release brings the count to 0 and the
    // pointer must not be used afterwards.
    CountedValue* once = new CountedValue(&releases);
    EXPECT_EQ(0, once->Release());
    EXPECT_EQ(1, releases);

    CountedValue* twice = new CountedValue(&releases);
    EXPECT_EQ(2, twice->AddRef());
    EXPECT_EQ(1, twice->Release());
    EXPECT_EQ(1, releases);
    twice->ReleaseIfUnreferenced();  // still counted: stays
    EXPECT_EQ(1, releases);
    EXPECT_EQ(0, twice->Release());
    // Both values report to the same counter, so 2 means one last release each.
    EXPECT_EQ(2, releases);
}

TEST(VMValue, DefaultsOfTheRoot)
{
    int releases = 0;
    CountedValue* value = new CountedValue(&releases);
    CountedValue* other = new CountedValue(&releases);
    EXPECT_EQ(nullptr, value->Clone(false));
    EXPECT_FALSE(value->IsLinked());
    EXPECT_EQ(nullptr, value->GetLinked());
    EXPECT_EQ(0u, value->GetHash());
    EXPECT_EQ(0, value->ToInt64());
    EXPECT_EQ(0.0, value->ToDouble());
    // Compare answers 0 for any two of these values, yet Equals is true only for the same object,
    // so a 0 here does not mean equal.
    EXPECT_EQ(0, value->Compare(other));
    EXPECT_EQ(-1, value->Compare(nullptr));
    EXPECT_TRUE(value->Equals(value));
    EXPECT_FALSE(value->Equals(other));
    EXPECT_FALSE(value->IsArray());
    EXPECT_TRUE(value->IsScalar());
    EXPECT_FALSE(value->IsString());
    EXPECT_FALSE(value->Contains(other));
    EXPECT_EQ(-1, value->ReservedC());
    EXPECT_TRUE(value->ReservedD());
    // The caller gets a reference of its own to release. The result is a string object whose
    // content is null, not a null pointer.
    VMString* text = value->ToString();
    ASSERT_NE(nullptr, text);
    EXPECT_TRUE(text->IsNull());
    text->Release();

    // Nothing can be read, nothing is written.
    const char bytes[4] = {1, 2, 3, 4};
    TQMemoryFile file;
    file.Attach(bytes, 0, 4);
    // Four bytes are available, so the failed status comes from the root's ReadFrom itself and not
    // from a short stream.
    value->ReadFrom(&file);
    EXPECT_FALSE(file.GetReadStatus());
    TQMemoryFile out;
    // The file must be writable here, or the false from WriteTo below would prove nothing about
    // the root.
    ASSERT_TRUE(out.Create(16, false));
    EXPECT_FALSE(value->WriteTo(&out));

    // AssignAndRelease hands the temporary over: other is released once.
    value->AssignAndRelease(other);
    // The only reference to other is used up by the call, so it must not be released or used
    // again. The count of 1 also shows that value itself is still alive.
    EXPECT_EQ(1, releases);
    value->Release();
    EXPECT_EQ(2, releases);
}

} // namespace
