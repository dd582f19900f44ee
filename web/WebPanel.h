#pragma once
// The browser panel of the main window: the home page one second after start, the local
// error page, back, forward, refresh, the list/browser switch and the web site in the
// default browser. UI thread only.
#include <string>

#include "platform/WinTypes.h"

class CPaintManagerUI;
class IWebBrowser;
struct TNotifyUI;

class WebPanel {
public:
    static constexpr const char* HOME_PATH = "/ResWebSite/AppWebSite";
    static constexpr const char* ERROR_PAGE = "Res/Surf/LinkError.html";

    explicit WebPanel(CPaintManagerUI& manager);

    // Scheme and host of the site: ORVANE_SITE when set, else the maker's site.
    static std::string SiteRoot();
    static std::string HomePage() { return SiteRoot() + HOME_PATH; }

    void OnWebStartTimer();
    LRESULT OnWebNavigateError();
    LRESULT OnWebReload();
    LRESULT OnWebBackState(WPARAM wParam);
    LRESULT OnWebForwardState(WPARAM wParam);
    void OnSwitchTab(TNotifyUI& msg);
    void GoBack();
    void GoForward();
    void OnWebRefresh();
    void OpenWebSite();

private:
    // The browser hosted by "IeExplorer", made on first use when `create` is set; null
    // without that control or without the browser module.
    IWebBrowser* Browser(bool create);
    void NavigateWebPanel(const std::string& target);
    void SetButtonEnabled(const char* name, WPARAM state);

    CPaintManagerUI& manager;
    IWebBrowser* browser = nullptr; // owned by its widget, which the host control owns
};
