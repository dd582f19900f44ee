#pragma once
// The tray icon's menu: Play/Pause, Previous, Next, the volume and the rows "menu_about"
// and "menu_exit". It never calls the player: the buttons post tray commands to the main
// window, the slider and the rows send "menuclick" commands through the main window's
// paint manager, and the player's state comes back as WM_PLAYER_EVENT so that Play and
// Pause follow it. It closes itself when it loses the focus. UI thread only.
#include "windows/CPopupWnd.h"

class CTrayMenuWnd : public CPopupWnd {
public:
    static constexpr const char* SKIN_FILE = "menutray.xml";

    CTrayMenuWnd() : CPopupWnd("traymenu") {}

    // Both are set before ShowMenuAt and read when the window is created.
    // -1 leaves "TrayVolumeSlider" as the skin has it.
    void SetVolumeValue(int value) { volumeValue = value; }
    // Whether "Play" shows at first ("Pause" shows otherwise).
    void SetPlayVisible(bool visible) { playVisible = visible; }

    void Notify(TNotifyUI& msg) override;

protected:
    const char* GetWindowClassName() const override { return "UITrayMenuWnd"; }
    void OnLayoutReady() override;
    bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void InitControls();
    // Puts the menu's bottom-right corner 30 pixels right of and below the point, kept on
    // the screen when the point is on it.
    void AdjustPosition();
    void ShowPlayButton(bool showPlay);
    void OnVolumeNotify(TNotifyUI& msg, MenuCommand command);

    CControlUI* play = nullptr;
    CControlUI* pause = nullptr;
    int volumeValue = -1;
    bool playVisible = true;
};
