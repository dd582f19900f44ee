// The popup menu: where it opens near the screen's edges, the command each item name
// delivers (in any letter case) and with which sender, and how it closes: by a click, by
// losing the focus, and Escape asking the program to quit.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "tests/windows/PopupTestFixture.h"
#include "ui/CControlUI.h"
#include "windows/CMenuWnd.h"
#include "windows/WindowProtocol.h"

namespace {

// These sizes must match the test skin, because the placement cases compute their expected corners
// from them.
constexpr const char* TEST_MENU = "menu.xml"; // 160 x 180, rows of 20 pixels
constexpr int MENU_WIDTH = 160;
constexpr int MENU_HEIGHT = 180;
constexpr int WAIT_MS = 2000;

// The window that opens the menus: it records the notifications and messages it gets.
class MenuOwner : public CWindowWnd, public INotifyUI {
public:
    // One recorded menuclick; sender is compared by pointer against the owner's opener control.
    struct Received {
        std::string type;
        CControlUI* sender;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Received> notifications;
    std::vector<WPARAM> ncActivations;
    int notificationsDuringHandler = 0;

    // Only menuclick notifications are kept, so an empty list in the tests means no menu command
    // arrived.
    void Notify(TNotifyUI& msg) override {
        if (msg.type == "menuclick") {
            notifications.push_back({msg.type, msg.sender, msg.wParam, msg.lParam});
        }
    }
    CControlUI* Opener() { return paintManager.FindControl("opener"); }

protected:
    const char* GetWindowClassName() const override { return "MenuTestOwner"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) {
            paintManager.Init(GetHWND());
            paintManager.AttachDialog(dialogBuilder.Create("owner.xml", nullptr, nullptr, &paintManager));
            paintManager.AddNotifier(this);
            return 0;
        }
        // Recorded before the paint manager sees it; a wParam of TRUE asks the owner to draw its
        // frame active.
        if (message == WM_NCACTIVATE) {
            ncActivations.push_back(wParam);
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

class CMenuWndTest : public PopupTestFixture<MenuOwner, CMenuWnd> {
protected:
    // Opens a menu for the owner's "opener" control; keeps its handle.
    void Open(int x, int y, const char* skin = TEST_MENU) {
        // The test keeps only the popup's handle and ends each menu through DestroyWindow; the
        // opener set here is the sender that owner-bound items report.
        auto* popup = new CMenuWnd();
        popup->SetOwnerControl(owner.Opener());
        popup->ShowMenuAt(&owner.GetPaintManager(), x, y, skin);
        menu = popup->GetHWND();
        ASSERT_TRUE(IsWindow(menu));
    }
};

// Each axis is handled on its own: the menu opens at the point while it fits, and flips to the
// point's other side once it would overrun the screen by even one pixel.
TEST_F(CMenuWndTest, OpensAtThePointOrFlipsAwayFromTheScreenEdge) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 2 * MENU_WIDTH);
    ASSERT_GT(screenHeight, 2 * MENU_HEIGHT);
    struct Case {
        int x, y;
        int left, top;
    };
    // On a screen 1920 wide edgeX is 1760: x = 1760 keeps left 1760, and x = 1761 flips to 1761 -
    // 160 = 1601.
    const int edgeX = screenWidth - MENU_WIDTH;   // the right edge exactly at the screen's
    const int edgeY = screenHeight - MENU_HEIGHT; // the bottom edge exactly at the screen's
    const Case cases[] = {
        {20, 30, 20, 30},
        {edgeX, 30, edgeX, 30},
        {edgeX + 1, 30, edgeX + 1 - MENU_WIDTH, 30},
        {20, edgeY, 20, edgeY},
        {20, edgeY + 1, 20, edgeY + 1 - MENU_HEIGHT},
        {edgeX + 1, edgeY + 1, edgeX + 1 - MENU_WIDTH, edgeY + 1 - MENU_HEIGHT},
        {screenWidth - 1, screenHeight - 1, screenWidth - 1 - MENU_WIDTH, screenHeight - 1 - MENU_HEIGHT},
    };
    // Every case opens a fresh menu and destroys it, so one placement cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        Open(c.x, c.y);
        RECT rc{};
        GetWindowRect(menu, &rc);
        EXPECT_EQ(rc.left, c.left);
        EXPECT_EQ(rc.top, c.top);
        EXPECT_EQ(rc.right - rc.left, MENU_WIDTH);
        EXPECT_EQ(rc.bottom - rc.top, MENU_HEIGHT);
        EXPECT_TRUE(IsWindowVisible(menu));
        DestroyWindow(menu);
    }
}

TEST_F(CMenuWndTest, TheOwnerKeepsItsActiveLookWhileTheMenuIsOpen) {
    owner.ncActivations.clear();
    Open(100, 100);
    ASSERT_FALSE(owner.ncActivations.empty());
    // Only the first WM_NCACTIVATE is checked; opening the menu must not tell the owner to draw
    // itself inactive.
    EXPECT_EQ(owner.ncActivations.front(), WPARAM{TRUE});
}

TEST_F(CMenuWndTest, EachItemDeliversItsCommandLaterWithTheRightSender) {
    struct Case {
        const char* item; // as the test skin writes it
        WPARAM command;
        bool withOwner;
    };
    // The item names differ in letter case from the command names, so matching has to ignore case.
    // Only the folder and song commands carry the opener as sender.
    const Case cases[] = {
        {"MENU_EXIT", MENU_CMD_EXIT, false},
        {"Menu_About", MENU_CMD_ABOUT, false},
        {"importlocalfile", MENU_CMD_IMPORT_FILE, false},
        {"IMPORTLOCALDIR", MENU_CMD_IMPORT_DIR, false},
        {"AddFolder", MENU_CMD_ADD_FOLDER, true},
        {"DelFolder", MENU_CMD_DEL_FOLDER, true},
        {"removesong", MENU_CMD_REMOVE_SONG, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        owner.notifications.clear();
        Open(100, 100);
        ClickMenuControl(c.item);
        // Hidden at once; the command comes from the owner's own message processing.
        EXPECT_FALSE(IsWindowVisible(menu));
        EXPECT_TRUE(owner.notifications.empty());
        // Pumps until the delayed command lands; the size check that follows rules out a
        // duplicate.
        PumpEventsUntil([&] { return !owner.notifications.empty(); });
        ASSERT_EQ(owner.notifications.size(), 1u);
        EXPECT_EQ(owner.notifications[0].wParam, c.command);
        EXPECT_EQ(owner.notifications[0].lParam, 0);
        EXPECT_EQ(owner.notifications[0].sender, c.withOwner ? owner.Opener() : nullptr);
        // Settling further catches a second, later delivery of the same command.
        SettleEvents();
        EXPECT_EQ(owner.notifications.size(), 1u);
        // The menu may already be destroyed after the click, so it is destroyed here only while
        // its handle is still a window.
        if (IsWindow(menu)) {
            DestroyWindow(menu);
        }
    }
}

// An item name the menu does not know and a control that is not an item both hide the menu, and no
// menuclick ever reaches the owner.
TEST_F(CMenuWndTest, AnUnknownItemOrAPlainClickHidesTheMenuWithoutACommand) {
    for (const char* control : {"unknown_item", "plain"}) {
        SCOPED_TRACE(control);
        owner.notifications.clear();
        Open(100, 100);
        ClickMenuControl(control);
        EXPECT_FALSE(IsWindowVisible(menu));
        SettleEvents();
        EXPECT_TRUE(owner.notifications.empty());
        if (IsWindow(menu)) {
            DestroyWindow(menu);
        }
    }
}

TEST_F(CMenuWndTest, LosingTheFocusToAnotherWindowClosesTheMenuWithoutACommand) {
    Open(100, 100);
    // When wParam, the window gaining the focus, is the menu itself, the focus counts as staying
    // inside and the menu survives.
    SendMessage(menu, WM_KILLFOCUS, reinterpret_cast<WPARAM>(menu), 0);
    SettleEvents();
    EXPECT_TRUE(IsWindow(menu)) << "the focus stayed within the menu";

    // Focus moving to the owner closes the menu asynchronously, so events are pumped before the
    // check.
    SendMessage(menu, WM_KILLFOCUS, reinterpret_cast<WPARAM>(owner.GetHWND()), 0);
    PumpEventsUntil([&] { return !IsWindow(menu); });
    EXPECT_FALSE(IsWindow(menu));
    SettleEvents();
    EXPECT_TRUE(owner.notifications.empty());
}

TEST_F(CMenuWndTest, ActivatingTheOwnerClosesTheMenu) {
    Open(100, 100);
    // The menu must become the active window first, or activating the owner would prove nothing.
    PumpEventsUntil([&] { return QApplication::activeWindow() == MenuWidget(); });
    ASSERT_EQ(QApplication::activeWindow(), MenuWidget()) << "the menu did not become the active window";
    // Activating the owner is the only step here; no focus message is sent to the menu directly.
    SetForegroundWindow(owner.GetHWND());
    PumpEventsUntil([&] { return !IsWindow(menu); });
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_TRUE(owner.notifications.empty());
}

// Escape and the close command end the program's message loop.
TEST_F(CMenuWndTest, EscapeAndTheCloseCommandAskTheProgramToQuit) {
    const std::function<void()> actions[] = {
        [this] { QTest::keyClick(MenuWidget(), Qt::Key_Escape); },
        [this] { SendMessage(menu, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (const auto& action : actions) {
        Open(100, 100);
        // The zero-delay timer fires the action inside RunMessageLoop, so the quit request has a
        // running loop to end.
        QTimer::singleShot(0, action);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the menu never asks to quit, the watchdog ends the loop with code 1, which fails the
        // check below.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "no quit request";
            PostQuitMessage(1);
        });
        watchdog.start(WAIT_MS);
        // RunMessageLoop returns the quit code: 0 comes from the menu's request, and 1 comes from
        // the watchdog.
        EXPECT_EQ(RunMessageLoop(), 0);
        DestroyWindow(menu);
    }
}

TEST_F(CMenuWndTest, EnterChangesNothing) {
    Open(100, 100);
    // Return is ignored: the menu stays shown and sends nothing.
    QTest::keyClick(MenuWidget(), Qt::Key_Return);
    SettleEvents();
    EXPECT_TRUE(IsWindowVisible(menu));
    EXPECT_TRUE(owner.notifications.empty());
}

TEST_F(CMenuWndTest, WithoutAnOwnerManagerNoWindowIsMade) {
    CMenuWnd popup;
    // With no owner paint manager, ShowMenuAt makes no window and the handle stays null.
    popup.ShowMenuAt(nullptr, 10, 10, TEST_MENU);
    EXPECT_EQ(popup.GetHWND(), nullptr);
}

// The program's own skins: the import choice and the track menu deliver their commands.
TEST_F(CMenuWndTest, TheProgramsMenusDeliverTheirCommands) {
    // Resources now load from the program's own skin folder, so IMPORT_MENU and TRACK_MENU resolve
    // there.
    CPaintManagerUI::SetResourcePath(std::string(ORVANE_SOURCE_DIR) + "/skin/");
    struct Case {
        const char* skin;
        const char* item;
        WPARAM command;
        bool withOwner;
    };
    // The item names are written here as the program's skins write them.
    const Case cases[] = {
        {CMenuWnd::IMPORT_MENU, "ImportLocalFile", MENU_CMD_IMPORT_FILE, false},
        {CMenuWnd::IMPORT_MENU, "ImportLocalDir", MENU_CMD_IMPORT_DIR, false},
        {CMenuWnd::TRACK_MENU, "RemoveSong", MENU_CMD_REMOVE_SONG, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.item);
        owner.notifications.clear();
        Open(100, 100, c.skin);
        ClickMenuControl(c.item);
        PumpEventsUntil([&] { return !owner.notifications.empty(); });
        ASSERT_EQ(owner.notifications.size(), 1u);
        EXPECT_EQ(owner.notifications[0].wParam, c.command);
        EXPECT_EQ(owner.notifications[0].sender, c.withOwner ? owner.Opener() : nullptr);
        if (IsWindow(menu)) {
            DestroyWindow(menu);
        }
    }
}

} // namespace
