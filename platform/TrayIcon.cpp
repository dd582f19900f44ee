/*
 * Emulates Shell_NotifyIcon with Qt tray icons held in one function-local map that is keyed by
 * window handle and icon id and owns each icon. Add creates and shows an icon for a live window,
 * modify reapplies the icon and tip, and delete hides and destroys the icon. Clicks reach the
 * owning window as posted callback messages.
 */
#include "platform/TrayIcon.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include <QIcon>
#include <QSystemTrayIcon>

#include "platform/Messages.h"

namespace {

using TrayKey = std::pair<HWND, UINT>;

std::map<TrayKey, std::unique_ptr<QSystemTrayIcon>>& Icons() {
    static std::map<TrayKey, std::unique_ptr<QSystemTrayIcon>> icons;
    return icons;
}

void Apply(QSystemTrayIcon& icon, const NOTIFYICONDATA& data) {
    if ((data.uFlags & NIF_ICON) != 0 && data.iconFile != nullptr) {
        icon.setIcon(QIcon(QString::fromUtf8(data.iconFile)));
    }
    if ((data.uFlags & NIF_TIP) != 0) {
        // The tip is read only up to the size of the array, so a tip that fills szTip without a
        // terminating zero is still bounded.
        icon.setToolTip(QString::fromUtf8(data.szTip, static_cast<int>(strnlen(data.szTip, sizeof data.szTip))));
    }
}

void ConnectCallback(QSystemTrayIcon& icon, HWND window, UINT id, UINT callbackMessage) {
    // Qt reports a left press as Trigger and a right click as Context; the window expects
    // the mouse messages that stand for them.
    QObject::connect(&icon, &QSystemTrayIcon::activated, [window, id, callbackMessage](auto reason) {
        // A double click is reported to the window as another left press.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            PostMessage(window, callbackMessage, id, WM_LBUTTONDOWN);
        } else if (reason == QSystemTrayIcon::Context) {
            PostMessage(window, callbackMessage, id, WM_RBUTTONUP);
        }
    });
}

} // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
    if (data == nullptr) {
        return FALSE;
    }
    const TrayKey key{data->hWnd, data->uID};
    auto& icons = Icons();
    auto found = icons.find(key);
    switch (message) {
    case NIM_ADD: {
        // A second add for the same window and id fails, as does an add for a handle that names no
        // window.
        if (found != icons.end() || !IsWindow(data->hWnd)) {
            return FALSE;
        }
        auto icon = std::make_unique<QSystemTrayIcon>();
        Apply(*icon, *data);
        if ((data->uFlags & NIF_MESSAGE) != 0) {
            ConnectCallback(*icon, data->hWnd, data->uID, data->uCallbackMessage);
        }
        icon->show();
        icons.emplace(key, std::move(icon));
        return TRUE;
    }
    case NIM_MODIFY:
        if (found == icons.end()) {
            return FALSE;
        }
        // Only the icon and tip follow the flags here; the callback connected at add time is kept
        // as it was.
        Apply(*found->second, *data);
        return TRUE;
    case NIM_DELETE:
        if (found == icons.end()) {
            return FALSE;
        }
        found->second->hide();
        // Erasing the map entry deletes the icon through its unique_ptr.
        icons.erase(found);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL IsTrayIconShown(HWND window, UINT id) { return Icons().count({window, id}) != 0 ? TRUE : FALSE; }
