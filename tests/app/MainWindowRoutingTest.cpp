// The main window's routing: which sender names, private messages and menu commands reach
// which operation, with the name comparisons the window promises.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QWidget>

#include "library/SongRequest.h"
#include "platform/TrayIcon.h"
#include "ui/COptionUI.h"
#include "ui/CSliderUI.h"
#include "windows/WindowProtocol.h"

namespace {

// Counts the visible top-level widgets whose object name equals the given window class name.
int VisibleWindowsOfClass(const char* className) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == className && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

void CloseWindowsOfClass(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == className) {
            // WM_CLOSE is posted, not sent, so the windows close the next time events are
            // processed.
            PostMessage(HandleFromWidget(widget), WM_CLOSE, 0, 0);
        }
    }
}

TEST_F(MainWindowTest, CloseButtonInAnyCaseRemovesTheTrayIconAndQuits) {
    // Three spellings show that the close button's name is compared ignoring case. Each click
    // removes the tray icon and posts a quit.
    for (const char* name : {"closebtn", "CloseBtn", "CLOSEBTN"}) {
        NOTIFYICONDATA icon;
        icon.hWnd = Window();
        icon.uID = ID_TRAY_ICON;
        Shell_NotifyIcon(NIM_ADD, &icon); // back after the previous name removed it
        ASSERT_TRUE(IsTrayIconShown(Window(), ID_TRAY_ICON));
        Click(name);
        EXPECT_FALSE(IsTrayIconShown(Window(), ID_TRAY_ICON)) << name;
        EXPECT_TRUE(QuitRequested()) << name;
    }
}

TEST_F(MainWindowTest, MinimiseButtonAndCloseCommandHideTheWindowOnly) {
    // Minimising only hides the window, and the tray icon stays.
    Click("MINBTN");
    EXPECT_FALSE(IsWindowVisible(Window()));
    EXPECT_TRUE(IsTrayIconShown(Window(), ID_TRAY_ICON));

    ShowWindow(Window(), SW_SHOWNORMAL);
    SendMessage(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_FALSE(IsWindowVisible(Window()));
    // QuitRequested waits up to one second, and its watchdog posts 99. False here means that
    // SC_CLOSE also only hid the window and posted no quit.
    EXPECT_FALSE(QuitRequested());

    SendMessage(Window(), WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(Window())) << "a left press on the tray icon shows the window";
}

TEST_F(MainWindowTest, TransportNamesAreComparedExactly) {
    List()->SelectItem(1);
    Click("Play"); // not the play button: nothing starts
    EXPECT_EQ(List()->GetDbCurSel(), -1);
    // The lower-case names act: play starts the selected item 1, next goes to 2 and prev goes back
    // to 1.
    Click("play");
    EXPECT_EQ(List()->GetDbCurSel(), 1) << "Play starts the selected item";
    Click("Next");
    EXPECT_EQ(List()->GetDbCurSel(), 1);
    Click("next");
    EXPECT_EQ(List()->GetDbCurSel(), 2);
    Click("PREV");
    EXPECT_EQ(List()->GetDbCurSel(), 2);
    Click("prev");
    EXPECT_EQ(List()->GetDbCurSel(), 1);
}

TEST_F(MainWindowTest, EnterAndEscapeChangeNothing) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        bool handled = false;
        // Both keys return 1 and stay unhandled, and the window stays visible with no quit.
        EXPECT_EQ(frame->MessageHandler(WM_KEYDOWN, key, 0, handled), 1);
        EXPECT_FALSE(handled);
    }
    Pump();
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_FALSE(QuitRequested());
}

TEST_F(MainWindowTest, SwitchTabShowsTheListWhenSelectedAndTheBrowserOtherwise) {
    auto* tab = static_cast<COptionUI*>(Find("SwithTab"));
    ASSERT_NE(tab, nullptr);
    tab->Selected(false, false);
    // With the tab unselected, the click hides the list panel and shows the browser layout.
    Click("SwithTab");
    EXPECT_FALSE(Find("ListPanel")->IsVisible());
    EXPECT_TRUE(Find("IeLayout")->IsVisible());
    tab->Selected(true, false);
    tab->SetName("swithtab"); // the name is compared ignoring case
    TNotifyUI click;
    click.type = "click";
    click.sender = tab;
    // The real tab is the sender, so its renamed lower-case name is what the window compares.
    // There is no pump before the checks, so the switch takes effect during Notify.
    frame->Notify(click);
    EXPECT_TRUE(Find("ListPanel")->IsVisible());
    EXPECT_FALSE(Find("IeLayout")->IsVisible());
}

TEST_F(MainWindowTest, PrivateMessagesReachTheirHandlers) {
    SongRequest request{};
    std::snprintf(request.folderName, sizeof request.folderName, "%s", LibraryStore::DEFAULT_LIST_NAME);
    std::snprintf(request.songName, sizeof request.songName, "外来");
    std::snprintf(request.url, sizeof request.url, "http://127.0.0.1:9/a.mp3");
    // A valid record is appended at once, giving four items.
    EXPECT_EQ(SendMessage(Window(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0), 0);
    EXPECT_EQ(List()->GetCount(), 4);
    SendMessage(Window(), WM_ADD_SONG, 0, 0);
    SendMessage(Window(), WM_PLAY_SONG_BY_ID, 0, 0);
    SendMessage(Window(), WM_LIST_RELOAD, reinterpret_cast<WPARAM>(""), 0);
    EXPECT_EQ(List()->GetCount(), 4) << "null records and an empty list name do nothing";

    SongRequest play{};
    // The id is given in lower case while the stored one is "ID-3", so matching by id ignores
    // case. The third track is index 2.
    std::snprintf(play.songId, sizeof play.songId, "id-3");
    SendMessage(Window(), WM_PLAY_SONG_BY_ID, reinterpret_cast<WPARAM>(&play), 0);
    EXPECT_EQ(List()->GetDbCurSel(), 2);

    CControlUI* back = Find("goback");
    SendMessage(Window(), WM_WEB_BACK_STATE, 0x10001, 0);
    EXPECT_TRUE(back->IsEnabled()) << "only the low word counts";
    // A low word of 2 disables the button, so not every nonzero low word enables it.
    SendMessage(Window(), WM_WEB_BACK_STATE, 2, 0);
    EXPECT_FALSE(back->IsEnabled());

    auto* progress = static_cast<CSliderUI*>(Find("ProgressSlider"));
    // Any nonzero wParam allows the thumb to cross the mid value, and 0 forbids it.
    SendMessage(Window(), WM_ALLOW_CROSS_MID, 1, 0);
    EXPECT_TRUE(progress->IsAllowCrossMid());
    SendMessage(Window(), WM_ALLOW_CROSS_MID, 0, 0);
    EXPECT_FALSE(progress->IsAllowCrossMid());

    // The handle is only stored and compared, never used as a window.
    const HWND someMenu = reinterpret_cast<HWND>(0x1234);
    SendMessage(Window(), WM_TRAY_NOTIFY, reinterpret_cast<WPARAM>(someMenu), TRAY_CMD_REGISTER_MENU);
    EXPECT_EQ(frame->GetTrayMenuWindow(), someMenu);
}

TEST_F(MainWindowTest, TrayCommandsStepThroughTheList) {
    // Starting from the selected item 0, play activates 0, next activates 1 and prev returns to 0.
    List()->SelectItem(0);
    SendMessage(Window(), WM_TRAY_NOTIFY, 0, TRAY_CMD_PLAY);
    EXPECT_EQ(List()->GetDbCurSel(), 0);
    SendMessage(Window(), WM_TRAY_NOTIFY, 0, TRAY_CMD_NEXT);
    EXPECT_EQ(List()->GetDbCurSel(), 1);
    SendMessage(Window(), WM_TRAY_NOTIFY, 0, TRAY_CMD_PREV);
    EXPECT_EQ(List()->GetDbCurSel(), 0);
}

TEST_F(MainWindowTest, MenuCommandsReachTheirActions) {
    // Add folder and delete folder with an item as sender, and the unknown id 4999, leave all
    // three tracks.
    MenuClick(MENU_CMD_ADD_FOLDER, 0, List()->GetItemAt(0));
    MenuClick(MENU_CMD_DEL_FOLDER, 0, List()->GetItemAt(0));
    MenuClick(4999);
    EXPECT_EQ(List()->GetCount(), 3) << "add folder, delete folder and unknown ids do nothing";

    // Removing the second item leaves two.
    MenuClick(MENU_CMD_REMOVE_SONG, 0, List()->GetItemAt(1));
    EXPECT_EQ(List()->GetCount(), 2);

    auto* volume = static_cast<CSliderUI*>(Find("VolumeSlider"));
    MenuClick(MENU_CMD_VOLUME_CHANGING, 37);
    EXPECT_EQ(volume->GetValue(), 37);
    MenuClick(MENU_CMD_VOLUME_CHANGED, 42);
    EXPECT_EQ(volume->GetValue(), 42);
    // A fresh store opened on the data file shows that the value was written to disk, not only
    // held in memory.
    LibraryStore saved;
    saved.Open(DataFile());
    EXPECT_EQ(saved.GetVolume(), 42) << "a release saves the volume";

    EXPECT_TRUE(IsTrayIconShown(Window(), ID_TRAY_ICON));
    // Exit removes the tray icon and posts a quit, as the close button does.
    MenuClick(MENU_CMD_EXIT);
    EXPECT_FALSE(IsTrayIconShown(Window(), ID_TRAY_ICON));
    EXPECT_TRUE(QuitRequested());
}

TEST_F(MainWindowTest, MenusOpenFromTheImportButtonTheTrayIconAndTheTrackItems) {
    // Each menu is closed before the next is opened, so each count starts from zero.
    Click("ImportLocalFile");
    EXPECT_EQ(VisibleWindowsOfClass("UIMenuFrame"), 1);
    CloseWindowsOfClass("UIMenuFrame");

    TNotifyUI menu;
    menu.type = "menu";
    menu.sender = List()->GetItemAt(0);
    frame->Notify(menu);
    Pump();
    EXPECT_EQ(VisibleWindowsOfClass("UIMenuFrame"), 1);
    CloseWindowsOfClass("UIMenuFrame");

    // A right-button release on the icon opens the tray menu, which registers its own window.
    SendMessage(Window(), WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(VisibleWindowsOfClass("UITrayMenuWnd"), 1);
    EXPECT_TRUE(IsWindow(frame->GetTrayMenuWindow())) << "the tray menu registers itself";
    CloseWindowsOfClass("UITrayMenuWnd");
    Pump();
}

TEST_F(MainWindowTest, ClearAsksFirstAndCancelKeepsTheList) {
    // The timer closes the confirmation window as a cancel would, while Click is still inside the
    // clear request. The list keeps its three tracks.
    QTimer::singleShot(300, [] { CloseWindowsOfClass("UICkName"); });
    Click("clear_file");
    EXPECT_EQ(List()->GetCount(), 3);
}

} // namespace
