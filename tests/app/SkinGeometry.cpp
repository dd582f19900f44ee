/*
 * Finds where a named control of a skin layout lies. It builds that layout in a probe window that
 * has none of the program's behaviour, shows it and reads the control's rectangle. The probe is
 * destroyed before the result is returned, and (-1, -1) means the layout has no such control.
 */
#include "tests/app/SkinGeometry.h"

#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "ui/CControlUI.h"
#include "ui/CWindowWnd.h"

namespace {

// Builds a layout the way the program's windows do, without any of their behaviour.
class LayoutProbe : public CWindowWnd {
public:
    explicit LayoutProbe(const char* layout) { SetSkinPath(layout); }

protected:
    const char* GetWindowClassName() const override { return "LayoutProbe"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) {
            paintManager.Init(GetHWND());
            // If the layout fails to build, no dialog is attached, and the later lookup finds
            // nothing.
            if (CControlUI* root = dialogBuilder.Create(GetSkinPath(), nullptr, nullptr, &paintManager)) {
                paintManager.AttachDialog(root);
            }
            return 0;
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

} // namespace

QPoint ControlCentre(const char* layoutFile, const char* controlName) {
    EnsureTestApp();
    CPaintManagerUI::SetResourcePath(std::string(ORVANE_BIN_DIR) + "/skin");
    LayoutProbe probe(layoutFile);
    probe.Create(nullptr, "", WS_POPUP, 0, 0, 0, 0, 0);
    CControlUI* control = probe.GetPaintManager().FindControl(controlName);
    QPoint centre(-1, -1);
    if (control != nullptr) {
        probe.ShowWindow(true, false);
        const RECT pos = control->GetPos();
        // This is the integer midpoint in the probe window's coordinates. For example, left 700
        // and right 730 give x 715.
        centre = QPoint((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    }
    DestroyWindow(probe.GetHWND());
    return centre;
}
