/*
 * Turns posted and cross-thread sent messages into Qt events posted to the dispatcher, which
 * customEvent hands to the window's target found through WindowRegistry. A send shares a
 * SendRecord with its event and the pending list; the sender waits on it until the handler
 * finishes it or it is released with 0, because the event was dropped, its window was forgotten or
 * the main loop ended. A quit request arrives as an event too: it ends the running main loop, or,
 * before one runs, is kept for RunMainLoop and ends the modal loops. Window timers map Qt timer
 * ids to window and id pairs and arrive as WM_TIMER.
 */
#include "platform/MessageDispatcher.h"

#include <algorithm>
#include <condition_variable>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimerEvent>

#include "platform/WindowRegistry.h"

// One cross-thread send. The sender waits on it; the UI thread either serves it (Begin,
// then Finish with the handler's result) or releases it unserved with 0.
struct SendRecord {
    HWND window = nullptr;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    bool inService = false;
    LRESULT result = 0;

    // Marks the send as served only if nothing has released it yet; from then on Release leaves it
    // alone, so the handler's result is the one the sender gets.
    bool Begin() {
        std::lock_guard lock(mutex);
        inService = !done;
        return inService;
    }
    void Finish(LRESULT value) {
        {
            std::lock_guard lock(mutex);
            done = true;
            result = value;
        }
        doneSignal.notify_all();
    }
    // A send that is being served finishes with its handler's result instead.
    void Release() {
        {
            std::lock_guard lock(mutex);
            if (done || inService) {
                return;
            }
            done = true;
            result = 0;
        }
        doneSignal.notify_all();
    }
    // The predicate makes spurious wakeups wait again until done is set.
    LRESULT Wait() {
        std::unique_lock lock(mutex);
        doneSignal.wait(lock, [this] { return done; });
        return result;
    }
};

namespace {

const QEvent::Type MESSAGE_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type QUIT_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<SendRecord> send)
        : QEvent(MESSAGE_EVENT), window(window), message(message), wParam(wParam), lParam(lParam),
          send(std::move(send)) {}
    // Qt drops posted events whose receiver or application goes away; their senders must
    // not wait for ever.
    ~MessageEvent() override {
        // After Finish, done is set and Release does nothing, so this only matters for events that
        // were never served.
        if (send) {
            send->Release();
        }
    }
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendRecord> send;
};

class QuitEvent : public QEvent {
public:
    explicit QuitEvent(int code) : QEvent(QUIT_EVENT), code(code) {}
    int code;
};

} // namespace

MessageDispatcher::MessageDispatcher() = default;

// The creation mutex lets any thread make the first call; moving the object to the application's
// thread makes its events and timers run on the UI thread.
MessageDispatcher* MessageDispatcher::Instance() {
    static std::mutex creation;
    static MessageDispatcher* dispatcher = nullptr;
    std::lock_guard lock(creation);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return nullptr;
    }
    if (dispatcher == nullptr) {
        // Never deleted: worker threads may still post while the process ends.
        dispatcher = new MessageDispatcher();
        dispatcher->moveToThread(app->thread());
    }
    return dispatcher;
}

bool MessageDispatcher::OnUIThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool MessageDispatcher::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!WindowRegistry::Instance().Contains(window)) {
        return false;
    }
    QCoreApplication::postEvent(this, new MessageEvent(window, message, wParam, lParam, nullptr));
    return true;
}

LRESULT MessageDispatcher::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Shared because the event, the pending list and the waiting sender each hold it, and any of
    // them may let go first.
    auto record = std::make_shared<SendRecord>();
    record->window = window;
    {
        std::lock_guard lock(mutex);
        // The check and the push share the lock that RunMainLoop takes to set the refusal and
        // release the list, so each send either sees the refusal or is in the list when it is
        // released.
        if (refusingSends || !WindowRegistry::Instance().Contains(window)) {
            return 0;
        }
        pendingSends.push_back(record);
        QCoreApplication::postEvent(this, new MessageEvent(window, message, wParam, lParam, record));
    }
    // Waits without holding mutex, so the UI thread can still take it to release or serve sends.
    const LRESULT result = record->Wait();
    Forget(record);
    return result;
}

void MessageDispatcher::Forget(const std::shared_ptr<SendRecord>& record) {
    std::lock_guard lock(mutex);
    pendingSends.erase(std::remove(pendingSends.begin(), pendingSends.end(), record), pendingSends.end());
}

void MessageDispatcher::ReleasePendingLocked(HWND onlyWindow) {
    for (const auto& record : pendingSends) {
        if (onlyWindow == nullptr || record->window == onlyWindow) {
            record->Release();
        }
    }
}

void MessageDispatcher::RequestQuit(int exitCode) {
    QCoreApplication::postEvent(this, new QuitEvent(exitCode));
}

void MessageDispatcher::customEvent(QEvent* event) {
    if (event->type() == QUIT_EVENT) {
        Quit(static_cast<QuitEvent*>(event)->code);
        return;
    }
    if (event->type() != MESSAGE_EVENT) {
        return;
    }
    auto* message = static_cast<MessageEvent*>(event);
    // A released send has already returned 0 to its sender, so its handler is not run.
    if (message->send && !message->send->Begin()) {
        return; // released already: its window is gone or the loop has ended
    }
    IWindowTarget* target = WindowRegistry::Instance().Target(message->window);
    const LRESULT result =
        target ? target->DispatchWindowMessage(message->message, message->wParam, message->lParam) : 0;
    if (message->send) {
        message->send->Finish(result);
    }
}

void MessageDispatcher::Quit(int exitCode) {
    // Each running modal loop learns it ended by a quit, so RunModalLoop returns false for it.
    for (ModalFrame* frame : modalFrames) {
        frame->endedByQuit = true;
    }
    if (mainLoopRunning) {
        // Ends the main loop and every loop nested in it, Qt's own dialogs included.
        quitting = true;
        QCoreApplication::exit(exitCode);
        return;
    }
    // No main loop yet: keep the request for it, as a quit message would wait in the queue.
    quitPending = true;
    quitCode = exitCode;
    // Before the main loop, the modal loops are ended one by one, since no main loop exit can
    // unwind them.
    for (ModalFrame* frame : modalFrames) {
        frame->loop->exit(0);
    }
}

int MessageDispatcher::RunMainLoop() {
    int code = 0;
    // A quit that came before the main loop: the loop is not run and the kept code is returned.
    if (quitPending) {
        quitPending = false;
        code = quitCode;
    } else {
        {
            std::lock_guard lock(mutex);
            refusingSends = false;
        }
        // Windows end only by the program's own quit request.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        mainLoopRunning = true;
        code = QCoreApplication::exec();
        mainLoopRunning = false;
        quitting = false;
    }
    // Nothing serves sends any more: waiting senders get 0, and so do later ones.
    std::lock_guard lock(mutex);
    refusingSends = true;
    ReleasePendingLocked(nullptr);
    return code;
}

bool MessageDispatcher::RunModalLoop(QEventLoop& loop) {
    // While a quit unwinds, no new modal loop starts and the caller sees it ended by quit.
    if (quitting) {
        return false;
    }
    {
        std::lock_guard lock(mutex);
        // A modal loop serves the queue, so sends are accepted again even after the main loop has
        // ended.
        refusingSends = false;
    }
    ModalFrame frame{&loop};
    modalFrames.push_back(&frame);
    loop.exec();
    // Frames nest and are removed by address; the frame lives on this stack only until exec
    // returns.
    modalFrames.erase(std::find(modalFrames.begin(), modalFrames.end(), &frame));
    // True only when the loop was ended by its own exit, not by a quit.
    return !frame.endedByQuit && !quitting;
}

UINT_PTR MessageDispatcher::SetTimer(HWND window, UINT_PTR id, UINT periodMs) {
    // Zero is refused, since 0 is also the failure result.
    if (id == 0 || !WindowRegistry::Instance().Contains(window)) {
        return 0;
    }
    // Setting the same window and id again replaces the timer: SetTimer(w, 5, 100) then
    // SetTimer(w, 5, 50) leaves only the 50 ms one.
    KillTimer(window, id);
    // startTimer takes an int, so 0xFFFFFFFF ms is clamped to 2147483647.
    const int qtId = startTimer(static_cast<int>(std::min<UINT>(periodMs, INT32_MAX)));
    if (qtId == 0) {
        return 0;
    }
    // Both maps are kept in step so that either key finds the other.
    timersByQtId[qtId] = {window, id};
    timersByWindow[{window, id}] = qtId;
    return id;
}

bool MessageDispatcher::KillTimer(HWND window, UINT_PTR id) {
    auto it = timersByWindow.find({window, id});
    if (it == timersByWindow.end()) {
        return false;
    }
    killTimer(it->second);
    timersByQtId.erase(it->second);
    timersByWindow.erase(it);
    return true;
}

void MessageDispatcher::timerEvent(QTimerEvent* event) {
    // Ids not in the map are ignored.
    auto it = timersByQtId.find(event->timerId());
    if (it == timersByQtId.end()) {
        return;
    }
    const auto [window, id] = it->second;
    if (IWindowTarget* target = WindowRegistry::Instance().Target(window)) {
        target->DispatchWindowMessage(WM_TIMER, id, 0);
    }
}

void MessageDispatcher::ForgetWindow(HWND window) {
    // The window's timers are stopped before its waiting sends are released; a send already being
    // served still finishes with its handler's result.
    for (auto it = timersByWindow.begin(); it != timersByWindow.end();) {
        if (it->first.first == window) {
            killTimer(it->second);
            timersByQtId.erase(it->second);
            it = timersByWindow.erase(it);
        } else {
            ++it;
        }
    }
    std::lock_guard lock(mutex);
    ReleasePendingLocked(window);
}
