/*
 * An option button that toggles when it has no group and acts as a radio button when it has one.
 * Selected changes the state, repaints, reports the change to accessibility, and on becoming
 * selected deselects every other selected option with the same group and manager in the same tree.
 * SetGroup, DoInit and the "selected" attribute keep that exclusivity without sending
 * notifications. CurrentLook and StateTextColor supply the selected appearance while the option is
 * selected and enabled.
 */
#include "ui/COptionUI.h"

#include <cstring>
#include <vector>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAccessible.h"
#include "ui/UIAttribute.h"

const char* COptionUI::GetClass() const {
    return "OptionUI";
}

void* COptionUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Option") == 0) {
        return this;
    }
    return CButtonUI::GetInterface(interfaceName);
}

bool COptionUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    // A grouped option only selects, so clicking it again never leaves the group empty. Selected
    // runs with its default notify argument, and "click" is sent even when nothing changed.
    Selected(group.empty() ? !selected : true);
    if (manager != nullptr) {
        manager->SendNotify(this, "click");
    }
    return true;
}

void COptionUI::Selected(bool value, bool notify) {
    // An unchanged state sends nothing. Mates are deselected only when this option becomes
    // selected, so their own Selected(false) calls never recurse back here.
    if (selected == value) {
        return;
    }
    selected = value;
    Invalidate();
    NotifyAccessibleChange(this, UIAccessibleChange::State);
    if (selected) {
        DeselectGroupMates(notify);
    }
    if (notify && manager != nullptr) {
        manager->SendNotify(this, "selectchanged");
    }
}

void COptionUI::SetGroup(const CStdString& value) {
    group = value;
    // Moving a selected option into a group clears the other selected options of that group
    // without notifications.
    if (selected) {
        DeselectGroupMates(false);
    }
}

void COptionUI::DoInit() {
    // Layout files may mark several options of a group selected before they share a
    // window; the first one initialised keeps it.
    if (selected) {
        DeselectGroupMates(false);
    }
}

void COptionUI::DeselectGroupMates(bool notify) {
    if (group.empty()) {
        return;
    }
    // The group is the whole tree this option hangs in, so options built but not yet
    // attached to a window still exclude each other.
    CControlUI* top = this;
    while (top->GetParent() != nullptr) {
        top = top->GetParent();
    }
    std::vector<COptionUI*> mates;
    // Mates are gathered first and deselected afterwards, so the notifications sent by Selected do
    // not run while the search is still going.
    top->FindControl(
        [&](CControlUI* control) {
            auto* option = static_cast<COptionUI*>(control->GetInterface("Option"));
            // Comparing managers keeps options of the same tree but different managers apart.
            // Options not yet attached all have a null manager and so exclude each other.
            if (option != nullptr && option != this && option->selected && option->group == group &&
                option->manager == manager) {
                mates.push_back(option);
            }
            return false;
        },
        UIFIND_ALL);
    for (COptionUI* mate : mates) {
        mate->Selected(false, notify);
    }
}

void COptionUI::SetAttribute(const char* attr, const char* value) {
    bool flag = false;
    if (std::strcmp(attr, "selected") == 0) {
        if (ParseUIBool(value, flag)) {
            // Applied without notification, and an unparsable value is ignored. Whether "group"
            // comes before or after "selected" in the layout, the option that ends up selected
            // deselects its mates.
            Selected(flag, false);
        }
    } else if (std::strcmp(attr, "group") == 0) {
        SetGroup(value);
    } else if (std::strcmp(attr, "selectedimage") == 0) {
        selectedImage = value;
        Invalidate();
    } else if (std::strcmp(attr, "selectedhotimage") == 0) {
        selectedHotImage = value;
        Invalidate();
    } else if (std::strcmp(attr, "selectedbkcolor") == 0) {
        if (ParseUIColor(value, selectedBkColor)) {
            Invalidate();
        }
    } else if (std::strcmp(attr, "selectedtextcolor") == 0) {
        if (ParseUIColor(value, selectedTextColor)) {
            Invalidate();
        }
    } else {
        CButtonUI::SetAttribute(attr, value);
    }
}

CButtonUI::Look COptionUI::CurrentLook() const {
    if (!selected || !IsEnabled()) {
        return CButtonUI::CurrentLook();
    }
    // Hover shows selectedHotImage only when it is set; otherwise selectedImage is used.
    return Look{selectedBkColor, hot && !selectedHotImage.empty() ? &selectedHotImage : &selectedImage};
}

uint32_t COptionUI::StateTextColor() const {
    // A selected text colour of 0 counts as unset and falls back to the button's colour.
    if (selected && IsEnabled() && selectedTextColor != 0) {
        return selectedTextColor;
    }
    return CButtonUI::StateTextColor();
}
