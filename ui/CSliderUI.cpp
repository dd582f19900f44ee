/*
 * Turns pointer events on a progress bar into value changes and draws a thumb over the inherited
 * bands. ValueToX and ValueAtX map between pixels and values through one track, which is the
 * control width minus the thumb width and starts half a thumb in from the left edge. Limited snaps
 * every value chosen for the user to min..max, to the step and, unless crossing is allowed, to the
 * mid value. ChangeValue is the one place that moves the value for the user and sends
 * "valuechanging". DoEvent decides when "valuechanged" follows, using sliding and
 * changedWhileSliding as the drag's shared state.
 */
#include "ui/CSliderUI.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ui/CPaintManagerUI.h"
#include "ui/UIAttribute.h"
#include "ui/UIRender.h"

// Notifications: dragging the thumb sends "valuechanging" for each change of the value
// and one "valuechanged" on release when the value moved during the drag; pressing and
// releasing the thumb without moving it sends nothing. A press on the track jumps the
// value there and sends "valuechanging" then "valuechanged" at once, so listeners that
// act on either one (volume on "valuechanging", seeking on "valuechanged") both follow.

const char* CSliderUI::GetClass() const {
    return "SliderUI";
}

void* CSliderUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Slider") == 0) {
        return this;
    }
    return CProgressUI::GetInterface(interfaceName);
}

// Maps a value linearly onto the track, in 64 bits so that track times range cannot overflow. For
// example, width 112, thumb 12, min 0 and max 100 give left = pos.left + 6 and track 100, so the
// value 25 lands at pos.left + 31. An empty or inverted range puts every value at the track's
// start.
int CSliderUI::ValueToX(int position) const {
    const int left = pos.left + thumbSize.cx / 2;
    const int64_t track = std::max(0, (pos.right - pos.left) - thumbSize.cx);
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= 0) {
        return left;
    }
    return left + static_cast<int>(track * (static_cast<int64_t>(position) - minValue) / range);
}

// Inverts ValueToX: the pointer's offset from the track start is clamped to 0..track and scaled by
// range/track. With the numbers above, x = pos.left + 31 gives offset 25 and (25*100 + 50)/100 =
// 25. A track of zero or less cannot be divided by, so it yields the limited minimum instead.
int CSliderUI::ValueAtX(int x) const {
    const int64_t track = (pos.right - pos.left) - thumbSize.cx;
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (track <= 0 || range <= 0) {
        return Limited(minValue);
    }
    const int64_t offset = std::clamp<int64_t>(x - (pos.left + thumbSize.cx / 2), 0, track);
    // Rounded to the nearest value, not truncated, so the thumb lands where the pointer is.
    return Limited(minValue + static_cast<int>((offset * range + track / 2) / track));
}

// Clamps first, then rounds the distance from min to the nearest multiple of step, with halves
// going up. With min 0 and step 10, 46 becomes (46+5)/10*10 = 50.
int CSliderUI::Limited(int candidate) const {
    const int64_t fromMin = std::clamp(candidate, minValue, maxValue) - static_cast<int64_t>(minValue);
    int64_t stepped = minValue + (fromMin + step / 2) / step * step;
    // Rounding up can pass max (min 0, max 95, step 10: 95 rounds to 100), so the result is
    // clamped again.
    stepped = std::min<int64_t>(stepped, maxValue);
    if (!allowCrossMid) {
        stepped = std::min<int64_t>(stepped, midValue);
    }
    return static_cast<int>(stepped);
}

// Centres the thumb horizontally on the value's x and vertically in the control; this rectangle is
// also the hit area for presses and hover.
RECT CSliderUI::GetThumbRect() const {
    const int left = ValueToX(value) - thumbSize.cx / 2;
    const int top = pos.top + ((pos.bottom - pos.top) - thumbSize.cy) / 2;
    return RECT{left, top, left + thumbSize.cx, top + thumbSize.cy};
}

// Each band ends at the thumb centre for its value rather than at the proportional point of the
// full width, so the band meets the thumb.
RECT CSliderUI::BandRect(int bandValue) const {
    return RECT{pos.left, pos.top, ValueToX(bandValue), pos.bottom};
}

// The comparison comes before SetValue's clamping, so callers pass an already limited value;
// otherwise an out-of-range request could notify without any visible change.
bool CSliderUI::ChangeValue(int newValue) {
    if (newValue == value) {
        return false;
    }
    SetValue(newValue);
    // Records movement so that the release knows whether to send "valuechanged".
    if (sliding) {
        changedWhileSliding = true;
    }
    if (manager != nullptr) {
        manager->SendNotify(this, "valuechanging");
    }
    return true;
}

// "valuechanged" follows only when ChangeValue actually moved the value, right after its
// "valuechanging"; a press on the track uses the same path.
void CSliderUI::SetValueAsUser(int newValue) {
    if (!IsEnabled()) {
        return;
    }
    if (ChangeValue(Limited(newValue)) && manager != nullptr) {
        manager->SendNotify(this, "valuechanged");
    }
}

// Values that fail to parse, negative thumb sizes and steps below 1 leave the current setting as
// it is; unknown names fall through to the progress bar.
void CSliderUI::SetAttribute(const char* attr, const char* text) {
    SIZE size;
    int number = 0;
    bool flag = false;
    if (std::strcmp(attr, "thumbsize") == 0) {
        if (ParseUISize(text, size) && size.cx >= 0 && size.cy >= 0) {
            thumbSize = size;
            Invalidate();
        }
    } else if (std::strcmp(attr, "thumbimage") == 0) {
        thumbImage = text;
        Invalidate();
    } else if (std::strcmp(attr, "thumbhotimage") == 0) {
        thumbHotImage = text;
        Invalidate();
    } else if (std::strcmp(attr, "thumbpushedimage") == 0) {
        thumbPushedImage = text;
        Invalidate();
    } else if (std::strcmp(attr, "thumbcolor") == 0) {
        if (ParseUIColor(text, thumbColor)) {
            Invalidate();
        }
    } else if (std::strcmp(attr, "step") == 0) {
        if (ParseUIInt(text, number) && number > 0) {
            SetStep(number);
        }
    } else if (std::strcmp(attr, "allowcrossmid") == 0) {
        if (ParseUIBool(text, flag)) {
            SetAllowCrossMid(flag);
        }
    } else {
        CProgressUI::SetAttribute(attr, text);
    }
}

void CSliderUI::DoEvent(TEventUI& event) {
    if (!IsEnabled()) {
        // Disabled while held: the drag ends without a notification.
        sliding = false;
        hotThumb = false;
        CProgressUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case UIEventType::ButtonDown:
    case UIEventType::DoubleClick:
        // A press on the thumb starts a drag without moving the value, and grabOffset keeps the
        // spot where the thumb was grabbed under the pointer.
        if (UIRectContains(GetThumbRect(), event.ptMouse)) {
            sliding = true;
            changedWhileSliding = false;
            grabOffset = event.ptMouse.x - ValueToX(value);
            Invalidate();
        } else {
            SetValueAsUser(ValueAtX(event.ptMouse.x));
        }
        return;
    case UIEventType::MouseMove:
        if (sliding) {
            // If the thumb was grabbed 3 pixels right of its centre, a pointer at x maps to the
            // value at x - 3, so the thumb does not jump.
            ChangeValue(ValueAtX(event.ptMouse.x - grabOffset));
        } else if (UIRectContains(GetThumbRect(), event.ptMouse) != hotThumb) {
            hotThumb = !hotThumb;
            Invalidate();
        }
        return;
    case UIEventType::ButtonUp:
        if (sliding) {
            sliding = false;
            Invalidate();
            if (changedWhileSliding && manager != nullptr) {
                changedWhileSliding = false;
                manager->SendNotify(this, "valuechanged");
            }
        }
        return;
    // Returns without base processing; hover is decided move by move instead.
    case UIEventType::MouseEnter:
        return;
    case UIEventType::MouseLeave:
        hotThumb = false;
        Invalidate();
        return;
    default:
        break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::PaintStatusImage(QPainter& painter) {
    CProgressUI::PaintStatusImage(painter);
    const RECT thumb = GetThumbRect();
    // Uses the pushed image while dragging, the hot image while hovering and the normal one
    // otherwise. An empty state image falls back to the normal image, and if that cannot be drawn
    // the thumb is filled with thumbColor.
    const CStdString& stateImage = sliding ? thumbPushedImage : hotThumb ? thumbHotImage : thumbImage;
    if (!DrawImage(painter, stateImage.empty() ? thumbImage : stateImage, &thumb)) {
        UIFillRect(painter, thumb, thumbColor, thumbSize);
    }
}
