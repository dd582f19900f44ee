#pragma once
// Small drawing and rectangle helpers shared by the controls. Rectangles are in the
// window's client coordinates (logical pixels); colours are 0xAARRGGBB.
#include <cstdint>

#include <QColor>
#include <QRect>

#include "platform/WinTypes.h"
#include "ui/UIBase.h"

class QFont;
class QPainter;

inline QColor ToQColor(uint32_t argb) {
    return QColor::fromRgba(argb);
}
inline QRect ToQRect(const RECT& rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}
inline bool UIRectIsEmpty(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}
inline bool UIRectContains(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
inline bool UIRectEqual(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// The common part of two rectangles; empty (all zero) when they do not overlap.
RECT UIRectIntersect(const RECT& a, const RECT& b);
inline bool UIRectIntersects(const RECT& a, const RECT& b) {
    return !UIRectIsEmpty(UIRectIntersect(a, b));
}
// `rc` shrunk by the four margins of `by`; never inverted.
RECT UIRectDeflate(const RECT& rc, const RECT& by);

// Fills a rectangle, with rounded corners when `round` is not zero.
void UIFillRect(QPainter& painter, const RECT& rc, uint32_t argb, SIZE round = {});
// Draws a `size` pixels wide frame inside the rectangle.
void UIFrameRect(QPainter& painter, const RECT& rc, uint32_t argb, int size, SIZE round = {});
// Draws UTF-8 text in a rectangle with UI_ALIGN_* flags; UI_ALIGN_END_ELLIPSIS elides
// single-line text that does not fit. Text is clipped to the rectangle.
void UIDrawText(QPainter& painter, const RECT& rc, const CStdString& text, uint32_t argb, const QFont& font,
                unsigned style);
