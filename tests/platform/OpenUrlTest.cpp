/*
 * Checks that OpenUrl hands a URL to the desktop's handler for its scheme with non-ASCII query
 * text intact. It also checks that OpenUrl returns false for an empty or malformed URL.
 */
#include "platform/OpenUrl.h"

#include "tests/ui/QtTestApp.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the test scheme's URLs in place of a real browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(OpenUrl, HandsTheUrlToTheDesktopsHandler) {
    EnsureTestApp();
    UrlCatcher catcher;
    // The handler is removed before any ASSERT, so a failing check cannot leave the scheme
    // pointing at a destroyed catcher.
    QDesktopServices::setUrlHandler("orvane-test", &catcher, "Open");
    EXPECT_TRUE(OpenUrl("orvane-test://www.kestrix.example/ResWebSite/AppWebSite?a=1&b=有声书"));
    QDesktopServices::unsetUrlHandler("orvane-test");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].host(), "www.kestrix.example");
    EXPECT_EQ(catcher.opened[0].query(QUrl::FullyDecoded), QString::fromUtf8("a=1&b=有声书"));
}

TEST(OpenUrl, RefusesEmptyAndInvalidUrls) {
    EnsureTestApp();
    EXPECT_FALSE(OpenUrl(""));
    EXPECT_FALSE(OpenUrl("http://[::1"));
}

#include "OpenUrlTest.moc"
