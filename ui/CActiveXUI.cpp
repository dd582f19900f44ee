/*
 * Keeps a hosted QWidget in step with this control. Each change of widget, position, visibility or
 * manager ends in SyncHostedWidget. With a paint surface, it reparents the widget onto the
 * surface, sets the widget's geometry from pos, and shows it only while the control is visible and
 * its rectangle is not empty. Without a surface, it detaches and hides the widget.
 */
#include "ui/CActiveXUI.h"

#include <cstring>

#include "ui/CPaintManagerUI.h"
#include "ui/UIRender.h"

CActiveXUI::~CActiveXUI() {
    // hosted is a QPointer, so data() is null once the widget has gone with its parent, and
    // deleting null does nothing.
    delete hosted.data();
}

const char* CActiveXUI::GetClass() const {
    return "ActiveXUI";
}

void* CActiveXUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "ActiveX") == 0) {
        return this;
    }
    return CControlUI::GetInterface(interfaceName);
}

void CActiveXUI::SetHostedWidget(QWidget* widget) {
    // Passing the widget already held returns early, so it is not deleted by the line below.
    if (widget == hosted) {
        return;
    }
    delete hosted.data();
    hosted = widget;
    SyncHostedWidget();
}

void CActiveXUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    SyncHostedWidget();
}

void CActiveXUI::SetVisible(bool value) {
    CControlUI::SetVisible(value);
    SyncHostedWidget();
}

void CActiveXUI::SetInternVisible(bool value) {
    CControlUI::SetInternVisible(value);
    SyncHostedWidget();
}

void CActiveXUI::SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init) {
    CControlUI::SetManager(paintManager, parentControl, init);
    SyncHostedWidget();
}

void CActiveXUI::SyncHostedWidget() {
    if (hosted == nullptr) {
        return;
    }
    QWidget* surface = manager != nullptr ? manager->GetPaintWidget() : nullptr;
    if (surface == nullptr) {
        // Not in a window (yet): keep the widget out of sight, owned by this control.
        if (hosted->parentWidget() != nullptr) {
            hosted->setParent(nullptr);
        }
        hosted->hide();
        return;
    }
    if (hosted->parentWidget() != surface) {
        hosted->setParent(surface);
    }
    hosted->setGeometry(ToQRect(pos));
    hosted->setVisible(IsVisible() && !UIRectIsEmpty(pos));
}
