/*
 * Implements the base control. Each setter stores its value and then either repaints the control's
 * rectangle through Invalidate, or asks the parent to lay out again through NeedParentUpdate when
 * size, placement or visibility changes. Layout text arrives as quoted name/value pairs:
 * ReadQuotedPair splits them, and SetAttribute maps each name to a setter by binary search over a
 * sorted table. Image descriptions are split the same way by TImageInfoUI::Parse and drawn by
 * DrawImage. Painting runs five virtual steps in a fixed order, events the control does not
 * consume climb to its parent, and the accessibility interface is created on first request.
 */
#include "ui/CControlUI.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include <QAccessible>
#include <QPainter>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAccessible.h"
#include "ui/UIAttribute.h"
#include "ui/UIRender.h"

namespace {

// Only ASCII space, tab, CR and LF count here, so any other whitespace character becomes part of a
// key or alignment word.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads `key = 'value'` (or with double quotes) at `p`. A backslash before the closing
// quote character keeps it in the value. False, with `p` unchanged, when malformed.
bool ReadQuotedPair(const char*& p, std::string& key, std::string& value) {
    // Works on a copy, so `p`, `key` and `value` change only once a whole pair has been read; a
    // failure partway leaves the caller exactly where it was.
    const char* q = p;
    while (IsSpace(*q)) {
        ++q;
    }
    const char* keyStart = q;
    // The key stops at '=', whitespace or the end, so `a=` and `a =` both give the key "a"; text
    // starting with '=' has an empty key and is rejected.
    while (*q != '\0' && *q != '=' && !IsSpace(*q)) {
        ++q;
    }
    if (q == keyStart) {
        return false;
    }
    std::string readKey(keyStart, q);
    while (IsSpace(*q)) {
        ++q;
    }
    if (*q != '=') {
        return false;
    }
    ++q;
    while (IsSpace(*q)) {
        ++q;
    }
    // Unquoted values are rejected, so `height=35` fails here and ends an attribute list at that
    // pair.
    const char quote = *q;
    if (quote != '"' && quote != '\'') {
        return false;
    }
    ++q;
    std::string readValue;
    for (;; ++q) {
        if (*q == '\0') {
            return false;
        }
        if (*q == quote) {
            break;
        }
        // Only a backslash directly before the active quote character is an escape: the input
        // 'it\'s' gives it's, while "a\b" keeps its backslash and gives a\b.
        if (*q == '\\' && q[1] == quote) {
            ++q;
        }
        readValue.push_back(*q);
    }
    // Leaves `p` just past the closing quote, so the next call starts by skipping the separating
    // whitespace.
    p = q + 1;
    key = std::move(readKey);
    value = std::move(readValue);
    return true;
}

// Replaces the horizontal or vertical part of an alignment from words such as "left"
// or "vcenter"; unknown words are ignored. In `valign`, "center" means vcenter.
unsigned ApplyAlignWords(unsigned style, const char* words, bool vertical) {
    // One mask per axis, so each word clears only its own axis before setting its flag.
    constexpr unsigned H_MASK = UI_ALIGN_LEFT | UI_ALIGN_CENTER | UI_ALIGN_RIGHT;
    constexpr unsigned V_MASK = UI_ALIGN_TOP | UI_ALIGN_VCENTER | UI_ALIGN_BOTTOM;
    struct Word {
        const char* text;
        unsigned flag;
        unsigned mask;
    };
    static const Word WORDS[] = {
        {"left", UI_ALIGN_LEFT, H_MASK},       {"center", UI_ALIGN_CENTER, H_MASK},
        {"right", UI_ALIGN_RIGHT, H_MASK},     {"top", UI_ALIGN_TOP, V_MASK},
        {"vcenter", UI_ALIGN_VCENTER, V_MASK}, {"bottom", UI_ALIGN_BOTTOM, V_MASK},
    };
    std::string word;
    // Words are split at commas, whitespace and the end. Adjacent separators, as in "left, top",
    // produce empty words, which match nothing. For "right vcenter" on the default
    // LEFT|VCENTER|SINGLELINE style, "right" clears LEFT and sets RIGHT, and "vcenter" sets
    // VCENTER again. SINGLELINE and END_ELLIPSIS stay untouched.
    for (const char* p = words;; ++p) {
        if (*p != '\0' && *p != ',' && !IsSpace(*p)) {
            word.push_back(*p);
            continue;
        }
        // The table's "center" is the horizontal flag, so the remapping has to happen before
        // lookup. Only "center" is remapped: "left" given in `valign` still changes the horizontal
        // part.
        if (vertical && UIEqualNoCase(word.c_str(), "center")) {
            word = "vcenter";
        }
        for (const Word& w : WORDS) {
            if (!word.empty() && UIEqualNoCase(word.c_str(), w.text)) {
                style = (style & ~w.mask) | w.flag;
            }
        }
        word.clear();
        // The end check comes after the word is applied, so a final word with no separator after
        // it still counts.
        if (*p == '\0') {
            return style;
        }
    }
}

} // namespace

TImageInfoUI TImageInfoUI::Parse(const CStdString& description) {
    TImageInfoUI info;
    const char* p = description.c_str();
    std::string key;
    std::string value;
    // A description that does not start with a `key='value'` pair is a plain file name, trimmed of
    // surrounding whitespace. An all-blank description gives an empty file, which DrawImage treats
    // as nothing to draw.
    if (!ReadQuotedPair(p, key, value)) {
        // No quoted fields: the whole text is a file name.
        size_t first = description.find_first_not_of(" \t\r\n");
        size_t last = description.find_last_not_of(" \t\r\n");
        info.file = first == CStdString::npos ? CStdString() : description.substr(first, last - first + 1);
        return info;
    }
    // Pairs are read until the first malformed one. Unknown keys are skipped, and a repeated
    // `file` replaces the earlier one.
    do {
        if (UIEqualNoCase(key.c_str(), "file")) {
            info.file = value;
        } else if (UIEqualNoCase(key.c_str(), "xcentered")) {
            ParseUIBool(value.c_str(), info.xCentered);
        } else if (UIEqualNoCase(key.c_str(), "ycentered")) {
            ParseUIBool(value.c_str(), info.yCentered);
        } else if (UIEqualNoCase(key.c_str(), "dest")) {
            // Once any `dest` has parsed, hasDest stays true, so a later unparsable `dest` does
            // not clear it.
            info.hasDest = ParseUIRect(value.c_str(), info.dest) || info.hasDest;
        }
    } while (ReadQuotedPair(p, key, value));
    return info;
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // A control that was never attached to a window skips the manager call.
    if (manager != nullptr) {
        manager->ReapObjects(this);
    }
    if (accessible != nullptr) {
        // The interface was registered in Accessible, so it is found by its id and deleted through
        // Qt's registry, which also unregisters it.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
    }
}

const char* CControlUI::GetClass() const {
    return "ControlUI";
}

void* CControlUI::GetInterface(const char* interfaceName) {
    return std::strcmp(interfaceName, "Control") == 0 ? this : nullptr;
}

void CControlUI::SetText(const CStdString& value) {
    // Equal text returns early, so repeated calls cause neither a repaint nor an accessibility
    // name notification.
    if (text == value) {
        return;
    }
    text = value;
    Invalidate();
    NotifyAccessibleChange(this, UIAccessibleChange::Name);
}

void CControlUI::SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init) {
    // Manager and parent are stored before DoInit so an override can use them. With a null
    // manager, DoInit is skipped even when `init` is true.
    manager = paintManager;
    parent = parentControl;
    if (init && manager != nullptr) {
        DoInit();
    }
}

void CControlUI::SetPos(RECT rc) {
    // An inverted rectangle is clamped to zero width or height: {10,10,5,20} becomes
    // {10,10,10,20}.
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    // Cleared even when the rectangle is unchanged, because the layout pass has now reached this
    // control.
    updateNeeded = false;
    if (UIRectEqual(rc, pos)) {
        return;
    }
    // Invalidate uses `pos`, so calling it before and after the assignment repaints both the area
    // the control leaves and the area it enters.
    Invalidate();
    pos = rc;
    Invalidate();
}

void CControlUI::SetFixedWidth(int cx) {
    // Negative widths are ignored and the current one is kept. 0 is accepted and, per
    // EstimateSize, means take a share.
    if (cx < 0 || cx == fixedSize.cx) {
        return;
    }
    fixedSize.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0 || cy == fixedSize.cy) {
        return;
    }
    fixedSize.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetPadding(RECT rc) {
    // There is no equality check, so applying the same padding again still requests a relayout.
    padding = rc;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool value) {
    if (floating == value) {
        return;
    }
    floating = value;
    NeedParentUpdate();
}

// Returns the fixed size whatever space is offered; min and max limits are not applied here.
SIZE CControlUI::EstimateSize(SIZE) {
    return fixedSize;
}

void CControlUI::SetVisible(bool value) {
    if (visible == value) {
        return;
    }
    // IsVisible also depends on internVisible, so a control hidden by its parent announces no
    // state change when its own flag flips. The parent is asked to relayout either way.
    const bool wasVisible = IsVisible();
    visible = value;
    if (wasVisible != IsVisible()) {
        NotifyAccessibleChange(this, UIAccessibleChange::State);
    }
    NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool value) {
    if (internVisible == value) {
        return;
    }
    // Only the accessibility state is announced; no relayout or repaint is requested here.
    internVisible = value;
    NotifyAccessibleChange(this, UIAccessibleChange::State);
}

void CControlUI::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    Invalidate();
    NotifyAccessibleChange(this, UIAccessibleChange::State);
}

void CControlUI::SetFocus() {
    if (manager != nullptr) {
        manager->SetFocus(this);
    }
}

bool CControlUI::Activate() {
    // The base only reports whether activation is allowed; subclasses decide what activating does.
    return IsVisible() && IsEnabled();
}

void CControlUI::SetBkColor(uint32_t argb) {
    bkColor = argb;
    Invalidate();
}

void CControlUI::SetBorderColor(uint32_t argb) {
    borderColor = argb;
    Invalidate();
}

void CControlUI::SetBorderSize(int value) {
    // Negative sizes are clamped to 0, which draws no border.
    borderSize = std::max(value, 0);
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE value) {
    borderRound = value;
    Invalidate();
}

void CControlUI::SetBkImage(const CStdString& description) {
    bkImage = description;
    Invalidate();
}

void CControlUI::SetTextColor(uint32_t argb) {
    textColor = argb;
    Invalidate();
}

void CControlUI::SetDisabledTextColor(uint32_t argb) {
    disabledTextColor = argb;
    Invalidate();
}

void CControlUI::SetFont(int id) {
    font = id;
    Invalidate();
}

void CControlUI::SetTextStyle(unsigned alignFlags) {
    textStyle = alignFlags;
    Invalidate();
}

void CControlUI::SetTextPadding(RECT rc) {
    textPadding = rc;
    Invalidate();
}

void CControlUI::ApplyAttributeList(const char* list) {
    if (list == nullptr) {
        return;
    }
    const char* p = list;
    std::string key;
    std::string value;
    // Whatever follows a malformed pair is ignored: guessing where the next pair starts
    // could hand an attribute the wrong value.
    while (ReadQuotedPair(p, key, value)) {
        // Each pair is applied as soon as it is read, so pairs before a malformed one have already
        // taken effect.
        SetAttribute(key.c_str(), value.c_str());
    }
}

void CControlUI::SetAttribute(const char* attr, const char* value) {
    if (attr == nullptr || value == nullptr) {
        return;
    }
    // Sorted by name: thousands of list rows are built from attribute lists, so the name
    // is found by binary search instead of a chain of comparisons.
    enum class Attr {
        Align,
        BkColor,
        BkImage,
        BorderColor,
        BorderRound,
        BorderSize,
        DisabledTextColor,
        Enabled,
        EndEllipsis,
        Float,
        Font,
        Height,
        MaxHeight,
        MaxWidth,
        Menu,
        MinHeight,
        MinWidth,
        Mouse,
        Name,
        Padding,
        Pos,
        Text,
        TextColor,
        TextPadding,
        ToolTip,
        UserData,
        VAlign,
        Visible,
        Width,
    };
    struct Entry {
        const char* name;
        Attr attr;
    };
    static constexpr Entry ENTRIES[] = {
        {"align", Attr::Align},
        {"bkcolor", Attr::BkColor},
        {"bkimage", Attr::BkImage},
        {"bordercolor", Attr::BorderColor},
        {"borderround", Attr::BorderRound},
        {"bordersize", Attr::BorderSize},
        {"disabledtextcolor", Attr::DisabledTextColor},
        {"enabled", Attr::Enabled},
        {"endellipsis", Attr::EndEllipsis},
        {"float", Attr::Float},
        {"font", Attr::Font},
        {"height", Attr::Height},
        {"maxheight", Attr::MaxHeight},
        {"maxwidth", Attr::MaxWidth},
        {"menu", Attr::Menu},
        {"minheight", Attr::MinHeight},
        {"minwidth", Attr::MinWidth},
        {"mouse", Attr::Mouse},
        {"name", Attr::Name},
        {"padding", Attr::Padding},
        {"pos", Attr::Pos},
        {"text", Attr::Text},
        {"textcolor", Attr::TextColor},
        {"textpadding", Attr::TextPadding},
        {"tooltip", Attr::ToolTip},
        {"userdata", Attr::UserData},
        {"valign", Attr::VAlign},
        {"visible", Attr::Visible},
        {"width", Attr::Width},
    };
    // Checked at compile time, so an entry added out of order fails to build instead of breaking
    // the binary search.
    static_assert(std::is_sorted(std::begin(ENTRIES), std::end(ENTRIES), [](const Entry& a, const Entry& b) {
        return std::string_view(a.name) < std::string_view(b.name);
    }));
    // lower_bound finds the first entry not below `attr`, and the strcmp afterwards rejects names
    // that only sort between entries. Matching is case sensitive against lowercase names, so
    // "BkColor" is ignored.
    const Entry* entry =
        std::lower_bound(std::begin(ENTRIES), std::end(ENTRIES), attr,
                         [](const Entry& e, const char* key) { return std::strcmp(e.name, key) < 0; });
    if (entry == std::end(ENTRIES) || std::strcmp(entry->name, attr) != 0) {
        return;
    }
    // Scratch values shared by the cases. Every parsed setter runs only when parsing succeeds, so
    // a bad value leaves the property unchanged.
    int number = 0;
    bool flag = false;
    uint32_t colour = 0;
    RECT rect;
    SIZE size;
    switch (entry->attr) {
    case Attr::Name:
        SetName(value);
        break;
    case Attr::Text:
        SetText(value);
        break;
    case Attr::ToolTip:
        SetToolTip(value);
        break;
    case Attr::UserData:
        SetUserData(value);
        break;
    case Attr::Width:
        if (ParseUIInt(value, number)) {
            SetFixedWidth(number);
        }
        break;
    case Attr::Height:
        if (ParseUIInt(value, number)) {
            SetFixedHeight(number);
        }
        break;
    case Attr::MinWidth:
    case Attr::MaxWidth:
    case Attr::MinHeight:
    case Attr::MaxHeight:
        // Negative limits are ignored. A value equal to the current limit still requests a
        // relayout, since there is no equality check.
        if (ParseUIInt(value, number) && number >= 0) {
            int& limit = entry->attr == Attr::MinWidth    ? minSize.cx
                         : entry->attr == Attr::MaxWidth  ? maxSize.cx
                         : entry->attr == Attr::MinHeight ? minSize.cy
                                                          : maxSize.cy;
            limit = number;
            NeedParentUpdate();
        }
        break;
    case Attr::Padding:
        if (ParseUIRect(value, rect)) {
            SetPadding(rect);
        }
        break;
    case Attr::Float:
        if (ParseUIBool(value, flag)) {
            SetFloat(flag);
        }
        break;
    case Attr::Pos:
        // `pos` must not be inverted. Its extent becomes the fixed size: "10,20,110,50" gives
        // width 100 and height 30. The explicit NeedParentUpdate covers a pure move, where both
        // setters return early because the size is unchanged.
        if (ParseUIRect(value, rect) && rect.right >= rect.left && rect.bottom >= rect.top) {
            floatPos = rect;
            SetFixedWidth(rect.right - rect.left);
            SetFixedHeight(rect.bottom - rect.top);
            NeedParentUpdate();
        }
        break;
    case Attr::BkColor:
        if (ParseUIColor(value, colour)) {
            SetBkColor(colour);
        }
        break;
    case Attr::BorderColor:
        if (ParseUIColor(value, colour)) {
            SetBorderColor(colour);
        }
        break;
    case Attr::BorderSize:
        if (ParseUIInt(value, number)) {
            SetBorderSize(number);
        }
        break;
    case Attr::BorderRound:
        // Negative corner radii reject the whole value.
        if (ParseUISize(value, size) && size.cx >= 0 && size.cy >= 0) {
            SetBorderRound(size);
        }
        break;
    case Attr::BkImage:
        SetBkImage(value);
        break;
    case Attr::TextColor:
        if (ParseUIColor(value, colour)) {
            SetTextColor(colour);
        }
        break;
    case Attr::DisabledTextColor:
        if (ParseUIColor(value, colour)) {
            SetDisabledTextColor(colour);
        }
        break;
    case Attr::Font:
        if (ParseUIInt(value, number)) {
            SetFont(number);
        }
        break;
    case Attr::Align:
    case Attr::VAlign:
        // Words apply to the current style, so `align` and `valign` combine, and the SINGLELINE
        // and END_ELLIPSIS bits survive.
        SetTextStyle(ApplyAlignWords(textStyle, value, entry->attr == Attr::VAlign));
        break;
    case Attr::TextPadding:
        if (ParseUIRect(value, rect)) {
            SetTextPadding(rect);
        }
        break;
    case Attr::EndEllipsis:
        if (ParseUIBool(value, flag)) {
            // Only the ellipsis bit is toggled; alignment bits are kept.
            SetTextStyle(flag ? (textStyle | UI_ALIGN_END_ELLIPSIS) : (textStyle & ~UI_ALIGN_END_ELLIPSIS));
        }
        break;
    case Attr::Mouse:
        if (ParseUIBool(value, flag)) {
            SetMouseEnabled(flag);
        }
        break;
    case Attr::Visible:
        if (ParseUIBool(value, flag)) {
            SetVisible(flag);
        }
        break;
    case Attr::Enabled:
        if (ParseUIBool(value, flag)) {
            SetEnabled(flag);
        }
        break;
    case Attr::Menu:
        if (ParseUIBool(value, flag)) {
            SetContextMenuUsed(flag);
        }
        break;
    }
}

CControlUI* CControlUI::FindControl(const FindControlProc& proc, unsigned flags) {
    // Any requested flag the control fails excludes it before the predicate runs. With UIFIND_ALL,
    // only the predicate decides.
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) {
        return nullptr;
    }
    if ((flags & UIFIND_HITTEST) && !mouseEnabled) {
        return nullptr;
    }
    return proc(this) ? this : nullptr;
}

void CControlUI::Invalidate() {
    // Nothing is queued until the control has a manager and a non-empty rectangle, that is, until
    // its first layout.
    if (manager != nullptr && !UIRectIsEmpty(pos)) {
        manager->Invalidate(pos);
    }
}

void CControlUI::NeedUpdate() {
    // Every ancestor is marked too, so a layout pass that starts at the root can skip
    // the subtrees whose rectangles and contents did not change.
    for (CControlUI* control = this; control != nullptr; control = control->parent) {
        control->updateNeeded = true;
    }
    if (manager != nullptr) {
        manager->NeedUpdate();
    }
    Invalidate();
}

void CControlUI::NeedParentUpdate() {
    if (parent == nullptr) {
        NeedUpdate();
        return;
    }
    // The parent hears which child changed before its own ancestor chain is marked.
    parent->ChildLayoutChanged(this);
    parent->NeedUpdate();
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    // Focus changes are handled fully here and are not forwarded to the parent.
    case UIEventType::SetFocus:
        focused = true;
        Invalidate();
        NotifyAccessibleChange(this, UIAccessibleChange::Focus);
        return;
    case UIEventType::KillFocus:
        focused = false;
        Invalidate();
        return;
    // Swallowed so they never reach the parent.
    case UIEventType::SetCursor:
    case UIEventType::Timer:
        return;
    case UIEventType::RightButtonUp:
        // A right-button release is consumed by an enabled control that uses a context menu, even
        // when it has no manager to notify. Otherwise it falls through to the parent like any
        // other event.
        if (contextMenu && IsEnabled()) {
            if (manager != nullptr) {
                manager->SendNotify(this, "menu");
            }
            return;
        }
        break;
    default:
        break;
    }
    // Whatever this control does not use goes to its parent: the wheel over a row's
    // label scrolls the list, a press on a plain label selects the row that holds it.
    if (parent != nullptr) {
        parent->DoEvent(event);
    }
}

void CControlUI::DoPaint(QPainter& painter, const RECT& dirty) {
    // Controls outside the dirty rectangle skip every paint step.
    if (!UIRectIntersects(pos, dirty)) {
        return;
    }
    // Later steps draw over earlier ones, so text sits above the images and the border above
    // everything.
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CControlUI::PaintBkColor(QPainter& painter) {
    UIFillRect(painter, pos, bkColor, borderRound);
}

void CControlUI::PaintBkImage(QPainter& painter) {
    if (!bkImage.empty()) {
        DrawImage(painter, bkImage);
    }
}

void CControlUI::PaintStatusImage(QPainter&) {}

void CControlUI::PaintText(QPainter& painter) {
    DrawControlText(painter, ResolvedTextColor());
}

void CControlUI::PaintBorder(QPainter& painter) {
    UIFrameRect(painter, pos, borderColor, borderSize, borderRound);
}

uint32_t CControlUI::ResolvedTextColor() const {
    // A disabled control uses its own disabled colour, then the manager's default, then a fixed
    // grey. An enabled one takes the nearest ancestor override before its own textColor. Because 0
    // means unset at every step, fully transparent black cannot be chosen.
    if (!IsEnabled()) {
        if (disabledTextColor != 0) {
            return disabledTextColor;
        }
        return manager != nullptr ? manager->GetDefaultDisabledColor() : 0xFFA7A6AAu;
    }
    for (const CControlUI* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent) {
        if (uint32_t forced = ancestor->TextColorOverride()) {
            return forced;
        }
    }
    if (textColor != 0) {
        return textColor;
    }
    return manager != nullptr ? manager->GetDefaultTextColor() : 0xFF000000u;
}

void CControlUI::DrawControlText(QPainter& painter, uint32_t argb) {
    if (text.empty()) {
        return;
    }
    // Without a manager, the painter's current font is used.
    const QFont qfont = manager != nullptr ? manager->GetFont(font) : painter.font();
    // The text is laid out inside `pos` shrunk by textPadding, with the alignment flags from
    // textStyle.
    UIDrawText(painter, UIRectDeflate(pos, textPadding), text, argb, qfont, textStyle);
}

bool CControlUI::DrawImage(QPainter& painter, const CStdString& description, const RECT* area) {
    // Returns whether anything was drawn.
    if (manager == nullptr || description.empty()) {
        return false;
    }
    const TImageInfoUI info = TImageInfoUI::Parse(description);
    if (info.file.empty()) {
        return false;
    }
    const RECT box = area != nullptr ? *area : pos;
    RECT target = box;
    QPixmap pixmap;
    // With `dest`, the image is fitted to an offset rectangle: box {100,50,300,90} with dest
    // 4,4,20,20 gives target {104,54,120,70} and a 16x16 request.
    if (info.hasDest) {
        target = RECT{box.left + info.dest.left, box.top + info.dest.top, box.left + info.dest.right,
                      box.top + info.dest.bottom};
        pixmap = manager->GetImage(info.file, SIZE{target.right - target.left, target.bottom - target.top});
    } else if (info.xCentered || info.yCentered) {
        pixmap = manager->GetImage(info.file);
        const QSizeF natural = pixmap.deviceIndependentSize();
        const int width = info.xCentered ? qRound(natural.width()) : box.right - box.left;
        const int height = info.yCentered ? qRound(natural.height()) : box.bottom - box.top;
        target.left = box.left + (box.right - box.left - width) / 2;
        target.top = box.top + (box.bottom - box.top - height) / 2;
        target.right = target.left + width;
        target.bottom = target.top + height;
    } else {
        // Otherwise the image is requested at the box's size and drawn over the whole box.
        pixmap = manager->GetImage(info.file, SIZE{box.right - box.left, box.bottom - box.top});
    }
    // A missing image, or an empty target such as an empty `dest` or a zero-sized box, draws
    // nothing.
    if (pixmap.isNull() || UIRectIsEmpty(target)) {
        return false;
    }
    painter.drawPixmap(ToQRect(target), pixmap);
    return true;
}

QAccessibleInterface* CControlUI::Accessible() {
    // Created and registered only on first request, so controls nobody queries have none.
    // HasAccessible reports whether this has happened.
    if (accessible == nullptr) {
        accessible = CreateControlAccessible(this);
        QAccessible::registerAccessibleInterface(accessible);
    }
    return accessible;
}
