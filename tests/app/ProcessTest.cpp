// The program as a user meets it: started on a real X display with a window manager.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "VirtualDisplay.h"
#include "tests/app/SkinGeometry.h"

namespace {

constexpr int EXIT_WAIT_MS = 10000;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.IsUp()) {
            GTEST_SKIP() << "no virtual display (Xvfb and openbox are installed by scripts/setup.sh)";
        }
    }

    QString FirstWindow(QProcess* player) {
        EXPECT_TRUE(display.WaitForVisibleWindow(player->processId())) << "the main window never showed";
        const QStringList windows = display.VisibleWindows(player->processId());
        return windows.isEmpty() ? QString() : windows.front();
    }

    // The window manager takes Alt+F4 only for the window it has focused; right after a
    // window maps it may not have taken it yet, so the key is pressed again if needed.
    bool PressAltF4UntilHidden(QProcess* player, const QString& window) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.XDoTool({"windowactivate", "--sync", window});
            display.XDoTool({"key", "--clearmodifiers", "alt+F4"});
            if (display.WaitUntilHidden(player->processId(), 2000)) {
                return true;
            }
        }
        return false;
    }

    VirtualDisplay display;
};

TEST_F(ProcessTest, AltF4HidesAndASecondStartBringsTheWindowBack) {
    QProcess* first = display.StartPlayer();
    const QString window = FirstWindow(first);
    ASSERT_FALSE(window.isEmpty());

    ASSERT_TRUE(PressAltF4UntilHidden(first, window)) << "Alt+F4 must hide the window";
    EXPECT_FALSE(first->waitForFinished(300)) << "Alt+F4 must not end the program";

    QProcess* second = display.StartPlayer();
    ASSERT_TRUE(second->waitForFinished(EXIT_WAIT_MS));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(display.WaitForVisibleWindow(first->processId(), 5000)) << "the first window must show again";
}

TEST_F(ProcessTest, AStartAfterTheFirstWasKilledBecomesTheFirst) {
    QProcess* first = display.StartPlayer();
    ASSERT_FALSE(FirstWindow(first).isEmpty());
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));

    QProcess* next = display.StartPlayer();
    EXPECT_FALSE(FirstWindow(next).isEmpty());
    EXPECT_FALSE(next->waitForFinished(300));
}

TEST_F(ProcessTest, SimultaneousStartsLeaveExactlyOneRunning) {
    std::vector<QProcess*> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(display.StartPlayer());
    }
    // The later starts end once they reached the first, which may still be starting.
    const auto stillRunning = [&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](QProcess* start) { return start->state() == QProcess::Running; });
    };
    // waitForFinished is also what notices that a process has ended.
    for (int round = 0; stillRunning() > 1 && round < 2 * EXIT_WAIT_MS / 100; ++round) {
        for (QProcess* start : starts) {
            start->waitForFinished(100 / static_cast<int>(starts.size()));
        }
    }
    for (QProcess* start : starts) {
        start->waitForFinished(200);
    }
    int running = 0;
    for (QProcess* start : starts) {
        if (start->state() == QProcess::Running) {
            ++running;
        } else {
            EXPECT_EQ(start->exitCode(), 0);
        }
    }
    EXPECT_EQ(running, 1);
}

TEST_F(ProcessTest, TheCloseButtonEndsTheProgramWithZero) {
    QProcess* player = display.StartPlayer();
    const QString window = FirstWindow(player);
    ASSERT_FALSE(window.isEmpty());
    const QPoint close = ControlCentre("VoradAde.xml", "closebtn");
    ASSERT_GE(close.x(), 0) << "the skin has no closebtn";

    display.XDoTool(
        {"mousemove", "--window", window, QString::number(close.x()), QString::number(close.y())});
    QThread::msleep(200);
    display.XDoTool({"click", "1"});
    ASSERT_TRUE(player->waitForFinished(EXIT_WAIT_MS)) << "closebtn must end the program";
    EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player->exitCode(), 0);
}

TEST_F(ProcessTest, TerminationSignalEndsTheProgram) {
    // A session ending sends SIGTERM; no library of ours may swallow it.
    QProcess* player = display.StartPlayer();
    ASSERT_FALSE(FirstWindow(player).isEmpty());
    player->terminate();
    EXPECT_TRUE(player->waitForFinished(EXIT_WAIT_MS));
}

TEST_F(ProcessTest, ALayoutThatCannotBeBuiltIsReportedAndEndsCleanly) {
    // A copy of the program whose skin folder holds a broken layout and no archive.
    QTemporaryDir install;
    ASSERT_TRUE(QFile::copy(QString(ORVANE_BIN_DIR) + "/orvane", install.path() + "/orvane"));
    QDir(install.path()).mkpath("skin");
    QFile layout(install.path() + "/skin/VoradAde.xml");
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("<Window size=\"400,300\"><VerticalLayout>");
    layout.close();

    QProcess player;
    player.setProcessEnvironment(display.Environment());
    player.start(install.path() + "/orvane", {});
    ASSERT_TRUE(player.waitForStarted(5000));
    // The message for the user is a window of its own; Enter dismisses it.
    ASSERT_TRUE(display.WaitForVisibleWindow(player.processId())) << "the user must be told";
    const QString message = display.VisibleWindows(player.processId()).front();
    display.XDoTool({"windowactivate", "--sync", message});
    display.XDoTool({"key", "Return"});
    ASSERT_TRUE(player.waitForFinished(EXIT_WAIT_MS));
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_TRUE(player.readAllStandardError().contains("Failed to parse XML"));
}

} // namespace
