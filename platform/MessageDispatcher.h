#pragma once
// Carries posted and cross-thread sent messages, window timers and the quit request to
// the UI thread. One object, living on the UI thread; Qt's posted-event queue of that
// thread is the message queue, so every loop of the thread (the main loop, modal loops,
// Qt's own dialogs) serves it and one sender's messages keep their order.
//
// Threads: Post, Send and RequestQuit from any thread; the rest on the UI thread only.
// The send bookkeeping (pending sends, refusal after the loop's end) is guarded by
// `mutex`; each send's result has its own lock (SendRecord).
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QObject>

#include "platform/WinTypes.h"

class QEventLoop;
struct SendRecord;

class MessageDispatcher : public QObject {
public:
    // The dispatcher of the running QApplication; null when there is none.
    static MessageDispatcher* Instance();
    static bool OnUIThread();

    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Blocks the calling (non-UI) thread until the UI thread has handled the message.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RequestQuit(int exitCode);

    int RunMainLoop();
    bool RunModalLoop(QEventLoop& loop);

    UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs);
    bool KillTimer(HWND window, UINT_PTR id);
    // Stops the window's timers and releases the sends still waiting for it.
    void ForgetWindow(HWND window);

protected:
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct ModalFrame {
        QEventLoop* loop = nullptr;
        bool endedByQuit = false;
    };

    MessageDispatcher();
    void Quit(int exitCode);
    void Forget(const std::shared_ptr<SendRecord>& record);
    // Releases every waiting send that is not being served (with 0). Caller holds `mutex`.
    void ReleasePendingLocked(HWND onlyWindow);

    std::mutex mutex;
    std::vector<std::shared_ptr<SendRecord>> pendingSends;
    bool refusingSends = false; // the main loop has ended and no loop has started since

    // UI thread only.
    bool mainLoopRunning = false;
    bool quitPending = false;
    bool quitting = false; // a quit is unwinding the main loop
    int quitCode = 0;
    std::vector<ModalFrame*> modalFrames;
    std::map<int, std::pair<HWND, UINT_PTR>> timersByQtId;
    std::map<std::pair<HWND, UINT_PTR>, int> timersByWindow;
};
