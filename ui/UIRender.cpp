/*
 * Rectangle arithmetic and Qt drawing helpers for RECTs whose right and bottom edges are
 * exclusive. Each drawing helper returns without painting when the colour is 0 or the rectangle is
 * empty. The fill and frame helpers save and restore the painter state around the changes they
 * make.
 */
#include "ui/UIRender.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "ui/CControlUI.h"

RECT UIRectIntersect(const RECT& a, const RECT& b) {
    RECT rc{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    // Disjoint rectangles give an all-zero RECT; for example (0,0,10,10) and (20,0,30,10) give
    // left 20 and right 10, which is empty.
    return UIRectIsEmpty(rc) ? RECT{} : rc;
}

RECT UIRectDeflate(const RECT& rc, const RECT& by) {
    RECT out{rc.left + by.left, rc.top + by.top, rc.right - by.right, rc.bottom - by.bottom};
    // Oversized margins collapse to zero width instead of inverting; width 10 with left and right
    // margins of 8 gives right = left - 6, clamped to left.
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

void UIFillRect(QPainter& painter, const RECT& rc, uint32_t argb, SIZE round) {
    // A colour of 0 draws nothing, as does an empty rectangle.
    if (argb == 0 || UIRectIsEmpty(rc)) {
        return;
    }
    if (round.cx <= 0 || round.cy <= 0) {
        painter.fillRect(ToQRect(rc), ToQColor(argb));
        return;
    }
    // The round attribute gives the corner ellipse's full size; Qt wants its radii.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(argb));
    // A round of 8 by 8 becomes corner radii of 4 by 4.
    painter.drawRoundedRect(ToQRect(rc), round.cx / 2.0, round.cy / 2.0);
    painter.restore();
}

void UIFrameRect(QPainter& painter, const RECT& rc, uint32_t argb, int size, SIZE round) {
    if (argb == 0 || size <= 0 || UIRectIsEmpty(rc)) {
        return;
    }
    painter.save();
    QPen pen(ToQColor(argb));
    pen.setWidth(size);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so the path runs half a pen inside the edges.
    const qreal half = size / 2.0;
    // With size 3 the path is inset by 1.5, so the stroke fills exactly the outer 3 pixels.
    QRectF frame = QRectF(ToQRect(rc)).adjusted(half, half, -half, -half);
    if (round.cx > 0 && round.cy > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(frame, round.cx / 2.0, round.cy / 2.0);
    } else {
        painter.drawRect(frame);
    }
    painter.restore();
}

void UIDrawText(QPainter& painter, const RECT& rc, const CStdString& text, uint32_t argb, const QFont& font,
                unsigned style) {
    if (text.empty() || UIRectIsEmpty(rc)) {
        return;
    }
    int flags = 0;
    // Centre takes precedence over right; with neither set, text is left-aligned, and vertically
    // it is centred unless top or bottom is set.
    flags |= (style & UI_ALIGN_CENTER)  ? Qt::AlignHCenter
             : (style & UI_ALIGN_RIGHT) ? Qt::AlignRight
                                        : Qt::AlignLeft;
    flags |= (style & UI_ALIGN_TOP)      ? Qt::AlignTop
             : (style & UI_ALIGN_BOTTOM) ? Qt::AlignBottom
                                         : Qt::AlignVCenter;
    const bool singleLine = (style & UI_ALIGN_SINGLELINE) != 0;
    flags |= singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QRect area = ToQRect(rc);
    if ((style & UI_ALIGN_END_ELLIPSIS) && singleLine) {
        // Elision applies only to single-line text, against the rectangle's width in the given
        // font.
        shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, area.width());
    }
    painter.setFont(font);
    painter.setPen(ToQColor(argb));
    painter.drawText(area, flags, shown);
}
