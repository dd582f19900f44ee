/*
 * Builds rounded-rectangle QRegions wrapped in HRGN__ and applies them to windows as Qt masks. A
 * region passed to SetWindowRgn is freed there, and one never passed is freed by DeleteObject.
 */
#include "platform/WindowRegion.h"

#include <algorithm>
#include <memory>

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include "platform/WindowRegistry.h"

struct HRGN__ {
    QRegion region;
};

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int cx, int cy) {
    auto* result = new HRGN__;
    // The minus one leaves out the last column and row: (0, 0, 101, 51) gives a 100 by 50
    // rectangle, and a zero or negative size returns an empty region.
    const int width = right - left - 1;
    const int height = bottom - top - 1;
    if (width <= 0 || height <= 0) {
        return result;
    }
    const QRect rect(left, top, width, height);
    // The corner ellipse is cx by cy, clamped to the rectangle, so each radius is half of it; a 0
    // in either direction gives square corners.
    const qreal rx = std::clamp(cx, 0, width) / 2.0;
    const qreal ry = std::clamp(cy, 0, height) / 2.0;
    if (rx <= 0 || ry <= 0) {
        result->region = QRegion(rect);
        return result;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), rx, ry);
    result->region = QRegion(path.toFillPolygon().toPolygon());
    return result;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
    // Taking ownership first frees the region on every return path.
    std::unique_ptr<HRGN__> owned(region);
    QWidget* widget = WindowRegistry::Instance().Widget(window);
    if (widget == nullptr) {
        return 0;
    }
    if (owned) {
        widget->setMask(owned->region);
    } else {
        widget->clearMask();
    }
    if (redraw) {
        widget->update();
    }
    return 1;
}

BOOL DeleteObject(HRGN region) {
    delete region;
    return region != nullptr ? TRUE : FALSE;
}
