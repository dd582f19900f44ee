#pragma once
// A real toolkit window for the control tests: built from layout text, shown on Qt's
// offscreen platform, driven with Qt's own input events, and recording every
// notification its controls send.
#include <functional>
#include <string>
#include <vector>

#include <QPoint>

#include "ui/CContainerUI.h"
#include "ui/CWindowWnd.h"

class QWidget;

struct RecordedNotify {
    std::string type;
    CControlUI* sender = nullptr;
};

class ControlTestWindow : public CWindowWnd, public INotifyUI {
public:
    // `body` is the root control's XML; it goes into a <Window> of the given size.
    explicit ControlTestWindow(const std::string& body, int width = 400, int height = 300);
    ~ControlTestWindow() override;

    QWidget* Widget() const;
    CControlUI* Root() { return GetPaintManager().GetRoot(); }
    template <typename T> T* Find(const std::string& name) {
        return dynamic_cast<T*>(GetPaintManager().FindControl(name));
    }

    // Real input through the window widget, in client coordinates. Each call lets the
    // window lay itself out and paint first, as it would before a user could click.
    void Press(QPoint at);
    void Release(QPoint at);
    void Move(QPoint at);
    void Click(QPoint at);
    void DoubleClick(QPoint at);
    void RightClick(QPoint at);
    void Wheel(QPoint at, int delta);
    // Lays out and paints whatever is pending.
    void Settle();

    // Notifications in order; `onNotify` runs inside each delivery.
    std::vector<RecordedNotify> notes;
    std::function<void(TNotifyUI&)> onNotify;
    std::vector<std::string> Types() const;
    void Notify(TNotifyUI& msg) override;

protected:
    const char* GetWindowClassName() const override { return "UIControlTest"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string xml;
};

// The centre of a control's rectangle.
QPoint CenterOf(CControlUI* control);

// A plain control that counts its lives, layouts and paints.
class ProbeControl : public CControlUI {
public:
    static inline int alive = 0;
    int layouts = 0;
    int paints = 0;
    ProbeControl() { ++alive; }
    ~ProbeControl() override { --alive; }
    void SetPos(RECT rc) override {
        ++layouts;
        CControlUI::SetPos(rc);
    }
    void DoPaint(QPainter& painter, const RECT& dirty) override {
        ++paints;
        CControlUI::DoPaint(painter, dirty);
    }
};
