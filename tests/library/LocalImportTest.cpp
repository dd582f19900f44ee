// The folder import's scan and worker: which files a scan takes and in which order, and
// what the worker sends to the main window and the progress dialog in each situation.
#include <dirent.h>
#include <strings.h>

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SongListViewFixture.h"
#include "library/LocalImport.h"
#include "library/SongRequest.h"

namespace {

// Fifteen seconds: how long RunWorker lets the message loop run before it records a failure and
// quits the loop itself.
constexpr int WATCHDOG_MS = 15000;

// Creates a small file holding the three bytes "ID3" at the path, or overwrites one already there.
void Touch(const std::filesystem::path& path) {
    WriteBytes(path.string(), "ID3");
}

// Keeps the entries' order, so comparing the result with a list checks both the names and their
// order.
std::vector<std::string> SongNames(const std::vector<ScanEntry>& entries) {
    std::vector<std::string> names;
    for (const ScanEntry& entry : entries) {
        names.emplace_back(entry.songName);
    }
    return names;
}

// Paths tell entries with equal song names apart, so tests that check the order among equal names
// compare these.
std::vector<std::string> Paths(const std::vector<ScanEntry>& entries) {
    std::vector<std::string> paths;
    for (const ScanEntry& entry : entries) {
        paths.emplace_back(entry.path);
    }
    return paths;
}

// The names of a folder's entries in the order the file system lists them.
std::vector<std::string> DirectoryOrder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    // readdir also lists "." and "..", and callers have to filter them out.
    while (const dirent* entry = ::readdir(directory)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

// A folder whose path, with its trailing "/", is exactly `length` bytes long.
std::string FolderOfLength(const TempFolder& base, size_t length) {
    const std::string prefix = base.path.string() + "/";
    // Requiring at least two bytes more than the prefix leaves at least two 'd' characters and
    // keeps the subtraction below from wrapping around.
    EXPECT_LT(prefix.size() + 2, length);
    // The folder gets length - prefix - 1 'd' characters. For example, a 20-byte prefix and a
    // length of 200 give 179 'd' characters: a 199-byte folder, which is 200 bytes with its
    // trailing "/".
    const std::string folder = prefix + std::string(length - prefix.size() - 1, 'd');
    std::filesystem::create_directory(folder);
    return folder;
}

TEST(LocalImportScan, TakesOnlyMp3FilesOfTheFolderItself) {
    TempFolder music;
    // Only names ending in ".mp3", in any letter case, are expected. The bare "mp3", "song",
    // ".txt" and ".mp3.part" names are not.
    for (const char* name :
         {"10.mp3", "2.mp3", "1.mp3", "a.MP3", "song.mp3.part", "song", "notes.txt", "mp3", "b.Mp3"}) {
        Touch(music.path / name);
    }
    // The file in a subfolder, the directory named "folder.mp3" and the directory link named
    // "link.mp3" must all stay out of the result.
    std::filesystem::create_directory(music.path / "sub");
    Touch(music.path / "sub" / "0.mp3");
    std::filesystem::create_directory(music.path / "folder.mp3");
    std::filesystem::create_directory_symlink(music.path / "sub", music.path / "link.mp3");

    // With or without a trailing "/", the paths must come out with exactly one "/" before the file
    // name.
    for (const std::string& folder : {music.path.string(), music.path.string() + "/"}) {
        SCOPED_TRACE(folder);
        std::vector<ScanEntry> found;
        int skipped = 0;
        ASSERT_TRUE(LocalImport::ScanFolder(folder, found, skipped));
        LocalImport::SortScanEntries(found);
        // Natural order puts "2" before "10", and "a.MP3" and "b.Mp3" fall in by name regardless
        // of case.
        EXPECT_EQ(SongNames(found), (std::vector<std::string>{"1", "2", "10", "a", "b"}));
        const std::string prefix = music.path.string() + "/";
        EXPECT_EQ(Paths(found),
                  (std::vector<std::string>{prefix + "1.mp3", prefix + "2.mp3", prefix + "10.mp3",
                                            prefix + "a.MP3", prefix + "b.Mp3"}));
        EXPECT_EQ(skipped, 0);
    }
}

TEST(LocalImportScan, LeavesOutAndCountsPathsTheLibraryCannotHoldWhole) {
    TempFolder base;
    // The folder plus "/" is 200 bytes, so a file name of n bytes gives a path of 200 + n bytes.
    const std::string folder = FolderOfLength(base, 200);
    const std::string fits = std::string(55, 'k') + ".mp3";               // 259 bytes in all
    const std::string tooLong = std::string(56, 'l') + ".mp3";            // 260
    // 53 bytes plus two 3-byte characters plus ".mp3" make 263 bytes, so cutting the path at 259
    // would split the second character.
    const std::string cutInCharacter = std::string(53, 'm') + "中中.mp3"; // 263, 259 ends inside 中
    const std::string notUtf8 = std::string("bad\xff\xfe") + ".mp3";
    for (const std::string& name : {fits, tooLong, cutInCharacter, notUtf8}) {
        Touch(std::filesystem::path(folder) / name);
    }
    std::vector<ScanEntry> found;
    int skipped = 0;
    ASSERT_TRUE(LocalImport::ScanFolder(folder, found, skipped));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::string(found[0].path), folder + "/" + fits);
    // The one name kept makes a 259-byte path, which the test requires to equal TEXT_MAX_BYTES.
    EXPECT_EQ(std::string(found[0].path).size(), TEXT_MAX_BYTES);
    // The 260-byte path, the 263-byte path and the name that is not valid UTF-8 are each counted
    // once.
    EXPECT_EQ(skipped, 3);
}

TEST(LocalImportScan, AFolderThatCannotBeReadFindsNothing) {
    TempFolder base;
    Touch(base.path / "file.mp3");
    // Both a path that does not exist and a regular file must make the scan return false and leave
    // the list empty.
    for (const std::string& folder : {base.Path("missing"), base.Path("file.mp3")}) {
        std::vector<ScanEntry> found;
        int skipped = 0;
        EXPECT_FALSE(LocalImport::ScanFolder(folder, found, skipped)) << folder;
        EXPECT_TRUE(found.empty());
    }
}

// The folder's songs come in ascending natural order; equal names keep the order in which
// the scan found them, which is the file system's.
TEST(LocalImportScan, EqualNamesKeepTheFileSystemsOrder) {
    TempFolder music;
    // Each group of names is equal when case is ignored, so only the file system's listing decides
    // their order after the sort.
    for (const char* name : {"b.mp3", "B.mp3", "b.MP3", "A.mp3", "a.mp3", "c.mp3"}) {
        Touch(music.path / name);
    }
    std::vector<ScanEntry> found;
    int skipped = 0;
    ASSERT_TRUE(LocalImport::ScanFolder(music.path.string(), found, skipped));
    std::vector<std::string> listed;
    for (const std::string& name : DirectoryOrder(music.path.string())) {
        if (name != "." && name != "..") {
            listed.push_back(music.path.string() + "/" + name);
        }
    }
    // Before sorting, the scan must report the entries exactly in readdir order, minus "." and
    // "..".
    ASSERT_EQ(Paths(found), listed);

    LocalImport::SortScanEntries(found);
    // For the stem given in lowercase, this collects the matching paths in listing order and in
    // sorted order. Equal vectors show that the sort kept equal names in the order it found them.
    const auto sameNameInOrder = [&](const char* lower) {
        std::vector<std::string> expected;
        for (const std::string& path : listed) {
            if (strcasecmp(std::filesystem::path(path).stem().c_str(), lower) == 0) {
                expected.push_back(path);
            }
        }
        std::vector<std::string> sorted;
        for (const std::string& path : Paths(found)) {
            if (strcasecmp(std::filesystem::path(path).stem().c_str(), lower) == 0) {
                sorted.push_back(path);
            }
        }
        return sorted == expected;
    };
    EXPECT_TRUE(sameNameInOrder("a"));
    EXPECT_TRUE(sameNameInOrder("b"));
    EXPECT_EQ(SongNames(found).back(), "c");
}

// The order the import promises is the one of repeated minimum selection: the first of the
// remaining entries that no later entry sorts before.
std::vector<ScanEntry> SelectionSorted(std::vector<ScanEntry> found) {
    std::vector<ScanEntry> sorted;
    while (!found.empty()) {
        // The candidate moves only when a later name sorts strictly before it, so among equal
        // names the earliest one wins each round, which makes this order stable.
        size_t candidate = 0;
        for (size_t i = 1; i < found.size(); ++i) {
            if (LocalImport::CompareSongNames(found[candidate].songName, found[i].songName) > 0) {
                candidate = i;
            }
        }
        sorted.push_back(found[candidate]);
        // Erasing in place keeps the remaining entries in their original relative order for the
        // next round.
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(candidate));
    }
    return sorted;
}

TEST(LocalImportScan, TheSortGivesTheSelectionOrderOnRandomNames) {
    // The pieces mix case pairs, numbers with leading zeros, punctuation, spaces and non-ASCII
    // letters, so the random names hit many tie and number cases.
    const char* pieces[] = {"a",   "A",  "b",  "B", "z", "0", "1", "2", "9", "10", "01",
                            "007", "中", "文", "-", "_", " ", "x", "X", "ß", "É",  "é"};
    // A fixed seed gives the same names on every run, so a failing round can be reproduced.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 4);
    for (int round = 0; round < 20; ++round) {
        // 300 names of one to four pieces each from 22 pieces make repeated names likely, which
        // exercises the order among equal names.
        std::vector<ScanEntry> found(300);
        for (size_t i = 0; i < found.size(); ++i) {
            std::string name;
            for (int n = length(random); n > 0; --n) {
                name += pieces[piece(random)];
            }
            CopyUtf8(found[i].songName, name);
            CopyUtf8(found[i].path, "/music/" + std::to_string(i)); // tells equal names apart
        }
        const std::vector<ScanEntry> expected = SelectionSorted(found);
        LocalImport::SortScanEntries(found);
        // Comparing paths instead of names also checks where each of the equal names ended up.
        ASSERT_EQ(Paths(found), Paths(expected)) << "round " << round;
    }
}

TEST(LocalImportScan, SongNamesCompareInNaturalOrderIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // "track9" before "Track10" shows case is ignored and the digit runs compare as numbers. The
    // Chinese pair shows numbers inside non-ASCII text. An empty name sorts before any other name.
    const Case cases[] = {{"2", "10", -1}, {"a", "A", 0},           {"track9", "Track10", -1},
                          {"b", "a", 1},   {"第2集", "第10集", -1}, {"", "a", -1}};
    for (const Case& c : cases) {
        const int result = LocalImport::CompareSongNames(c.a, c.b);
        // Only the sign of the result is checked; any positive value maps to 1 and any negative
        // value to -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// Records, in one log, the messages the worker makes the main window and the progress
// dialog handle.
class RecordingWindow : public CWindowWnd {
public:
    // Every window of one run gets the same log, so its lines show the order in which the main
    // window and the dialog handled their messages. The tag tells which window handled each one.
    RecordingWindow(std::vector<std::string>& log, std::string tag) : log(log), tag(std::move(tag)) {}

protected:
    const char* GetWindowClassName() const override { return "ImportRecorder"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_ADD_SONG: {
            const auto& request = *reinterpret_cast<const SongRequest*>(wParam);
            log.push_back(tag + "add " + request.songName + " " + request.url +
                          " list=" + request.folderName + " save=" + std::to_string(request.saveNow) +
                          " id=" + std::to_string(request.hasId) + request.songId);
            return 0;
        }
        case WM_LIST_RELOAD:
            // wParam carries the list name as a C string.
            log.push_back(tag + "reload " + reinterpret_cast<const char*>(wParam));
            return 0;
        case WM_IMPORT_TOTAL:
            // The count of importable songs arrives in wParam and the count of skipped paths in
            // lParam.
            log.push_back(tag + "total " + std::to_string(wParam) + " skipped " + std::to_string(lParam));
            return 0;
        case WM_IMPORT_PROGRESS:
            log.push_back(tag + "progress " + std::to_string(wParam));
            return 0;
        case WM_CLOSE:
            log.push_back(tag + "close");
            // Close is logged and then falls through to the base handler, so the window still goes
            // through its usual close handling.
            break;
        default:
            break;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    // Each recorder deletes itself when its window ends, so the tests create them with new and
    // never delete them.
    void OnFinalMessage(HWND) override { delete this; }

private:
    // A reference: the log has to outlive both windows, and every call of RunWorker ends by
    // destroying them.
    std::vector<std::string>& log;
    std::string tag;
};

class ScanFolderWorkerTest : public ::testing::Test {
protected:
    // Windows and timers need the QApplication, so it is created before any test body runs.
    void SetUp() override { EnsureListTestApp(); }

    // Runs the worker on a thread of its own while the message loop serves it.
    static void RunWorker(ImportJob* job) {
        // Declared outside the lambda so that the thread can be joined after the loop has
        // returned.
        std::thread worker;
        // Started from within the loop, so that no send comes before the loop serves it.
        QTimer::singleShot(0, [&] {
            worker = std::thread([job] {
                EXPECT_EQ(LocalImport::ScanFolderWorker(job), 0u);
                // Once the worker is done, the quit ends RunMessageLoop below.
                PostQuitMessage(0);
            });
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the worker has not ended in time, the test records a failure and ends the loop with
        // code 1.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the worker did not end";
            PostQuitMessage(1);
        });
        watchdog.start(WATCHDOG_MS);
        RunMessageLoop();
        worker.join();
        // Handles Qt events still queued after the loop ended, before the caller destroys the
        // windows.
        QCoreApplication::processEvents();
    }

    // The log of a worker run for the folder, with a progress window owned by the main
    // window, or one already gone.
    std::vector<std::string> RunWorker(const std::string& folder, bool progressAlive) {
        std::vector<std::string> log;
        auto* mainWindow = new RecordingWindow(log, "main: ");
        auto* progress = new RecordingWindow(log, "progress: ");
        mainWindow->Create(nullptr, "", 0, 0, 0, 0, 100, 100);
        // Creating the dialog with the main window as its parent makes it owned, so destroying the
        // main window at the end takes the dialog with it.
        progress->Create(mainWindow->GetHWND(), "", 0, 0, 0, 0, 100, 100);
        // The job carries the folder, the list name (copied in below), the dialog's handle and the
        // main window's handle.
        auto* job = new ImportJob{folder, {}, progress->GetHWND(), mainWindow->GetHWND()};
        CopyUtf8(job->listName, "我的列表");
        if (!progressAlive) {
            // Destroying the dialog before the run acts out a user who closed it before the worker
            // started sending.
            DestroyWindow(progress->GetHWND());
        }
        RunWorker(job);
        DestroyWindow(mainWindow->GetHWND());
        return log;
    }

    TempFolder music;
};

TEST_F(ScanFolderWorkerTest, AddsEverySongInOrderAndSavesWithTheLastOnly) {
    for (const char* name : {"10.mp3", "a.MP3", "1.mp3", "2.mp3", "skip.txt"}) {
        Touch(music.path / name);
    }
    const std::string folder = music.path.string();
    // Every add here carries no song id, so "id=0" is followed by an empty id.
    const auto add = [&](const char* song, const char* file, int save) {
        return "main: add " + std::string(song) + " " + folder + "/" + file +
               " list=我的列表 save=" + std::to_string(save) + " id=0";
    };
    // The expected log has the total first. Each add is followed by a progress message with the
    // running count, and only the last add asks for a save. The dialog is closed before the main
    // window reloads the list.
    const std::vector<std::string> expected = {
        "progress: total 4 skipped 0", add("1", "1.mp3", 0),   "progress: progress 1",  add("2", "2.mp3", 0),
        "progress: progress 2",        add("10", "10.mp3", 0), "progress: progress 3",  add("a", "a.MP3", 1),
        "progress: progress 4",        "progress: close",      "main: reload 我的列表",
    };
    EXPECT_EQ(RunWorker(folder, true), expected);
}

TEST_F(ScanFolderWorkerTest, ReportsWhatItCouldNotImportWithTheTotal) {
    // The folder plus "/" is 220 bytes. "short.mp3" fits, but 60 'x' characters plus ".mp3" make a
    // 284-byte path, longer than the 259 the library holds.
    const std::string folder = FolderOfLength(music, 220);
    Touch(std::filesystem::path(folder) / "short.mp3");
    Touch(std::filesystem::path(folder) / (std::string(60, 'x') + ".mp3"));
    const std::vector<std::string> log = RunWorker(folder, true);
    ASSERT_FALSE(log.empty());
    // The total counts only the songs that will be added, and the skipped count travels with it.
    EXPECT_EQ(log.front(), "progress: total 1 skipped 1");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("main: add"); }),
              1);
}

TEST_F(ScanFolderWorkerTest, EndsTheSameWayWhateverItFinds) {
    Touch(music.path / "one.mp3");
    std::filesystem::create_directory(music.path / "empty");
    const std::string one = "main: add one " + music.path.string() + "/one.mp3 list=我的列表 save=1 id=0";
    struct Case {
        const char* what;
        std::string folder;
        bool progressAlive;
        std::vector<std::string> expected;
    };
    // An empty folder still sends a total of zero. An unreadable folder or an empty path sends no
    // total. Every case closes the dialog and reloads the list, except that with the dialog gone
    // only the main window's messages remain.
    const Case cases[] = {
        {"an empty folder",
         music.Path("empty"),
         true,
         {"progress: total 0 skipped 0", "progress: close", "main: reload 我的列表"}},
        {"a folder that cannot be read",
         music.Path("missing"),
         true,
         {"progress: close", "main: reload 我的列表"}},
        {"no folder", "", true, {"progress: close", "main: reload 我的列表"}},
        {"the dialog closed early", music.path.string(), false, {one, "main: reload 我的列表"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunWorker(c.folder, c.progressAlive), c.expected);
    }
}

TEST_F(ScanFolderWorkerTest, WithTheMainWindowGoneTheDialogStillCounts) {
    Touch(music.path / "one.mp3");
    Touch(music.path / "two.mp3");
    std::vector<std::string> log;
    auto* mainWindow = new RecordingWindow(log, "main: ");
    auto* progress = new RecordingWindow(log, "progress: ");
    mainWindow->Create(nullptr, "", 0, 0, 0, 0, 100, 100);
    progress->Create(nullptr, "", 0, 0, 0, 0, 100, 100); // not owned: it outlives the main window
    const HWND progressWindow = progress->GetHWND();
    auto* job = new ImportJob{music.path.string(), {}, progressWindow, mainWindow->GetHWND()};
    // The main window is destroyed before the worker starts, so no add or reload is logged, while
    // the separate dialog still receives every message.
    DestroyWindow(mainWindow->GetHWND());
    RunWorker(job);
    DestroyWindow(progressWindow); // gone already when the worker's close arrived

    EXPECT_EQ(log, (std::vector<std::string>{"progress: total 2 skipped 0", "progress: progress 1",
                                             "progress: progress 2", "progress: close"}));
}

} // namespace
