#include "windows/CMsgBox.h"

#include <cassert>
#include <cstdio>
#include <strings.h>

#include "platform/WindowOps.h"
#include "ui/CControlUI.h"
#include "windows/FramelessWindow.h"

namespace {

bool NameIs(const CControlUI* control, const char* name) {
    return control != nullptr && strcasecmp(control->GetName().c_str(), name) == 0;
}

} // namespace

UINT CMsgBox::Ask(HWND owner, const char* text) {
    auto* box = new CMsgBox();
    box->SetPromptText(text ? text : "");
    box->SetSkinPath(SKIN_FILE);
    // Without its layout the box refuses to be created (and has deleted itself): it would
    // have no button to leave it by.
    if (!box->Create(owner, "", STYLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT)) {
        return IDCANCEL;
    }
    box->CenterWindow(owner);
    // The box deletes itself when its window is destroyed; it is not touched again.
    return box->DoModal();
}

LRESULT CMsgBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = true;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return 0;
    case WM_NCHITTEST:
        return FramelessWindow::OnNcHitTest(GetHWND(), paintManager, lParam,
                                            FramelessWindow::AUXILIARY_DRAG_EXCLUDED);
    case WM_SIZE:
        result = FramelessWindow::OnSize(GetHWND(), paintManager, handled);
        break;
    case WM_NCACTIVATE:
        result = FramelessWindow::OnNcActivate(GetHWND(), wParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = FramelessWindow::OnSysCommandQuit(wParam, handled);
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        return result;
    }
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CMsgBox::OnCreate() {
    paintManager.Init(GetHWND());
    paintManager.AddPreMessageFilter(this);
    CControlUI* root = dialogBuilder.Create(GetSkinPath(), nullptr, nullptr, &paintManager, nullptr);
    if (!root) {
        std::fprintf(stderr, "orvane: Failed to parse XML (msgbox): %s\n", GetSkinPath().c_str());
        assert(root && "Failed to parse XML");
        return -1;
    }
    paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);
    // Without "msgtip" the box still asks; the buttons alone carry the choice.
    textLabel = root->FindControl([](CControlUI* control) { return NameIs(control, "msgtip"); }, UIFIND_ALL);
    if (textLabel) {
        textLabel->SetText(promptText);
    }
    return 0;
}

void CMsgBox::Notify(TNotifyUI& msg) {
    if (msg.type != "click") {
        return;
    }
    if (NameIs(msg.sender, "closebtn")) {
        Close(IDCANCEL);
    } else if (NameIs(msg.sender, "btnok")) {
        Close(IDOK);
    } else if (NameIs(msg.sender, "btncancel")) {
        Close(IDCANCEL);
    }
}

LRESULT CMsgBox::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) {
    return FramelessWindow::AuxiliaryKeyFilter(message, wParam);
}

void CMsgBox::OnFinalMessage(HWND) {
    paintManager.RemovePreMessageFilter(this);
    delete this;
}
