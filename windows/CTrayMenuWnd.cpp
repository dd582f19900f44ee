/*
 * Builds the tray popup: a volume slider, Play, Pause, Prev and Next buttons, and the exit and
 * about items. Once its layout is ready, it sets the slider and the play/pause pair from its
 * stored values. It then places itself near the clicked tray point and posts its own window handle
 * to the owner with TRAY_CMD_REGISTER_MENU. Player events that reach it later switch the
 * play/pause pair. Item clicks go through the shared table, button clicks are posted as tray
 * commands, and slider moves are sent as "menuclick" notifications carrying the slider's value.
 */
#include "windows/CTrayMenuWnd.h"

#include <algorithm>
#include <strings.h>
#include <utility>

#include "platform/WindowOps.h"
#include "ui/CSliderUI.h"

namespace {

constexpr const char* VOLUME_SLIDER = "TrayVolumeSlider";
// How far past the clicked point the menu's bottom-right corner lies, in pixels.
constexpr int CORNER_OFFSET = 30;

constexpr CPopupWnd::ItemCommand TRAY_ITEMS[] = {
    {"menu_exit", MENU_CMD_EXIT, false},
    {"menu_about", MENU_CMD_ABOUT, false},
};

constexpr std::pair<const char*, TrayCommand> TRAY_BUTTONS[] = {
    {"Play", TRAY_CMD_PLAY},
    {"Pause", TRAY_CMD_PAUSE},
    {"Prev", TRAY_CMD_PREV},
    {"Next", TRAY_CMD_NEXT},
};

bool NameIs(const CControlUI* control, const char* name) {
    return control != nullptr && strcasecmp(control->GetName().c_str(), name) == 0;
}

} // namespace

void CTrayMenuWnd::OnLayoutReady() {
    InitControls();
    AdjustPosition();
    ::PostMessage(ownerManager->GetPaintWindow(), WM_TRAY_NOTIFY, reinterpret_cast<WPARAM>(GetHWND()),
                  TRAY_CMD_REGISTER_MENU);
}

void CTrayMenuWnd::InitControls() {
    // A value of -1 leaves the slider at the skin's value.
    if (volumeValue != -1) {
        if (auto* slider = dynamic_cast<CSliderUI*>(paintManager.FindControl(VOLUME_SLIDER))) {
            slider->SetValue(volumeValue);
        }
    }
    play = paintManager.FindControl("Play");
    pause = paintManager.FindControl("Pause");
    // A Play or Pause control missing from the skin stays null and is skipped by ShowPlayButton.
    ShowPlayButton(playVisible);
}

void CTrayMenuWnd::AdjustPosition() {
    const SIZE size = WindowSize();
    // Puts the bottom-right corner 30 pixels past the point. For example, at x 1900 with width
    // 250, left is 1900 + 30 - 250 = 1680.
    int left = x + CORNER_OFFSET - size.cx;
    int top = y + CORNER_OFFSET - size.cy;
    // A tray at the top or left of the screen would push the menu off it.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The position is clamped only when the point lies on the screen; a point off the screen keeps
    // the unclamped position.
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) {
        // std::max keeps the upper bound at 0 or above when the menu is wider than the screen,
        // because std::clamp needs the lower bound not to exceed the upper.
        left = std::clamp(left, 0, std::max(0, screenWidth - size.cx));
        top = std::clamp(top, 0, std::max(0, screenHeight - size.cy));
    }
    MoveTopmost(left, top);
}

void CTrayMenuWnd::ShowPlayButton(bool showPlay) {
    // A skin without one of the pair shows what it has.
    if (play != nullptr) {
        play->SetVisible(showPlay);
    }
    if (pause != nullptr) {
        pause->SetVisible(!showPlay);
    }
}

bool CTrayMenuWnd::HandleOwnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_PLAYER_EVENT) {
        return false;
    }
    // If the skin has only one of the pair, the buttons do not change, but the message is still
    // handled.
    if (play != nullptr && pause != nullptr) {
        switch (lParam) {
        case PLAYER_EVENT_ENDED:
        case PLAYER_EVENT_PAUSED:
        case PLAYER_EVENT_STOPPED:
            ShowPlayButton(true);
            break;
        case PLAYER_EVENT_PLAYING:
            ShowPlayButton(false);
            break;
        default:
            break;
        }
    }
    // Every WM_PLAYER_EVENT is consumed here, whatever its code.
    result = 0;
    return true;
}

void CTrayMenuWnd::Notify(TNotifyUI& msg) {
    // Before ShowMenuAt there is no owner to tell.
    if (ownerManager == nullptr) {
        return;
    }
    if (msg.type == "itemclick") {
        DeliverItemCommand(TRAY_ITEMS, msg.sender);
    } else if (msg.type == "valuechanging") {
        OnVolumeNotify(msg, MENU_CMD_VOLUME_CHANGING);
    } else if (msg.type == "valuechanged") {
        OnVolumeNotify(msg, MENU_CMD_VOLUME_CHANGED);
    } else if (msg.type == "click") {
        // The buttons leave the menu open, so the user can go on steering.
        for (const auto& [name, command] : TRAY_BUTTONS) {
            if (NameIs(msg.sender, name)) {
                ::PostMessage(ownerManager->GetPaintWindow(), WM_TRAY_NOTIFY, 0, command);
                return;
            }
        }
    }
}

void CTrayMenuWnd::OnVolumeNotify(TNotifyUI& msg, MenuCommand command) {
    // Only the volume slider's changes are forwarded.
    if (!NameIs(msg.sender, VOLUME_SLIDER)) {
        return;
    }
    // Synchronous, so the main window's volume follows the thumb step by step.
    if (const auto* slider = dynamic_cast<const CSliderUI*>(msg.sender)) {
        // The slider's value goes along with the command; a sender that is not a CSliderUI sends
        // nothing.
        ownerManager->SendNotify(nullptr, "menuclick", command, slider->GetValue(), false);
    }
}
