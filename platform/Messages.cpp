/*
 * A thin free-function layer over two singletons: WindowRegistry maps handles to targets and
 * widgets, and MessageDispatcher queues messages, runs the loops and keeps timers. Each call that
 * needs the dispatcher first checks Instance() for null. When it is null, the call returns 0 or
 * FALSE and does nothing else. SendMessage is the only call that picks its path by the calling
 * thread.
 */
#include "platform/Messages.h"

#include "platform/MessageDispatcher.h"
#include "platform/WindowRegistry.h"

HWND RegisterWindow(IWindowTarget* target, QWidget* widget) {
    return WindowRegistry::Instance().Register(target, widget);
}

void UnregisterWindow(HWND window) {
    // The dispatcher is told to forget the handle only when the registry actually held it. An
    // unknown or already removed handle therefore changes nothing.
    if (!WindowRegistry::Instance().Unregister(window)) {
        return;
    }
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        dispatcher->ForgetWindow(window);
    }
}

QWidget* WidgetFromHandle(HWND window) {
    return WindowRegistry::Instance().Widget(window);
}

IWindowTarget* TargetFromHandle(HWND window) {
    return WindowRegistry::Instance().Target(window);
}

HWND HandleFromWidget(const QWidget* widget) {
    return WindowRegistry::Instance().Handle(widget);
}

BOOL IsWindow(HWND window) {
    return WindowRegistry::Instance().Contains(window) ? TRUE : FALSE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher != nullptr && dispatcher->Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // On the UI thread the handler is called directly, because a queued send would block the very
    // thread that has to serve it. An unregistered handle yields 0.
    if (MessageDispatcher::OnUIThread()) {
        IWindowTarget* target = WindowRegistry::Instance().Target(window);
        return target ? target->DispatchWindowMessage(message, wParam, lParam) : 0;
    }
    // From any other thread the dispatcher queues the send and blocks the caller until it has been
    // served.
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher ? dispatcher->Send(window, message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
    if (MessageDispatcher* dispatcher = MessageDispatcher::Instance()) {
        dispatcher->RequestQuit(exitCode);
    }
}

int RunMessageLoop() {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher ? dispatcher->RunMainLoop() : 0;
}

bool RunModalLoop(QEventLoop& loop) {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher != nullptr && dispatcher->RunModalLoop(loop);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs) {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher ? dispatcher->SetTimer(window, id, periodMs) : 0;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    MessageDispatcher* dispatcher = MessageDispatcher::Instance();
    return dispatcher != nullptr && dispatcher->KillTimer(window, id) ? TRUE : FALSE;
}
