// What the base control draws: its background, border and image, and its text in the
// disabled colour when disabled.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "ControlTestWindow.h"
#include "QtTestApp.h"

namespace {

// Counts the pixels in `area` whose colour passes `match`. The area is half-open, so `right` and
// `bottom` are not tested, and an empty or inverted rectangle gives 0.
int CountPixels(const QImage& image, const RECT& area, const std::function<bool(const QColor&)>& match) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST(ControlPaint, BackgroundBorderImageAndDisabledText) {
    EnsureTestApp();
    QTemporaryDir skin;
    QImage dot(10, 10, QImage::Format_ARGB32);
    dot.fill(QColor(0, 200, 0));
    // The image must be on disk before the window is built, because the label's bkimage is looked
    // up under the resource path set below.
    ASSERT_TRUE(dot.save(QDir(skin.path()).filePath("dot.png")));
    // The resource path is process-wide, so the old one is kept here and put back once the window
    // is gone.
    const CStdString previous = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(skin.path().toStdString() + "/");
    {
        // The window lives in its own block, so it is destroyed before the resource path is
        // restored.
        ControlTestWindow window(R"(
            <VerticalLayout>
              <Label name="box" height="40" bkcolor="#FF0000FF" bordercolor="#FFFF0000" bordersize="2"/>
              <Label name="icon" height="40" bkimage="file='dot.png' xcentered='true' ycentered='true'"/>
              <Label name="off" height="40" text="MMMMMM" textcolor="#FF00FF00" disabledtextcolor="#FFFF0000" enabled="false"/>
            </VerticalLayout>)",
                                 200, 120);
        const QImage image = window.Widget()->grab().toImage();
        // Row 20 lies in the first 40 px label. Columns 0 and 1 are its 2 px red border, column 3
        // is the blue background inside it, and (198, 38) is the border's bottom-right corner.
        EXPECT_EQ(image.pixelColor(0, 20), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(1, 20), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(3, 20), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(198, 38), QColor(255, 0, 0));

        // The image keeps its own size, centred: 10x10 in the middle of 200x40 at y 40.
        EXPECT_EQ(image.pixelColor(100, 60), QColor(0, 200, 0));
        // (95, 55) is the image's top-left pixel: (200 - 10) / 2 = 95 and 40 + (40 - 10) / 2 = 55.
        // Column 94 and row 65 lie just outside it.
        EXPECT_EQ(image.pixelColor(95, 55), QColor(0, 200, 0));
        EXPECT_NE(image.pixelColor(94, 60), QColor(0, 200, 0));
        EXPECT_NE(image.pixelColor(100, 65), QColor(0, 200, 0));

        // The third label covers rows 80 to 120. Because it is disabled, its text must show red
        // pixels from disabledtextcolor and none of the green from textcolor.
        const RECT text{0, 80, 200, 120};
        EXPECT_GT(CountPixels(image, text, [](const QColor& c) { return c.red() > 150 && c.green() < 100; }),
                  10);
        EXPECT_EQ(CountPixels(image, text, [](const QColor& c) { return c.green() > 150 && c.red() < 100; }),
                  0);
    }
    CPaintManagerUI::SetResourcePath(previous);
}

} // namespace
