// Posting, sending across threads, nested loops, the quit request, timers and handles.
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/ui/QtTestApp.h"
#include "TestWindow.h"
#include "platform/Messages.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT MSG_WORK = WM_USER + 1;
constexpr UINT MSG_OPEN = WM_USER + 2;
// The watchdog posts this exit code, which differs from the 0, 3, 5 and 7 that the tests post
// themselves.
constexpr int WATCHDOG_CODE = -99;

// Runs the message loop until the test's own code asks it to quit; a hung test fails
// instead of blocking the suite.
int RunLoopGuarded() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the message loop did not end";
        PostQuitMessage(WATCHDOG_CODE);
    });
    // After ten seconds the failure is recorded and the quit ends RunMessageLoop with
    // WATCHDOG_CODE, so the caller's check of the exit code also fails.
    watchdog.start(10000);
    return RunMessageLoop();
}

// Collects the wParam of each MSG_WORK in the order the window got them, and skips every other
// message.
std::vector<WPARAM> WorkParams(const TestWindow& window) {
    std::vector<WPARAM> params;
    for (const ReceivedMessage& each : window.Received()) {
        if (each.message == MSG_WORK) {
            params.push_back(each.wParam);
        }
    }
    return params;
}

// One worker issues 1..40. Every third number and the last are sent and the rest are posted, so
// the handler must see them in order, and each send returns only after all earlier posts ran.
TEST(Messages, OneWorkerKeepsTheOrderOfItsPostsAndSends) {
    TestWindow window;
    constexpr WPARAM LAST = 40;
    std::atomic<int> served{0};
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message != MSG_WORK) {
            return false;
        }
        ++served;
        result = static_cast<LRESULT>(wParam * 10);
        if (wParam == LAST) {
            PostQuitMessage(0);
        }
        return true;
    };
    std::vector<std::pair<LRESULT, int>> sendResults; // result, messages served when it returned
    std::thread worker([&] {
        for (WPARAM i = 1; i <= LAST; ++i) {
            // Sends go out for 3, 6, ... 39 and for 40: thirteen multiples of three plus the last,
            // which makes the 14 results checked below.
            if (i % 3 == 0 || i == LAST) {
                const LRESULT result = SendMessage(window.Handle(), MSG_WORK, i, 0);
                sendResults.emplace_back(result, served.load());
            } else {
                PostMessage(window.Handle(), MSG_WORK, i, 0);
            }
        }
    });
    // Handling wParam 40 posts the quit, so the loop returns 0 only after the last send was
    // served.
    EXPECT_EQ(RunLoopGuarded(), 0);
    worker.join();

    std::vector<WPARAM> expected;
    for (WPARAM i = 1; i <= LAST; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(WorkParams(window), expected);
    ASSERT_EQ(sendResults.size(), 14u);
    for (size_t k = 0; k < sendResults.size(); ++k) {
        // Result k belongs to the send of (k + 1) * 3, except the last, which sent 40. For
        // example, k = 0 is the send of 3, answered with 30 once three messages were served.
        const int sentIndex =
            k + 1 < sendResults.size() ? static_cast<int>((k + 1) * 3) : static_cast<int>(LAST);
        // A send returns its handler's result once it and everything posted before it ran.
        EXPECT_EQ(sendResults[k].first, sentIndex * 10);
        EXPECT_EQ(sendResults[k].second, sentIndex);
    }
}

// On the UI thread SendMessage runs the handler before it returns, so 2 is recorded at once. The
// posted 1 and 3 wait for the loop, which serves them in the order they were posted.
TEST(Messages, SendOnTheUIThreadIsADirectCallWhilePostsQueue) {
    TestWindow window;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        result = static_cast<LRESULT>(wParam) + 100;
        if (message == MSG_WORK && wParam == 3) {
            PostQuitMessage(0);
        }
        return true;
    };
    EXPECT_TRUE(PostMessage(window.Handle(), MSG_WORK, 1, 0));
    EXPECT_EQ(SendMessage(window.Handle(), MSG_WORK, 2, 0), 102);
    EXPECT_TRUE(PostMessage(window.Handle(), MSG_WORK, 3, 0));
    EXPECT_EQ(WorkParams(window), (std::vector<WPARAM>{2}));
    EXPECT_EQ(RunLoopGuarded(), 0);
    EXPECT_EQ(WorkParams(window), (std::vector<WPARAM>{2, 1, 3}));
}

TEST(Messages, WorkerSendIsServedInsideANestedModalLoop) {
    TestWindow window;
    QEventLoop nested;
    bool inNested = false;
    bool servedInNested = false;
    bool nestedEndedNormally = false;
    LRESULT workerResult = 0;
    std::thread worker;
    window.onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message == MSG_OPEN) {
            // The send comes from another thread, so only a loop that runs while this handler is
            // blocked in RunModalLoop can serve it.
            worker = std::thread([&] { workerResult = SendMessage(window.Handle(), MSG_WORK, 0, 0); });
            inNested = true;
            // nested.exit(0) ends this loop and gives true, while a quit request ends a modal loop
            // with false.
            nestedEndedNormally = RunModalLoop(nested);
            inNested = false;
            PostQuitMessage(3);
        } else if (message == MSG_WORK) {
            servedInNested = inNested;
            result = 77;
            nested.exit(0);
        }
        return true;
    };
    PostMessage(window.Handle(), MSG_OPEN, 0, 0);
    EXPECT_EQ(RunLoopGuarded(), 3);
    worker.join();
    EXPECT_TRUE(servedInNested);
    EXPECT_TRUE(nestedEndedNormally);
    EXPECT_EQ(workerResult, 77);
}

// Two modal loops nest inside the main loop. A quit posted from another thread ends both of them
// with false and ends the main loop with 7.
TEST(Messages, QuitFromAnotherThreadEndsEveryNestedLoopAndLaterSendsReturnZero) {
    TestWindow window;
    QEventLoop outer;
    QEventLoop inner;
    std::vector<bool> modalResults;
    std::thread quitter;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message == MSG_OPEN && wParam == 1) {
            // Posted rather than sent, so the outer modal loop serves the second open, and the
            // inner loop runs inside the outer one.
            PostMessage(window.Handle(), MSG_OPEN, 2, 0);
            modalResults.push_back(RunModalLoop(outer));
        } else if (message == MSG_OPEN && wParam == 2) {
            quitter = std::thread([] { PostQuitMessage(7); });
            modalResults.push_back(RunModalLoop(inner));
        } else {
            result = 1;
        }
        return true;
    };
    PostMessage(window.Handle(), MSG_OPEN, 1, 0);
    EXPECT_EQ(RunLoopGuarded(), 7);
    quitter.join();
    // The inner result comes first and the outer second, because each push_back runs only when its
    // loop returns.
    EXPECT_EQ(modalResults, (std::vector<bool>{false, false}));

    // No loop serves sends any more: a worker's send must not wait for ever.
    auto late = std::async(std::launch::async, [&] { return SendMessage(window.Handle(), MSG_WORK, 0, 0); });
    ASSERT_EQ(late.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(late.get(), 0);
}

TEST(Messages, QuitWithoutAMainLoopEndsTheModalLoopAndIsKeptForTheNextMainLoop) {
    TestWindow window;
    QEventLoop modal;
    std::thread quitter([] { PostQuitMessage(5); });
    EXPECT_FALSE(RunModalLoop(modal));
    quitter.join();
    EXPECT_EQ(RunMessageLoop(), 5); // returns at once
}

// The handler for the posted 1 blocks the UI thread until the worker is sending 2, then
// unregisters the window. The queued send must return 0 while that handler is still busy, and 2 is
// never handled.
TEST(Messages, SendToAWindowDestroyedBeforeItIsServedReturnsZeroAtOnce) {
    TestWindow window;
    const HWND handle = window.Handle();
    std::atomic<bool> sending{false};
    bool secondServed = false;
    std::promise<LRESULT> sendResult;
    auto future = sendResult.get_future();
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message == MSG_WORK && wParam == 1) {
            // The worker's send is queued behind this message; the window goes first, and
            // the sender is released while the UI thread is still busy here.
            while (!sending) {
                std::this_thread::yield();
            }
            // The flag is set just before SendMessage, so this pause gives the send time to be
            // queued before the window goes.
            std::this_thread::sleep_for(100ms);
            UnregisterWindow(handle);
            EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
            PostQuitMessage(0);
        } else if (message == MSG_WORK && wParam == 2) {
            secondServed = true;
            result = 5;
        }
        return true;
    };
    std::thread worker([&] {
        PostMessage(handle, MSG_WORK, 1, 0);
        sending = true;
        sendResult.set_value(SendMessage(handle, MSG_WORK, 2, 0));
    });
    EXPECT_EQ(RunLoopGuarded(), 0);
    worker.join();
    EXPECT_EQ(future.get(), 0);
    EXPECT_FALSE(secondServed);
}

// Timer 2 kills itself on its first tick, so it ticks once. Timer 1 runs until its fifth tick
// posts the quit.
TEST(Messages, TimersTickByIdUntilKilledAndEndWithTheirWindow) {
    TestWindow window;
    std::map<WPARAM, int> ticks;
    window.onMessage = [&](UINT message, WPARAM id, LPARAM, LRESULT&) {
        if (message == WM_TIMER) {
            ++ticks[id];
            if (id == 2) {
                EXPECT_TRUE(KillTimer(window.Handle(), 2));
            }
            if (ticks[1] == 5) {
                PostQuitMessage(0);
            }
        }
        return true;
    };
    // SetTimer gives back the id on success, and 0 once the window is gone (checked at the end).
    EXPECT_EQ(SetTimer(window.Handle(), 1, 10), 1u);
    EXPECT_EQ(SetTimer(window.Handle(), 2, 5), 2u);
    EXPECT_EQ(RunLoopGuarded(), 0);
    EXPECT_EQ(ticks[2], 1);
    EXPECT_GE(ticks[1], 5);
    EXPECT_FALSE(KillTimer(window.Handle(), 2));

    UnregisterWindow(window.Handle());
    EXPECT_FALSE(KillTimer(window.Handle(), 1)); // ended with the window
    EXPECT_EQ(SetTimer(window.Handle(), 3, 10), 0u);
}

TEST(Messages, HandlesAreNeverReusedAndStaleOnesNameNoWindow) {
    HWND gone = nullptr;
    {
        TestWindow first;
        gone = first.Handle();
        EXPECT_TRUE(IsWindow(gone));
    }
    TestWindow second;
    // A handle made after another was freed is larger than it and does not reuse it.
    EXPECT_GT(reinterpret_cast<uintptr_t>(second.Handle()), reinterpret_cast<uintptr_t>(gone));
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_EQ(TargetFromHandle(gone), nullptr);
    EXPECT_EQ(WidgetFromHandle(gone), nullptr);
    EXPECT_EQ(HandleFromWidget(second.Widget()), second.Handle());
    EXPECT_FALSE(PostMessage(gone, MSG_WORK, 0, 0));
    EXPECT_EQ(SendMessage(gone, MSG_WORK, 0, 0), 0);

    // The same lookups from a worker thread: a live handle still counts as a window, and a send to
    // a stale handle returns 0 instead of waiting.
    auto fromWorker = std::async(std::launch::async, [&] {
        return std::make_tuple(IsWindow(second.Handle()), IsWindow(gone), SendMessage(gone, MSG_WORK, 0, 0));
    });
    EXPECT_EQ(fromWorker.get(), std::make_tuple(TRUE, FALSE, LRESULT{0}));
}

} // namespace
