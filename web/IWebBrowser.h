#pragma once
// The embedded browser, as the web panel sees it. The browser lives in a module of its
// own (liborvane_browser.so beside the executable) that is loaded at the first navigation,
// so that start-up does not pay for the web engine. UI thread only.
#include <functional>
#include <string>

class QWidget;

class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;
    // The native widget to host; the host owns it and deletes it, which ends the browser.
    virtual QWidget* Widget() = 0;
    // An absolute URL, or a local file path starting with "/".
    virtual void Navigate(const std::string& target) = 0;
    virtual std::string LocationURL() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
};

struct WebBrowserEvents {
    // A page or one of its frames failed to load.
    std::function<void()> navigationError;
    // The back and forward commands became available or not.
    std::function<void(bool canGoBack, bool canGoForward)> historyChanged;
};

// The module's one entry point. The browser object belongs to its widget.
using CreateWebBrowserFn = IWebBrowser* (*)(const WebBrowserEvents& events);
constexpr const char* CREATE_WEB_BROWSER_SYMBOL = "CreateOrvaneWebBrowser";
constexpr const char* WEB_BROWSER_MODULE = "liborvane_browser.so";
