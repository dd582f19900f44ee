// The browser module: a QWebEngineView behind the web panel's small browser interface.
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "web/IWebBrowser.h"

namespace {

// The view and the browser interface are one object, so Widget returns this and deleting the
// widget deletes the browser.
class WebEngineBrowser : public QWebEngineView, public IWebBrowser {
public:
    explicit WebEngineBrowser(WebBrowserEvents events) : events(std::move(events)) {
        // Only a failed load reports navigationError; a successful one reports nothing.
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (!ok && this->events.navigationError) {
                this->events.navigationError();
            }
        });
        // Each URL change reports whether back and forward are available, according to the view's
        // history.
        connect(this, &QWebEngineView::urlChanged, this, [this] {
            if (this->events.historyChanged) {
                this->events.historyChanged(history()->canGoBack(), history()->canGoForward());
            }
        });
    }

    QWidget* Widget() override { return this; }
    void Navigate(const std::string& target) override {
        const QString text = QString::fromStdString(target);
        // Text starting with "/" is a local path and becomes a file URL; any other text is parsed
        // as a URL.
        load(text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text));
    }
    std::string LocationURL() const override { return url().toString().toStdString(); }
    void GoBack() override { back(); }
    void GoForward() override { forward(); }
    void Refresh() override { reload(); }

private:
    WebBrowserEvents events;
};

} // namespace

// The unmangled C name lets the host resolve this function by CREATE_WEB_BROWSER_SYMBOL.
extern "C" Q_DECL_EXPORT IWebBrowser* CreateOrvaneWebBrowser(const WebBrowserEvents& events) {
    return new WebEngineBrowser(events);
}
