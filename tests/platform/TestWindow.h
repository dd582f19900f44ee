#pragma once
// A registered window for platform tests: a plain QWidget plus a target that records
// every message it gets and lets a test answer them.
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/Messages.h"

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ReceivedMessage&) const = default;
};

class TestWindow : public IWindowTarget {
public:
    explicit TestWindow(QWidget* owner = nullptr);
    ~TestWindow() override;

    HWND Handle() const { return handle; }
    QWidget* Widget() const { return widget; }
    // UI thread only, like the messages themselves.
    const std::vector<ReceivedMessage>& Received() const { return received; }

    // Answers a message; messages it leaves alone (returns false) get 0.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
    std::function<void(HWND)> onDestroyed;

    LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowDestroyed(HWND window) override;

private:
    QPointer<QWidget> widget;
    HWND handle;
    std::vector<ReceivedMessage> received;
};
