#pragma once
// A scrolling list of CListContainerElementUI items. It keeps two indices: the ordinary
// selection (a single click, "itemclick") and the activated item (a double click or
// ActivateItem, "itemactivate"), which GetDbCurSel reports. Removing items keeps both
// pointing at the same items, or -1 when their item is gone.
#include "ui/CContainerUI.h"

class CListContainerElementUI;

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    const char* GetClass() const override;         // "ListUI"
    void* GetInterface(const char* name) override; // "List"

    int GetCurSel() const { return curSel; }
    bool SelectItem(int index);       // -1 clears the selection; no notification
    int GetDbCurSel() const { return dbCurSel; }
    void SetDbCurSel(int index);      // marks the activated item; no notification

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    void EnsureVisible(int index);

    uint32_t GetItemHotBkColor() const { return itemHotBkColor; }
    uint32_t GetItemSelectedBkColor() const { return itemSelectedBkColor; }
    uint32_t GetItemActivatedBkColor() const { return itemActivatedBkColor; }
    uint32_t GetItemActivatedTextColor() const { return itemActivatedTextColor; }
    void SetAttribute(const char* name, const char* value) override;
    void DoEvent(TEventUI& event) override;

private:
    void ReindexFrom(int index);

    int curSel = -1;
    int dbCurSel = -1;
    uint32_t itemHotBkColor = 0;
    uint32_t itemSelectedBkColor = 0;
    uint32_t itemActivatedBkColor = 0;
    uint32_t itemActivatedTextColor = 0;
};

// One row of a CListUI. A single click selects it and sends "itemclick"; a double click
// makes it the activated item and sends "itemactivate"; a right click sends "menu" with
// the element as sender when its `menu` attribute is true.
class CListContainerElementUI : public CHorizontalLayoutUI {
public:
    const char* GetClass() const override;         // "ListContainerElementUI"
    void* GetInterface(const char* name) override; // "ListItem"
    CListUI* GetOwner() const { return owner; }
    void SetOwner(CListUI* list) { owner = list; }
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }
    bool IsSelected() const;
    bool Select(bool value = true);  // selects it in its list, sends "itemclick"
    bool IsActivated() const;
    bool Activate() override;        // activates it in its list, sends "itemactivate"
    bool IsHot() const { return hot; }
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const RECT& dirty) override;

private:
    CListUI* owner = nullptr;
    int index = -1;
    bool hot = false;
};
