#include "windows/CMsgBox.h"

#include <strings.h>

#include "platform/WindowOps.h"
#include "ui/CControlUI.h"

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

void CMsgBox::OnLayoutReady() {
    // Without "msgtip" the box still asks; the buttons alone carry the choice.
    textLabel = paintManager.GetRoot()->FindControl(
        [](CControlUI* control) { return NameIs(control, "msgtip"); }, UIFIND_ALL);
    if (textLabel) {
        textLabel->SetText(promptText);
    }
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
