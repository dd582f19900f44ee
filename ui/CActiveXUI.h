#pragma once
// Hosts a native child widget (the browser) inside a skinned window: the widget is kept
// at the control's rectangle and follows its visibility. The control does not own the
// widget's type; it deletes the widget when it is deleted itself.
#include "ui/CControlUI.h"

class QWidget;

class CActiveXUI : public CControlUI {
public:
    ~CActiveXUI() override;
    const char* GetClass() const override;         // "ActiveXUI"
    void* GetInterface(const char* name) override; // "ActiveX"
    QWidget* GetHostedWidget() const { return hosted; }
    // Takes ownership; the widget becomes a child of the window's surface.
    void SetHostedWidget(QWidget* widget);
    void SetPos(RECT rc) override;
    void SetVisible(bool value = true) override;
    void SetInternVisible(bool value = true) override;
    void SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init = true) override;
    void DoPaint(QPainter& painter, const RECT& dirty) override;

protected:
    void SyncHostedWidget();
    QWidget* hosted = nullptr;
};
