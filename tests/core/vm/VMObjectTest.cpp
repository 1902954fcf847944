// VMObject and the tree node VMObjectLayer: names and hashes, path
// lookups with the reserved words, paths, siblings, pre-order walks and
// indexes, type-restricted counts, index paths, clones with links,
// CopyFrom, unique names and the parent links of removed children.
#include "core/vm/VMObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/TQStringUtil.h"
#include "tests/core/vm/VMArrayTestSupport.h"
#include "tests/core/vm/VMStringTestSupport.h"

using vmtest::Ref;

namespace {

// Exercises the names of VMObject and the tree operations of VMObjectLayer on small trees built by
// hand. NewNode returns a node with one reference and AddChild hands that reference over to the
// parent, so the plain node pointers it returns are borrowed and stay good only while something
// holds the tree, usually a Ref on the root. SmallTree is the shared fixture, whose pre-order is
// root, c1, x, y, z, c2. Index paths leave out the node they start from: from the root, {0, 1} is
// y, the second child of the first child.
typedef std::vector<int32_t> Ints;

// A node of another type, for the type-restricted operations.
class OtherLayer : public VMObjectLayer {
public:
    static const uint32_t kTypeId = 0x0BADF00Du;
    explicit OtherLayer(const VMString* name) : VMObjectLayer(name) {}
    uint32_t GetTypeId() const override { return kTypeId; }
    // An OtherLayer also answers to the base types, although its own id differs. The
    // type-restricted test uses this to tell a comparison of exact ids from a kind check.
    bool IsKindOf(uint32_t typeId) const override { return typeId == kTypeId || VMObjectLayer::IsKindOf(typeId); }

protected:
    // Protected, so a node cannot live on the stack or be deleted directly; it goes when Release
    // drops the last reference.
    ~OtherLayer() override {}
};

template <typename Node = VMObjectLayer>
Node* NewNode(const char* name)
{
    Ref<VMString> text(vmtest::MakeString(name));
    // A null name reaches the constructor as a null pointer and not as an empty string; this is
    // how the tests make unnamed nodes.
    return new Node(name ? text.get() : nullptr);
}

// Appends a new child named name; the parent holds the only reference.
template <typename Node = VMObjectLayer>
Node* AddChild(VMObjectLayer* parent, const char* name)
{
    Node* child = NewNode<Node>(name);
    // InsertChild takes a reference of its own, raising the count from 1 to 2, so the Release that
    // follows leaves the node alive. Releasing first would destroy it before the parent had it.
    // The returned pointer dangles once the parent drops the child, unless the test has added a
    // reference.
    parent->InsertChild(-1, child);
    child->Release(0);
    return child;
}

std::string NameOf(VMObjectLayer* node)
{
    // GetNameRef gives the name as stored, so a node with only a hash reads as "" here, where
    // GetName would show the hash in hex. A null node yields a text, so failure messages can be
    // built for it too.
    return node ? vmtest::TakeText(node->GetNameRef()) : std::string("<null>");
}

Ints PathOf(const VMIndexPath& path)
{
    Ints entries;
    for (int32_t i = 0; i < path.GetCount(); ++i) entries.push_back(path[i]);
    return entries;
}

VMIndexPath MakePath(std::initializer_list<int32_t> entries)
{
    VMIndexPath path;
    for (int32_t e : entries) path.Add(e);
    return path;
}

VMObjectLayer* Find(VMObjectLayer* from, const char* path, VMIndexPath* out = nullptr)
{
    Ref<VMString> text(vmtest::MakeString(path));
    return from->FindByPath(out, text.get());
}

// root "root": c1 (x, y, z), c2.
struct SmallTree {
    // Members are initialized in the order of their declaration, and each AddChild needs the
    // parent above it, so root has to stay first and c1 before x, y and z.
    Ref<VMObjectLayer> root{NewNode("root")};
    VMObjectLayer* c1 = AddChild(root.get(), "c1");
    VMObjectLayer* x = AddChild(c1, "x");
    VMObjectLayer* y = AddChild(c1, "y");
    VMObjectLayer* z = AddChild(c1, "z");
    VMObjectLayer* c2 = AddChild(root.get(), "c2");
};

// ---------------------------------------------------------------------------
// Names and hashes

TEST(VMObject, NamesAndHashes)
{
    Ref<VMObject> o(new VMObject());
    EXPECT_EQ(0u, o->GetHash());
    EXPECT_EQ("", vmtest::TakeText(o->GetName()));

    Ref<VMString> empty(new VMString());
    // With an empty name the given hash is kept as it is, and GetName shows it as eight hex
    // digits: 255 reads 0x000000ff.
    o->SetNameAndHash(empty.get(), 255);
    EXPECT_EQ(255u, o->GetHash());
    EXPECT_EQ("0x000000ff", vmtest::TakeText(o->GetName()));

    Ref<VMString> abc(vmtest::MakeString("abc"));
    EXPECT_EQ(0x352441C2u, o->SetName(abc.get()));
    EXPECT_EQ("abc", vmtest::TakeText(o->GetName()));
    Ref<VMString> upper(vmtest::MakeString("ABC"));
    Ref<VMObject> other(new VMObject(upper.get()));
    // "ABC" has the same hash as "abc": hashes ignore case, although the name keeps its spelling.
    EXPECT_EQ(0x352441C2u, other->GetHash());

    // The name is the object's own copy.
    abc->SetText("changed", 0, nullptr);
    EXPECT_EQ("abc", vmtest::TakeText(o->ToString()));

    // A plain object takes over a non-empty name, unlike VMObjectLayer, whose CopyFrom keeps the
    // name it has in that case.
    EXPECT_TRUE(o->CopyFrom(other.get()));
    EXPECT_EQ("ABC", vmtest::TakeText(o->GetName()));
    EXPECT_TRUE(o->IsKindOf(kVMTypeIdObject));
    EXPECT_FALSE(o->IsKindOf(kVMTypeIdObjectLayer));
    EXPECT_FALSE(o->CopyFrom(abc.get()));  // a string is not an object
    // Naming, reading and copying must not leave an extra reference on the object.
    EXPECT_EQ(1, o->GetRefCount());
}

TEST(VMObjectLayer, TheReservedPathWordsAreTheirHashes)
{
    const struct {
        const char* word;
        uint32_t hash;
    } words[] = {{"self", kVMHashSelf}, {"root", kVMHashRoot}, {"parent", kVMHashParent}, {"unit", kVMHashUnit}};
    // Each constant is reached by two routes, the CRC-32 of the lower-case word and HashNoCase of
    // the upper-case one, so a change to either function that no longer fits the constants shows
    // here.
    for (const auto& w : words) {
        EXPECT_EQ(w.hash, ComputeStringCrc32(TQString(w.word))) << w.word;
        Ref<VMString> upper(vmtest::MakeString(w.word));
        upper->ToUpper();
        EXPECT_EQ(w.hash, upper->HashNoCase()) << w.word;
    }
}

// ---------------------------------------------------------------------------
// Path lookups

TEST(VMObjectLayer, FindByPath)
{
    Ref<VMObjectLayer> root(NewNode("a"));
    VMObjectLayer* b = AddChild(root.get(), "b");
    VMObjectLayer* a = root.get();
    // The first step may name the starting node itself: "a/b" from a gives b, and "b" from b gives
    // b. A leading slash starts at the root, a trailing one changes nothing, and an empty path
    // answers the start. "parent/parent" from b climbs to a and then has nowhere to go, so it
    // gives null; ".." has no special meaning.
    const struct {
        VMObjectLayer* from;
        const char* path;
        VMObjectLayer* found;
    } cases[] = {
        {a, "b", b},       {a, "a/b", b},       {a, "/b", b},           {a, "//b", b},
        {a, "self/b", b},  {a, "SELF/b", b},    {a, "B", b},            {a, "a/b/", b},
        {a, "", a},        {a, "c", nullptr},   {a, "b/c", nullptr},    {a, "Root/b", b},
        {b, "parent", a},  {b, "b", b},         {b, "/", a},            {b, "parent/parent", nullptr},
        {b, "root", a},    {b, "unit/b", b},    {b, "//", a},           {b, "../b", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.found, Find(c.from, c.path)) << NameOf(c.from) << ": " << c.path;
    }
    EXPECT_EQ(a, a->FindByPath(nullptr, nullptr));

    // Steps to children are recorded as child indexes.
    AddChild(root.get(), "c");
    VMObjectLayer* d = AddChild(b, "d");
    VMIndexPath out;
    // "a" matches the starting node and leaves no entry. b is child 0 of a and d is child 0 of b,
    // hence {0, 0}.
    EXPECT_EQ(d, Find(a, "a/b/d", &out));
    EXPECT_EQ((Ints{0, 0}), PathOf(out));
}

TEST(VMObjectLayer, ChildrenNamedLikeReservedWordsAreOutOfReach)
{
    Ref<VMObjectLayer> root(NewNode("top"));
    AddChild(root.get(), "Parent");
    VMObjectLayer* self = AddChild(root.get(), "self");
    VMObjectLayer* unit = AddChild(root.get(), "UNIT");
    // The reserved meaning wins even where it leads nowhere: the node has no parent, so the answer
    // is null and not the child "Parent".
    EXPECT_EQ(nullptr, Find(root.get(), "parent"));
    EXPECT_EQ(root.get(), Find(root.get(), "self"));
    EXPECT_EQ(root.get(), Find(root.get(), "unit"));
    // They are still found by name.
    Ref<VMString> name(vmtest::MakeString("SELF"));
    // Lookups by name do not know the reserved words, and they ignore case: "SELF" finds "self" at
    // place 1.
    EXPECT_EQ(1, root->IndexOfChildByName(name.get(), 0));
    EXPECT_EQ(self, root->FindNextByName(name.get(), nullptr));
    EXPECT_EQ(unit, root->GetChild(2));
}

TEST(VMObjectLayer, GetPath)
{
    Ref<VMObjectLayer> root(NewNode("a"));
    VMObjectLayer* b = AddChild(root.get(), "b");
    VMObjectLayer* c = AddChild(b, "c");
    // The path includes the root's own name, so it is not in the form of an index path, which
    // begins below the root.
    EXPECT_EQ("/a", vmtest::TakeText(root->GetPath(0)));
    EXPECT_EQ("/a/b", vmtest::TakeText(b->GetPath(0)));
    EXPECT_EQ("/a/b/c", vmtest::TakeText(c->GetPath(0)));

    Ref<VMObjectLayer> unnamed(NewNode(nullptr));
    VMObjectLayer* child = AddChild(unnamed.get(), nullptr);
    // Each node adds a slash and its name, so two unnamed nodes in a row give two slashes.
    EXPECT_EQ("/", vmtest::TakeText(unnamed->GetPath(0)));
    EXPECT_EQ("//", vmtest::TakeText(child->GetPath(0)));
    // A hash without a name: GetName substitutes it, GetPath does not.
    Ref<VMString> empty(new VMString());
    child->SetNameAndHash(empty.get(), 0x10);
    EXPECT_EQ("0x00000010", vmtest::TakeText(child->GetName()));
    EXPECT_EQ("//", vmtest::TakeText(child->GetPath(0)));
}

// ---------------------------------------------------------------------------
// Siblings, counts and walks

TEST(VMObjectLayer, Siblings)
{
    SmallTree t;
    // The argument picks a direction: 0 is the first sibling, 1 the previous, 2 the next and 3 the
    // last. A node is not its own answer, so x, being first, gets null for 0, and z, being last,
    // gets null for 3.
    EXPECT_EQ(nullptr, t.x->GetSiblingAt(0));
    EXPECT_EQ(nullptr, t.x->GetSiblingAt(1));
    EXPECT_EQ(t.y, t.x->GetSiblingAt(2));
    EXPECT_EQ(t.z, t.x->GetSiblingAt(3));
    EXPECT_EQ(t.x, t.y->GetSiblingAt(0));
    EXPECT_EQ(t.x, t.y->GetSiblingAt(1));
    EXPECT_EQ(t.z, t.y->GetSiblingAt(2));
    EXPECT_EQ(nullptr, t.z->GetSiblingAt(2));
    EXPECT_EQ(nullptr, t.z->GetSiblingAt(3));
    EXPECT_EQ(nullptr, t.y->GetSiblingAt(4));
    EXPECT_EQ(nullptr, t.root->GetSiblingAt(0));
    VMObjectLayer* only = AddChild(t.c2, "only");
    EXPECT_EQ(nullptr, only->GetSiblingAt(2));
    EXPECT_EQ(nullptr, only->GetSiblingAt(0));

    // GetSibling takes a place among the parent's children and not a direction: 2 is z, and 3 and
    // -1 are out of range.
    EXPECT_EQ(t.z, t.x->GetSibling(2));
    EXPECT_EQ(nullptr, t.x->GetSibling(3));
    EXPECT_EQ(nullptr, t.x->GetSibling(-1));
    // The node itself is counted, so y reports 3; the root, which has no parent, reports 0.
    EXPECT_EQ(3, t.y->GetSiblingCount());
    EXPECT_EQ(0, t.root->GetSiblingCount());
    EXPECT_EQ(t.y, t.c1->NextChild(t.x));
    // Null asks for the first child, which lets a loop start without a special case. A node that
    // is not a child of c1 gives null.
    EXPECT_EQ(t.x, t.c1->NextChild(nullptr));
    EXPECT_EQ(nullptr, t.c1->NextChild(t.c2));
    EXPECT_TRUE(t.y->IsDescendantOf(t.root.get()));
    EXPECT_FALSE(t.c1->IsDescendantOf(t.y));
    EXPECT_FALSE(t.root->IsDescendantOf(t.root.get()));
    EXPECT_EQ(t.root.get(), t.z->GetRoot());
    // The way goes from last child to last child: root, c2, only. From c1 it ends at z.
    EXPECT_EQ(only, t.root->GetLastDescendant());
    EXPECT_EQ(t.z, t.c1->GetLastDescendant());
}

TEST(VMObjectLayer, CountsAndPreorderIndexes)
{
    SmallTree t;
    // CountDescendants leaves out the node itself, CountSubtree includes it: 5 and 6.
    EXPECT_EQ(5, t.root->CountDescendants());
    EXPECT_EQ(6, t.root->CountSubtree());
    EXPECT_EQ(4, t.c1->CountSubtree());
    VMObjectLayer* order[] = {t.root.get(), t.c1, t.x, t.y, t.z, t.c2};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(i, order[i]->GetPreorderIndex(nullptr)) << i;
        EXPECT_EQ(order[i], t.root->FindByPreorderIndex(i, nullptr)) << i;
    }
    EXPECT_EQ(nullptr, t.root->FindByPreorderIndex(6, nullptr));
    // The counter goes up by one for each node passed before the hit: root, c1 and x make 3 when y
    // is found.
    int32_t counter = 0;
    EXPECT_EQ(t.y, t.root->FindByPreorderIndex(3, &counter));
    EXPECT_EQ(3, counter);
    // A stop that is not an ancestor is never met.
    EXPECT_EQ(-1, t.y->GetPreorderIndex(t.c2));
    EXPECT_EQ(0, t.y->GetPreorderIndex(t.c1));
}

TEST(VMObjectLayer, PreorderWalksInBothDirections)
{
    SmallTree t;
    std::vector<VMObjectLayer*> forward;
    // Null starts the walk and null ends it. The node the walk is called on is not part of it, so
    // the root appears in neither list.
    for (VMObjectLayer* n = t.root->NextInTree(nullptr, true); n; n = t.root->NextInTree(n, true)) forward.push_back(n);
    EXPECT_EQ((std::vector<VMObjectLayer*>{t.c1, t.x, t.y, t.z, t.c2}), forward);
    std::vector<VMObjectLayer*> backward;
    // The backward walk is the exact reverse, so a parent comes after its children: z, y, x, then
    // c1.
    for (VMObjectLayer* n = t.root->PrevInTree(nullptr); n; n = t.root->PrevInTree(n)) backward.push_back(n);
    EXPECT_EQ((std::vector<VMObjectLayer*>{t.c2, t.z, t.y, t.x, t.c1}), backward);
    // Without descend the walk skips a node's children; it never leaves the
    // subtree it is asked about.
    EXPECT_EQ(t.c2, t.root->NextInTree(t.c1, false));
    EXPECT_EQ(nullptr, t.root->NextInTree(nullptr, false));
    EXPECT_EQ(nullptr, t.c1->NextInTree(t.z, true));
    // Before x comes only c1, the node the walk is called on, so the walk is over.
    EXPECT_EQ(nullptr, t.c1->PrevInTree(t.x));
    EXPECT_EQ(nullptr, t.c1->NextInTree(t.c1, false));

    Ref<VMString> y(vmtest::MakeString("Y"));
    EXPECT_EQ(t.y, t.root->FindByName(y.get(), nullptr));
    // The search goes on behind the given node, so y does not find itself again.
    EXPECT_EQ(nullptr, t.root->FindNextByName(y.get(), t.y));
    EXPECT_EQ(t.y, t.root->FindPrevByName(y.get(), t.c2));
    Ref<VMString> root(vmtest::MakeString("root"));
    // FindByName looks at the starting node too, while FindNextByName with null begins at its
    // first descendant and misses it.
    EXPECT_EQ(t.root.get(), t.root->FindByName(root.get(), nullptr));
    EXPECT_EQ(nullptr, t.root->FindNextByName(root.get(), nullptr));
    EXPECT_EQ(nullptr, t.root->FindByName(nullptr, nullptr));
}

TEST(VMObjectLayer, TypeRestrictedCountsAndIndexes)
{
    Ref<OtherLayer> root(NewNode<OtherLayer>("r"));
    OtherLayer* a = AddChild<OtherLayer>(root.get(), "a");
    // This node has another type and parts "hidden" from the root. The counts and indexes by type
    // do not go through it, so the count below is 4 although five nodes are of type OtherLayer.
    VMObjectLayer* plain = AddChild(root.get(), "p");
    AddChild<OtherLayer>(plain, "hidden");
    OtherLayer* b = AddChild<OtherLayer>(root.get(), "b");
    // a1 is added last but comes before b in pre-order, so it gets index 2 and b gets 3.
    OtherLayer* a1 = AddChild<OtherLayer>(a, "a1");
    const uint32_t t = OtherLayer::kTypeId;
    EXPECT_EQ(4, root->CountSubtreeOfType(t));  // r, a, a1, b
    EXPECT_EQ(0, plain->CountSubtreeOfType(t));
    EXPECT_EQ(0, root->GetPreorderIndexOfType(t));
    EXPECT_EQ(1, a->GetPreorderIndexOfType(t));
    EXPECT_EQ(2, a1->GetPreorderIndexOfType(t));
    EXPECT_EQ(3, b->GetPreorderIndexOfType(t));
    EXPECT_EQ(-1, plain->GetPreorderIndexOfType(t));
    EXPECT_EQ(-1, plain->GetChild(0)->GetPreorderIndexOfType(t));  // an ancestor of another type
    EXPECT_EQ(b, root->FindByPreorderIndexOfType(t, 3, nullptr));
    EXPECT_EQ(nullptr, root->FindByPreorderIndexOfType(t, 4, nullptr));
    // The index counts every child, not just those of the type: place 1 holds plain and gives
    // null, and b stays at 2.
    EXPECT_EQ(nullptr, root->GetChildOfType(t, 1));
    EXPECT_EQ(b, root->GetChildOfType(t, 2));
    EXPECT_EQ(2, root->IndexOfChildOfType(t, b));
    EXPECT_EQ(-1, root->IndexOfChildOfType(t, plain));
    Ref<VMString> p(vmtest::MakeString("p"));
    EXPECT_EQ(-1, root->IndexOfChildByNameAndType(t, p.get(), 0));
    // The type has to be the exact one: "p" is found as a VMObjectLayer but not as an OtherLayer.
    EXPECT_EQ(1, root->IndexOfChildByNameAndType(kVMTypeIdObjectLayer, p.get(), 0));
    Ref<VMString> hidden(vmtest::MakeString("hidden"));
    // Unlike the counts, this search goes through plain and finds the node below it.
    EXPECT_EQ(plain->GetChild(0), root->FindByNameAndType(t, hidden.get(), nullptr));
    // "hidden" is an OtherLayer and would pass a kind check for VMObjectLayer, yet the answer is
    // null, as ids are compared exactly.
    EXPECT_EQ(nullptr, root->FindByNameAndType(kVMTypeIdObjectLayer, hidden.get(), nullptr));
}

// ---------------------------------------------------------------------------
// Index paths

TEST(VMObjectLayer, IndexPaths)
{
    SmallTree t;
    VMIndexPath path;
    EXPECT_EQ(2, t.y->GetIndexPath(&path));
    EXPECT_EQ((Ints{0, 1}), PathOf(path));
    // The result is the number of entries, and the path is filled afresh: {0, 1} from the call
    // before is gone.
    EXPECT_EQ(1, t.c2->GetPublicIndexPath(&path));
    EXPECT_EQ((Ints{1}), PathOf(path));
    EXPECT_EQ(0, t.root->GetIndexPath(&path));
    EXPECT_EQ(0, path.GetCount());
    EXPECT_EQ(0, t.y->GetIndexPath(nullptr));

    const VMIndexPath toY = MakePath({0, 1});
    const VMIndexPath empty;
    // c1 has the children 0 to 2, so 3 names no node but is the place right behind the last one.
    const VMIndexPath bad = MakePath({0, 3});
    // The second argument is the last entry to follow: -1 takes the whole path, 0 stops after the
    // first entry at c1, and 2 lies behind the two entries. The third tells whether an empty or
    // null path may answer the node itself.
    EXPECT_EQ(t.y, t.root->ResolveIndexPath(&toY, -1, false));
    EXPECT_EQ(t.c1, t.root->ResolveIndexPath(&toY, 0, false));
    EXPECT_EQ(nullptr, t.root->ResolveIndexPath(&toY, 2, false));  // past the path
    EXPECT_EQ(nullptr, t.root->ResolveIndexPath(&bad, -1, true));
    EXPECT_EQ(t.root.get(), t.root->ResolveIndexPath(&empty, -1, true));
    EXPECT_EQ(nullptr, t.root->ResolveIndexPath(&empty, -1, false));
    EXPECT_EQ(t.root.get(), t.root->ResolveIndexPath(nullptr, -1, true));
    EXPECT_EQ(nullptr, t.root->ResolveIndexPath(nullptr, 0, true));
    // The last entry is dropped before resolving, so {0, 1} gives c1; a null path gives the root.
    EXPECT_EQ(t.c1, t.root->ResolveParentOfIndexPath(&toY));
    EXPECT_EQ(t.root.get(), t.root->ResolveParentOfIndexPath(nullptr));

    // The first flag asks for an insert place, where an index equal to the child count is also
    // good. The second admits the empty path, but only when no insert place is asked for, since an
    // empty path names no place among children.
    EXPECT_TRUE(t.root->IsValidIndexPath(&toY, false, false));
    EXPECT_FALSE(t.root->IsValidIndexPath(&bad, false, false));
    EXPECT_TRUE(t.root->IsValidIndexPath(&bad, true, false));  // 3 == c1's child count: an insert place
    const VMIndexPath beyond = MakePath({0, 4});
    EXPECT_FALSE(t.root->IsValidIndexPath(&beyond, true, false));
    EXPECT_FALSE(t.root->IsValidIndexPath(&empty, true, true));
    EXPECT_TRUE(t.root->IsValidIndexPath(&empty, false, true));
    EXPECT_FALSE(t.root->IsValidIndexPath(nullptr, false, true));

    EXPECT_TRUE(t.root->FindIndexPath(&path, t.z));
    EXPECT_EQ((Ints{0, 2}), PathOf(path));
    path.SetSize(0);
    Ref<VMObjectLayer> stranger(NewNode("s"));
    EXPECT_FALSE(t.root->FindIndexPath(&path, stranger.get()));
    // The output may be null when only the yes or no matters; the root counts as found in its own
    // tree.
    EXPECT_TRUE(t.root->FindIndexPath(nullptr, t.root.get()));

    // Insert, replace and remove at index paths.
    Ref<VMObjectLayer> w(NewNode("w"));
    // Place 3 was no good for a lookup, but an insert may use it and answers the index. From here
    // on {0, 3} names a real child, which the replace and remove calls below rely on.
    EXPECT_EQ(3, t.root->InsertAtIndexPath(&bad, w.get()));
    EXPECT_EQ(t.c1, w->GetParent());
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z", "w"}),
              (std::vector<std::string>{NameOf(t.c1->GetChild(0)), NameOf(t.c1->GetChild(1)),
                                        NameOf(t.c1->GetChild(2)), NameOf(t.c1->GetChild(3))}));
    Ref<VMObjectLayer> v(NewNode("v"));
    EXPECT_TRUE(t.root->ReplaceAtIndexPath(&bad, v.get()));
    // The Ref on w keeps it alive after the tree has dropped it, so its cleared parent link can
    // still be read; the same goes for v.
    EXPECT_EQ(nullptr, w->GetParent());
    EXPECT_EQ(v.get(), t.c1->GetChild(3));
    EXPECT_TRUE(t.root->RemoveAtIndexPath(&bad));
    EXPECT_EQ(nullptr, v->GetParent());
    // The first removal left c1 with three children again, so place 3 no longer exists.
    EXPECT_FALSE(t.root->RemoveAtIndexPath(&bad));
    // An empty path stands for the root itself, which has no place in a parent that could be given
    // to v.
    EXPECT_FALSE(t.root->ReplaceAtIndexPath(&empty, v.get()));
    EXPECT_EQ(-1, t.root->InsertAtIndexPath(nullptr, v.get()));
}

TEST(VMObjectLayer, PathsAroundARemoval)
{
    SmallTree t;
    VMIndexPath out;
    // x has a next sibling: the path stays.
    EXPECT_TRUE(t.x->GetPathAfterRemoval(&out));
    EXPECT_EQ((Ints{0, 0}), PathOf(out));
    // z is last: the previous sibling.
    EXPECT_TRUE(t.z->GetPathAfterRemoval(&out));
    EXPECT_EQ((Ints{0, 1}), PathOf(out));
    // An only child: the parent.
    VMObjectLayer* only = AddChild(t.c2, "only");
    EXPECT_TRUE(only->GetPathAfterRemoval(&out));
    EXPECT_EQ((Ints{1}), PathOf(out));
    // The root has neither siblings nor a parent to fall back on.
    EXPECT_FALSE(t.root->GetPathAfterRemoval(&out));

    // Nothing is really removed: each answer comes from the node's present path, {0, 1} for y and
    // {1} for c2, and the path said to be removed. One tree therefore serves all rows.
    const struct {
        VMObjectLayer* node;
        Ints removed;
        Ints expected;
    } cases[] = {
        {t.y, {0}, {}},            // an ancestor goes: its parent
        {t.y, {0, 0}, {0}},        // an earlier sibling goes: the parent
        {t.y, {0, 1}, {0}},        // the node itself
        {t.y, {0, 2}, {0, 1}},     // a later sibling: unchanged
        {t.y, {1, 0}, {0, 1}},     // another branch: unchanged
        {t.y, {0, 1, 0}, {0, 1}},  // below the node: unchanged
        {t.c2, {0}, {}},
    };
    for (const auto& c : cases) {
        VMIndexPath removed;
        for (int32_t e : c.removed) removed.Add(e);
        EXPECT_TRUE(c.node->AdjustPathForRemoval(&out, &removed));
        EXPECT_EQ(c.expected, PathOf(out)) << NameOf(c.node) << " " << c.removed.size();
    }
    // A null removal path is accepted and also answers true.
    EXPECT_TRUE(t.y->AdjustPathForRemoval(&out, nullptr));
}

// ---------------------------------------------------------------------------
// Children and parents

TEST(VMObjectLayer, ChildOperations)
{
    Ref<VMObjectLayer> root(NewNode("root"));
    Ref<VMObjectLayer> a(NewNode("a"));
    Ref<VMObjectLayer> b(NewNode("b"));
    EXPECT_EQ(0, root->InsertChild(-1, a.get()));
    // One reference belongs to the Ref above, the other to the parent.
    EXPECT_EQ(2, a->GetRefCount());
    EXPECT_EQ(3, root->InsertChild(3, b.get()));  // past the end: empty places before it
    EXPECT_EQ(4, root->GetChildCount());
    EXPECT_EQ(nullptr, root->GetChild(1));
    EXPECT_EQ(b.get(), root->GetLastChild());
    EXPECT_EQ(nullptr, root->GetChild(4));
    EXPECT_EQ(nullptr, root->GetChild(-1));
    EXPECT_EQ(3, root->CountSubtree());  // empty places are skipped
    EXPECT_EQ(b.get(), root->NextInTree(a.get(), true));
    Ref<VMString> name(vmtest::MakeString("b"));
    EXPECT_EQ(3, root->IndexOfChildByName(name.get(), -4));
    EXPECT_EQ(-1, root->IndexOfChildByName(nullptr, 0));

    // b now stands at places 0 and 3 at once. a loses its parent link and the tree's reference, so
    // only the test's own one is left.
    EXPECT_TRUE(root->ReplaceChild(0, b.get()));
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_FALSE(root->RemoveChild(4));
    // Place 1 is empty, and removing it still closes the gap: the count falls from 4 to 3.
    EXPECT_TRUE(root->RemoveChild(1));
    EXPECT_EQ(3, root->GetChildCount());

    Ref<VMObjectArray> list(new VMObjectArray());
    list->Append(a.get());
    list->Append(nullptr);
    // The old children are replaced as a whole, and the null entry of the list becomes an empty
    // place, so the count is 2.
    root->SetChildren(list.get());
    EXPECT_EQ(2, root->GetChildCount());
    EXPECT_EQ(root.get(), a->GetParent());
    EXPECT_EQ(nullptr, b->GetParent());
    root->RemoveAllChildren();
    EXPECT_EQ(0, root->GetChildCount());
    EXPECT_EQ(nullptr, a->GetParent());
}

TEST(VMObjectLayer, ChildrenLeftBehindLoseTheirParent)
{
    // A plain pointer and not a Ref, because the root has to be released in the middle of the
    // test.
    VMObjectLayer* root = NewNode("root");
    VMObjectLayer* kept = AddChild(root, "kept");
    AddChild(kept, "grandchild");
    // AddChild left the parent with the only reference to kept, so without this one the root's
    // release would destroy it.
    kept->AddRef();
    root->Release(0);  // the root goes; kept survives with its own child
    EXPECT_EQ(nullptr, kept->GetParent());
    EXPECT_TRUE(kept->IsRoot());
    EXPECT_EQ(kept, kept->GetRoot());
    // kept is now the root, so the path starts with its name and no longer mentions the old root.
    EXPECT_EQ("/kept/grandchild", vmtest::TakeText(kept->GetFirstChild()->GetPath(0)));
    // The reference taken above is the last one, so this ends kept together with the grandchild it
    // holds.
    kept->Release(0);
}

// ---------------------------------------------------------------------------
// Clones and copies

void ExpectLinkedCopy(VMObjectLayer* copy, VMObjectLayer* original)
{
    // The helper walks both trees in step: each copy has to link to the original at the same
    // place, while its parent is a node of the copy. A failed ASSERT ends only the current level
    // of the recursion.
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsLinked()) << NameOf(original);
    EXPECT_EQ(original, copy->GetLinked());
    EXPECT_EQ(NameOf(original), NameOf(copy));
    // The counts must agree before the loop, since it uses one index for both trees.
    ASSERT_EQ(original->GetChildCount(), copy->GetChildCount());
    for (int32_t i = 0; i < original->GetChildCount(); ++i) {
        EXPECT_EQ(copy, copy->GetChild(i)->GetParent());
        ExpectLinkedCopy(copy->GetChild(i), original->GetChild(i));
    }
}

TEST(VMObjectLayer, CloneAsLinkGivesATreeOfLinkedCopies)
{
    SmallTree t;
    Ref<VMObjectLayer> copy(t.root->Clone(true));
    ExpectLinkedCopy(copy.get(), t.root.get());
    EXPECT_EQ(6, copy->CountSubtree());
    // GetTarget follows the link to the original; for a node without a link, as in the plain clone
    // below, it is the node itself.
    EXPECT_EQ(t.root.get(), copy->GetTarget());

    // A clone of a linked node links the same node.
    Ref<VMObjectLayer> again(copy->GetChild(0)->Clone(false));
    EXPECT_EQ(t.c1, again->GetLinked());
    EXPECT_EQ(4, again->CountSubtree());

    // A plain clone is not linked and owns its copies.
    Ref<VMObjectLayer> plain(t.root->Clone(false));
    EXPECT_FALSE(plain->IsLinked());
    EXPECT_EQ(plain.get(), plain->GetTarget());
    EXPECT_FALSE(plain->GetChild(0)->IsLinked());
    EXPECT_EQ("y", NameOf(plain->GetChild(0)->GetChild(1)));
    EXPECT_NE(t.y, plain->GetChild(0)->GetChild(1));

    Ref<VMObjectArray> out(new VMObjectArray());
    t.c1->CloneChildrenInto(out.get());
    ASSERT_EQ(3, out->GetCount());
    // The array holds the only reference to each copy; a higher count would mean that a clone
    // leaks.
    EXPECT_EQ(1, static_cast<VMObjectLayer*>(out->GetAt(2))->GetRefCount());
    EXPECT_EQ("z", NameOf(static_cast<VMObjectLayer*>(out->GetAt(2))));
}

TEST(VMObjectLayer, CopyFromTakesOnlyAnEmptyNameAndPutsCopiesFirst)
{
    SmallTree t;
    Ref<VMObjectLayer> named(NewNode("mine"));
    AddChild(named.get(), "own");
    // The source has a name, so "mine" stays. The copies of x, y and z go in front, which pushes
    // "own" from place 0 to 3.
    EXPECT_TRUE(named->CopyFrom(t.c1));
    EXPECT_EQ("mine", NameOf(named.get()));
    ASSERT_EQ(4, named->GetChildCount());
    EXPECT_EQ("x", NameOf(named->GetChild(0)));
    EXPECT_EQ("own", NameOf(named->GetChild(3)));
    EXPECT_NE(t.x, named->GetChild(0));

    Ref<VMObjectLayer> unnamed(NewNode(nullptr));
    Ref<VMString> empty(new VMString());
    unnamed->SetNameAndHash(empty.get(), 0x1234);
    Ref<VMObjectLayer> target(NewNode("target"));
    // An empty source name does replace "target", and the hash 0x1234 comes with it.
    EXPECT_TRUE(target->CopyFrom(unnamed.get()));
    EXPECT_EQ("", NameOf(target.get()));
    EXPECT_EQ(0x1234u, target->GetHash());
    // Copying from the node itself or from null is not an error: both answer true.
    EXPECT_TRUE(target->CopyFrom(target.get()));
    EXPECT_TRUE(target->CopyFrom(nullptr));
}

// ---------------------------------------------------------------------------
// Unique names

TEST(VMObjectLayer, MakeUniqueName)
{
    Ref<VMObjectLayer> root(NewNode("Layer99"));  // the node itself does not count
    EXPECT_EQ("Layer1", vmtest::TakeText(root->MakeUniqueName("Layer")));
    AddChild(root.get(), "Layer1");
    // "Layerx" has the prefix but no number behind it, so it adds nothing to the search for the
    // highest one.
    VMObjectLayer* group = AddChild(root.get(), "Layerx");
    AddChild(group, "Layer7");
    AddChild(root.get(), "layer9");
    // The highest number behind "Layer" is 7, on a node inside group, so deeper levels count too.
    // The answer is 7 + 1, although 2 to 6 are free. "layer9" is left out, as the prefix is
    // compared with its case.
    EXPECT_EQ("Layer8", vmtest::TakeText(root->MakeUniqueName("Layer")));
    // With the lower-case prefix only "layer9" matches, which gives 10.
    EXPECT_EQ("layer10", vmtest::TakeText(root->MakeUniqueName("layer")));
}

} // namespace
