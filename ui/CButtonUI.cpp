/*
 * Implements a pushable label. DoEvent turns mouse and key events into the hot and pushed flags.
 * CurrentLook and StateTextColor map those flags to a background colour, an image and a text
 * colour. Activate sends "click" through the manager. SetAttribute matches image and colour
 * attribute names to fields through member pointers, then leaves every other name to the label.
 */
#include "ui/CButtonUI.h"

#include <cstring>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAccessible.h"
#include "ui/UIAttribute.h"
#include "ui/UIRender.h"

CButtonUI::CButtonUI() {
    textStyle = UI_ALIGN_CENTER | UI_ALIGN_VCENTER | UI_ALIGN_SINGLELINE;
}

const char* CButtonUI::GetClass() const {
    return "ButtonUI";
}

void* CButtonUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Button") == 0) {
        return this;
    }
    return CLabelUI::GetInterface(interfaceName);
}

bool CButtonUI::Activate() {
    // No "click" unless the label's Activate agrees; without a manager it still returns true but
    // notifies no one.
    if (!CLabelUI::Activate()) {
        return false;
    }
    if (manager != nullptr) {
        manager->SendNotify(this, "click");
    }
    return true;
}

void CButtonUI::SetAttribute(const char* attr, const char* value) {
    struct ImageAttribute {
        const char* name;
        CStdString CButtonUI::*field;
    };
    // Image values are stored as given. A colour is stored and repainted only when ParseUIColor
    // accepts it, and a known colour name never falls through to the label, even on a bad value.
    static const ImageAttribute IMAGES[] = {
        {"normalimage", &CButtonUI::normalImage},   {"hotimage", &CButtonUI::hotImage},
        {"pushedimage", &CButtonUI::pushedImage},   {"disabledimage", &CButtonUI::disabledImage},
        {"focusedimage", &CButtonUI::focusedImage},
    };
    struct ColorAttribute {
        const char* name;
        uint32_t CButtonUI::*field;
    };
    static const ColorAttribute COLORS[] = {
        {"hotbkcolor", &CButtonUI::hotBkColor},
        {"pushedbkcolor", &CButtonUI::pushedBkColor},
        {"hottextcolor", &CButtonUI::hotTextColor},
        {"pushedtextcolor", &CButtonUI::pushedTextColor},
    };
    for (const ImageAttribute& image : IMAGES) {
        if (std::strcmp(attr, image.name) == 0) {
            this->*image.field = value;
            Invalidate();
            return;
        }
    }
    for (const ColorAttribute& color : COLORS) {
        if (std::strcmp(attr, color.name) == 0) {
            if (ParseUIColor(value, this->*color.field)) {
                Invalidate();
            }
            return;
        }
    }
    CLabelUI::SetAttribute(attr, value);
}

void CButtonUI::DoEvent(TEventUI& event) {
    // A disabled button drops both flags on any event, so it cannot stay drawn as pressed or hot.
    if (!IsEnabled() && (pushed || hot)) {
        pushed = false;
        hot = false;
        Invalidate();
    }
    const bool inside = UIRectContains(pos, event.ptMouse);
    switch (event.type) {
    case UIEventType::ButtonDown:
    // A double click presses like a button down, so the second click of a fast pair still ends in
    // a release and a click.
    case UIEventType::DoubleClick:
        if (IsEnabled() && inside) {
            pushed = true;
            hot = true;
            Invalidate();
            NotifyAccessibleChange(this, UIAccessibleChange::State);
        }
        return;
    case UIEventType::MouseMove:
        // While held, the pushed look follows the pointer in and out of the button.
        if (pushed && inside != hot) {
            // For example: pressed, then dragged out, gives hot false, so CurrentLook falls back
            // to the normal look; dragging back in restores the pushed look.
            hot = inside;
            Invalidate();
        }
        return;
    case UIEventType::ButtonUp:
        if (pushed) {
            pushed = false;
            Invalidate();
            NotifyAccessibleChange(this, UIAccessibleChange::State);
            // Last: a "click" handler may delete this button.
            if (inside) {
                // A release outside the button only clears pushed, so moving off before letting go
                // cancels the click.
                Activate();
            }
        }
        return;
    case UIEventType::MouseEnter:
        if (IsEnabled()) {
            hot = true;
            Invalidate();
        }
        return;
    case UIEventType::MouseLeave:
        hot = false;
        Invalidate();
        return;
    case UIEventType::KeyDown:
        // Space and Return activate at once without a pressed state; other keys go on to the
        // label.
        if (event.wParam == VK_SPACE || event.wParam == VK_RETURN) {
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

// The checks run in order: disabled, then pushed and hot, then hot. A button held but with the
// pointer outside gets the normal look with background 0.
CButtonUI::Look CButtonUI::CurrentLook() const {
    if (!IsEnabled()) {
        return Look{0, &disabledImage};
    }
    if (pushed && hot) {
        return Look{pushedBkColor, &pushedImage};
    }
    if (hot) {
        return Look{hotBkColor, &hotImage};
    }
    return Look{0, &normalImage};
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
    const Look look = CurrentLook();
    UIFillRect(painter, pos, look.bkColor, borderRound);
    // An empty state image falls back to the normal image; the focused image is drawn over it only
    // while focused and enabled.
    DrawImage(painter, look.image->empty() ? normalImage : *look.image);
    if (focused && IsEnabled() && !focusedImage.empty()) {
        DrawImage(painter, focusedImage);
    }
}

uint32_t CButtonUI::StateTextColor() const {
    if (IsEnabled()) {
        // A text colour of 0 counts as unset, so the state colour is skipped and the label's
        // resolved colour is used.
        if (pushed && hot && pushedTextColor != 0) {
            return pushedTextColor;
        }
        if (hot && hotTextColor != 0) {
            return hotTextColor;
        }
    }
    return ResolvedTextColor();
}

void CButtonUI::PaintText(QPainter& painter) {
    DrawControlText(painter, StateTextColor());
}
