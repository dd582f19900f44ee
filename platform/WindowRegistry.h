#pragma once
// The table behind window handles: handle -> target, widget and the window's input state.
// Internal to platform/; the rest of the program goes through Messages.h and WindowOps.h.
//
// Threads: Register, Unregister, Widget, Owned, BeginDestroy and the enabled state belong
// to the UI thread; Contains and Target may be called from any thread (the table is
// guarded by one mutex).
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/Messages.h"

class WindowRegistry {
public:
    static WindowRegistry& Instance();

    HWND Register(IWindowTarget* target, QWidget* widget);
    bool Unregister(HWND window);
    bool Contains(HWND window) const;
    IWindowTarget* Target(HWND window) const;
    QWidget* Widget(HWND window) const; // null once Qt has deleted the widget
    HWND Handle(const QWidget* widget) const;
    // Windows whose widget is a Qt child of this window's widget (its owned windows).
    std::vector<HWND> Owned(HWND owner) const;
    // Marks the window as being destroyed; false if it is no window or already marked.
    bool BeginDestroy(HWND window);
    // A disabled window gets no mouse or key input (EnableWindow).
    bool IsEnabled(HWND window) const;
    void SetEnabled(HWND window, bool enabled);

private:
    struct Entry {
        IWindowTarget* target = nullptr;
        QPointer<QWidget> widget;
        bool enabled = true;
        bool destroying = false;
    };
    const Entry* Find(HWND window) const;

    mutable std::mutex mutex;
    std::map<uintptr_t, Entry> entries;
    uintptr_t nextHandle = 1;
};
