// The question box: its buttons in any letter case, the keys, the close command, the caption
// drag and its place over the owner, driven by real input while the box runs modally.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "ui/CControlUI.h"
#include "windows/CMsgBox.h"

namespace {

// This is the text the box must show; the tests compare the prompt label's text with it.
constexpr const char* PROMPT = "你确定要清除本列表中的文件吗？";
constexpr int WATCHDOG_MS = 5000;
// UseSkin treats this folder name specially and selects the program's own skin instead of a test
// data folder.
constexpr const char* REAL_SKIN = "skin";

class OwnerWindow : public CWindowWnd {
protected:
    const char* GetWindowClassName() const override { return "MsgBoxTestOwner"; }
};

// The box that is open now, or null.
CMsgBox* OpenBox() {
    // Finds the box by asking each top-level widget's handle for its window object; the
    // dynamic_cast skips windows that are not a CMsgBox, such as the owner.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = dynamic_cast<CMsgBox*>(TargetFromHandle(HandleFromWidget(widget)))) {
            return box;
        }
    }
    return nullptr;
}

QWidget* WidgetOf(CMsgBox* box) {
    return WidgetFromHandle(box->GetHWND());
}

CControlUI* ControlOf(CMsgBox* box, const char* name) {
    return box->GetPaintManager().FindControl(name);
}

// Centre of the control's layout rectangle in client coordinates, using integer halving: left 10
// and right 21 give x 15.
QPoint Centre(const CControlUI* control) {
    const RECT& pos = control->GetPos();
    return QPoint((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
}

void ClickControl(CMsgBox* box, const char* name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(box), 5000));
    WidgetOf(box)->repaint(); // lays the box out
    CControlUI* control = ControlOf(box, name);
    ASSERT_NE(control, nullptr) << name;
    // mouseClick sends a real press and release at the control's centre, through the box's own
    // input handling.
    QTest::mouseClick(WidgetOf(box), Qt::LeftButton, {}, Centre(control));
}

class CMsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        oldResourcePath = CPaintManagerUI::GetResourcePath();
        // Each test starts from the lower-case test skin, and TearDown restores the previous
        // resource path, so skin changes do not carry over between tests.
        UseSkin("lower");
        // The owner is 400 x 300 at (100, 100); the centring test measures the box against it.
        ASSERT_TRUE(owner.Create(nullptr, "", WS_VISIBLE, 0, 100, 100, 400, 300));
    }
    void TearDown() override {
        // A box left open by a failed test is destroyed, so the next test's OpenBox finds none.
        if (CMsgBox* box = OpenBox()) {
            DestroyWindow(box->GetHWND());
        }
        CPaintManagerUI::SetResourcePath(oldResourcePath);
    }

    // A test skin of tests/data/msgbox, or the program's own skin.
    static void UseSkin(const std::string& folder) {
        CPaintManagerUI::SetResourcePath(folder == REAL_SKIN
                                             ? std::string(ORVANE_SOURCE_DIR) + "/skin/"
                                             : std::string(ORVANE_TEST_DATA) + "/msgbox/" + folder + "/");
    }

    // Asks the question and, once the box runs modally, hands it to action. A watchdog
    // destroys a box that stays open, which ends the modal run.
    UINT AskAndThen(const std::function<void(CMsgBox*)>& action) {
        // The zero-delay timer fires inside Ask's modal run, so the box already exists when
        // OpenBox looks for it. A failed ASSERT leaves only this lambda.
        QTimer::singleShot(0, [&] {
            CMsgBox* box = OpenBox();
            ASSERT_NE(box, nullptr);
            action(box);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Destroying the box ends the modal run, so a stuck box fails the test instead of blocking
        // it; the timer stops when it goes out of scope.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the box stayed open";
            if (CMsgBox* box = OpenBox()) {
                DestroyWindow(box->GetHWND());
            }
        });
        watchdog.start(WATCHDOG_MS);
        return CMsgBox::Ask(owner.GetHWND(), PROMPT);
    }

    OwnerWindow owner;
    std::string oldResourcePath;
};

TEST_F(CMsgBoxTest, EachButtonClosesTheBoxWithItsCodeInAnyLetterCase) {
    struct Case {
        const char* skin;
        const char* button; // as the skin writes it
        const char* label;
        UINT result;
    };
    // Three skins spell the same buttons in different letter case, and the close button answers
    // IDCANCEL just as Cancel does.
    const Case cases[] = {
        {"lower", "btnok", "msgtip", IDOK},
        {"lower", "btncancel", "msgtip", IDCANCEL},
        {"lower", "closebtn", "msgtip", IDCANCEL},
        {"mixedcase", "BTNOK", "MsgTip", IDOK},
        {"mixedcase", "BtnCancel", "MsgTip", IDCANCEL},
        {"mixedcase", "CloseBtn", "MsgTip", IDCANCEL},
        {REAL_SKIN, "btnok", "msgtip", IDOK},
        {REAL_SKIN, "btncancel", "msgtip", IDCANCEL},
        {REAL_SKIN, "closebtn", "msgtip", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.button);
        UseSkin(c.skin);
        HWND boxWindow = nullptr;
        std::string shown;
        const UINT result = AskAndThen([&](CMsgBox* box) {
            boxWindow = box->GetHWND();
            // The prompt text is read before the click, because a button press destroys the box
            // and its controls.
            shown = ControlOf(box, c.label)->GetText();
            ClickControl(box, c.button);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, PROMPT);
        // The handle captured during the run must no longer be a window: the button destroyed the
        // box, not just hid it.
        EXPECT_FALSE(IsWindow(boxWindow));
    }
}

TEST_F(CMsgBoxTest, EnterAndOtherControlsLeaveTheBoxOpen) {
    bool stillOpen = false;
    const UINT result = AskAndThen([&](CMsgBox* box) {
        const HWND boxWindow = box->GetHWND();
        ClickControl(box, "other");
        ClickControl(box, "msgtip");
        QTest::keyClick(WidgetOf(box), Qt::Key_Return);
        // Lets the clicks and the Return key be handled before checking that the same box is still
        // the open one.
        QCoreApplication::processEvents();
        stillOpen = IsWindow(boxWindow) && OpenBox() == box;
        ClickControl(box, "btnok");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDOK);
}

TEST_F(CMsgBoxTest, ASkinWithoutPromptLabelStillAsks) {
    UseSkin("notip");
    // A skin without the msgtip label still gives a working box, and both closing buttons keep
    // their answers.
    EXPECT_EQ(AskAndThen([](CMsgBox* box) { ClickControl(box, "btnok"); }), IDOK);
    EXPECT_EQ(AskAndThen([](CMsgBox* box) { ClickControl(box, "closebtn"); }), IDCANCEL);
}

TEST_F(CMsgBoxTest, ASkinThatCannotBeBuiltAnswersCancelAtOnce) {
#ifndef NDEBUG
    // In builds with assertions the missing layout would halt the run, so this case runs only when
    // NDEBUG is defined.
    GTEST_SKIP() << "development builds stop at the layout assertion";
#endif
    // A missing layout makes Ask answer IDCANCEL without ever showing a window.
    UseSkin("no-such-folder");
    EXPECT_EQ(CMsgBox::Ask(owner.GetHWND(), PROMPT), IDCANCEL);
    EXPECT_EQ(OpenBox(), nullptr);
}

// Escape and the window manager's close end the program: the quit request ends the modal
// run (and the message loop around it) without confirming.
TEST_F(CMsgBoxTest, EscapeAndTheCloseCommandAskTheProgramToQuit) {
    const std::function<void(CMsgBox*)> actions[] = {
        [](CMsgBox* box) { QTest::keyClick(WidgetOf(box), Qt::Key_Escape); },
        [](CMsgBox* box) { SendMessage(box->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (const auto& action : actions) {
        UINT result = IDOK;
        // AskAndThen itself starts from a timer inside RunMessageLoop, so the quit request has an
        // outer loop to end; the outer watchdog's code 1 marks a box that never asked to quit.
        QTimer::singleShot(0, [&] { result = AskAndThen(action); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "no quit request";
            PostQuitMessage(1);
        });
        watchdog.start(WATCHDOG_MS);
        EXPECT_EQ(RunMessageLoop(), 0);
        // A modal run ended by the quit request answers IDCANCEL.
        EXPECT_EQ(result, IDCANCEL);
        if (CMsgBox* box = OpenBox()) {
            DestroyWindow(box->GetHWND());
        }
    }
}

TEST_F(CMsgBoxTest, TheCaptionDragsAndTheBoxSitsOverItsOwner) {
    RECT ownerRect{};
    RECT boxRect{};
    LRESULT overTitle = 0;
    LRESULT overButton = 0;
    LRESULT belowCaption = 0;
    AskAndThen([&](CMsgBox* box) {
        GetWindowRect(owner.GetHWND(), &ownerRect);
        GetWindowRect(box->GetHWND(), &boxRect);
        // Repainting lays out the controls so their positions are real before the hit-test points
        // are computed.
        WidgetOf(box)->repaint();
        const auto hitTest = [box](const char* name) {
            const QPoint centre = Centre(ControlOf(box, name));
            POINT screen{centre.x(), centre.y()};
            ClientToScreen(box->GetHWND(), &screen);
            // WM_NCHITTEST takes screen coordinates in lParam, so each control's client centre is
            // converted first.
            return SendMessage(box->GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        };
        overTitle = hitTest("title");
        overButton = hitTest("closebtn");
        belowCaption = hitTest("msgtip");
        // Cancel closes the box, which lets AskAndThen return with the measurements taken.
        ClickControl(box, "btncancel");
    });
    EXPECT_EQ(overTitle, HTCAPTION);
    EXPECT_EQ(overButton, HTCLIENT);
    EXPECT_EQ(belowCaption, HTCLIENT);
    // Centres agree within one pixel because halving odd sums truncates; for example, owner edges
    // 100 and 500 centre at 300.
    EXPECT_NEAR((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    // With the lower test skin the box is expected to be 320 pixels wide.
    EXPECT_EQ(boxRect.right - boxRect.left, 320);
}

} // namespace
