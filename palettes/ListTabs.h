// ListTabs: the tabs of the brush list, the texture list and the named
// colour palettes, each a name, its entries in display order and the index
// of the entry chosen last (-1 none), with the rules the three lists share:
// which entry is chosen after a delete, where a moved entry lands, how two
// tabs swap. ListTabsBase is what the windows see of any of them; the
// entries are the list's own (ListTabs<T>).
//
// Names of tabs are 1 to 20 bytes of Shift-JIS text. The lists here check
// indexes; what a file may hold is checked by each list's reader. Portable;
// user-interface thread only.
#pragma once

#include <stdint.h>

#include <new>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// Longest tab name in bytes.
const int32_t kListTabNameLimit = 20;

// True for 1 to 20 bytes.
inline bool IsValidTabName(const TQString& name)
{
    return name.GetLength() >= 1 && name.GetLength() <= kListTabNameLimit;
}

// The bytes still to come in a stream (0 when unknown or at its end).
class TQFile;
int64_t RemainingBytes(TQFile* file);

class ListTabsBase {
public:
    virtual ~ListTabsBase() {}

    virtual int32_t GetTabCount() const = 0;
    // The tab's name; empty outside the tabs.
    virtual TQString GetTabName(int32_t tab) const = 0;
    // Entries of the tab; 0 outside the tabs.
    virtual int32_t GetEntryCount(int32_t tab) const = 0;
    // The tab's chosen entry, -1 for none or outside the tabs.
    virtual int32_t GetChosen(int32_t tab) const = 0;
    virtual void SetChosen(int32_t tab, int32_t index) = 0;

    // An empty tab at position (-1 or past the end: at the end); its
    // position, or -1 when memory runs out.
    virtual int32_t InsertTab(const TQString& name, int32_t position) = 0;
    virtual bool RemoveTab(int32_t tab) = 0;
    virtual bool RenameTab(int32_t tab, const TQString& name) = 0;
    // Exchanges two tabs whole (name, entries, chosen index).
    virtual bool SwapTabs(int32_t a, int32_t b) = 0;
    // Removes an entry; the chosen index moves down by one when it was at or
    // after the removed entry, and becomes 0 when that left it below 0
    // while entries remain.
    virtual bool RemoveEntry(int32_t tab, int32_t index) = 0;
    // Takes the entry out and inserts it at target (at the end when target
    // lies past the end). False for a source outside the entries.
    virtual bool MoveEntry(int32_t tab, int32_t target, int32_t source) = 0;
};

template <class T>
struct ListTab {
    TQString name;
    TQArray<T> entries;
    int32_t chosen = -1;
};

template <class T>
class ListTabs : public ListTabsBase {
public:
    typedef T Entry;

    ListTabs() {}
    ~ListTabs() override { Clear(); }
    ListTabs(const ListTabs&) = delete;
    ListTabs& operator=(const ListTabs&) = delete;

    int32_t GetTabCount() const override { return tabs_.GetCount(); }
    ListTab<T>* GetTab(int32_t tab) const { return IsTab(tab) ? tabs_[tab] : nullptr; }
    bool IsTab(int32_t tab) const { return tab >= 0 && tab < tabs_.GetCount(); }

    TQString GetTabName(int32_t tab) const override { return IsTab(tab) ? tabs_[tab]->name : TQString(); }
    int32_t GetEntryCount(int32_t tab) const override { return IsTab(tab) ? tabs_[tab]->entries.GetCount() : 0; }
    int32_t GetChosen(int32_t tab) const override { return IsTab(tab) ? tabs_[tab]->chosen : -1; }
    void SetChosen(int32_t tab, int32_t index) override
    {
        if (IsTab(tab) && index >= -1 && index < tabs_[tab]->entries.GetCount()) tabs_[tab]->chosen = index;
    }

    // An entry (index -1: the tab's chosen one), or null.
    T* GetEntry(int32_t tab, int32_t index) const
    {
        ListTab<T>* t = GetTab(tab);
        if (!t) return nullptr;
        if (index == -1) index = t->chosen;
        if (index < 0 || index >= t->entries.GetCount()) return nullptr;
        return &t->entries[index];
    }

    int32_t InsertTab(const TQString& name, int32_t position) override
    {
        ListTab<T>* tab = new (std::nothrow) ListTab<T>();
        if (!tab) return -1;
        tab->name = name;
        const int32_t at = InsertTabObject(tab, position);
        if (at < 0) delete tab;
        return at;
    }

    // Takes the tab (which the list then owns) at position (-1 or past the
    // end: at the end); its position, or -1 (the tab stays the caller's).
    int32_t InsertTabObject(ListTab<T>* tab, int32_t position)
    {
        if (!tab) return -1;
        if (position < 0 || position > tabs_.GetCount()) position = tabs_.GetCount();
        return tabs_.InsertAt(position, tab) >= 0 ? position : -1;
    }

    bool RemoveTab(int32_t tab) override
    {
        if (!IsTab(tab)) return false;
        delete tabs_[tab];
        tabs_.RemoveAt(tab);
        return true;
    }

    bool RenameTab(int32_t tab, const TQString& name) override
    {
        if (!IsTab(tab)) return false;
        tabs_[tab]->name = name;
        return true;
    }

    bool SwapTabs(int32_t a, int32_t b) override
    {
        if (!IsTab(a) || !IsTab(b)) return false;
        ListTab<T>* t = tabs_[a];
        tabs_[a] = tabs_[b];
        tabs_[b] = t;
        return true;
    }

    // Appends a copy; the tab's first entry becomes its chosen one. The
    // index, or -1.
    int32_t AppendEntry(int32_t tab, const T& entry)
    {
        ListTab<T>* t = GetTab(tab);
        if (!t) return -1;
        const int32_t index = t->entries.Add(entry);
        if (index >= 0 && t->chosen < 0) t->chosen = index;
        return index;
    }

    bool RemoveEntry(int32_t tab, int32_t index) override
    {
        ListTab<T>* t = GetTab(tab);
        if (!t || index < 0 || index >= t->entries.GetCount()) return false;
        t->entries.RemoveAt(index);
        if (t->chosen >= index) --t->chosen;
        if (t->chosen < 0 && t->entries.GetCount() > 0) t->chosen = 0;
        if (t->chosen >= t->entries.GetCount()) t->chosen = t->entries.GetCount() - 1;
        return true;
    }

    bool MoveEntry(int32_t tab, int32_t target, int32_t source) override
    {
        ListTab<T>* t = GetTab(tab);
        const int32_t count = t ? t->entries.GetCount() : 0;
        if (!t || source < 0 || source >= count || target < 0) return false;
        if (target >= count) target = count - 1;
        if (target == source) return true;
        T moved = t->entries[source];
        t->entries.RemoveAt(source);
        if (t->entries.InsertAt(target, moved) < 0) {
            // Put it back where it was (the block only grows, so this holds).
            t->entries.InsertAt(source, moved);
            return false;
        }
        return true;
    }

    void Clear()
    {
        for (int32_t i = 0; i < tabs_.GetCount(); ++i) delete tabs_[i];
        tabs_.SetSize(0);
    }

    // Moves every tab of other to the end of this list (other ends empty).
    void TakeTabs(ListTabs& other)
    {
        for (int32_t i = 0; i < other.tabs_.GetCount(); ++i) {
            if (tabs_.Add(other.tabs_[i]) < 0) delete other.tabs_[i];
        }
        other.tabs_.SetSize(0);
    }

private:
    TQArray<ListTab<T>*> tabs_;
};
