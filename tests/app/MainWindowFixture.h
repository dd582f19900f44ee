#pragma once
// A real main window built from the program's own skin, with a private data folder and a
// library of three local tracks. Windows are hidden, never destroyed, after each test: the
// player thread keeps using the window's player state until the process ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "app/CVoradAde.h"
#include "library/LibraryStore.h"
#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "ui/CListUI.h"

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        CPaintManagerUI::SetResourcePath(std::string(ORVANE_BIN_DIR) + "/skin");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        WriteLibrary();
        frame = new CVoradAde();
        frame->SetSkinPath(CVoradAde::SKIN_FILE);
        frame->Create(nullptr, "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0);
        ASSERT_TRUE(frame->HasLayout());
        ShowWindow(Window(), SW_SHOWNORMAL);
        Pump();
    }

    void TearDown() override {
        if (frame != nullptr && IsWindow(Window())) {
            ShowWindow(Window(), SW_HIDE);
        }
        Pump();
    }

    HWND Window() const { return frame->GetHWND(); }
    CPaintManagerUI& Manager() { return frame->GetPaintManager(); }
    CControlUI* Find(const char* name) { return Manager().FindControl(name); }
    CListUI* List() { return static_cast<CListUI*>(Find("ListMusic")); }
    std::string DataFile() const {
        return data.path().toStdString() + "/" + LibraryStore::DATA_FOLDER_NAME + "/" +
               LibraryStore::DATA_FILE_NAME;
    }

    static void Pump(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Whether a quit request is waiting: the message loop then returns at once with 0.
    static bool QuitRequested() {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { PostQuitMessage(99); });
        watchdog.start(1000);
        const int code = RunMessageLoop();
        watchdog.stop();
        return code == 0;
    }

    // A click as the skin's button of that name would send it.
    void Click(const char* senderName) {
        CControlUI* sender = Find(senderName);
        CControlUI stand;
        if (sender == nullptr || sender->GetName() != senderName) {
            stand.SetName(senderName);
            sender = &stand;
        }
        TNotifyUI msg;
        msg.type = "click";
        msg.sender = sender;
        frame->Notify(msg);
        Pump();
    }

    void MenuClick(WPARAM command, LPARAM value = 0, CControlUI* sender = nullptr) {
        TNotifyUI msg;
        msg.type = "menuclick";
        msg.sender = sender;
        msg.wParam = command;
        msg.lParam = value;
        frame->Notify(msg);
        Pump();
    }

    CVoradAde* frame = nullptr;
    QTemporaryDir data;

private:
    void WriteLibrary() {
        const std::string folder = data.path().toStdString() + "/" + LibraryStore::DATA_FOLDER_NAME;
        QDir().mkpath(QString::fromStdString(folder));
        LibraryStore store;
        store.SetSyncOnSave(false);
        store.Open(folder + "/" + LibraryStore::DATA_FILE_NAME);
        const std::string audio = std::string(ORVANE_TEST_DATA) + "/audio/";
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, "第一章", audio + "cbr440.mp3", "ID-1");
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, "第二章", audio + "vbr660.mp3", "ID-2");
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, "第三章", audio + "notag550.mp3", "ID-3");
        store.Save();
    }
};
