/*
 * List row behaviour. A row stores no selection or activation state of its own: both are derived
 * by comparing its index with its owner list's curSel and dbCurSel. Select and Activate write to
 * the owner and then send their notification. DoEvent maps mouse input onto them, and PaintBkColor
 * picks the state colour from the owner. A row with no owner is never selected or activated.
 */
#include "ui/CListContainerElementUI.h"

#include <cstring>

#include "ui/CListUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/UIRender.h"

const char* CListContainerElementUI::GetClass() const {
    return "ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "ListItem") == 0) {
        return this;
    }
    return CHorizontalLayoutUI::GetInterface(interfaceName);
}

bool CListContainerElementUI::IsSelected() const {
    return owner != nullptr && owner->GetCurSel() == index;
}

bool CListContainerElementUI::IsActivated() const {
    return owner != nullptr && owner->GetDbCurSel() == index;
}

// Select(false) clears the list's selection only when this row holds it, and returns true either
// way. Select(true) sends "itemclick" even when the row was already selected.
bool CListContainerElementUI::Select(bool value) {
    if (owner == nullptr) {
        return false;
    }
    if (!value) {
        if (IsSelected()) {
            owner->SelectItem(-1);
        }
        return true;
    }
    owner->SelectItem(index);
    if (manager != nullptr) {
        manager->SendNotify(this, "itemclick");
    }
    return true;
}

bool CListContainerElementUI::Activate() {
    // Fails when the base refuses activation or when there is no owner; in either case nothing is
    // marked and no notification is sent.
    if (!CHorizontalLayoutUI::Activate() || owner == nullptr) {
        return false;
    }
    owner->SetDbCurSel(index);
    if (manager != nullptr) {
        manager->SendNotify(this, "itemactivate");
    }
    return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    // A disabled row hands every event to the base, so it neither selects nor shows hover.
    if (!IsEnabled()) {
        CHorizontalLayoutUI::DoEvent(event);
        return;
    }
    // Each branch notifies last: a handler may remove this row.
    switch (event.type) {
    case UIEventType::ButtonDown:
        if (owner != nullptr) {
            owner->SetFocus(); // arrow keys and Return go to the list
        }
        Select();
        return;
    case UIEventType::DoubleClick:
        Activate();
        return;
    // Consumed here so that the base layout does not act on them.
    case UIEventType::ButtonUp:
    case UIEventType::MouseMove:
        return;
    case UIEventType::MouseEnter:
    case UIEventType::MouseLeave:
        hot = event.type == UIEventType::MouseEnter;
        Invalidate();
        return;
    default:
        break;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(QPainter& painter) {
    // The row's own background is painted first; the state colour is filled over it.
    CHorizontalLayoutUI::PaintBkColor(painter);
    if (owner == nullptr) {
        return;
    }
    // The strongest state with a colour shows: activated, then selected, then hot.
    const uint32_t candidates[] = {
        IsActivated() ? owner->GetItemActivatedBkColor() : 0u,
        IsSelected() ? owner->GetItemSelectedBkColor() : 0u,
        hot ? owner->GetItemHotBkColor() : 0u,
    };
    for (uint32_t color : candidates) {
        // A colour of 0 counts as unset, so a weaker state can show through. For example, an
        // activated row with no activated colour but a selected colour shows the selected colour.
        if (color != 0) {
            UIFillRect(painter, pos, color, borderRound);
            return;
        }
    }
}

uint32_t CListContainerElementUI::TextColorOverride() const {
    // IsActivated is false without an owner, so `owner` is only dereferenced when it is set; 0
    // means no override.
    return IsActivated() ? owner->GetItemActivatedTextColor() : 0;
}
