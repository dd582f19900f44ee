// The tray menu: its first state from the main window (volume, Play or Pause), where it
// opens, the commands its buttons post and its slider and rows send, how it follows the
// player's events, and that it registers itself with the main window.
#include <QApplication>
#include <QTest>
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
#include "ui/CSliderUI.h"
#include "windows/CTrayMenuWnd.h"
#include "windows/WindowProtocol.h"

namespace {

// The skin's slider starts at 80, and the menu keeps that value when it is given no volume.
constexpr const char* TEST_MENU = "tray.xml"; // 160 x 120, volume 80
constexpr int MENU_WIDTH = 160;
constexpr int MENU_HEIGHT = 120;

// The main window's stand-in: records "menuclick" notifications (and whether they came
// while the menu's handler still ran) and the tray messages posted to it.
class TrayOwner : public CWindowWnd, public INotifyUI {
public:
    struct Notification {
        CControlUI* sender;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct TrayMessage {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Notification> notifications;
    std::vector<TrayMessage> trayMessages;

    // Only menuclick notifications are kept, so the tray commands, which arrive as WM_TRAY_NOTIFY,
    // are checked separately.
    void Notify(TNotifyUI& msg) override {
        if (msg.type == "menuclick") {
            notifications.push_back({msg.sender, msg.wParam, msg.lParam});
        }
    }

protected:
    const char* GetWindowClassName() const override { return "TrayTestOwner"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) {
            paintManager.Init(GetHWND());
            paintManager.AttachDialog(dialogBuilder.Create("owner.xml", nullptr, nullptr, &paintManager));
            paintManager.AddNotifier(this);
            return 0;
        }
        // Tray messages are recorded and answered here and never reach the paint manager.
        if (message == WM_TRAY_NOTIFY) {
            trayMessages.push_back({wParam, lParam});
            return 0;
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

class CTrayMenuWndTest : public PopupTestFixture<TrayOwner, CTrayMenuWnd> {
protected:
    // A volume of -1 keeps the skin's slider value, and playVisible chooses whether Play or Pause
    // shows; both are set before ShowMenuAt builds the menu.
    void Open(int x = 400, int y = 300, int volume = -1, bool playVisible = true,
              const char* skin = TEST_MENU) {
        auto* popup = new CTrayMenuWnd();
        popup->SetVolumeValue(volume);
        popup->SetPlayVisible(playVisible);
        popup->ShowMenuAt(&owner.GetPaintManager(), x, y, skin);
        menu = popup->GetHWND();
        ASSERT_TRUE(IsWindow(menu));
        // Opening posts a registration message to the owner; settling lets it arrive, and clearing
        // it leaves only the messages a test provokes.
        SettleEvents(); // the registration
        owner.trayMessages.clear();
    }
    // The named control must exist in the skin, since its pointer is used directly.
    bool Shows(const char* name) const { return MenuControl(name)->IsVisible(); }
};

TEST_F(CTrayMenuWndTest, StartsFromTheMainWindowsVolumeAndPlayState) {
    struct Case {
        int volume;
        bool playVisible;
        int sliderValue;
    };
    // A volume of -1 means none was given, so the slider keeps the skin's 80. For example, {37,
    // true} shows 37 with Play visible and Pause hidden.
    const Case cases[] = {{37, true, 37}, {0, false, 0}, {-1, true, 80}, {-1, false, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " play " << c.playVisible);
        Open(400, 300, c.volume, c.playVisible);
        EXPECT_EQ(static_cast<CSliderUI*>(MenuControl("TrayVolumeSlider"))->GetValue(), c.sliderValue);
        EXPECT_EQ(Shows("Play"), c.playVisible);
        EXPECT_EQ(Shows("Pause"), !c.playVisible);
        DestroyWindow(menu);
    }
}

TEST_F(CTrayMenuWndTest, RegistersItselfWithTheMainWindow) {
    // Opened without Open, because Open clears the registration; the message carries the menu's
    // handle in wParam and the register command in lParam.
    auto* popup = new CTrayMenuWnd();
    popup->ShowMenuAt(&owner.GetPaintManager(), 400, 300, TEST_MENU);
    menu = popup->GetHWND();
    PumpEventsUntil([&] { return !owner.trayMessages.empty(); });
    ASSERT_EQ(owner.trayMessages.size(), 1u);
    EXPECT_EQ(owner.trayMessages[0].wParam, reinterpret_cast<WPARAM>(menu));
    EXPECT_EQ(owner.trayMessages[0].lParam, TRAY_CMD_REGISTER_MENU);
}

// Its bottom-right corner lies 30 pixels right of and below the point; near the top or
// left edge it is kept on the screen, and a point off the primary screen is not clamped.
TEST_F(CTrayMenuWndTest, OpensUpAndLeftOfThePointAndStaysOnTheScreen) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 2 * MENU_WIDTH);
    ASSERT_GT(screenHeight, 2 * MENU_HEIGHT);
    struct Case {
        int x, y;
        int left, top;
    };
    // At (400, 300) the corner is (430, 330), so left = 270 and top = 210. At (10, 10) the sums
    // -120 and -80 are clamped to 0. At the screen's last pixel the menu ends flush with the right
    // and bottom edges, and the point beyond the screen keeps the plain +30 sum.
    const Case cases[] = {
        {400, 300, 400 + 30 - MENU_WIDTH, 300 + 30 - MENU_HEIGHT},
        {screenWidth - 1, screenHeight - 1, screenWidth - MENU_WIDTH, screenHeight - MENU_HEIGHT},
        {10, 10, 0, 0},
        {screenWidth - 5, 5, screenWidth - MENU_WIDTH, 0},
        {screenWidth + 200, screenHeight + 100, screenWidth + 230 - MENU_WIDTH,
         screenHeight + 130 - MENU_HEIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        Open(c.x, c.y);
        RECT rc{};
        GetWindowRect(menu, &rc);
        EXPECT_EQ(rc.left, c.left);
        EXPECT_EQ(rc.top, c.top);
        EXPECT_EQ(rc.right - rc.left, MENU_WIDTH);
        EXPECT_EQ(rc.bottom - rc.top, MENU_HEIGHT);
        DestroyWindow(menu);
    }
}

TEST_F(CTrayMenuWndTest, TransportButtonsPostTheirCommandAndLeaveTheMenuOpen) {
    struct Case {
        const char* button; // as the test skin writes it
        bool playVisible;
        LPARAM command;
    };
    // The button names vary in letter case. Pause is clickable only when Play is hidden, so its
    // case opens with playVisible false.
    const Case cases[] = {
        {"Play", true, TRAY_CMD_PLAY},
        {"Pause", false, TRAY_CMD_PAUSE},
        {"PREV", true, TRAY_CMD_PREV},
        {"next", true, TRAY_CMD_NEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Open(400, 300, -1, c.playVisible);
        ClickMenuControl(c.button);
        PumpEventsUntil([&] { return !owner.trayMessages.empty(); });
        ASSERT_EQ(owner.trayMessages.size(), 1u);
        // Transport commands are posted with wParam 0 and the command in lParam, and they are not
        // menuclick notifications.
        EXPECT_EQ(owner.trayMessages[0].wParam, 0u);
        EXPECT_EQ(owner.trayMessages[0].lParam, c.command);
        EXPECT_TRUE(IsWindowVisible(menu));
        EXPECT_TRUE(owner.notifications.empty());
        DestroyWindow(menu);
    }
}

TEST_F(CTrayMenuWndTest, RowsHideTheMenuAndOnlyExitAndAboutSendACommandLater) {
    struct Case {
        const char* row;
        std::vector<WPARAM> commands;
    };
    // RemoveSong is a row in the test skin and hides the menu like any row, but the tray menu
    // sends no command for it.
    const Case cases[] = {
        {"Menu_Exit", {MENU_CMD_EXIT}},
        {"MENU_ABOUT", {MENU_CMD_ABOUT}},
        {"RemoveSong", {}}, // a popup menu's command, not the tray menu's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        owner.notifications.clear();
        Open();
        ClickMenuControl(c.row);
        EXPECT_FALSE(IsWindowVisible(menu));
        // As with the popup menu, nothing arrives during the click itself.
        EXPECT_TRUE(owner.notifications.empty());
        SettleEvents();
        std::vector<WPARAM> commands;
        for (const auto& notification : owner.notifications) {
            commands.push_back(notification.wParam);
            EXPECT_EQ(notification.sender, nullptr);
            EXPECT_EQ(notification.lParam, 0);
        }
        // Comparing whole vectors checks the command and also that exactly one, or none, arrived.
        EXPECT_EQ(commands, c.commands);
        if (IsWindow(menu)) {
            DestroyWindow(menu);
        }
    }
}

// The main window's volume follows the slider while the menu's handler runs.
TEST_F(CTrayMenuWndTest, TheVolumeSliderSendsItsValueAtOnce) {
    Open(400, 300, 50);
    auto* slider = static_cast<CSliderUI*>(MenuControl("TrayVolumeSlider"));
    struct Case {
        const char* type;
        int value;
        WPARAM command;
    };
    const Case cases[] = {{"valuechanging", 64, MENU_CMD_VOLUME_CHANGING},
                          {"valuechanged", 12, MENU_CMD_VOLUME_CHANGED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        owner.notifications.clear();
        slider->SetValue(c.value);
        // SendNotify drives the menu's handler directly, without the mouse. The owner is notified
        // before it returns, so the check needs no pumping.
        Menu()->GetPaintManager().SendNotify(slider, c.type);
        ASSERT_EQ(owner.notifications.size(), 1u);
        EXPECT_EQ(owner.notifications[0].wParam, c.command);
        // lParam carries the slider's value, for example 64 for valuechanging.
        EXPECT_EQ(owner.notifications[0].lParam, c.value);
        EXPECT_EQ(owner.notifications[0].sender, nullptr);
    }
    // The same notifications from another control send nothing.
    owner.notifications.clear();
    // A value notification from any control other than the slider is ignored.
    Menu()->GetPaintManager().SendNotify(MenuControl("Play"), "valuechanged");
    SettleEvents();
    EXPECT_TRUE(owner.notifications.empty());
}

TEST_F(CTrayMenuWndTest, ARealClickOnTheSliderSetsTheVolume) {
    Open(400, 300, 0);
    MenuWidget()->repaint();
    CControlUI* slider = MenuControl("TrayVolumeSlider");
    const RECT& pos = slider->GetPos();
    // Clicking 2 pixels inside the slider's right end should set a value near its top; it must
    // exceed 90 and match the slider's own value.
    QTest::mouseClick(MenuWidget(), Qt::LeftButton, {}, QPoint(pos.right - 2, (pos.top + pos.bottom) / 2));
    // Checked without pumping, because the click's handling notifies the owner synchronously.
    ASSERT_FALSE(owner.notifications.empty());
    EXPECT_EQ(owner.notifications.back().wParam, MENU_CMD_VOLUME_CHANGED);
    EXPECT_EQ(owner.notifications.back().lParam, static_cast<CSliderUI*>(slider)->GetValue());
    EXPECT_GT(owner.notifications.back().lParam, 90);
}

TEST_F(CTrayMenuWndTest, PlayAndPauseFollowThePlayersEvents) {
    Open(400, 300, -1, true);
    struct Step {
        LPARAM event;
        bool playShown;
    };
    // PLAYING hides Play. POSITION and LENGTH leave the buttons as they were. PAUSED, ENDED and
    // STOPPED show Play again, and OPEN_FAILED leaves it shown.
    const Step steps[] = {
        {PLAYER_EVENT_PLAYING, false}, {PLAYER_EVENT_POSITION, false}, {PLAYER_EVENT_PAUSED, true},
        {PLAYER_EVENT_PLAYING, false}, {PLAYER_EVENT_LENGTH, false},   {PLAYER_EVENT_ENDED, true},
        {PLAYER_EVENT_PLAYING, false}, {PLAYER_EVENT_STOPPED, true},   {PLAYER_EVENT_OPEN_FAILED, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "event " << step.event);
        // Events reach the menu itself as posted WM_PLAYER_EVENT messages with the event in
        // lParam, so each one needs settling before the check.
        PostMessage(menu, WM_PLAYER_EVENT, 0, step.event);
        SettleEvents();
        EXPECT_EQ(Shows("Play"), step.playShown);
        EXPECT_EQ(Shows("Pause"), !step.playShown);
    }
}

TEST_F(CTrayMenuWndTest, LosingTheFocusClosesTheMenu) {
    Open();
    // Focus moving to the owner closes the menu asynchronously, so events are pumped until the
    // handle is gone.
    SendMessage(menu, WM_KILLFOCUS, reinterpret_cast<WPARAM>(owner.GetHWND()), 0);
    PumpEventsUntil([&] { return !IsWindow(menu); });
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_TRUE(owner.notifications.empty());
}

// The program's own tray skin has what the menu uses.
TEST_F(CTrayMenuWndTest, TheProgramsTrayMenuHasItsControls) {
    CPaintManagerUI::SetResourcePath(std::string(ORVANE_SOURCE_DIR) + "/skin/");
    // With volume 42 and playVisible false, the program skin must show 42 on the slider and Pause
    // instead of Play.
    Open(400, 300, 42, false, CTrayMenuWnd::SKIN_FILE);
    for (const char* name :
         {"Play", "Pause", "Prev", "Next", "TrayVolumeSlider", "menu_exit", "menu_about"}) {
        EXPECT_NE(MenuControl(name), nullptr) << name;
    }
    EXPECT_EQ(static_cast<CSliderUI*>(MenuControl("TrayVolumeSlider"))->GetValue(), 42);
    EXPECT_FALSE(Shows("Play"));
    EXPECT_TRUE(Shows("Pause"));
    // The program skin's exit row is written menu_exit in lower case, and it still delivers
    // MENU_CMD_EXIT later.
    ClickMenuControl("menu_exit");
    PumpEventsUntil([&] { return !owner.notifications.empty(); });
    ASSERT_EQ(owner.notifications.size(), 1u);
    EXPECT_EQ(owner.notifications[0].wParam, MENU_CMD_EXIT);
}

} // namespace
