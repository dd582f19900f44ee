// The import as the user runs it: the real folder chooser and open-file dialog, the real
// progress dialog running modally while the worker adds the songs to a real list and
// library, and what a quit request or an early close of the dialog leaves behind.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "SongListViewFixture.h"
#include "library/CImportLocalFilePrgDlg.h"
#include "library/LocalImport.h"
#include "library/SongRequest.h"
#include "windows/CMsgBox.h"

namespace {

constexpr int WATCHDOG_MS = 15000;

// The list window of the list view's tests, also counting what the import sends it and
// the saves of the data file that follow.
class ImportTestWindow : public ListTestWindow {
public:
    ImportTestWindow(LibraryStore& store, std::string layout, SaveCounter& saveCounter)
        : ListTestWindow(store, std::move(layout)), saveCounter(saveCounter) {}
    std::vector<int> saveFlags; // saveNow of each WM_ADD_SONG
    int reloads = 0;
    int saves = 0;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ADD_SONG && wParam != 0) {
            saveFlags.push_back(reinterpret_cast<const SongRequest*>(wParam)->saveNow);
        } else if (message == WM_LIST_RELOAD) {
            ++reloads;
        }
        const LRESULT result = ListTestWindow::HandleMessage(message, wParam, lParam);
        // Read at once: the kernel merges a rename event into an unread one just like it.
        saves += saveCounter.Take();
        return result;
    }

private:
    SaveCounter& saveCounter;
};

template <typename T> T* OpenWindowOf() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<T*>(TargetFromHandle(HandleFromWidget(widget)))) {
            return window;
        }
    }
    return nullptr;
}

// QFileDialog makes accept protected; QDialog's public one is the same virtual call.
void Accept(QFileDialog* dialog) {
    static_cast<QDialog*>(dialog)->accept();
}

// Goes to the folder and types the name, as the user would (selectFile leaves a focused
// name field alone).
void PickFile(QFileDialog* dialog, const std::string& folder, const std::string& name) {
    dialog->setDirectory(QString::fromStdString(folder));
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameField, nullptr);
    nameField->setText(QString::fromStdString(name));
    Accept(dialog);
}

// Answers the next file dialog once it shows.
void AnswerFileDialog(std::function<void(QFileDialog*)> answer) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
                return;
            }
        }
    });
    poll->start(10);
}

class LocalImportFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureListTestApp();
        oldResourcePath = CPaintManagerUI::GetResourcePath();
        CPaintManagerUI::SetResourcePath(std::string(ORVANE_SOURCE_DIR) + "/skin/");
        WriteLibrary(data.DataFile(), LibraryStore::DefaultDocumentText());
        store.Open(data.DataFile());
        store.SetSyncOnSave(false);
        window = std::make_unique<ImportTestWindow>(store, ListLayout("ListWindow.xml"), saveCounter);
        ASSERT_TRUE(window->Create(nullptr, "", WS_VISIBLE, 40, 30, 0, 0));
        window->songList.FillSongList(LibraryStore::DEFAULT_LIST_NAME);
        saveCounter.Take();
        window->saves = 0;
        importer = std::make_unique<LocalImport>(window->GetPaintManager());
    }
    void TearDown() override {
        while (auto* dialog = OpenWindowOf<CImportLocalFilePrgDlg>()) {
            DestroyWindow(dialog->GetHWND());
        }
        CPaintManagerUI::SetResourcePath(oldResourcePath);
    }

    void MakeSongs(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            WriteBytes(music.Path(name), "ID3");
        }
    }
    void ChooseMusicFolder() {
        AnswerFileDialog([this](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "请选择文件夹");
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            dialog->setDirectory(QString::fromStdString(music.path.string()));
            Accept(dialog);
        });
    }

    // Runs `body` from the message loop, as the main window's menu command would, and
    // ends the loop once the body has returned and `done` holds. `step` runs every few
    // milliseconds meanwhile. False when the watchdog had to end it.
    bool RunInLoop(
        const std::function<void()>& body, const std::function<bool()>& done,
        const std::function<void()>& step = [] {}) {
        bool returned = false;
        bool quitPosted = false;
        QTimer::singleShot(0, [&] {
            body();
            returned = true;
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            step();
            if (returned && done() && !quitPosted) {
                quitPosted = true;
                PostQuitMessage(0);
            }
        });
        poll.start(2);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the import did not end";
            if (auto* dialog = OpenWindowOf<CImportLocalFilePrgDlg>()) {
                DestroyWindow(dialog->GetHWND());
            }
            quitPosted = true;
            PostQuitMessage(1);
        });
        watchdog.start(WATCHDOG_MS);
        return RunMessageLoop() == 0;
    }

    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        CListUI* list = window->List();
        for (int i = 0; i < list->GetCount(); ++i) {
            names.push_back(
                window->GetPaintManager().FindSubControlByName(list->GetItemAt(i), "songname")->GetText());
        }
        return names;
    }
    int ListCount() { return window->List()->GetCount(); }

    // Name and url of each song of the default list in the data file on disk.
    std::vector<std::pair<std::string, std::string>> SongsOnDisk() {
        LibraryStore reread;
        reread.Open(data.DataFile());
        EXPECT_EQ(reread.LastOpen().outcome, LibraryStore::OpenOutcome::Loaded);
        std::vector<std::pair<std::string, std::string>> songs;
        TiXmlElement* folder = reread.FindFolder(LibraryStore::DEFAULT_LIST_NAME);
        for (TiXmlElement* media = folder ? folder->FirstChildElement() : nullptr; media;
             media = media->NextSiblingElement()) {
            songs.emplace_back(LibraryStore::GetAttr(media, "name"), LibraryStore::GetAttr(media, "url"));
        }
        return songs;
    }

    TempFolder data;
    TempFolder music;
    SaveCounter saveCounter{data.path.string()};
    LibraryStore store;
    std::unique_ptr<ImportTestWindow> window;
    std::unique_ptr<LocalImport> importer;
    std::string oldResourcePath;
};

TEST_F(LocalImportFlowTest, AFolderArrivesInNaturalOrderInTheListAndTheDataFileWithOneSave) {
    MakeSongs({"10.mp3", "2.mp3", "1.mp3", "a.MP3", "song.mp3.part", "song"});
    std::filesystem::create_directory(music.path / "sub");
    WriteBytes(music.Path("sub/0.mp3"), "ID3");
    ChooseMusicFolder();
    RECT dialogRect{};
    bool dialogSeen = false;
    ASSERT_TRUE(RunInLoop([&] { importer->ImportFolder(); }, [&] { return window->reloads == 1; },
                          [&] {
                              if (auto* dialog = OpenWindowOf<CImportLocalFilePrgDlg>();
                                  dialog && !dialogSeen) {
                                  dialogSeen = true;
                                  GetWindowRect(dialog->GetHWND(), &dialogRect);
                              }
                          }));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"1", "2", "10", "a"}));
    EXPECT_EQ(window->saveFlags, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(window->saves, 1);
    const std::string folder = music.path.string() + "/";
    EXPECT_EQ(SongsOnDisk(), (std::vector<std::pair<std::string, std::string>>{{"1", folder + "1.mp3"},
                                                                               {"2", folder + "2.mp3"},
                                                                               {"10", folder + "10.mp3"},
                                                                               {"a", folder + "a.MP3"}}));
    EXPECT_EQ(window->Find("FolderText")->GetText(), LibraryStore::DEFAULT_LIST_NAME);

    // The dialog sat centred on the list's width, just over the list's top edge.
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(OpenWindowOf<CImportLocalFilePrgDlg>(), nullptr);
    const RECT list = window->Find("ListMusic")->GetPos();
    POINT expected{((list.right - list.left) - (dialogRect.right - dialogRect.left)) / 2, list.top - 1};
    ClientToScreen(window->GetHWND(), &expected);
    EXPECT_EQ(dialogRect.left, expected.x);
    EXPECT_EQ(dialogRect.top, expected.y);
}

TEST_F(LocalImportFlowTest, CancellingTheFolderChooserImportsNothing) {
    AnswerFileDialog([](QFileDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(RunInLoop([&] { importer->ImportFolder(); }, [] { return true; }));
    EXPECT_EQ(ListCount(), 0);
    EXPECT_EQ(window->reloads, 0);
    EXPECT_EQ(OpenWindowOf<CImportLocalFilePrgDlg>(), nullptr);
}

// Escape in the dialog asks the program to quit: the loops end while the worker still has
// songs to send. Nothing is handled after that, and the data file stays what it was.
TEST_F(LocalImportFlowTest, AQuitDuringTheImportLeavesTheDataFileWholeAndLoadable) {
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) {
        names.push_back("track " + std::to_string(i) + ".mp3");
    }
    MakeSongs(names);
    const std::string before = ReadBytes(data.DataFile());
    ChooseMusicFolder();
    bool escapePressed = false;
    const auto pressEscapeAfterTwoSongs = [&] {
        auto* dialog = OpenWindowOf<CImportLocalFilePrgDlg>();
        if (!escapePressed && dialog && ListCount() >= 2) {
            escapePressed = true;
            QTest::keyClick(WidgetFromHandle(dialog->GetHWND()), Qt::Key_Escape);
        }
    };
    RunInLoop([&] { importer->ImportFolder(); }, [] { return false; }, pressEscapeAfterTwoSongs);
    ASSERT_TRUE(escapePressed);
    const int shownAtQuit = ListCount();
    EXPECT_LT(shownAtQuit, 150);

    // The worker runs on with its sends refused, then closes the dialog.
    QElapsedTimer clock;
    clock.start();
    while (OpenWindowOf<CImportLocalFilePrgDlg>() != nullptr && clock.elapsed() < WATCHDOG_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(OpenWindowOf<CImportLocalFilePrgDlg>(), nullptr) << "the worker did not finish";
    EXPECT_EQ(ListCount(), shownAtQuit);
    EXPECT_EQ(window->reloads, 0);
    EXPECT_EQ(window->saves + saveCounter.Take(), 0);
    EXPECT_EQ(ReadBytes(data.DataFile()), before);
    EXPECT_TRUE(SongsOnDisk().empty());
}

TEST_F(LocalImportFlowTest, ClosingTheDialogEarlyStillAddsEverySong) {
    std::vector<std::string> names;
    for (int i = 60; i > 0; --i) {
        names.push_back(std::to_string(i) + ".mp3");
    }
    MakeSongs(names);
    ChooseMusicFolder();
    int shownWhenTheDialogWent = -1;
    int shownWhenImportReturned = -1;
    ASSERT_TRUE(RunInLoop(
        [&] {
            importer->ImportFolder();
            shownWhenImportReturned = ListCount();
        },
        [&] { return window->reloads == 1; },
        [&] {
            auto* dialog = OpenWindowOf<CImportLocalFilePrgDlg>();
            if (dialog && shownWhenTheDialogWent < 0 && ListCount() >= 2) {
                shownWhenTheDialogWent = ListCount();
                DestroyWindow(dialog->GetHWND());
            }
        }));
    EXPECT_LT(shownWhenImportReturned, 60);
    std::vector<std::string> expected;
    for (int i = 1; i <= 60; ++i) {
        expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(ListNames(), expected);
    EXPECT_EQ(window->saves, 1);
    EXPECT_EQ(SongsOnDisk().size(), 60u);
}

TEST_F(LocalImportFlowTest, OneFileIsAddedUnderItsNameWithoutASave) {
    MakeSongs({"1.mp3", "a.MP3", "x.y.mp3", "noext"});
    struct Case {
        const char* file;
        const char* song;
    };
    const Case cases[] = {{"1.mp3", "1"}, {"a.MP3", "a"}, {"x.y.mp3", "x.y"}, {"noext", "noext"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AnswerFileDialog([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->nameFilters(), (QStringList{"音乐文件(*.mp3)", "mp3文件(*.mp3)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), "音乐文件(*.mp3)");
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            PickFile(dialog, music.path.string(), c.file);
        });
        importer->ImportSingleFile();
        ASSERT_FALSE(ListNames().empty());
        EXPECT_EQ(ListNames().back(), c.song);
        const TiXmlElement* folder = store.FindFolder(LibraryStore::DEFAULT_LIST_NAME);
        ASSERT_NE(folder, nullptr);
        const TiXmlElement* last = folder->LastChild() ? folder->LastChild()->ToElement() : nullptr;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(LibraryStore::GetAttr(last, "url"), music.Path(c.file));
        EXPECT_EQ(LibraryStore::GetAttr(last, "name"), c.song);
    }
    EXPECT_EQ(window->saves + saveCounter.Take(), 0);
    EXPECT_EQ(window->reloads, 0);
}

TEST_F(LocalImportFlowTest, CancellingTheOpenFileDialogAddsNothing) {
    MakeSongs({"1.mp3"});
    AnswerFileDialog([](QFileDialog* dialog) { dialog->reject(); });
    importer->ImportSingleFile();
    EXPECT_EQ(ListCount(), 0);
}

// A path that does not fit the library's 259 bytes would be cut into another file's name:
// the user is told instead, and nothing is added.
TEST_F(LocalImportFlowTest, AFileWhosePathIsTooLongIsRefusedWithANote) {
    const std::string folder = music.path.string() + "/" + std::string(220 - music.path.string().size(), 'd');
    std::filesystem::create_directory(folder);
    const std::string name = std::string(50, 'n') + ".mp3";
    WriteBytes(folder + "/" + name, "ID3");
    AnswerFileDialog([&](QFileDialog* dialog) { PickFile(dialog, folder, name); });
    bool noteShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = OpenWindowOf<CMsgBox>()) {
            noteShown = true;
            DestroyWindow(box->GetHWND());
        }
    });
    poll.start(10);
    importer->ImportSingleFile();
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(ListCount(), 0);
    EXPECT_EQ(store.FindFolder(LibraryStore::DEFAULT_LIST_NAME)->FirstChildElement(), nullptr);
}

} // namespace
