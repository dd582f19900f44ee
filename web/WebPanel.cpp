/*
 * Drives the main window's browser panel through the browser interface. The browser module is
 * loaded at most once, and the browser is made at the first navigation and placed in the
 * "IeExplorer" host control. Browser events come back as window messages posted or sent to the
 * paint window, whose handlers call back into this class to show the error page, reload the home
 * page or enable the back and forward buttons. Back, forward and refresh never create a browser;
 * they act only on one that is already hosted.
 */
#include "web/WebPanel.h"

#include <cstdlib>

#include <QLibrary>
#include <QWidget>
#include <cstdio>

#include "platform/Messages.h"
#include "platform/OpenUrl.h"
#include "platform/Paths.h"
#include "ui/CActiveXUI.h"
#include "ui/COptionUI.h"
#include "ui/CPaintManagerUI.h"
#include "web/IWebBrowser.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr const char* DEFAULT_SITE = "https://www.kestrix.example";
constexpr const char* ERROR_PAGE_MARKER = "LinkError.html";

// The browser module, loaded once; null when it cannot be loaded.
CreateWebBrowserFn BrowserFactory() {
    // The lambda runs once, at the first call, as a static local's initialiser. A failed load is
    // reported on stderr and kept as null, so later calls do not try again.
    static CreateWebBrowserFn factory = [] {
        QLibrary module(QString::fromStdString(GetInstancePath() + WEB_BROWSER_MODULE));
        auto create = reinterpret_cast<CreateWebBrowserFn>(module.resolve(CREATE_WEB_BROWSER_SYMBOL));
        if (create == nullptr) {
            std::fprintf(stderr, "orvane: the web panel is not available: %s\n",
                         module.errorString().toLocal8Bit().constData());
        }
        return create;
    }();
    return factory;
}

} // namespace

WebPanel::WebPanel(CPaintManagerUI& manager) : manager(manager) {}

std::string WebPanel::SiteRoot() {
    const char* site = std::getenv("ORVANE_SITE");
    // An unset or empty ORVANE_SITE falls back to the default. Trailing slashes are dropped so
    // that HOME_PATH, which starts with "/", joins without doubling: a value ending in "//" loses
    // both slashes.
    std::string root = site != nullptr && *site != '\0' ? site : DEFAULT_SITE;
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

IWebBrowser* WebPanel::Browser(bool create) {
    // Without the "IeExplorer" control there is nothing to host a browser in.
    auto* host = static_cast<CActiveXUI*>(manager.FindControl("IeExplorer"));
    if (host == nullptr) {
        return nullptr;
    }
    // A widget already in the host means the browser was made before, so the stored pointer is
    // returned.
    if (host->GetHostedWidget() != nullptr) {
        return browser;
    }
    // With create false the module is not even loaded.
    CreateWebBrowserFn factory = create ? BrowserFactory() : nullptr;
    if (factory == nullptr) {
        return nullptr;
    }
    // Both handlers capture the paint window's handle. navigationError also uses this panel to
    // read the current location.
    const HWND window = manager.GetPaintWindow();
    WebBrowserEvents events;
    events.navigationError = [this, window] {
        // A failed error page must not ask for itself again and again.
        if (browser != nullptr && browser->LocationURL().find(ERROR_PAGE_MARKER) == std::string::npos) {
            // Posted rather than sent, so the error-page navigation happens later from the message
            // loop and not inside the browser's own callback.
            PostMessage(window, WM_WEB_NAVIGATE_ERROR, 0, 0);
        }
    };
    events.historyChanged = [window](bool canGoBack, bool canGoForward) {
        // Sent, so both buttons are updated before the browser's signal returns; 1 means the
        // command is available.
        SendMessage(window, WM_WEB_BACK_STATE, canGoBack ? 1 : 0, 0);
        SendMessage(window, WM_WEB_FORWARD_STATE, canGoForward ? 1 : 0, 0);
    };
    browser = factory(events);
    // The browser's widget goes to the host, which from then on owns both the widget and the
    // browser.
    host->SetHostedWidget(browser->Widget());
    return browser;
}

void WebPanel::NavigateWebPanel(const std::string& target) {
    if (IWebBrowser* view = Browser(true)) {
        view->Navigate(target);
    }
}

void WebPanel::OnWebStartTimer() { NavigateWebPanel(HomePage()); }

LRESULT WebPanel::OnWebNavigateError() {
    // Loads the local error page from the instance path. While it is shown, navigationError does
    // not post again, because its URL contains ERROR_PAGE_MARKER.
    NavigateWebPanel(GetInstancePath() + ERROR_PAGE);
    return 0;
}

LRESULT WebPanel::OnWebReload() {
    NavigateWebPanel(HomePage());
    return 0;
}

void WebPanel::SetButtonEnabled(const char* name, WPARAM state) {
    if (CControlUI* button = manager.FindControl(name)) {
        // Only the low word counts, and only the value 1 enables. For example, 0x10001 enables the
        // button, while 0 or 2 disables it.
        button->SetEnabled((state & 0xFFFF) == 1);
    }
}

LRESULT WebPanel::OnWebBackState(WPARAM wParam) {
    SetButtonEnabled("goback", wParam);
    return 0;
}

LRESULT WebPanel::OnWebForwardState(WPARAM wParam) {
    SetButtonEnabled("goforward", wParam);
    return 0;
}

void WebPanel::OnSwitchTab(TNotifyUI& msg) {
    CControlUI* browserPanel = manager.FindControl("IeLayout");
    CControlUI* listPanel = manager.FindControl("ListPanel");
    // A sender that is not an option control counts as unselected, which shows the browser.
    auto* tab = static_cast<COptionUI*>(msg.sender->GetInterface("Option"));
    if (browserPanel == nullptr || listPanel == nullptr) {
        return;
    }
    // A selected tab shows the list and hides the browser; otherwise it is the reverse.
    const bool showList = tab != nullptr && tab->IsSelected();
    listPanel->SetVisible(showList);
    browserPanel->SetVisible(!showList);
}

void WebPanel::GoBack() {
    if (IWebBrowser* view = Browser(false)) {
        view->GoBack();
    }
}

void WebPanel::GoForward() {
    if (IWebBrowser* view = Browser(false)) {
        view->GoForward();
    }
}

void WebPanel::OnWebRefresh() {
    IWebBrowser* view = Browser(false);
    if (view == nullptr) {
        return;
    }
    // Refresh leaves ordinary pages as they are; only from the error page does it go back to the
    // home page.
    if (view->LocationURL().find(ERROR_PAGE_MARKER) != std::string::npos) {
        NavigateWebPanel(HomePage());
    }
}

// Opens the site root in the default browser, not in the panel.
void WebPanel::OpenWebSite() { OpenUrl(SiteRoot()); }
