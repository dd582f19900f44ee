#pragma once
// A window that shows "ListMusic" and routes its notifications and private messages to a
// SongListView the way the main window does, while it records what the list asks of its
// host. Real mouse input reaches the list through the window's widget.
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "TempFolder.h"
#include "library/LibraryCodec.h"
#include "library/LibraryStore.h"
#include "library/SongListView.h"
#include "platform/Messages.h"
#include "platform/Semaphore.h"
#include "platform/WindowOps.h"
#include "ui/CListUI.h"
#include "ui/CWindowWnd.h"
#include "windows/WindowProtocol.h"

// The executable's QApplication (another test of this executable may have made it).
inline QApplication* EnsureListTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return existing;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "orvane_library_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv); // lives until the process ends
}

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ListLayout(const char* file) {
    return ReadTextFile(std::string(ORVANE_TEST_DATA) + "/listview/" + file);
}

// Writes a library data file holding the document given as UTF-8 XML text.
inline void WriteLibrary(const std::string& path, const std::string& xml) {
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    WriteBytes(path, LibraryCodec::Encode(document));
}

// The library document of a data file, printed.
inline std::string ReadLibrary(const std::string& path) {
    TiXmlDocument document;
    LibraryCodec::Decode(ReadBytes(path), document);
    return LibraryCodec::Print(document);
}

// Counts the saves of the data file in a folder: every save writes a fresh temporary file
// ("<data file>.tmp-XXXXXX") and renames it onto the data file. The creations are counted
// because their names differ; the kernel merges repeated renames onto one name.
class SaveCounter {
public:
    explicit SaveCounter(const std::string& folder)
        : prefix(std::string(LibraryStore::DATA_FILE_NAME) + ".tmp") {
        fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd, folder.c_str(), IN_CREATE);
    }
    ~SaveCounter() { ::close(fd); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    // Saves since the last call.
    int Take() {
        int saves = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string_view(event->name).starts_with(prefix)) {
                    ++saves;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return saves;
    }

private:
    std::string prefix;
    int fd = -1;
};

// Receives what is posted to the tray menu window.
class RecorderWindow : public CWindowWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;

protected:
    const char* GetWindowClassName() const override { return "ListTestRecorder"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            received.push_back({message, wParam, lParam});
            return 0;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

class ListTestWindow : public CWindowWnd, public INotifyUI, public ISongListHost {
public:
    ListTestWindow(LibraryStore& store, std::string layout)
        : songList(paintManager, store, *this), layout(std::move(layout)) {}

    SongListView songList;

    // What the list asked of its host.
    std::vector<std::string> locations;
    std::vector<std::string> titles;
    Semaphore playRequest{0, 1};
    int releaseCalls = 0;
    HWND trayMenu = nullptr;
    int confirmCalls = 0;
    std::function<UINT()> confirm = [] { return IDCANCEL; };
    CControlUI* menuOwner = nullptr; // sender of the last "menu" notification

    CListUI* List() {
        return static_cast<CListUI*>(paintManager.FindControl("ListMusic")->GetInterface("List"));
    }
    CControlUI* Find(const char* name) { return paintManager.FindControl(name); }
    QWidget* Widget() const { return WidgetFromHandle(GetHWND()); }
    // Lays the window out and paints it, as its first frame would.
    void PaintNow() {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Widget(), 5000));
        Widget()->repaint();
    }

    void Notify(TNotifyUI& msg) override {
        const std::string sender = msg.sender ? msg.sender->GetName() : "";
        if (msg.type == "itemactivate") {
            songList.OnItemActivate(msg.sender);
        } else if (msg.type == "menu") {
            menuOwner = msg.sender;
        } else if (msg.type == "menuclick" && msg.wParam == MENU_CMD_REMOVE_SONG) {
            songList.RemoveSongItem(msg.sender);
        } else if (msg.type == "click" && sender == "prev") {
            songList.PlayPrevious();
        } else if (msg.type == "click" && sender == "next") {
            songList.PlayNext();
        } else if (msg.type == "click" && sender == "clear_file") {
            songList.ClearSongList();
        }
    }

    void SetPlayLocation(const char* url) override { locations.emplace_back(url); }
    void ShowPlayingTitle(const std::string& title) override {
        titles.push_back(title);
        SetWindowText(GetHWND(), title.c_str());
    }
    void ReleasePlayRequest() override {
        ++releaseCalls;
        playRequest.Release(1);
    }
    HWND GetTrayMenuWindow() const override { return trayMenu; }
    UINT ConfirmClearList() override {
        ++confirmCalls;
        return confirm();
    }

protected:
    const char* GetWindowClassName() const override { return "ListTestWindow"; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        bool handled = false;
        switch (message) {
        case WM_CREATE:
            paintManager.Init(GetHWND());
            paintManager.AttachDialog(dialogBuilder.CreateFromText(layout, nullptr, &paintManager));
            paintManager.AddNotifier(this);
            return paintManager.GetRoot() ? 0 : -1;
        case WM_ADD_SONG:
            return songList.OnAddSong(wParam, handled);
        case WM_PLAY_SONG_BY_ID:
            return songList.OnPlaySongById(wParam, handled);
        case WM_LIST_RELOAD:
            return songList.OnListReload(wParam, handled);
        default:
            break;
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }

private:
    std::string layout;
};

// A library in a temporary folder and a visible list window over it.
class SongListViewTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureListTestApp(); }

    // Opens the library from the document text (UTF-8 XML) and shows the window.
    void Start(const std::string& xml, const char* layoutFile = "ListWindow.xml") {
        WriteLibrary(folder.DataFile(), xml);
        store.Open(folder.DataFile());
        store.SetSyncOnSave(false);
        saves.Take();
        window = std::make_unique<ListTestWindow>(store, ListLayout(layoutFile));
        ASSERT_TRUE(window->Create(nullptr, "", WS_VISIBLE, 0, 0, 0, 0, 0));
    }

    // The names shown by the list's items, in order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        CListUI* list = window->List();
        for (int i = 0; i < list->GetCount(); ++i) {
            names.push_back(NameLabel(i)->GetText());
        }
        return names;
    }
    CControlUI* Item(int index) { return window->List()->GetItemAt(index); }
    CControlUI* NameLabel(int index) {
        return window->GetPaintManager().FindSubControlByName(Item(index), "songname");
    }
    std::string ItemId(int index) { return NameLabel(index)->GetUserData(); }
    std::string ItemUrl(int index) { return Item(index)->GetUserData(); }

    // The centre of a control, in the window's client coordinates.
    static QPoint Centre(const CControlUI* control) {
        const RECT& pos = control->GetPos();
        return QPoint((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    }
    void DoubleClick(CControlUI* control) {
        window->PaintNow();
        QTest::mouseDClick(window->Widget(), Qt::LeftButton, {}, Centre(control));
    }
    void Click(CControlUI* control) {
        window->PaintNow();
        QTest::mouseClick(window->Widget(), Qt::LeftButton, {}, Centre(control));
    }

    TempFolder folder;
    SaveCounter saves{folder.path.string()};
    LibraryStore store;
    std::unique_ptr<ListTestWindow> window;
};
