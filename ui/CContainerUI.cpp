/*
 * Lays out, hit-tests and paints an ordered list of child controls. Arrange is the one layout
 * path. It asks PlaceChildren for rectangles as a stack, column or row, and places the children
 * again, narrower, when the vertical bar is needed. It then shifts flow children by the scroll
 * position and puts float children at their own offsets. Wheel, bar clicks and thumb drags all
 * reach SetScrollPos, which clamps and relays out at once. The vertical and horizontal layouts
 * differ only in the kind passed to Arrange.
 */
#include "ui/CContainerUI.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QPainter>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAttribute.h"
#include "ui/UILayout.h"
#include "ui/UIRender.h"

namespace {

constexpr uint32_t SCROLL_TRACK_COLOR = 0x18000000;
constexpr uint32_t SCROLL_THUMB_COLOR = 0x66000000;
constexpr uint32_t SCROLL_THUMB_DRAGGED_COLOR = 0x99000000;

// A shared (not fixed) cross size: the whole length minus the margins, within limits.
int CrossSize(int fixed, int whole, int marginBefore, int marginAfter, int minSize, int maxSize) {
    // Example: fixed 0, whole 100, margins 5 and 5, limits 0 and 50 give clamp(90, 0, 50) = 50.
    // Taking the larger of min and max keeps std::clamp's upper bound from falling below its lower
    // one.
    if (fixed > 0) {
        return fixed;
    }
    return std::clamp(whole - marginBefore - marginAfter, minSize, std::max(minSize, maxSize));
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // No relayout or repaint requests from here: the window may be going away too.
    for (CControlUI* control : items) {
        // DetachChild either deletes each child or unhooks it from its manager, depending on
        // autoDestroy.
        DetachChild(control);
    }
}

const char* CContainerUI::GetClass() const {
    return "ContainerUI";
}

void* CContainerUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Container") == 0) {
        return this;
    }
    return CControlUI::GetInterface(interfaceName);
}

int CContainerUI::GetCount() const {
    return static_cast<int>(items.size());
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    // An index out of range gives null rather than failing.
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(items.begin(), items.end(), control);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    // Null, the container itself or an index outside 0..count is refused; an index equal to the
    // count appends.
    if (control == nullptr || control == this || index < 0 || index > GetCount()) {
        return false;
    }
    items.insert(items.begin() + index, control);
    if (manager != nullptr) {
        // The manager attaches the subtree, which initialises it, and learns its names.
        manager->InitControls(control, this);
    } else {
        // Without a manager, only the parent is recorded and the child is not initialised.
        control->SetManager(nullptr, this, false);
    }
    // The child takes the container's current visibility as its inherited one.
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
    CControlUI* control = GetItemAt(index);
    if (control == nullptr) {
        return false;
    }
    // The child leaves items before it is detached, so a deleted child is never left in the list.
    items.erase(items.begin() + index);
    NeedUpdate();
    DetachChild(control);
    return true;
}

void CContainerUI::RemoveAll() {
    CStdValArray<CControlUI*> removed;
    // Swapping first leaves the container empty while its old children are deleted or detached;
    // the scroll position resets with it.
    removed.swap(items);
    scrollPos = 0;
    NeedUpdate();
    for (CControlUI* control : removed) {
        DetachChild(control);
    }
}

void CContainerUI::DetachChild(CControlUI* control) {
    // With autoDestroy the container owns its children and deletes them. Otherwise the manager
    // forgets the subtree and the child loses its manager and parent, staying with the caller.
    if (autoDestroy) {
        delete control;
        return;
    }
    if (CPaintManagerUI* owner = control->GetManager()) {
        owner->ReapObjects(control);
    }
    control->SetManager(nullptr, nullptr, false);
}

void CContainerUI::SetInset(RECT rc) {
    inset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int value) {
    childPadding = value;
    NeedUpdate();
}

void CContainerUI::EnableVScroll(bool value) {
    vScrollEnabled = value;
    NeedUpdate();
}

void CContainerUI::SetScrollPos(int value) {
    // Example: with scrollRange 300, -20 becomes 0 and 500 becomes 300; a value equal to the
    // current position does nothing.
    value = std::clamp(value, 0, scrollRange);
    if (value == scrollPos) {
        return;
    }
    scrollPos = value;
    // Lay out at once, so that a hit test right after the scroll sees the new places.
    updateNeeded = true;
    SetPos(pos);
    Invalidate();
}

void CContainerUI::LineUp() {
    SetScrollPos(scrollPos - scrollLineSize);
}

void CContainerUI::LineDown() {
    SetScrollPos(scrollPos + scrollLineSize);
}

void CContainerUI::PageUp() {
    const RECT area = UIRectDeflate(pos, inset);
    // One page is the inner height, at least one line: an inner height of 200 with lines of 20
    // scrolls by 200.
    SetScrollPos(scrollPos - std::max(area.bottom - area.top, scrollLineSize));
}

void CContainerUI::PageDown() {
    const RECT area = UIRectDeflate(pos, inset);
    SetScrollPos(scrollPos + std::max(area.bottom - area.top, scrollLineSize));
}

void CContainerUI::SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init) {
    CControlUI::SetManager(paintManager, parentControl, init);
    for (CControlUI* control : items) {
        // Each child's own SetManager carries the manager on down through nested containers.
        control->SetManager(paintManager, this, init);
    }
}

void CContainerUI::SetPos(RECT rc) {
    Arrange(rc, LayoutKind::Stack);
}

void CContainerUI::SetVisible(bool value) {
    // An unchanged value returns before the children are revisited.
    if (visible == value) {
        return;
    }
    CControlUI::SetVisible(value);
    for (CControlUI* control : items) {
        // Children receive the container's visibility after the change as their inherited one.
        control->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool value) {
    if (internVisible == value) {
        return;
    }
    CControlUI::SetInternVisible(value);
    for (CControlUI* control : items) {
        control->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetAttribute(const char* attr, const char* value) {
    RECT rect;
    int number = 0;
    bool flag = false;
    // A value that does not parse is ignored and is not passed on to the base class.
    if (std::strcmp(attr, "inset") == 0) {
        if (ParseUIRect(value, rect)) {
            SetInset(rect);
        }
    } else if (std::strcmp(attr, "childpadding") == 0) {
        if (ParseUIInt(value, number)) {
            SetChildPadding(number);
        }
    } else if (std::strcmp(attr, "vscrollbar") == 0) {
        if (ParseUIBool(value, flag)) {
            EnableVScroll(flag);
        }
    } else {
        CControlUI::SetAttribute(attr, value);
    }
}

CControlUI* CContainerUI::FindControl(const FindControlProc& proc, unsigned flags) {
    // Filtered-out containers hide their whole subtree, not just themselves.
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) {
        return nullptr;
    }
    const bool hitTest = (flags & UIFIND_HITTEST) != 0;
    const bool inside = proc(this);
    // In a hit test a point outside the container skips every child, so children drawn beyond its
    // rectangle cannot be hit.
    if (hitTest && !inside) {
        return nullptr;
    }
    // A container with mouseEnabled off is not itself a hit, but its children still can be.
    const bool selfMatches = inside && (!hitTest || mouseEnabled);
    if (!(flags & UIFIND_TOP_FIRST)) {
        // Without TOP_FIRST the container wins over its children, and children are tried from
        // first to last.
        if (selfMatches) {
            return this;
        }
        for (CControlUI* control : items) {
            if (CControlUI* found = control->FindControl(proc, flags)) {
                return found;
            }
        }
        return nullptr;
    }
    int first = 0;
    int last = GetCount();
    if (hitTest) {
        // The base range covers every item.
        VisibleItemRange(first, last);
    }
    // Float children lie over the flow, and later children over earlier ones.
    for (bool floats : {true, false}) {
        // Float children are tried before flow children, and each group from last to first, the
        // reverse of DoPaint's order, so the control drawn on top is found first.
        for (int i = last - 1; i >= first; --i) {
            CControlUI* control = items[static_cast<size_t>(i)];
            if (control->IsFloat() != floats) {
                continue;
            }
            if (CControlUI* found = control->FindControl(proc, flags)) {
                return found;
            }
        }
    }
    // The container itself is the last choice, when no child matched.
    return selfMatches ? this : nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
    const RECT bar = ScrollBarRect();
    switch (event.type) {
    case UIEventType::ScrollWheel:
        // The wheel is used only while the bar shows; otherwise it goes to the base class.
        if (!UIRectIsEmpty(bar) && event.wheelDelta != 0) {
            // Three lines per notch of 120, at least one line for a finer wheel.
            int lines = event.wheelDelta * 3 / 120;
            if (lines == 0) {
                // Example: a delta of 120 gives 3 lines and 40 gives 1. A delta of 30 computes 0
                // and becomes 1. A delta of -240 gives -6. A positive delta lowers scrollPos and
                // scrolls up.
                lines = event.wheelDelta > 0 ? 1 : -1;
            }
            SetScrollPos(scrollPos - lines * scrollLineSize);
            return;
        }
        break;
    case UIEventType::ButtonDown:
    case UIEventType::DoubleClick:
        if (UIRectContains(bar, event.ptMouse)) {
            const RECT thumb = ScrollBarThumb();
            if (UIRectContains(thumb, event.ptMouse)) {
                draggingThumb = true;
                // dragOffset keeps where the thumb was grabbed, so the thumb does not jump to the
                // pointer while dragging.
                dragOffset = event.ptMouse.y - thumb.top;
                Invalidate();
            } else if (event.ptMouse.y < thumb.top) {
                PageUp();
            } else {
                PageDown();
            }
            return;
        }
        break;
    case UIEventType::MouseMove:
        if (draggingThumb) {
            const RECT thumb = ScrollBarThumb();
            const int travel = (bar.bottom - bar.top) - (thumb.bottom - thumb.top);
            if (travel > 0) {
                const int64_t offset = event.ptMouse.y - dragOffset - bar.top;
                // Example: bar 200 tall, thumb 80, travel 120, scrollRange 300. A pointer 60 below
                // the grab point's start gives 60 * 300 / 120 = 150. The product is taken in 64
                // bits so large ranges do not overflow.
                SetScrollPos(static_cast<int>(offset * scrollRange / travel));
            }
            return;
        }
        break;
    case UIEventType::ButtonUp:
        if (draggingThumb) {
            draggingThumb = false;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(QPainter& painter, const RECT& dirty) {
    const RECT clip = UIRectIntersect(pos, dirty);
    if (UIRectIsEmpty(clip)) {
        return;
    }
    painter.save();
    painter.setClipRect(ToQRect(clip), Qt::IntersectClip);
    // The container's own background, images and text go under its children.
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    int first = 0;
    int last = GetCount();
    VisibleItemRange(first, last);
    // Flow children paint before float ones, and by index, so later and float children end up on
    // top; the bar and border paint over all of them.
    for (bool floats : {false, true}) {
        for (int i = first; i < last; ++i) {
            CControlUI* control = items[static_cast<size_t>(i)];
            if (control->IsFloat() == floats && control->IsVisible() &&
                UIRectIntersects(control->GetPos(), clip)) {
                control->DoPaint(painter, clip);
            }
        }
    }
    PaintScrollBar(painter);
    PaintBorder(painter);
    painter.restore();
}

void CContainerUI::VisibleItemRange(int& first, int& last) const {
    first = 0;
    last = GetCount();
}

void CContainerUI::Arrange(RECT rc, LayoutKind kind) {
    // A rectangle with negative width or height is collapsed to zero size.
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    // Layout is skipped when the rectangle is unchanged and no update was requested.
    if (!updateNeeded && UIRectEqual(rc, pos)) {
        return;
    }
    CControlUI::SetPos(rc);
    RECT area = UIRectDeflate(pos, inset);
    const int viewHeight = area.bottom - area.top;
    int content = 0;
    std::vector<RECT> rects = PlaceChildren(area, kind, content);
    if (vScrollEnabled && content > viewHeight) {
        // The bar takes its width from the children only when it shows.
        area.right = std::max(area.left, area.right - SCROLLBAR_WIDTH);
        rects = PlaceChildren(area, kind, content);
    }
    scrollRange = vScrollEnabled ? std::max(0, content - viewHeight) : 0;
    // The position is clamped again because the new range may be smaller, as after removing
    // children.
    scrollPos = std::clamp(scrollPos, 0, scrollRange);
    for (size_t i = 0; i < items.size(); ++i) {
        CControlUI* control = items[i];
        if (!control->IsVisible()) {
            continue;
        }
        if (control->IsFloat()) {
            // Float children are placed from the container's own rectangle and are not shifted by
            // the scroll position.
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        RECT rect = rects[i];
        // Only flow children move with the scroll; a positive scrollPos moves them up.
        rect.top -= scrollPos;
        rect.bottom -= scrollPos;
        control->SetPos(rect);
    }
}

// Returns one rectangle per item, indexed like items. Stack puts every child at the area's
// top-left plus its padding, all overlapping, with the content height the tallest one. Column and
// row gather one axis slot per child and let DistributeAxis share the length.
std::vector<RECT> CContainerUI::PlaceChildren(const RECT& area, LayoutKind kind, int& contentHeight) {
    const SIZE available{area.right - area.left, area.bottom - area.top};
    std::vector<RECT> rects(items.size());
    std::vector<SIZE> estimates(items.size());
    std::vector<UIAxisSlot> axis;
    std::vector<size_t> axisOwner;
    const bool column = kind == LayoutKind::Column;
    contentHeight = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        CControlUI* control = items[i];
        // Hidden and float children keep an all-zero rectangle and get no slot.
        if (!control->IsVisible() || control->IsFloat()) {
            continue;
        }
        estimates[i] = control->EstimateSize(available);
        const RECT pad = control->GetPadding();
        if (kind == LayoutKind::Stack) {
            const int width = CrossSize(estimates[i].cx, available.cx, pad.left, pad.right,
                                        control->GetMinWidth(), control->GetMaxWidth());
            const int height = CrossSize(estimates[i].cy, available.cy, pad.top, pad.bottom,
                                         control->GetMinHeight(), control->GetMaxHeight());
            rects[i] = RECT{area.left + pad.left, area.top + pad.top, area.left + pad.left + width,
                            area.top + pad.top + height};
            contentHeight = std::max(contentHeight, pad.top + height + pad.bottom);
            continue;
        }
        UIAxisSlot slot;
        slot.fixed = column ? estimates[i].cy : estimates[i].cx;
        slot.minSize = column ? control->GetMinHeight() : control->GetMinWidth();
        slot.maxSize = column ? control->GetMaxHeight() : control->GetMaxWidth();
        slot.marginBefore = column ? pad.top : pad.left;
        slot.marginAfter = column ? pad.bottom : pad.right;
        axis.push_back(slot);
        axisOwner.push_back(i);
    }
    if (kind == LayoutKind::Stack) {
        return rects;
    }
    // DistributeAxis gives back the length used and leaves each share in the slot's size, read
    // below.
    const int length = DistributeAxis(axis, column ? available.cy : available.cx, childPadding);
    if (column) {
        contentHeight = length;
    }
    int cursor = column ? area.top : area.left;
    for (size_t s = 0; s < axis.size(); ++s) {
        const size_t i = axisOwner[s];
        CControlUI* control = items[i];
        const RECT pad = control->GetPadding();
        cursor += axis[s].marginBefore;
        if (column) {
            const int width = CrossSize(estimates[i].cx, available.cx, pad.left, pad.right,
                                        control->GetMinWidth(), control->GetMaxWidth());
            rects[i] =
                RECT{area.left + pad.left, cursor, area.left + pad.left + width, cursor + axis[s].size};
        } else {
            const int height = CrossSize(estimates[i].cy, available.cy, pad.top, pad.bottom,
                                         control->GetMinHeight(), control->GetMaxHeight());
            rects[i] = RECT{cursor, area.top + pad.top, cursor + axis[s].size, area.top + pad.top + height};
            // In a row the content height is the tallest child with its vertical padding.
            contentHeight = std::max(contentHeight, pad.top + height + pad.bottom);
        }
        // Example: marginBefore 5, size 40, marginAfter 3 and childPadding 4 place a child 5 past
        // the cursor, 40 long, with the next starting 52 past the old cursor.
        cursor += axis[s].size + axis[s].marginAfter + childPadding;
    }
    return rects;
}

void CContainerUI::SetFloatPos(int index) {
    CControlUI* control = GetItemAt(index);
    if (control == nullptr) {
        return;
    }
    // `pos` gave the fixed size too; a later width or height attribute wins.
    const RECT at = control->GetFloatPos();
    // The float's offset is taken from the container's top-left, and its size is estimated against
    // the container's full size.
    const SIZE size = control->EstimateSize(SIZE{pos.right - pos.left, pos.bottom - pos.top});
    const int left = pos.left + at.left;
    const int top = pos.top + at.top;
    control->SetPos(RECT{left, top, left + size.cx, top + size.cy});
}

RECT CContainerUI::ScrollBarRect() const {
    // An empty rectangle here also switches off the thumb, the bar's painting and the bar's
    // handling of clicks and the wheel.
    if (!vScrollEnabled || scrollRange <= 0) {
        return RECT{};
    }
    const RECT area = UIRectDeflate(pos, inset);
    return RECT{std::max(area.left, area.right - SCROLLBAR_WIDTH), area.top, area.right, area.bottom};
}

RECT CContainerUI::ScrollBarThumb() const {
    const RECT bar = ScrollBarRect();
    if (UIRectIsEmpty(bar)) {
        return RECT{};
    }
    const int64_t view = bar.bottom - bar.top;
    const int64_t content = view + scrollRange;
    const int height =
        static_cast<int>(std::min<int64_t>(view, std::max<int64_t>(MIN_THUMB_HEIGHT, view * view / content)));
    // scrollRange is positive here, since the bar is empty otherwise. Example: at scrollPos 300
    // the top is (200 - 80) * 300 / 300 = 120 below the bar's top, so the thumb ends at the bar's
    // bottom.
    const int top = bar.top + static_cast<int>((view - height) * scrollPos / scrollRange);
    return RECT{bar.left, top, bar.right, top + height};
}

void CContainerUI::PaintScrollBar(QPainter& painter) {
    const RECT bar = ScrollBarRect();
    if (UIRectIsEmpty(bar)) {
        return;
    }
    UIFillRect(painter, bar, SCROLL_TRACK_COLOR);
    // The thumb's corners are rounded by the bar's own width.
    const SIZE round{SCROLLBAR_WIDTH, SCROLLBAR_WIDTH};
    UIFillRect(painter, ScrollBarThumb(), draggingThumb ? SCROLL_THUMB_DRAGGED_COLOR : SCROLL_THUMB_COLOR,
               round);
}

const char* CVerticalLayoutUI::GetClass() const {
    return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::GetInterface(interfaceName);
}

void CVerticalLayoutUI::SetPos(RECT rc) {
    // A vertical layout stacks its flow children top to bottom, sharing the height.
    Arrange(rc, LayoutKind::Column);
}

const char* CHorizontalLayoutUI::GetClass() const {
    return "HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "HorizontalLayout") == 0) {
        return this;
    }
    return CContainerUI::GetInterface(interfaceName);
}

void CHorizontalLayoutUI::SetPos(RECT rc) {
    // A horizontal layout lines its flow children up left to right, sharing the width.
    Arrange(rc, LayoutKind::Row);
}
