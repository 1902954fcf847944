// The named objects of the VM value model: VMObject and the tree node
// VMObjectLayer.
//
// A VMObject is a reference-counted value with a name string and a 32-bit
// hash of that name (the name's HashNoCase: CRC-32 with ASCII capitals
// folded, 0 for an empty name), by which it is looked up.
//
// A VMObjectLayer is a named node of a tree: a parent (not counted), an
// ordered list of children (counted references in a VMObjectArray that the
// node owns) and optionally a linked node (counted) whose content it
// stands for. It offers navigation, pre-order traversal, lookups by name,
// hash, type and "/"-separated path, and addressing by index paths.
//
// Invariants: every child in a node's list has that node as parent; a
// node removed from its parent's list, or left behind when its parent goes
// while something else still holds it, has no parent. Null entries of a
// children list are skipped by searches, counts, walks and copies.
//
// Everything here is created with new, starts with count 1 and ends
// through Release. Nodes answered by the lookups are not counted for the
// caller (AddRef to keep one) unless an operation says new reference.
//
// Index paths (VMIndexPath): one child index per level from a node down to
// a descendant, the first entry for the node's own child. The tree's index
// paths use public indexes (ToPublicIndex), which equal child indexes in
// every class of this system.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/vm/VMBase.h"
#include "core/vm/VMString.h"
#include "core/vm/VMValueArray.h"

typedef TQArray<int32_t> VMIndexPath;

// The four path words that address the tree (CRC-32 of the lower-case
// words; hashes fold ASCII capitals, so any capitalisation matches).
const uint32_t kVMHashSelf = 0x7B4B3963u;    // "self"
const uint32_t kVMHashRoot = 0x16F4F95Bu;    // "root"
const uint32_t kVMHashParent = 0x3D8E604Fu;  // "parent"
const uint32_t kVMHashUnit = 0xDCBB0C53u;    // "unit"

class VMObject : public VMValue {
public:
    static const uint32_t kTypeId = kVMTypeIdObject;

    // Count 1; the name string copies name (empty without one) and the hash
    // is taken from it.
    explicit VMObject(const VMString* name = nullptr);

    // --- VMBase and VMValue -------------------------------------------------

    // Another object: its name text and its hash. Null or itself: nothing.
    // True, except for a value that is not an object (not copied, false).
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // The hash.
    uint32_t GetHash() const override;
    // Releases the name, then deletes the object.
    int32_t OnLastRelease(int32_t argument) override;
    // The name string itself, counted.
    VMString* ToString() override;

    // --- Name ---------------------------------------------------------------

    // New reference: the name string when it is not empty; otherwise a new
    // string "0x%08x" of a non-zero hash, or a new empty string.
    virtual VMString* GetName();
    virtual int32_t GetRefCount() const;
    // The name string copies name; the hash is recomputed and returned.
    virtual uint32_t SetName(const VMString* name);
    // The name string copies name; hash is stored as it is.
    virtual void SetNameAndHash(const VMString* name, uint32_t hash);
    virtual int32_t ReservedH(int32_t argument);
    virtual void ReservedI();
    virtual int32_t ReservedJ();
    virtual void ReservedK();

    // The name string, not counted (never null while the object lives).
    const VMString* GetNameString() const { return name_; }

protected:
    ~VMObject() override;
    // Releases the name string (OnLastRelease of every class in the family).
    void ReleaseName();

    VMString* name_;
    uint32_t hash_;
};

class VMObjectLayer : public VMObject {
public:
    static const uint32_t kTypeId = kVMTypeIdObjectLayer;

    // No parent, no linked node, an empty children list; the name copied
    // and hashed as VMObject's.
    explicit VMObjectLayer(const VMString* name = nullptr);

    // --- Overrides ----------------------------------------------------------

    // Null or this node: true. The name and hash of an unnamed other carry
    // over (a named other leaves this node's name); then the clones of
    // other's non-null children, made as links when this node is linked,
    // go in at their indexes in front of this node's own children. False
    // as soon as a clone fails (the copies inserted so far stay).
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // New reference: a node of this node's name that links this node's
    // linked node (or this node with asLink) and copies that node's
    // content; null when a copy in the subtree fails.
    VMObjectLayer* Clone(bool asLink) override;
    bool IsLinked() const override;
    // Not counted for the caller.
    VMObjectLayer* GetLinked() override;
    // Releases the linked node, the children list (the children it leaves
    // behind lose this node as parent) and the name; deletes the node.
    int32_t OnLastRelease(int32_t argument) override;
    uint32_t SetName(const VMString* name) override;

    // --- Name, path and link ------------------------------------------------

    // The name string itself, counted.
    virtual VMString* GetNameRef();
    // New string: the parent's path, "/" and this node's raw name ("/a/b";
    // an unnamed child of an unnamed root "//"). The argument is handed up.
    virtual VMString* GetPath(int32_t argument);
    // IsLinked: the children of a linked node are cloned as links.
    virtual bool ClonesChildrenAsLinks() const;
    // Counts node, then releases the old linked node (null clears).
    virtual void SetLinked(VMObjectLayer* node);
    // The linked node when set, else this node.
    virtual VMObjectLayer* GetTarget();

    // --- Children -----------------------------------------------------------

    // Child i; null when i is out of range (or the entry is not a node).
    virtual VMObjectLayer* GetChild(int32_t i) const;
    virtual VMObjectLayer* GetFirstChild() const;
    virtual VMObjectLayer* GetLastChild() const;
    // The list takes child at i (growing when i is at or past its end; i <
    // 0 appends); child's parent becomes this node. True (false when the
    // list cannot grow).
    virtual bool ReplaceChild(int32_t i, VMObjectLayer* child);
    // Inserts child at i (i < 0 appends; past the end the list grows): the
    // index used, or -1 when the list cannot grow.
    virtual int32_t InsertChild(int32_t i, VMObjectLayer* child);
    // The child leaves the list (its reference released); false when i is
    // out of range.
    virtual bool RemoveChild(int32_t i);
    // All children go; then list's entries are stored in order, each node
    // taking this node as parent. Nothing when list is the own list.
    virtual void SetChildren(VMObjectArray* list);
    virtual void RemoveAllChildren();
    // The index of that very node, -1.
    virtual int32_t IndexOfChild(const VMObjectLayer* node) const;
    // -1 for a null name; else IndexOfChildByHash (name's hash, start).
    virtual int32_t IndexOfChildByName(const VMString* name, int32_t start) const;
    // The first index >= max (start, 0) of a child with that hash.
    virtual int32_t IndexOfChildByHash(uint32_t hash, int32_t start) const;
    // prev null: the first child; otherwise prev's next sibling here.
    virtual VMObjectLayer* NextChild(const VMObjectLayer* prev) const;
    // The index of that very node when its type id is typeId; -1.
    virtual int32_t IndexOfChildOfType(uint32_t typeId, const VMObjectLayer* node) const;
    virtual int32_t IndexOfChildByNameAndType(uint32_t typeId, const VMString* name, int32_t start) const;
    virtual int32_t IndexOfChildByHashAndType(uint32_t typeId, uint32_t hash, int32_t start) const;
    // out is resized to the child count; entry i becomes the Clone (false)
    // of child i (null for a null child), held by out alone.
    virtual void CloneChildrenInto(VMObjectArray* out) const;
    // Children plus all their descendants.
    virtual int32_t CountDescendants() const;
    // The last child's GetLastDescendant, or this node without children.
    virtual VMObjectLayer* GetLastDescendant();

    // --- Tree ---------------------------------------------------------------

    virtual bool IsRoot() const;
    virtual VMObjectLayer* GetRoot();
    // Where a path beginning with one "/" starts: the root here.
    virtual VMObjectLayer* GetUnit();
    virtual VMObjectLayer* GetParent() const;
    // Follows a "/"-separated path (components matched by HashNoCase, so
    // without regard to ASCII case): "/x" starts at GetUnit, "//x" at
    // GetRoot, anything else here; an empty path answers this node. The
    // words self, root, parent and unit address the tree. null when a step
    // finds nothing. out (when given) receives the child index of each step
    // that went to a child.
    virtual VMObjectLayer* FindByPath(VMIndexPath* out, const VMString* path);
    // One path step: the reserved hashes, then this node's own hash, then
    // the first child of that hash (its index appended to out).
    virtual VMObjectLayer* FindChild(VMIndexPath* out, uint32_t hash);
    // node is the parent or an ancestor.
    virtual bool IsDescendantOf(const VMObjectLayer* node) const;
    // The parent's child count; 0 for a root.
    virtual int32_t GetSiblingCount() const;
    // The parent's child at own index + offset; null for a root, when this
    // node is not in its parent, or out of range.
    virtual VMObjectLayer* GetSibling(int32_t offset) const;
    // which 0: first sibling, 1: previous, 2: next, 3: last. Null for a
    // root, for 0 and 1 on a first child, 2 and 3 on a last one, and for
    // any other which.
    virtual VMObjectLayer* GetSiblingAt(int32_t which) const;
    // The pre-order successor of node inside this node's subtree (this node
    // itself is never an answer): node null gives the first child (with
    // descend); descend enters node's children first.
    virtual VMObjectLayer* NextInTree(const VMObjectLayer* node, bool descend);
    // The pre-order predecessor inside this node's subtree; node null gives
    // the last descendant.
    virtual VMObjectLayer* PrevInTree(const VMObjectLayer* node);
    virtual VMObjectLayer* FindNextByName(const VMString* name, const VMObjectLayer* from);
    virtual VMObjectLayer* FindPrevByName(const VMString* name, const VMObjectLayer* from);
    // The first node after from in pre-order (from null: from the start)
    // whose hash matches.
    virtual VMObjectLayer* FindNextByHash(uint32_t hash, const VMObjectLayer* from);
    virtual VMObjectLayer* FindPrevByHash(uint32_t hash, const VMObjectLayer* from);
    // from null: this node when its hash matches; then FindNextByHash.
    virtual VMObjectLayer* FindByName(const VMString* name, const VMObjectLayer* from);
    virtual VMObjectLayer* FindByHash(uint32_t hash, const VMObjectLayer* from);
    virtual VMObjectLayer* FindByNameAndType(uint32_t typeId, const VMString* name, const VMObjectLayer* from);
    virtual VMObjectLayer* FindByHashAndType(uint32_t typeId, uint32_t hash, const VMObjectLayer* from);
    // 1 + the CountSubtree of every child.
    virtual int32_t CountSubtree() const;
    // The index of this node in a pre-order listing of the tree above stop
    // (stop null: the whole tree, the root 0); -1 when stop is not met.
    virtual int32_t GetPreorderIndex(const VMObjectLayer* stop) const;
    // The node at that pre-order index counting from *counter (a local 0
    // when counter is null) at this node.
    virtual VMObjectLayer* FindByPreorderIndex(int32_t index, int32_t* counter);
    // out gets one entry per ancestor (the root's child first): the depth,
    // 0 for a null out.
    virtual int32_t GetIndexPath(VMIndexPath* out) const;
    // 0 when this node is of another type; else 1 + the same count of every
    // child of that type.
    virtual int32_t CountSubtreeOfType(uint32_t typeId) const;
    // GetPreorderIndex counting only nodes of that type; -1 when this node
    // or an ancestor has another type.
    virtual int32_t GetPreorderIndexOfType(uint32_t typeId) const;
    virtual VMObjectLayer* FindByPreorderIndexOfType(uint32_t typeId, int32_t index, int32_t* counter);

    // --- Public indexes and index paths ---------------------------------------

    // Both identity here.
    virtual int32_t ToPublicIndex(int32_t i) const;
    virtual int32_t ToChildIndex(int32_t i) const;
    virtual int32_t GetPublicChildCount() const;
    virtual VMObjectLayer* GetPublicChild(int32_t i) const;
    // False when the mapped index is out of range; otherwise the list entry
    // becomes child and its parent this node.
    virtual bool ReplacePublicChild(int32_t i, VMObjectLayer* child);
    // i < 0 appends: ToPublicIndex of the index used, -1 on failure.
    virtual int32_t InsertPublicChild(int32_t i, VMObjectLayer* child);
    virtual bool RemovePublicChild(int32_t i);
    virtual int32_t PublicIndexOf(const VMObjectLayer* node) const;
    virtual int32_t GetPublicIndexPath(VMIndexPath* out) const;
    // Walks entries 0 .. last (last < 0: all) through GetPublicChild. A
    // null or empty path answers this node with allowEmpty (a null path
    // only when last < 0), else null; so does a last beyond the path.
    virtual VMObjectLayer* ResolveIndexPath(const VMIndexPath* path, int32_t last, bool allowEmpty);
    // This node for a null path or one of at most one entry; else the node
    // of entries 0 .. count - 2.
    virtual VMObjectLayer* ResolveParentOfIndexPath(const VMIndexPath* path);
    // The public child operations at the path's last entry on the node
    // ResolveParentOfIndexPath resolves (false or -1 when it resolves
    // nothing, or for a path without entries).
    virtual bool ReplaceAtIndexPath(const VMIndexPath* path, VMObjectLayer* child);
    virtual int32_t InsertAtIndexPath(const VMIndexPath* path, VMObjectLayer* child);
    virtual bool RemoveAtIndexPath(const VMIndexPath* path);
    // Without forInsert: the path resolves. With forInsert: its parent
    // resolves and 0 <= last entry <= the parent's public child count.
    virtual bool IsValidIndexPath(const VMIndexPath* path, bool forInsert, bool allowEmpty);
    virtual int32_t GetParentPublicChildCount() const;
    // out = where the selection goes when this node is removed: the next
    // sibling's path (the same), else the previous sibling's, else the
    // parent's. False for a root (or a null out).
    virtual bool GetPathAfterRemoval(VMIndexPath* out) const;
    // out = this node's path, cut to the removed node's parent when removed
    // is this node, an ancestor, or a sibling (or its descendant) before
    // it. True (false for a null out).
    virtual bool AdjustPathForRemoval(VMIndexPath* out, const VMIndexPath* removed) const;
    // True when target is this node or below it; the public indexes down to
    // it are put in front of out.
    virtual bool FindIndexPath(VMIndexPath* out, const VMObjectLayer* target);
    // New string: prefix and 1 + the largest number that follows prefix in
    // a descendant's name (whole rest, optional sign, at most 10 digits).
    virtual VMString* MakeUniqueName(const char* prefix);
    virtual int32_t GetChildCount() const;
    // Child i when it exists and has that type id.
    virtual VMObjectLayer* GetChildOfType(uint32_t typeId, int32_t i) const;

protected:
    ~VMObjectLayer() override;
    // Releases the linked node and the children (clearing their parent)
    // and the name: the body of OnLastRelease for this family.
    void ReleaseNodeContent();
    // The next and previous non-null node after/before this one in its
    // parent's list; null at the ends or for a root.
    VMObjectLayer* NextSiblingNode() const;
    VMObjectLayer* PrevSiblingNode() const;
    // Child i as a node when it is one, unchecked range.
    VMObjectLayer* NodeAt(int32_t i) const;
    // Takes child into the list at a valid index; the node that leaves
    // loses this node as parent.
    void Adopt(VMObjectLayer* child);
    void Disown(VMValue* entry);

    VMObjectLayer* parent_;
    VMObjectLayer* linked_;
    VMObjectArray* children_;
};
