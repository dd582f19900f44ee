/*
 * Draws a progress bar as two bands over the label's painting: a mid band first, then the value
 * band on top. Each band is filled with a color and optionally an image clipped to the band. The
 * min and max setters keep min no greater than max and reclamp both values. Every change
 * invalidates the control, and all except a direct SetMidValue notify accessibility of a value
 * change.
 */
#include "ui/CProgressUI.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QPainter>

#include "ui/UIAccessible.h"
#include "ui/UIAttribute.h"
#include "ui/UIRender.h"

const char* CProgressUI::GetClass() const {
    return "ProgressUI";
}

void* CProgressUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Progress") == 0) {
        return this;
    }
    return CLabelUI::GetInterface(interfaceName);
}

void CProgressUI::SetMinValue(int newMin) {
    // Moving one end past the other drags it along, so "min" then "max" in either order
    // gives the intended range.
    minValue = newMin;
    maxValue = std::max(maxValue, minValue);
    ClampValues();
}

void CProgressUI::SetMaxValue(int newMax) {
    maxValue = newMax;
    minValue = std::min(minValue, maxValue);
    ClampValues();
}

// Runs after every range change even when neither value moved, so it always invalidates and
// notifies.
void CProgressUI::ClampValues() {
    value = std::clamp(value, minValue, maxValue);
    midValue = std::clamp(midValue, minValue, maxValue);
    Invalidate();
    NotifyAccessibleChange(this, UIAccessibleChange::Value);
}

void CProgressUI::SetValue(int newValue) {
    // Out-of-range input is pinned: with range 0..100, SetValue(150) stores 100, and a repeat call
    // then returns early without notifying.
    newValue = std::clamp(newValue, minValue, maxValue);
    if (newValue == value) {
        return;
    }
    value = newValue;
    Invalidate();
    NotifyAccessibleChange(this, UIAccessibleChange::Value);
}

void CProgressUI::SetMidValue(int newValue) {
    newValue = std::clamp(newValue, minValue, maxValue);
    if (newValue == midValue) {
        return;
    }
    midValue = newValue;
    Invalidate();
}

// Numbers or colors that fail to parse leave the old setting, while image names are stored as
// given. Attributes apply in file order, so a "value" set before "min" and "max" is clamped to the
// range current at that moment.
void CProgressUI::SetAttribute(const char* attr, const char* text) {
    int number = 0;
    if (std::strcmp(attr, "min") == 0) {
        if (ParseUIInt(text, number)) {
            SetMinValue(number);
        }
    } else if (std::strcmp(attr, "max") == 0) {
        if (ParseUIInt(text, number)) {
            SetMaxValue(number);
        }
    } else if (std::strcmp(attr, "value") == 0) {
        if (ParseUIInt(text, number)) {
            SetValue(number);
        }
    } else if (std::strcmp(attr, "forecolor") == 0) {
        if (ParseUIColor(text, foreColor)) {
            Invalidate();
        }
    } else if (std::strcmp(attr, "midcolor") == 0) {
        if (ParseUIColor(text, midColor)) {
            Invalidate();
        }
    } else if (std::strcmp(attr, "foreimage") == 0) {
        foreImage = text;
        Invalidate();
    } else if (std::strcmp(attr, "midimage") == 0) {
        midImage = text;
        Invalidate();
    } else {
        CLabelUI::SetAttribute(attr, text);
    }
}

// Band width is proportional to (bandValue - min) / range, computed in 64 bits so the product
// cannot overflow. With range 0..200, width 300 and value 50, this gives 300*50/200 = 75. An empty
// range gives an empty rect.
RECT CProgressUI::BandRect(int bandValue) const {
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= 0) {
        return RECT{};
    }
    const int64_t width = pos.right - pos.left;
    const int length = static_cast<int>(width * (static_cast<int64_t>(bandValue) - minValue) / range);
    return RECT{pos.left, pos.top, pos.left + length, pos.bottom};
}

// An empty band draws nothing. The image is clipped to the band between save and restore, so the
// clip does not carry over into the next band's painting.
void CProgressUI::PaintBand(QPainter& painter, int bandValue, uint32_t color, const CStdString& image) {
    const RECT band = BandRect(bandValue);
    if (UIRectIsEmpty(band)) {
        return;
    }
    UIFillRect(painter, band, color);
    if (!image.empty()) {
        painter.save();
        painter.setClipRect(ToQRect(band), Qt::IntersectClip);
        DrawImage(painter, image);
        painter.restore();
    }
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
    // The mid band (what has arrived) lies under the value band (where playback is).
    PaintBand(painter, midValue, midColor, midImage);
    PaintBand(painter, value, foreColor, foreImage);
}
