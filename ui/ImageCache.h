#pragma once
// Skin images ready to draw: PNGs at their own size, SVGs rendered at the logical size
// asked for. Both are made for the device pixel ratio of the screen they are drawn on, so
// they stay crisp at any scale factor. Keyed by file, size and ratio; failures are cached
// too, so a missing file is looked up once. UI thread only.
#include <map>
#include <string>
#include <tuple>

#include <QPixmap>

#include "platform/WinTypes.h"

class ImageCache {
public:
    // Null pixmap when the file is missing or not an image.
    QPixmap Get(const std::string& file, SIZE logicalSize, qreal devicePixelRatio);
    void Clear() { images.clear(); }

private:
    using Key = std::tuple<std::string, int, int, int>; // file, cx, cy, ratio in 1/100
    std::map<Key, QPixmap> images;
};
