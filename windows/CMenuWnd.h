#pragma once
// A skinned popup menu: the context menu of a track and the choice between importing one
// file or a folder. Its items are the list rows of the skin file the opener chooses; a
// click on a row hides the menu and hands the row's command to the opener as a
// "menuclick" notification. It closes itself when it loses the focus. UI thread only.
#include "windows/CPopupWnd.h"

class CMenuWnd : public CPopupWnd {
public:
    static constexpr const char* TRACK_MENU = "menufolder.xml";
    static constexpr const char* IMPORT_MENU = "ImportLocalMusicsSelectPanel.xml";

    CMenuWnd() : CPopupWnd("menuwnd") {}

    // Set right after construction, before ShowMenuAt: the control the menu is opened
    // for, which goes along with the commands that concern it (the track to remove).
    void SetOwnerControl(CControlUI* control) { ownerControl = control; }

    void Notify(TNotifyUI& msg) override;

protected:
    const char* GetWindowClassName() const override { return "UIMenuFrame"; }
    // Opens at the point, or to its left and above it where the menu would leave the screen.
    void OnLayoutReady() override;
};
