/*
 * Loads skin images through the paint manager's resource loader and caches them as pixmaps per
 * file, size and device pixel ratio. Get builds the key and returns a hit directly. Otherwise it
 * decodes the bytes, rendering SVGs at the requested size times the ratio and loading other files
 * with Qt's image loader, and then stores the result, null or not.
 */
#include "ui/ImageCache.h"

#include <cmath>

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/CPaintManagerUI.h"

namespace {

// Checks only the extension, case-insensitively, so "Icon.SVG" counts.
bool IsSvg(const std::string& file) {
    return file.size() >= 4 &&
           QString::fromStdString(file.substr(file.size() - 4)).compare(".svg", Qt::CaseInsensitive) == 0;
}

// A non-positive size falls back to the SVG's default size. The pixmap is ratio times larger in
// device pixels and tagged with that ratio, so it paints at logical size; 16x16 at ratio 1.5 gives
// 24x24.
QPixmap RenderSvg(const QByteArray& data, SIZE logicalSize, qreal ratio) {
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) {
        return {};
    }
    QSize logical(logicalSize.cx, logicalSize.cy);
    if (logical.width() <= 0 || logical.height() <= 0) {
        logical = renderer.defaultSize();
    }
    if (logical.isEmpty()) {
        return {};
    }
    QPixmap pixmap(QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)));
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap ImageCache::Get(const std::string& file, SIZE logicalSize, qreal devicePixelRatio) {
    // A ratio of zero or less counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const bool svg = IsSvg(file);
    // A PNG keeps its own size, so the size asked for does not make another entry.
    const Key key{file, svg ? logicalSize.cx : 0, svg ? logicalSize.cy : 0,
                  static_cast<int>(std::lround(ratio * 100))};
    auto found = images.find(key);
    if (found != images.end()) {
        return found->second;
    }
    QPixmap pixmap;
    std::string bytes;
    if (CPaintManagerUI::LoadResource(file, bytes)) {
        const QByteArray data = QByteArray::fromStdString(bytes);
        if (svg) {
            pixmap = RenderSvg(data, logicalSize, ratio);
        } else {
            pixmap.loadFromData(data);
        }
    }
    images.emplace(key, pixmap);
    return pixmap;
}
