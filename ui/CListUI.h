#pragma once
// A scrolling list of CListContainerElementUI items. It keeps two indices: the ordinary
// selection (a single click, "itemclick") and the activated item (a double click or the
// element's Activate, "itemactivate"), which GetDbCurSel reports. Removing items keeps both
// pointing at the same items, or -1 when their item is gone.
//
// Lists hold thousands of rows, so the list lays out and paints only the rows on
// screen. Row offsets are kept from one layout to the next and recomputed only from the
// first row that changed (added, removed, resized, shown or hidden); a row's height is
// taken not to depend on the list's width. A row off screen has an empty rectangle.
#include "ui/CContainerUI.h"
#include "ui/CListContainerElementUI.h"

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    const char* GetClass() const override;         // "ListUI"
    void* GetInterface(const char* name) override; // "List"

    int GetCurSel() const { return curSel; }
    bool SelectItem(int index); // -1 clears the selection; no notification
    int GetDbCurSel() const { return dbCurSel; }
    void SetDbCurSel(int index); // marks the activated item; no notification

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
    void SetPos(RECT rc) override;
    void DoEvent(TEventUI& event) override;

protected:
    void VisibleItemRange(int& first, int& last) const override;
    void ChildLayoutChanged(CControlUI* child) override;

private:
    static constexpr int DEFAULT_ROW_HEIGHT = 30; // rows without a height of their own

    void ReindexFrom(int index);
    int IndexOf(CControlUI* control) const;
    void InvalidateRow(int index);
    int RowHeight(CControlUI* row, SIZE available) const;
    void UpdateRowOffsets(SIZE available);

    int curSel = -1;
    int dbCurSel = -1;
    uint32_t itemHotBkColor = 0;
    uint32_t itemSelectedBkColor = 0;
    uint32_t itemActivatedBkColor = 0;
    uint32_t itemActivatedTextColor = 0;

    // rowTop[i] is row i's top below the content's top, including the padding and child
    // padding before it; rowTop[count] is the content height. Valid below offsetsValid.
    std::vector<int> rowTop{0};
    int offsetsValid = 0;
    int offsetsChildPadding = 0; // child padding they were computed with
    // Rows laid out on screen by the last layout, first to last by index.
    std::vector<CControlUI*> rowsOnScreen;
    int firstOnScreen = 0;
    int endOnScreen = 0;
};
