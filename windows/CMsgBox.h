#pragma once
// The skinned modal question box ("msgbox.xml"): a prompt in "msgtip", OK ("btnok", result
// IDOK) and Cancel ("btncancel" or "closebtn", result IDCANCEL). Allocated with new; it
// deletes itself when its window is gone. UI thread only.
#include "windows/CAuxiliaryWnd.h"

class CMsgBox : public CAuxiliaryWnd {
public:
    static constexpr const char* SKIN_FILE = "msgbox.xml";
    // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU.
    static constexpr DWORD STYLE = 0x96C80000;

    // Asks the question in a box centred on owner and returns IDOK when the user confirms,
    // IDCANCEL otherwise (also when the box cannot be built or a quit request ends it).
    static UINT Ask(HWND owner, const char* text);

    // The prompt; set before the window is created.
    void SetPromptText(const CStdString& text) { promptText = text; }

    // Unlike the menus, the box stays open when it loses the focus.
    CMsgBox() : CAuxiliaryWnd("msgbox", false) {}

    void Notify(TNotifyUI& msg) override;

protected:
    const char* GetWindowClassName() const override { return "UICkName"; }
    void OnLayoutReady() override;
    bool NeedsLayout() const override { return true; }

private:
    CControlUI* textLabel = nullptr; // the skin's "msgtip", owned by the paint manager
    CStdString promptText;
};
