#pragma once
// Hosts a native child widget (the browser) inside a skinned window: the widget is kept
// at the control's rectangle and follows its visibility, a hidden ancestor included.
// The control does not own the widget's type; it deletes the widget when it is deleted
// itself.
#include <QPointer>
#include <QWidget>

#include "ui/CControlUI.h"

class CActiveXUI : public CControlUI {
public:
    ~CActiveXUI() override;
    const char* GetClass() const override;         // "ActiveXUI"
    void* GetInterface(const char* name) override; // "ActiveX"
    QWidget* GetHostedWidget() const { return hosted; }
    // Takes ownership (a previous widget is deleted); the widget becomes a child of the
    // window's surface as soon as the control belongs to a window.
    void SetHostedWidget(QWidget* widget);
    void SetPos(RECT rc) override;
    void SetVisible(bool value = true) override;
    void SetInternVisible(bool value = true) override;
    void SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init = true) override;

protected:
    void SyncHostedWidget();
    // Guarded: the window's surface deletes its children when it goes first.
    QPointer<QWidget> hosted;
};
