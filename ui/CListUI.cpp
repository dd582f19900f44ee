/*
 * A vertical list that lays out only its visible rows. rowTop is a running sum of row extents.
 * AddAt, RemoveAt, ChildLayoutChanged and a change of child padding invalidate it from the lowest
 * changed index (offsetsValid), and UpdateRowOffsets recomputes it lazily from there. SetPos
 * binary-searches the table for the row at the scroll position, positions only rows that overlap
 * the view, and gives rows that have left the view an empty rectangle. Insertions and removals
 * shift curSel and dbCurSel so that they follow their items, and ReindexFrom keeps each row
 * element's cached index current.
 */
#include "ui/CListUI.h"

#include <algorithm>
#include <cstring>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAccessible.h"
#include "ui/UIAttribute.h"
#include "ui/UIRender.h"

namespace {

// Children that are not rows give null, so a list can hold other controls; they just get no owner
// or index.
CListContainerElementUI* AsElement(CControlUI* control) {
    return control != nullptr ? static_cast<CListContainerElementUI*>(control->GetInterface("ListItem"))
                              : nullptr;
}

} // namespace

CListUI::CListUI() {
    vScrollEnabled = true;
}

const char* CListUI::GetClass() const {
    return "ListUI";
}

void* CListUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "List") == 0) {
        return this;
    }
    return CVerticalLayoutUI::GetInterface(interfaceName);
}

bool CListUI::SelectItem(int index) {
    // Valid range is -1 to count-1; anything else returns false with no change. Selecting the
    // current index returns true without repainting.
    if (index < -1 || index >= GetCount()) {
        return false;
    }
    if (index == curSel) {
        return true;
    }
    const int old = curSel;
    curSel = index;
    // Both the old and the new row repaint and report a state change; a -1 on either side simply
    // has no row.
    InvalidateRow(old);
    InvalidateRow(curSel);
    return true;
}

void CListUI::SetDbCurSel(int index) {
    if (index < -1 || index >= GetCount() || index == dbCurSel) {
        return;
    }
    const int old = dbCurSel;
    dbCurSel = index;
    InvalidateRow(old);
    InvalidateRow(dbCurSel);
}

// Does nothing when GetItemAt gives no row.
void CListUI::InvalidateRow(int index) {
    if (CControlUI* row = GetItemAt(index)) {
        row->Invalidate();
        NotifyAccessibleChange(row, UIAccessibleChange::State);
    }
}

int CListUI::IndexOf(CControlUI* control) const {
    CListContainerElementUI* element = AsElement(control);
    // Trusts the element's cached index only when the element belongs to this list and the item at
    // that index really is it; otherwise it falls back to the container's search.
    if (element != nullptr && element->GetOwner() == this && GetItemAt(element->GetIndex()) == control) {
        return element->GetIndex();
    }
    return GetItemIndex(control);
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index)) {
        return false;
    }
    if (CListContainerElementUI* element = AsElement(control)) {
        element->SetOwner(this);
    }
    ReindexFrom(index);
    offsetsValid = std::min(offsetsValid, index);
    // Indices at or after the insertion point move down by one. For example, curSel 3 becomes 4
    // after an insert at 2, but stays 3 after an insert at 4; -1 never moves.
    curSel += curSel >= index ? 1 : 0;
    dbCurSel += dbCurSel >= index ? 1 : 0;
    firstOnScreen += firstOnScreen > index ? 1 : 0;
    endOnScreen += endOnScreen > index ? 1 : 0;
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    const int index = IndexOf(control);
    // Routed through RemoveAt so that the selection and offset bookkeeping always runs; an unknown
    // control returns false.
    return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
    CControlUI* row = GetItemAt(index);
    if (row == nullptr) {
        return false;
    }
    // Dropped from rowsOnScreen so that the next SetPos does not collapse a row that no longer
    // belongs to the list.
    rowsOnScreen.erase(std::remove(rowsOnScreen.begin(), rowsOnScreen.end(), row), rowsOnScreen.end());
    if (CListContainerElementUI* element = AsElement(row)) {
        // Cleared before removal so that the detached row no longer reports itself selected or
        // activated.
        element->SetOwner(nullptr);
        element->SetIndex(-1);
    }
    CVerticalLayoutUI::RemoveAt(index);
    // An index past the removed row moves up by one; one on it has lost its item.
    auto follow = [index](int& selection) {
        // For example, after removing row 2, a selection of 2 becomes -1, 5 becomes 4, and 1 stays
        // 1.
        selection = selection == index ? -1 : selection - (selection > index ? 1 : 0);
    };
    follow(curSel);
    follow(dbCurSel);
    ReindexFrom(index);
    offsetsValid = std::min(offsetsValid, index);
    firstOnScreen -= firstOnScreen > index ? 1 : 0;
    endOnScreen -= endOnScreen > index ? 1 : 0;
    return true;
}

void CListUI::RemoveAll() {
    rowsOnScreen.clear();
    curSel = -1;
    dbCurSel = -1;
    // A single 0 entry is the table of an empty list: a content height of 0.
    rowTop.assign(1, 0);
    offsetsValid = 0;
    firstOnScreen = 0;
    endOnScreen = 0;
    CVerticalLayoutUI::RemoveAll();
}

void CListUI::ReindexFrom(int index) {
    // A negative start is clamped to 0; children that are not rows are skipped.
    for (int i = std::max(index, 0); i < GetCount(); ++i) {
        if (CListContainerElementUI* element = AsElement(items[static_cast<size_t>(i)])) {
            element->SetIndex(i);
        }
    }
}

void CListUI::ChildLayoutChanged(CControlUI* child) {
    // A child whose size changed invalidates the offsets from its index on; children not found in
    // the list are ignored.
    const int index = IndexOf(child);
    if (index >= 0) {
        offsetsValid = std::min(offsetsValid, index);
    }
}

int CListUI::RowHeight(CControlUI* row, SIZE available) const {
    const int height = row->EstimateSize(available).cy;
    // An estimate of 0 or less falls back to DEFAULT_ROW_HEIGHT.
    return height > 0 ? height : DEFAULT_ROW_HEIGHT;
}

void CListUI::UpdateRowOffsets(SIZE available) {
    // Every extent includes the child padding, so a change to it invalidates the whole table.
    if (offsetsChildPadding != childPadding) {
        offsetsChildPadding = childPadding;
        offsetsValid = 0;
    }
    const int count = GetCount();
    rowTop.resize(static_cast<size_t>(count) + 1);
    offsetsValid = std::min(offsetsValid, count);
    for (int i = offsetsValid; i < count; ++i) {
        CControlUI* row = items[static_cast<size_t>(i)];
        int extent = 0;
        // Hidden and floating rows take no space. For example, two rows 20 high with a child
        // padding of 4 give rowTop 0, 24, 48; the last entry includes the trailing padding.
        if (row->IsVisible() && !row->IsFloat()) {
            const RECT pad = row->GetPadding();
            extent = pad.top + RowHeight(row, available) + pad.bottom + childPadding;
        }
        rowTop[static_cast<size_t>(i) + 1] = rowTop[static_cast<size_t>(i)] + extent;
    }
    offsetsValid = count;
}

void CListUI::SetPos(RECT rc) {
    // A rectangle with negative width or height is clamped to empty.
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    if (!updateNeeded && UIRectEqual(rc, pos)) {
        return;
    }
    CControlUI::SetPos(rc);
    RECT area = UIRectDeflate(pos, inset);
    const SIZE available{area.right - area.left, area.bottom - area.top};
    UpdateRowOffsets(available);
    const int count = GetCount();
    // For example, a content height of 48 in a 30-pixel view gives a scroll range of 18. Row
    // heights are measured with the full width, before the scrollbar's width is taken off.
    scrollRange = vScrollEnabled ? std::max(0, rowTop[static_cast<size_t>(count)] - available.cy) : 0;
    scrollPos = std::clamp(scrollPos, 0, scrollRange);
    if (scrollRange > 0) {
        area.right = std::max(area.left, area.right - SCROLLBAR_WIDTH);
    }
    // The first row whose bottom lies below the top of the view, then on while rows start
    // above its bottom.
    auto firstTop = std::upper_bound(rowTop.begin(), rowTop.begin() + count + 1, scrollPos);
    // upper_bound finds the first top beyond scrollPos, and one before it is the row containing
    // scrollPos. With rowTop 0, 24, 48, a scrollPos of 18 gives row 0 and a scrollPos of 24 gives
    // row 1.
    const int first = std::max(0, static_cast<int>(firstTop - rowTop.begin()) - 1);
    std::vector<CControlUI*> onScreen;
    int end = first;
    for (; end < count && rowTop[static_cast<size_t>(end)] < scrollPos + available.cy; ++end) {
        CControlUI* row = items[static_cast<size_t>(end)];
        if (!row->IsVisible() || row->IsFloat()) {
            continue;
        }
        const RECT pad = row->GetPadding();
        const SIZE estimate = row->EstimateSize(available);
        // A row with no width of its own fills the area minus its horizontal padding.
        const int width = estimate.cx > 0 ? estimate.cx : (area.right - area.left) - pad.left - pad.right;
        // Converts the row's content offset into a window position by adding the area's top and
        // subtracting the scroll position.
        const int top = area.top + rowTop[static_cast<size_t>(end)] - scrollPos + pad.top;
        row->SetPos(
            RECT{area.left + pad.left, top, area.left + pad.left + width, top + RowHeight(row, available)});
        onScreen.push_back(row);
    }
    // Rows laid out last time but not this time get an empty rectangle, so stale positions cannot
    // be hit-tested or painted.
    for (CControlUI* row : rowsOnScreen) {
        if (std::find(onScreen.begin(), onScreen.end(), row) == onScreen.end()) {
            row->SetPos(RECT{});
        }
    }
    rowsOnScreen.swap(onScreen);
    firstOnScreen = first;
    endOnScreen = end;
}

void CListUI::VisibleItemRange(int& first, int& last) const {
    // Clamped to the current count, since items may have gone since the last layout.
    last = std::min(endOnScreen, GetCount());
    first = std::min(firstOnScreen, last);
}

void CListUI::EnsureVisible(int index) {
    if (GetItemAt(index) == nullptr) {
        return;
    }
    const RECT area = UIRectDeflate(pos, inset);
    const SIZE available{area.right - area.left, area.bottom - area.top};
    // Offsets and the scroll range are refreshed here, because this can run before the next
    // layout.
    UpdateRowOffsets(available);
    const int count = GetCount();
    scrollRange = vScrollEnabled ? std::max(0, rowTop[static_cast<size_t>(count)] - available.cy) : 0;
    const int top = rowTop[static_cast<size_t>(index)];
    // The child padding after the row is excluded. For example, in a 30-pixel view, row 1 spans 24
    // to 44, so with a scrollPos of 0 it scrolls to 14.
    const int bottom = rowTop[static_cast<size_t>(index) + 1] - childPadding;
    if (top < scrollPos) {
        SetScrollPos(top);
    } else if (bottom > scrollPos + available.cy) {
        SetScrollPos(bottom - available.cy);
    }
}

void CListUI::SetAttribute(const char* attr, const char* value) {
    struct ColorAttribute {
        const char* name;
        uint32_t CListUI::*field;
    };
    static const ColorAttribute COLORS[] = {
        {"itemhotbkcolor", &CListUI::itemHotBkColor},
        {"itemselectedbkcolor", &CListUI::itemSelectedBkColor},
        {"itemactivatedbkcolor", &CListUI::itemActivatedBkColor},
        {"itemactivatedtextcolor", &CListUI::itemActivatedTextColor},
    };
    for (const ColorAttribute& color : COLORS) {
        // Names match case-sensitively. A recognised name with an unparsable value is ignored and
        // not passed on to the base.
        if (std::strcmp(attr, color.name) == 0) {
            if (ParseUIColor(value, this->*color.field)) {
                Invalidate();
            }
            return;
        }
    }
    CVerticalLayoutUI::SetAttribute(attr, value);
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.type == UIEventType::KeyDown && IsEnabled()) {
        // Arrow keys move the selection without a notification; Return activates the
        // selected row as a double click would.
        if ((event.wParam == VK_UP || event.wParam == VK_DOWN) && GetCount() > 0) {
            const int step = event.wParam == VK_UP ? -1 : 1;
            // With no selection, either key selects row 0. At the ends, clamping keeps the
            // selection in place, and the key is still consumed.
            const int target = std::clamp(curSel < 0 ? 0 : curSel + step, 0, GetCount() - 1);
            if (SelectItem(target)) {
                EnsureVisible(target);
            }
            return;
        }
        if (event.wParam == VK_RETURN) {
            // With no selection, GetItemAt gives no element and Return does nothing.
            if (CListContainerElementUI* element = AsElement(GetItemAt(curSel))) {
                element->Activate();
            }
            return;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}
