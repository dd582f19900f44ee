#include "TestWindow.h"

#include "tests/ui/QtTestApp.h"
#include "platform/WindowOps.h"

TestWindow::TestWindow(QWidget* owner) {
    EnsureTestApp();
    widget = new QWidget(owner, Qt::Window | Qt::FramelessWindowHint);
    handle = RegisterWindow(this, widget);
}

TestWindow::~TestWindow() {
    UnregisterWindow(handle);
    delete widget.data(); // also when DestroyWindow has only scheduled its deletion
}

LRESULT TestWindow::DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({message, wParam, lParam});
    LRESULT result = 0;
    if (onMessage && onMessage(message, wParam, lParam, result)) {
        return result;
    }
    return 0;
}

void TestWindow::OnWindowDestroyed(HWND window) {
    received.push_back({0, 0, 0}); // marks the final call in the message order
    if (onDestroyed) {
        onDestroyed(window);
    }
}
