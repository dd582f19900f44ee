#pragma once
// Shared vocabulary of the UI toolkit: strings, arrays, notifications, filters and the
// input events that controls receive.
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CControlUI;
class CPaintManagerUI;

using CStdString = std::string; // UTF-8 text
template <typename T>
using CStdValArray = std::vector<T>;

// A control notification: "click", "itemclick", "itemactivate", "menu", "menuclick",
// "valuechanging", "valuechanged", ...
struct TNotifyUI {
    CStdString type;
    CControlUI* sender = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT ptMouse; // client coordinates of the pointer when the notification was made
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees window messages (keys first of all) before the window and its controls do. A
// nonzero result consumes the message; `handled` is the window's flag and filters that
// leave it alone let the message go on.
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

// Lets a layout file name control classes the toolkit does not know.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const char* className) = 0;
};

enum class UIEventType {
    MouseMove,
    MouseLeave,
    MouseEnter,
    ButtonDown,   // left button
    ButtonUp,     // left button
    DoubleClick,  // left button
    RightButtonDown,
    RightButtonUp,
    ScrollWheel,  // wheelDelta in 1/120 steps, positive away from the user
    KeyDown,
    SetFocus,
    KillFocus,
    Timer,
    SetCursor,
};

struct TEventUI {
    UIEventType type = UIEventType::MouseMove;
    CControlUI* sender = nullptr;
    POINT ptMouse;      // client coordinates of the window
    WPARAM wParam = 0;  // virtual key for KeyDown, timer id for Timer
    LPARAM lParam = 0;
    int wheelDelta = 0;
    unsigned keyState = 0; // Qt::KeyboardModifiers bits
};
