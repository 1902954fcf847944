// The reference-counted root object: names, the release rule, class names.
#include "core/TQObject.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

// At global scope so that its class name has no namespace in front.
class TQObjectTestLayer : public TQObject {
public:
    // The flag belongs to the caller and must outlive the object, because the destructor writes
    // through the pointer.
    explicit TQObjectTestLayer(bool* gone) : TQObject("layer"), gone(gone) {}
    ~TQObjectTestLayer() override { *gone = true; }
    bool* gone;
};

namespace {

// A string without data has a null pointer, which std::string must not be given, so empty text
// takes its place.
std::string Str(const TQString& s)
{
    return std::string(s.GetData() ? s.GetData() : "", static_cast<size_t>(s.GetLength()));
}

// The number behind "Object-", or -1.
int DefaultNameNumber(const TQObject& object)
{
    const std::string name = Str(object.GetName());
    // The length check turns away a bare "Object-", which atoi would otherwise report as number 0.
    if (name.compare(0, 7, "Object-") != 0 || name.size() == 7) return -1;
    return atoi(name.c_str() + 7);
}

// The counter is shared by all objects in the program, so the test takes the first number it meets
// as n instead of expecting 0. The named and the empty-text object use no number, which leaves n +
// 1, n + 2 and n + 3 for the later default names.
TEST(TQObject, DefaultNamesCountUpAndExplicitNamesDoNotAdvanceTheCounter)
{
    TQObject first;
    TQObject second(static_cast<const char*>(nullptr));
    TQObject named("brush");
    TQObject emptyText("");
    // Braces are needed: with parentheses, this line would declare a function.
    TQObject fromNullString{TQString()};
    const int n = DefaultNameNumber(first);
    ASSERT_GE(n, 0) << Str(first.GetName());
    EXPECT_EQ(n + 1, DefaultNameNumber(second));
    EXPECT_EQ("brush", Str(named.GetName()));
    EXPECT_EQ("", Str(emptyText.GetName()));
    EXPECT_EQ(n + 2, DefaultNameNumber(fromNullString)) << "a string without data gives the default name";
    EXPECT_EQ(FormatString("Object-%d", n + 3), TQObject::MakeDefaultName());
    EXPECT_EQ(0, first.GetRefCount());
}

TEST(TQObject, NamesAreSharedOrCopiedAsSet)
{
    TQString given("paper");
    TQObject object(given);
    // Equal data pointers, not just equal text, show that no copy was made.
    EXPECT_EQ(given.GetData(), object.GetName().GetData()) << "a TQString name is shared";

    TQString empty("");
    TQObject emptyName(empty);
    EXPECT_NE(nullptr, emptyName.GetName().GetData());
    EXPECT_EQ(0, emptyName.GetName().GetLength()) << "an empty non-null name stays empty";

    TQString other("canvas");
    object.SetName(other);
    EXPECT_EQ(other.GetData(), object.GetName().GetData());

    const char text[] = "texture";
    object.SetNameText(text);
    EXPECT_EQ("texture", Str(object.GetName()));
    EXPECT_NE(static_cast<const char*>(text), object.GetName().GetData()) << "a text name is a fresh copy";

    // Null means something else here than in the constructor, where it asks for a default name.
    object.SetNameText(nullptr);
    EXPECT_NE(nullptr, object.GetName().GetData()) << "a null text gives an empty, non-null name";
    EXPECT_EQ(0, object.GetName().GetLength());
}

TEST(TQObject, ReleaseDestroysWhenTheCountWasOneOrLess)
{
    bool gone = false;
    // The object must come from new, since the last Release destroys it. After that only the flag
    // may be read, not the object.
    TQObjectTestLayer* layer = new TQObjectTestLayer(&gone);
    layer->Acquire();
    layer->Acquire();
    EXPECT_EQ(2, layer->GetRefCount());
    layer->Release();
    EXPECT_FALSE(gone);
    EXPECT_EQ(1, layer->GetRefCount());
    layer->Release();
    EXPECT_TRUE(gone);

    bool neverHeldGone = false;
    TQObject* neverHeld = new TQObjectTestLayer(&neverHeldGone);
    neverHeld->Release();
    EXPECT_TRUE(neverHeldGone) << "releasing an object nobody took still destroys it";
}

// Destroy receives what the releasing holder passed.
class ContextObject : public TQObject {
public:
    explicit ContextObject(void** seen) : seen(seen) {}
    void Destroy(void* context) override
    {
        *seen = context;
        // The context is stored first, because the base call may end the object and its member
        // with it.
        TQObject::Destroy(context);
    }
    void** seen;
};

TEST(TQObject, ReleaseHandsItsContextToDestroy)
{
    void* seen = nullptr;
    int marker = 0;
    ContextObject* object = new ContextObject(&seen);
    object->Acquire();
    object->Release(&marker);
    EXPECT_EQ(&marker, seen);
}

TEST(TQObject, ClassNameIsTheMostDerivedClass)
{
    bool gone = false;
    // Declared after the flag, the layer is destroyed before it, so the destructor's write still
    // hits a live variable.
    TQObjectTestLayer layer(&gone);
    const TQObject& asBase = layer;
    EXPECT_EQ("class TQObjectTestLayer", Str(asBase.GetClassName()));
    TQObject plain("x");
    EXPECT_EQ("class TQObject", Str(plain.GetClassName()));
}

TEST(TQObject, ACopyIsANewObjectWithTheSameName)
{
    TQObject original("shape");
    // No Release follows: at a count of 1 it would destroy an object that lives on the stack.
    original.Acquire();
    TQObject copy(original);
    // The count belongs to the holders of one particular object, so a copy starts at 0 although
    // the original stands at 1.
    EXPECT_EQ(0, copy.GetRefCount());
    EXPECT_EQ(original.GetName().GetData(), copy.GetName().GetData());
    TQObject target("other");
    target.Acquire();
    target = original;
    EXPECT_EQ(1, target.GetRefCount()) << "assignment keeps the holders' count";
    EXPECT_EQ("shape", Str(target.GetName()));
}

} // namespace
