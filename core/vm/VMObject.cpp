// VMObject and the tree node VMObjectLayer.
#include "core/vm/VMObject.h"

#include <string.h>

namespace {

// An array entry can be null or a value of another kind. Both come back as null here, which is why
// the loops below test each node before they use it.
VMObjectLayer* AsNode(VMValue* entry)
{
    return (entry && entry->IsKindOf(kVMTypeIdObjectLayer)) ? static_cast<VMObjectLayer*>(entry) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// VMObject
// ---------------------------------------------------------------------------

VMObject::VMObject(const VMString* name) : name_(new VMString()), hash_(0)
{
    // Without a name the object keeps an empty string and hash 0, and GetName treats that pair as
    // having nothing to show.
    if (name) {
        name_->CopyFrom(name);
        hash_ = name_->HashNoCase();
    }
}

VMObject::~VMObject()
{
    ReleaseName();
}

// Runs twice in a normal teardown, from OnLastRelease and again from the destructor. Clearing the
// field before the release makes the second run do nothing.
void VMObject::ReleaseName()
{
    VMString* name = name_;
    name_ = nullptr;
    if (name) name->Release(0);
}

// A null or identical source counts as success; only a source of the wrong kind fails.
bool VMObject::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!other->IsKindOf(kVMTypeIdObject)) return false;
    const VMObject* source = static_cast<const VMObject*>(other);
    name_->CopyFrom(source->name_);
    // The hash is copied and not recomputed, because SetNameAndHash can store one that does not
    // follow from the text.
    hash_ = source->hash_;
    return true;
}

uint32_t VMObject::GetTypeId() const
{
    return kTypeId;
}

bool VMObject::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId;
}

uint32_t VMObject::GetHash() const
{
    return hash_;
}

int32_t VMObject::OnLastRelease(int32_t)
{
    ReleaseName();
    delete this;
    return 0;
}

// The string is the object's own, with a reference added for the caller, who must release it.
VMString* VMObject::ToString()
{
    name_->AddRef();
    return name_;
}

// The caller owns one reference in either case: an added one on the stored name, or the first one
// of a new string. A nameless object with hash 0x1f gives "0x0000001f"; with hash 0 the new string
// stays empty.
VMString* VMObject::GetName()
{
    if (name_->length > 0) {
        name_->AddRef();
        return name_;
    }
    VMString* text = new VMString();
    if (hash_ != 0) text->Format("0x%08x", hash_);
    return text;
}

int32_t VMObject::GetRefCount() const
{
    return refCount_;
}

uint32_t VMObject::SetName(const VMString* name)
{
    name_->CopyFrom(name);
    hash_ = name_->HashNoCase();
    return hash_;
}

// The pair is stored as given, with no check that they match. An object can therefore have no
// readable name and still be found by hash.
void VMObject::SetNameAndHash(const VMString* name, uint32_t hash)
{
    name_->CopyFrom(name);
    hash_ = hash;
}

int32_t VMObject::ReservedH(int32_t)
{
    return -1;
}

void VMObject::ReservedI() {}

int32_t VMObject::ReservedJ()
{
    return -1;
}

void VMObject::ReservedK() {}

// ---------------------------------------------------------------------------
// VMObjectLayer: construction and overrides
// ---------------------------------------------------------------------------

VMObjectLayer::VMObjectLayer(const VMString* name)
    : VMObject(name), parent_(nullptr), linked_(nullptr), children_(new VMObjectArray())
{
}

VMObjectLayer::~VMObjectLayer()
{
    ReleaseNodeContent();
}

// Shared by OnLastRelease and the destructor, so it must tolerate a second run. Each field is
// cleared before its object is released, so code reached from a release finds no link and, through
// GetChildCount, no children.
void VMObjectLayer::ReleaseNodeContent()
{
    VMObjectLayer* linked = linked_;
    linked_ = nullptr;
    if (linked) linked->Release(0);
    VMObjectArray* children = children_;
    children_ = nullptr;
    if (children) {
        // Children that something else still holds stay behind without a
        // parent.
        for (int32_t i = 0; i < children->GetCount(); ++i) Disown(children->GetAtUnchecked(i));
        children->Release(0);
    }
    ReleaseName();
}

bool VMObjectLayer::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!other->IsKindOf(kVMTypeIdObject)) return false;
    const VMObject* source = static_cast<const VMObject*>(other);
    const VMString* sourceName = source->GetNameString();
    // Only a nameless source passes on its name and hash. With a named source this node keeps its
    // own name, which Clone has already set through the constructor.
    if (!sourceName || sourceName->length <= 0) {
        name_->CopyFrom(sourceName);
        hash_ = source->GetHash();
    }
    if (!other->IsKindOf(kVMTypeIdObjectLayer)) return true;
    const VMObjectLayer* node = static_cast<const VMObjectLayer*>(other);
    // The question goes to this node, not to the source: a node that is itself a link fills up
    // with links. Clone must therefore call SetLinked before CopyFrom.
    const bool asLink = ClonesChildrenAsLinks();
    const int32_t n = node->GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = node->GetChild(i);
        if (!child) continue;
        VMObjectLayer* copy = child->Clone(asLink);
        if (!copy) return false;
        const int32_t used = InsertChild(i, copy);
        // The array took its own reference in InsertChild, so the one from creation is dropped
        // whether or not the insertion worked. Children copied before a failure stay in place.
        copy->Release(0);
        if (used < 0) return false;
    }
    return true;
}

uint32_t VMObjectLayer::GetTypeId() const
{
    return kTypeId;
}

bool VMObjectLayer::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || typeId == kVMTypeIdObject;
}

// Clone(true) of a plain node A gives a copy linked to A, whose children are in turn linked to A's
// children. A node that is already a link ignores asLink: its copy takes this node's name, but the
// target and the contents come from linked_, so links do not form chains. Returns null if the
// copying fails; otherwise the caller owns the reference.
VMObjectLayer* VMObjectLayer::Clone(bool asLink)
{
    VMObjectLayer* copy = new VMObjectLayer(name_);
    bool ok;
    if (linked_) {
        copy->SetLinked(linked_);
        ok = copy->CopyFrom(linked_);
    } else {
        if (asLink) copy->SetLinked(this);
        ok = copy->CopyFrom(this);
    }
    if (!ok) {
        copy->Release(0);
        return nullptr;
    }
    return copy;
}

bool VMObjectLayer::IsLinked() const
{
    return linked_ != nullptr;
}

VMObjectLayer* VMObjectLayer::GetLinked()
{
    return linked_;
}

int32_t VMObjectLayer::OnLastRelease(int32_t)
{
    ReleaseNodeContent();
    delete this;
    return 0;
}

uint32_t VMObjectLayer::SetName(const VMString* name)
{
    return VMObject::SetName(name);
}

// ---------------------------------------------------------------------------
// Name, path and link
// ---------------------------------------------------------------------------

VMString* VMObjectLayer::GetNameRef()
{
    name_->AddRef();
    return name_;
}

// Recurses to the root first and appends on the way back, so a root "a" with a child "b" gives
// "/a/b" for the child. A single new string is passed along, and the caller must release it.
VMString* VMObjectLayer::GetPath(int32_t argument)
{
    VMString* path = parent_ ? parent_->GetPath(argument) : new VMString();
    path->AppendChar('/');
    path->AppendString(name_);
    return path;
}

bool VMObjectLayer::ClonesChildrenAsLinks() const
{
    return IsLinked();
}

void VMObjectLayer::SetLinked(VMObjectLayer* node)
{
    // The new node is referenced before the old one is released; otherwise setting the same node
    // again could destroy it in between. Unlike parent_, the link is a counted reference.
    if (node) node->AddRef();
    VMObjectLayer* old = linked_;
    linked_ = node;
    if (old) old->Release(0);
}

VMObjectLayer* VMObjectLayer::GetTarget()
{
    return linked_ ? linked_ : this;
}

// ---------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------

VMObjectLayer* VMObjectLayer::NodeAt(int32_t i) const
{
    return AsNode(children_->GetAtUnchecked(i));
}

// parent_ is a plain pointer without a reference, so parent and child do not keep each other
// alive. That is why each removal has to go through Disown.
void VMObjectLayer::Adopt(VMObjectLayer* child)
{
    if (child) child->parent_ = this;
}

void VMObjectLayer::Disown(VMValue* entry)
{
    VMObjectLayer* node = AsNode(entry);
    // A node may sit in several arrays, and its parent is the one that adopted it last. The
    // comparison keeps this node from clearing a parent set by a later owner.
    if (node && node->parent_ == this) node->parent_ = nullptr;
}

int32_t VMObjectLayer::GetChildCount() const
{
    // The array is already gone while ReleaseNodeContent finishes; a count of 0 keeps the loops
    // off it.
    return children_ ? children_->GetCount() : 0;
}

// Null means either an index out of range or an entry that is not a node.
VMObjectLayer* VMObjectLayer::GetChild(int32_t i) const
{
    if (i < 0 || i >= GetChildCount()) return nullptr;
    return NodeAt(i);
}

VMObjectLayer* VMObjectLayer::GetFirstChild() const
{
    return GetChild(0);
}

VMObjectLayer* VMObjectLayer::GetLastChild() const
{
    // With no children this asks for index -1, which GetChild answers with null.
    return GetChild(GetChildCount() - 1);
}

bool VMObjectLayer::ReplaceChild(int32_t i, VMObjectLayer* child)
{
    if (i >= 0 && i < GetChildCount()) {
        // Disowning comes before SetAt, while the array still holds the old entry; afterwards it
        // may have been destroyed. Replacing a child by itself skips the step.
        VMValue* old = children_->GetAtUnchecked(i);
        if (old != child) Disown(old);
    }
    if (!children_->SetAt(i, child)) return false;
    Adopt(child);
    return true;
}

// A negative index appends. The result is the index the array reports, or -1, and the child gets
// its parent only once it is stored.
int32_t VMObjectLayer::InsertChild(int32_t i, VMObjectLayer* child)
{
    const int32_t used = i < 0 ? children_->Append(child) : children_->InsertAt(i, child, 1);
    if (used < 0) return -1;
    Adopt(child);
    return used;
}

bool VMObjectLayer::RemoveChild(int32_t i)
{
    if (i < 0 || i >= GetChildCount()) return false;
    // Must precede RemoveAt, which may drop the last reference to the child.
    Disown(children_->GetAtUnchecked(i));
    children_->RemoveAt(i, 1);
    return true;
}

void VMObjectLayer::SetChildren(VMObjectArray* list)
{
    // Without this test the call would empty the list before reading from it.
    if (list == children_) return;
    RemoveAllChildren();
    if (!list) return;
    // The entries are shared with the list, not cloned, and nodes among them change their parent
    // to this one. If an append fails, the children taken so far remain.
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        VMValue* entry = list->GetAtUnchecked(i);
        if (children_->Append(entry) < 0) return;
        Adopt(AsNode(entry));
    }
}

void VMObjectLayer::RemoveAllChildren()
{
    for (int32_t i = 0; i < GetChildCount(); ++i) Disown(children_->GetAtUnchecked(i));
    children_->SetSize(0);
}

int32_t VMObjectLayer::IndexOfChild(const VMObjectLayer* node) const
{
    if (!node) return -1;
    return children_->IndexOf(node);
}

int32_t VMObjectLayer::IndexOfChildByName(const VMString* name, int32_t start) const
{
    if (!name) return -1;
    return IndexOfChildByHash(name->HashNoCase(), start);
}

// Compares hashes only, never the text, so two names with the same hash cannot be told apart. A
// negative start counts as 0; to continue after a hit, pass its index plus 1.
int32_t VMObjectLayer::IndexOfChildByHash(uint32_t hash, int32_t start) const
{
    const int32_t n = GetChildCount();
    for (int32_t i = start < 0 ? 0 : start; i < n; ++i) {
        const VMObjectLayer* child = NodeAt(i);
        if (child && child->hash_ == hash) return i;
    }
    return -1;
}

// Null starts the walk. An entry that is not a node also gives null, so that result does not prove
// the end of the list; NextSiblingNode steps over such entries instead.
VMObjectLayer* VMObjectLayer::NextChild(const VMObjectLayer* prev) const
{
    if (!prev) return GetFirstChild();
    const int32_t i = IndexOfChild(prev);
    return i < 0 ? nullptr : GetChild(i + 1);
}

int32_t VMObjectLayer::IndexOfChildOfType(uint32_t typeId, const VMObjectLayer* node) const
{
    // The type must match exactly. GetTypeId is compared, not IsKindOf, so a derived kind does not
    // count as its base; the other searches by type do the same.
    if (!node || node->GetTypeId() != typeId) return -1;
    return IndexOfChild(node);
}

int32_t VMObjectLayer::IndexOfChildByNameAndType(uint32_t typeId, const VMString* name, int32_t start) const
{
    if (!name) return -1;
    return IndexOfChildByHashAndType(typeId, name->HashNoCase(), start);
}

int32_t VMObjectLayer::IndexOfChildByHashAndType(uint32_t typeId, uint32_t hash, int32_t start) const
{
    const int32_t n = GetChildCount();
    for (int32_t i = start < 0 ? 0 : start; i < n; ++i) {
        const VMObjectLayer* child = NodeAt(i);
        if (child && child->hash_ == hash && child->GetTypeId() == typeId) return i;
    }
    return -1;
}

void VMObjectLayer::CloneChildrenInto(VMObjectArray* out) const
{
    if (!out) return;
    const int32_t n = GetChildCount();
    // The size is set first so that clone i lands at the index of child i; entries that are not
    // nodes become null instead of closing the gap.
    if (!out->SetSize(n, -1, true)) return;
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = NodeAt(i);
        VMObjectLayer* copy = child ? child->Clone(false) : nullptr;
        out->Replace(i, copy);
        // The array's reference is the only one.
        if (copy) copy->Release(0);
    }
}

// Leaves this node out, whereas CountSubtree includes it: a node with two leaf children gives 2
// here and 3 there.
int32_t VMObjectLayer::CountDescendants() const
{
    int32_t total = 0;
    const int32_t n = GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        const VMObjectLayer* child = NodeAt(i);
        if (child) total += 1 + child->CountDescendants();
    }
    return total;
}

// Follows the last child node at each level, which leads to the final node in preorder. A node
// without child nodes returns itself, and PrevInTree relies on that.
VMObjectLayer* VMObjectLayer::GetLastDescendant()
{
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        VMObjectLayer* child = NodeAt(i);
        if (child) return child->GetLastDescendant();
    }
    return this;
}

// ---------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------

bool VMObjectLayer::IsRoot() const
{
    return parent_ == nullptr;
}

VMObjectLayer* VMObjectLayer::GetRoot()
{
    VMObjectLayer* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

// The unit is the root here, so in FindByPath one or two leading empty components start from the
// same node.
VMObjectLayer* VMObjectLayer::GetUnit()
{
    return GetRoot();
}

VMObjectLayer* VMObjectLayer::GetParent() const
{
    return parent_;
}

// The path is relative to this node unless its first component is empty. The result carries no
// added reference. When a component is not found, out keeps the indexes added for the earlier
// ones.
VMObjectLayer* VMObjectLayer::FindByPath(VMIndexPath* out, const VMString* path)
{
    VMStringArray* parts = new VMStringArray();
    parts->SplitPath(path);
    const int32_t n = parts->GetCount();
    // A component the array could not make counts as empty.
    auto partAt = [parts](int32_t i) -> const VMString* {
        VMValue* entry = parts->GetAtUnchecked(i);
        return (entry && entry->IsString()) ? static_cast<const VMString*>(entry) : nullptr;
    };
    auto isEmpty = [&](int32_t i) {
        const VMString* part = partAt(i);
        return !part || part->length <= 0;
    };
    VMObjectLayer* current = this;
    int32_t first = 0;
    if (n > 0 && isEmpty(0)) {
        const bool doubled = n > 1 && isEmpty(1);
        current = doubled ? GetRoot() : GetUnit();
        first = doubled ? 2 : 1;
    }
    for (int32_t i = first; i < n && current; ++i) {
        const VMString* part = partAt(i);
        current = current->FindChild(out, part ? part->HashNoCase() : 0);
    }
    parts->Release(0);
    return current;
}

VMObjectLayer* VMObjectLayer::FindChild(VMIndexPath* out, uint32_t hash)
{
    // The reserved hashes are tested before any names, so a child whose hash equals one of them
    // cannot be reached this way. These steps add nothing to out; only a step down to a child
    // does.
    switch (hash) {
    case kVMHashSelf:
        return this;
    case kVMHashRoot:
        return GetRoot();
    case kVMHashParent:
        return GetParent();
    case kVMHashUnit:
        return GetUnit();
    default:
        break;
    }
    // A node answers to its own name before its children are searched. This lets the output of
    // GetPath be resolved: in "/a/b" the empty component leads to the root, "a" matches the root
    // itself and "b" its child. A child with its parent's name is hidden by this.
    if (hash == hash_) return this;
    const int32_t i = IndexOfChildByHash(hash, 0);
    if (i < 0) return nullptr;
    if (out) out->Add(i);
    return NodeAt(i);
}

// Starts at the parent, so a node is not its own descendant.
bool VMObjectLayer::IsDescendantOf(const VMObjectLayer* node) const
{
    if (!node) return false;
    for (const VMObjectLayer* p = parent_; p; p = p->parent_) {
        if (p == node) return true;
    }
    return false;
}

int32_t VMObjectLayer::GetSiblingCount() const
{
    return parent_ ? parent_->GetChildCount() : 0;
}

VMObjectLayer* VMObjectLayer::GetSibling(int32_t offset) const
{
    if (!parent_) return nullptr;
    const int32_t i = parent_->IndexOfChild(this);
    if (i < 0) return nullptr;
    // The sum is formed in 64 bits because index 1 plus an offset of INT32_MAX would overflow
    // int32 before the range test.
    const int64_t j = static_cast<int64_t>(i) + offset;
    if (j < 0 || j >= parent_->GetChildCount()) return nullptr;
    return parent_->NodeAt(static_cast<int32_t>(j));
}

// Selects the first (0), previous (1), next (2) or last (3) sibling, and gives null when this node
// already stands at that end. For the last of three children, 2 and 3 give null and 1 gives the
// middle child.
VMObjectLayer* VMObjectLayer::GetSiblingAt(int32_t which) const
{
    if (!parent_) return nullptr;
    const int32_t i = parent_->IndexOfChild(this);
    const int32_t last = parent_->GetChildCount() - 1;
    if (i < 0) return nullptr;
    switch (which) {
    case 0:
        return i == 0 ? nullptr : parent_->GetChild(0);
    case 1:
        return i == 0 ? nullptr : parent_->GetChild(i - 1);
    case 2:
        return i == last ? nullptr : parent_->GetChild(i + 1);
    case 3:
        return i == last ? nullptr : parent_->GetChild(last);
    default:
        return nullptr;
    }
}

VMObjectLayer* VMObjectLayer::NextSiblingNode() const
{
    if (!parent_) return nullptr;
    const int32_t i = parent_->IndexOfChild(this);
    if (i < 0) return nullptr;
    const int32_t n = parent_->GetChildCount();
    for (int32_t j = i + 1; j < n; ++j) {
        VMObjectLayer* node = parent_->NodeAt(j);
        if (node) return node;
    }
    return nullptr;
}

VMObjectLayer* VMObjectLayer::PrevSiblingNode() const
{
    if (!parent_) return nullptr;
    // If the parent does not list this node, the index is -1 and the loop starts at -2, so it ends
    // at once with null.
    for (int32_t j = parent_->IndexOfChild(this) - 1; j >= 0; --j) {
        VMObjectLayer* node = parent_->NodeAt(j);
        if (node) return node;
    }
    return nullptr;
}

namespace {

VMObjectLayer* FirstChildNode(const VMObjectLayer* node)
{
    const int32_t n = node->GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = node->GetChild(i);
        if (child) return child;
    }
    return nullptr;
}

} // namespace

// One preorder step below this node, which bounds the walk and is never returned. Null starts it,
// and descend false skips the children of node. For R with children A and B, and C below A, the
// calls on R give A, C, B, null.
VMObjectLayer* VMObjectLayer::NextInTree(const VMObjectLayer* node, bool descend)
{
    if (!node) return descend ? FirstChildNode(this) : nullptr;
    if (node == this) return nullptr;
    if (descend) {
        VMObjectLayer* first = FirstChildNode(node);
        if (first) return first;
    }
    // Climbs until an ancestor has a next sibling. Stopping at this node keeps the walk from
    // running on into its own siblings.
    while (node && node != this) {
        VMObjectLayer* next = node->NextSiblingNode();
        if (next) return next;
        node = node->parent_;
    }
    return nullptr;
}

// The exact reverse of NextInTree: for R with children A and B, and C below A, it gives B, C, A,
// null. The node before B is the deepest last descendant of A; without a previous sibling it is
// the parent.
VMObjectLayer* VMObjectLayer::PrevInTree(const VMObjectLayer* node)
{
    if (!node) {
        VMObjectLayer* last = GetLastDescendant();
        return last == this ? nullptr : last;
    }
    if (node == this) return nullptr;
    VMObjectLayer* previous = node->PrevSiblingNode();
    if (previous) {
        VMObjectLayer* last = previous->GetLastDescendant();
        return last == this ? nullptr : last;
    }
    VMObjectLayer* parent = node->parent_;
    return parent == this ? nullptr : parent;
}

VMObjectLayer* VMObjectLayer::FindNextByName(const VMString* name, const VMObjectLayer* from)
{
    if (!name) return nullptr;
    return FindNextByHash(name->HashNoCase(), from);
}

VMObjectLayer* VMObjectLayer::FindPrevByName(const VMString* name, const VMObjectLayer* from)
{
    if (!name) return nullptr;
    return FindPrevByHash(name->HashNoCase(), from);
}

// The search begins after from, so passing the last hit back in finds the next one. This node
// itself is not tested.
VMObjectLayer* VMObjectLayer::FindNextByHash(uint32_t hash, const VMObjectLayer* from)
{
    for (VMObjectLayer* node = NextInTree(from, true); node; node = NextInTree(node, true)) {
        if (node->hash_ == hash) return node;
    }
    return nullptr;
}

VMObjectLayer* VMObjectLayer::FindPrevByHash(uint32_t hash, const VMObjectLayer* from)
{
    for (VMObjectLayer* node = PrevInTree(from); node; node = PrevInTree(node)) {
        if (node->hash_ == hash) return node;
    }
    return nullptr;
}

VMObjectLayer* VMObjectLayer::FindByName(const VMString* name, const VMObjectLayer* from)
{
    if (!name) return nullptr;
    return FindByHash(name->HashNoCase(), from);
}

VMObjectLayer* VMObjectLayer::FindByHash(uint32_t hash, const VMObjectLayer* from)
{
    // The walk never returns this node, so it is tested here, and only at the start of a search;
    // otherwise a continued search would find it again.
    if (!from && hash_ == hash) return this;
    return FindNextByHash(hash, from);
}

VMObjectLayer* VMObjectLayer::FindByNameAndType(uint32_t typeId, const VMString* name, const VMObjectLayer* from)
{
    if (!name) return nullptr;
    return FindByHashAndType(typeId, name->HashNoCase(), from);
}

VMObjectLayer* VMObjectLayer::FindByHashAndType(uint32_t typeId, uint32_t hash, const VMObjectLayer* from)
{
    if (!from && hash_ == hash && GetTypeId() == typeId) return this;
    // Nodes of other types are passed through, so matches below them are found too. The preorder
    // methods by type further down stop at such nodes.
    for (VMObjectLayer* node = NextInTree(from, true); node; node = NextInTree(node, true)) {
        if (node->hash_ == hash && node->GetTypeId() == typeId) return node;
    }
    return nullptr;
}

int32_t VMObjectLayer::CountSubtree() const
{
    int32_t total = 1;
    const int32_t n = GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        const VMObjectLayer* child = GetChild(i);
        if (child) total += child->CountSubtree();
    }
    return total;
}

// The inverse of FindByPreorderIndex when stop is null: the root is 0. For R with children A and
// B, and C below A, node B counts A's subtree (2) and then R (1), giving 3. With an ancestor as
// stop, the numbering begins at the child of stop on the way here; a stop that is not an ancestor
// gives -1.
int32_t VMObjectLayer::GetPreorderIndex(const VMObjectLayer* stop) const
{
    int32_t sum = 0;
    const VMObjectLayer* n = this;
    for (;;) {
        const VMObjectLayer* p = n->parent_;
        // Each ancestor comes before its descendants in preorder and so takes one number of its
        // own.
        if (n != this) sum += 1;
        if (p == stop) return sum;
        if (!p) return -1;
        const int32_t k = p->IndexOfChild(n);
        if (k < 0) return -1;
        for (int32_t i = 0; i < k; ++i) {
            const VMObjectLayer* sibling = p->NodeAt(i);
            if (sibling) sum += sibling->CountSubtree();
        }
        n = p;
    }
}

VMObjectLayer* VMObjectLayer::FindByPreorderIndex(int32_t index, int32_t* counter)
{
    int32_t local = 0;
    // The outermost call supplies the counter and the recursion shares it, so it holds the number
    // of nodes passed so far. A caller's own counter carries on from its value and, after a miss,
    // has grown by the size of the subtree.
    if (!counter) counter = &local;
    if (*counter == index) return this;
    *counter += 1;
    const int32_t n = GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = NodeAt(i);
        if (!child) continue;
        VMObjectLayer* found = child->FindByPreorderIndex(index, counter);
        if (found) return found;
    }
    return nullptr;
}

namespace {

// Fills out with the index of each level below the root (indexOf answers
// a node's index in its parent): the depth.
template <typename IndexOf>
int32_t FillIndexPath(const VMObjectLayer* node, VMIndexPath* out, IndexOf indexOf)
{
    if (!out) return 0;
    int32_t depth = 0;
    for (const VMObjectLayer* p = node->GetParent(); p; p = p->GetParent()) ++depth;
    // The result 0 stands for a root as well as for a null out or a failed resize.
    if (!out->SetSize(depth)) return 0;
    // The walk goes upwards, so the path is filled from its end. For a first child of a root's
    // second child, slot 1 gets 0 and then slot 0 gets 1: the path 1, 0.
    int32_t k = depth - 1;
    for (const VMObjectLayer* n = node; n->GetParent(); n = n->GetParent(), --k) (*out)[k] = indexOf(n->GetParent(), n);
    return depth;
}

} // namespace

int32_t VMObjectLayer::GetIndexPath(VMIndexPath* out) const
{
    return FillIndexPath(this, out, [](const VMObjectLayer* p, const VMObjectLayer* n) { return p->IndexOfChild(n); });
}

// A node of another type cuts off its whole branch, including matching nodes below it. The two
// methods that follow number nodes by the same rule and have to stay in step with it.
int32_t VMObjectLayer::CountSubtreeOfType(uint32_t typeId) const
{
    if (GetTypeId() != typeId) return 0;
    int32_t total = 1;
    const int32_t n = GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        const VMObjectLayer* child = GetChildOfType(typeId, i);
        if (child) total += child->CountSubtreeOfType(typeId);
    }
    return total;
}

int32_t VMObjectLayer::GetPreorderIndexOfType(uint32_t typeId) const
{
    if (GetTypeId() != typeId) return -1;
    int32_t sum = 0;
    const VMObjectLayer* n = this;
    for (;;) {
        const VMObjectLayer* p = n->parent_;
        if (n != this) sum += 1;
        if (!p) return sum;
        // The chain up to the root must be of one type, because FindByPreorderIndexOfType would
        // never descend through a different node. Siblings of other types take no number.
        if (p->GetTypeId() != typeId) return -1;
        const int32_t k = p->IndexOfChild(n);
        if (k < 0) return -1;
        for (int32_t i = 0; i < k; ++i) {
            const VMObjectLayer* sibling = p->GetChildOfType(typeId, i);
            if (sibling) sum += sibling->CountSubtreeOfType(typeId);
        }
        n = p;
    }
}

VMObjectLayer* VMObjectLayer::FindByPreorderIndexOfType(uint32_t typeId, int32_t index, int32_t* counter)
{
    if (GetTypeId() != typeId) return nullptr;
    int32_t local = 0;
    if (!counter) counter = &local;
    if (*counter == index) return this;
    *counter += 1;
    const int32_t n = GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = GetChildOfType(typeId, i);
        if (!child) continue;
        VMObjectLayer* found = child->FindByPreorderIndexOfType(typeId, index, counter);
        if (found) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Public indexes and index paths
// ---------------------------------------------------------------------------

int32_t VMObjectLayer::ToPublicIndex(int32_t i) const
{
    // Stored and public numbering coincide here. The methods for public children convert through
    // this and ToChildIndex, so the two must remain inverses of each other.
    return i;
}

int32_t VMObjectLayer::ToChildIndex(int32_t i) const
{
    return i;
}

int32_t VMObjectLayer::GetPublicChildCount() const
{
    return GetChildCount();
}

VMObjectLayer* VMObjectLayer::GetPublicChild(int32_t i) const
{
    return GetChild(ToChildIndex(i));
}

bool VMObjectLayer::ReplacePublicChild(int32_t i, VMObjectLayer* child)
{
    const int32_t k = ToChildIndex(i);
    // The place must already exist. ReplaceChild, in contrast, leaves an index outside the list to
    // SetAt.
    if (k < 0 || k >= GetChildCount()) return false;
    VMValue* old = children_->GetAtUnchecked(k);
    if (old != child) Disown(old);
    children_->Replace(k, child);
    Adopt(child);
    return true;
}

int32_t VMObjectLayer::InsertPublicChild(int32_t i, VMObjectLayer* child)
{
    // A negative index means append and bypasses the conversion, which is meant for real
    // positions.
    const int32_t used = InsertChild(i < 0 ? -1 : ToChildIndex(i), child);
    return used < 0 ? -1 : ToPublicIndex(used);
}

bool VMObjectLayer::RemovePublicChild(int32_t i)
{
    return RemoveChild(ToChildIndex(i));
}

int32_t VMObjectLayer::PublicIndexOf(const VMObjectLayer* node) const
{
    const int32_t i = IndexOfChild(node);
    return i < 0 ? -1 : ToPublicIndex(i);
}

int32_t VMObjectLayer::GetPublicIndexPath(VMIndexPath* out) const
{
    return FillIndexPath(this, out,
                         [](const VMObjectLayer* p, const VMObjectLayer* n) { return p->PublicIndexOf(n); });
}

// last is the final path position to follow, inclusive, and a negative value means the whole path:
// for 2, 0, 4 with last 1 only 2 and 0 are followed. A null or empty path gives this node if
// allowEmpty is set, though a null path also needs a negative last.
VMObjectLayer* VMObjectLayer::ResolveIndexPath(const VMIndexPath* path, int32_t last, bool allowEmpty)
{
    if (!path) return (last < 0 && allowEmpty) ? this : nullptr;
    const int32_t n = path->GetCount();
    if (last < 0) last = n - 1;
    if (n == 0) return allowEmpty ? this : nullptr;
    if (last >= n) return nullptr;
    VMObjectLayer* node = this;
    for (int32_t k = 0; k <= last && node; ++k) node = node->GetPublicChild((*path)[k]);
    return node;
}

VMObjectLayer* VMObjectLayer::ResolveParentOfIndexPath(const VMIndexPath* path)
{
    // Short paths are settled first: for one component, count - 2 would be -1, which
    // ResolveIndexPath reads as the whole path.
    if (!path || path->GetCount() <= 1) return this;
    return ResolveIndexPath(path, path->GetCount() - 2, true);
}

bool VMObjectLayer::ReplaceAtIndexPath(const VMIndexPath* path, VMObjectLayer* child)
{
    if (!path || path->GetCount() == 0) return false;
    VMObjectLayer* parent = ResolveParentOfIndexPath(path);
    return parent && parent->ReplacePublicChild((*path)[path->GetCount() - 1], child);
}

int32_t VMObjectLayer::InsertAtIndexPath(const VMIndexPath* path, VMObjectLayer* child)
{
    // An empty path names no position below this node. A negative last component appends, although
    // IsValidIndexPath rejects it for insertion.
    if (!path || path->GetCount() == 0) return -1;
    VMObjectLayer* parent = ResolveParentOfIndexPath(path);
    return parent ? parent->InsertPublicChild((*path)[path->GetCount() - 1], child) : -1;
}

bool VMObjectLayer::RemoveAtIndexPath(const VMIndexPath* path)
{
    if (!path || path->GetCount() == 0) return false;
    VMObjectLayer* parent = ResolveParentOfIndexPath(path);
    return parent && parent->RemovePublicChild((*path)[path->GetCount() - 1]);
}

bool VMObjectLayer::IsValidIndexPath(const VMIndexPath* path, bool forInsert, bool allowEmpty)
{
    if (!path) return false;
    if (!forInsert) return ResolveIndexPath(path, -1, allowEmpty) != nullptr;
    const int32_t n = path->GetCount();
    if (n < 1) return false;
    // A single component is inserted under this node directly, because n - 2 would be -1 and
    // select the whole path.
    VMObjectLayer* parent = n == 1 ? this : ResolveIndexPath(path, n - 2, true);
    if (!parent) return false;
    const int32_t last = (*path)[n - 1];
    // One past the last child is valid for insertion: a parent with three children accepts 0 to 3.
    return last >= 0 && last <= parent->GetPublicChildCount();
}

int32_t VMObjectLayer::GetParentPublicChildCount() const
{
    return parent_ ? parent_->GetPublicChildCount() : 0;
}

// Must be called while the node is still in the tree, since it reads the current parent and count.
// Of three children, removing index 1 keeps the path because the next child moves into the place,
// and removing index 2 selects 1. An only child gives the path of its parent. A root returns
// false.
bool VMObjectLayer::GetPathAfterRemoval(VMIndexPath* out) const
{
    if (!out) return false;
    const int32_t depth = GetPublicIndexPath(out);
    if (!parent_ || depth <= 0) return false;
    const int32_t k = (*out)[depth - 1];
    const int32_t n = parent_->GetPublicChildCount();
    if (k < n - 1) return true;
    if (k >= 1) {
        (*out)[depth - 1] = k - 1;
        return true;
    }
    out->RemoveAt(depth - 1, -1);
    return true;
}

bool VMObjectLayer::AdjustPathForRemoval(VMIndexPath* out, const VMIndexPath* removed) const
{
    if (!removed) return true;
    if (!out) return false;
    GetPublicIndexPath(out);
    if (!parent_) return true;
    const int32_t level = removed->GetCount() - 1;
    // A path with fewer levels than the removed one cannot run through the removed place.
    if (level < 0 || out->GetCount() < level + 1) return true;
    for (int32_t k = 0; k < level; ++k) {
        // A difference above the last level means the removal happened under another parent, so
        // the path stands.
        if ((*out)[k] != (*removed)[k]) return true;
    }
    if ((*out)[level] >= (*removed)[level]) out->RemoveAt(level, -1);
    return true;
}

// The indexes are put in front as the recursion unwinds: for a target at 2, 0 the inner call
// inserts 0 and the outer one 2 before it. Anything already in out ends up behind them, so start
// with an empty path. A miss leaves out untouched.
bool VMObjectLayer::FindIndexPath(VMIndexPath* out, const VMObjectLayer* target)
{
    if (target == this) return true;
    const int32_t n = GetPublicChildCount();
    for (int32_t i = 0; i < n; ++i) {
        VMObjectLayer* child = GetPublicChild(i);
        if (!child) continue;
        if (child->FindIndexPath(out, target)) {
            if (out) out->InsertAt(0, i);
            return true;
        }
    }
    return false;
}

// Takes the highest number used after the prefix below this node and adds one, without filling
// gaps: "Item1" and "Item7" lead to "Item8", and no match leads to "Item1". This node's own name
// is not examined, and the caller owns the string.
VMString* VMObjectLayer::MakeUniqueName(const char* prefix)
{
    int32_t m = 0;
    for (VMObjectLayer* node = NextInTree(nullptr, true); node; node = NextInTree(node, true)) {
        const int32_t number = node->name_->ParseNumberAfterPrefix(prefix);
        if (number > m) m = number;
    }
    VMString* name = new VMString();
    // The largest number a name can carry is INT32_MAX; the next one wraps
    // as the stored int32 does.
    name->Format("%s%d", prefix ? prefix : "", static_cast<int32_t>(static_cast<uint32_t>(m) + 1u));
    return name;
}

// The index counts all children, not just those of the type; a child of another type gives null,
// so callers can loop up to GetChildCount and skip the nulls.
VMObjectLayer* VMObjectLayer::GetChildOfType(uint32_t typeId, int32_t i) const
{
    VMObjectLayer* child = GetChild(i);
    return (child && child->GetTypeId() == typeId) ? child : nullptr;
}
