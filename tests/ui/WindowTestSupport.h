#pragma once
// A skinned test window built like the program's windows: its layout from XML text in
// WM_CREATE, a key filter and a notifier on its paint manager, unhandled messages to the
// paint manager and then to default processing. Records what it receives.
#include <functional>
#include <string>
#include <vector>

#include "ui/CWindowWnd.h"

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestFrame : public CWindowWnd, public INotifyUI, public IMessageFilterUI {
public:
    explicit TestFrame(std::string layoutXml) : layout(std::move(layoutXml)) {}

    // Creates a visible window of the layout's size at (x, y) and waits until it is shown.
    HWND CreateShown(HWND owner = nullptr, int x = 50, int y = 50, DWORD exStyle = 0);
    QWidget* Widget() const { return WidgetFromHandle(GetHWND()); }
    std::vector<UINT> MessagesOf(UINT message) const;
    bool Received(UINT message) const { return !MessagesOf(message).empty(); }

    std::vector<WindowMessage> messages;
    std::vector<std::string> notifications; // "type:sender name"
    // Answers a message before the paint manager sees it; true means handled.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
    std::function<void(TNotifyUI&)> onNotify;
    // The key filter's answer (nonzero consumes the message); 0 when unset.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> keyFilter;
    bool captionHitTest = false; // answer WM_NCHITTEST from the layout's caption strip
    bool deleteOnFinal = false;
    int* finalCalls = nullptr;

    void Notify(TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

protected:
    const char* GetWindowClassName() const override { return "UITestFrame"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    LRESULT CaptionHitTest(LPARAM lParam);
    std::string layout;
};
