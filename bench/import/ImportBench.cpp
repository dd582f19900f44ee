// Imports a folder of many small MP3 files (copies of one test fixture, made in a
// temporary folder) into a fresh library, the way the folder import runs in the program:
// the worker thread, the modal progress dialog of the program's skin, the list view and
// the data file. Reports, as medians over the runs: the total time from the start of the
// import until the list is refilled, the longest time the UI thread went without serving
// its events (a 1 ms timer on the UI thread records its largest gap), and the growth of
// the process's peak memory. Also times the scan and the sort alone.
//
// Usage: import_bench [--files N] [--runs R]   (defaults: 5000 files, 5 runs)
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "library/LibraryStore.h"
#include "library/LocalImport.h"
#include "library/SongListView.h"
#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "ui/CListUI.h"
#include "ui/CWindowWnd.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr const char* FIXTURE = ORVANE_SOURCE_DIR "/tests/data/audio/notag550.mp3";
constexpr const char* LAYOUT = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="800,600">
    <VerticalLayout bkcolor="#FFFFFFFF">
        <Label name="FolderText" height="28" />
        <List name="ListMusic" vscrollbar="true" />
    </VerticalLayout>
</Window>)";

// The main window's part in an import: the list, the library and the two messages.
class BenchWindow : public CWindowWnd, public ISongListHost {
public:
    explicit BenchWindow(LibraryStore& store) : songList(paintManager, store, *this) {}
    SongListView songList;
    bool reloaded = false;
    double longestAddMs = 0; // one song's handler on the UI thread (the last one saves)
    double reloadMs = 0;     // the refill of the list at the end

    void SetPlayLocation(const char*) override {}
    void ShowPlayingTitle(const std::string&) override {}
    void ReleasePlayRequest() override {}
    HWND GetTrayMenuWindow() const override { return nullptr; }
    UINT ConfirmClearList() override { return IDCANCEL; }

protected:
    const char* GetWindowClassName() const override { return "ImportBenchWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        bool handled = false;
        switch (message) {
        case WM_CREATE:
            paintManager.Init(GetHWND());
            paintManager.AttachDialog(dialogBuilder.CreateFromText(LAYOUT, nullptr, &paintManager));
            return 0;
        case WM_ADD_SONG: {
            QElapsedTimer clock;
            clock.start();
            const LRESULT result = songList.OnAddSong(wParam, handled);
            longestAddMs = std::max(longestAddMs, clock.nsecsElapsed() / 1e6);
            return result;
        }
        case WM_LIST_RELOAD: {
            QElapsedTimer clock;
            clock.start();
            const LRESULT result = songList.OnListReload(wParam, handled);
            reloadMs = clock.nsecsElapsed() / 1e6;
            reloaded = true;
            return result;
        }
        default:
            break;
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct RunResult {
    double totalMs = 0;
    double longestStallMs = 0;
    long peakGrowthKb = 0;
    int songs = 0;
    double longestAddMs = 0;
    double reloadMs = 0;
};

RunResult RunImport(const std::string& musicFolder, const std::string& dataFolder) {
    LibraryStore store;
    std::filesystem::remove(dataFolder + "/Kestrix_Data.dll");
    store.Open(dataFolder + "/Kestrix_Data.dll");
    auto* window = new BenchWindow(store);
    window->Create(nullptr, "", WS_VISIBLE, 0, 0, 0, 0, 0);
    window->songList.FillSongList(LibraryStore::DEFAULT_LIST_NAME);
    LocalImport importer(window->GetPaintManager());
    QCoreApplication::processEvents();

    RunResult run;
    ResetPeakRss();
    const long peakBefore = PeakRssKb();
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QTimer done;
    bool quitPosted = false;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (window->reloaded && !quitPosted) {
            quitPosted = true;
            run.totalMs = total.nsecsElapsed() / 1e6;
            PostQuitMessage(0);
        }
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        ticker.start(1);
        done.start(1);
        total.start();
        importer.ImportFolder(musicFolder);
    });
    RunMessageLoop();
    run.longestStallMs = longestGapNs / 1e6;
    run.peakGrowthKb = PeakRssKb() - peakBefore;
    run.longestAddMs = window->longestAddMs;
    run.reloadMs = window->reloadMs;
    CControlUI* list = window->GetPaintManager().FindControl("ListMusic");
    run.songs = static_cast<CListUI*>(list->GetInterface("List"))->GetCount();
    DestroyWindow(window->GetHWND());
    QCoreApplication::processEvents();
    return run;
}

double TimeScanAndSort(const std::string& musicFolder, bool selection) {
    QElapsedTimer clock;
    clock.start();
    std::vector<ScanEntry> found;
    int skipped = 0;
    LocalImport::ScanFolder(musicFolder, found, skipped);
    if (selection) {
        // The quadratic rule the order is defined by, for comparison.
        std::vector<ScanEntry> sorted;
        while (!found.empty()) {
            size_t candidate = 0;
            for (size_t i = 1; i < found.size(); ++i) {
                if (LocalImport::CompareSongNames(found[candidate].songName, found[i].songName) > 0) {
                    candidate = i;
                }
            }
            sorted.push_back(found[candidate]);
            found.erase(found.begin() + static_cast<std::ptrdiff_t>(candidate));
        }
    } else {
        LocalImport::SortScanEntries(found);
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    int files = 5000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0) {
            files = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::atoi(argv[i + 1]);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    CPaintManagerUI::SetResourcePath(ORVANE_SOURCE_DIR "/skin/");

    std::string base = (std::filesystem::temp_directory_path() / "orvane-import-bench-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string music = base + "/music";
    const std::string data = base + "/data";
    std::filesystem::create_directories(music);
    std::filesystem::create_directories(data);
    // Created in shuffled order, so that the file system's order is not the sorted one.
    std::vector<int> numbers(files);
    for (int i = 0; i < files; ++i) {
        numbers[i] = i + 1;
    }
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5000));
    for (int n : numbers) {
        std::filesystem::copy_file(FIXTURE, music + "/第" + std::to_string(n) + "集 有声书.mp3");
    }

    std::vector<double> totals;
    std::vector<double> stalls;
    std::vector<long> growths;
    for (int r = 0; r < runs; ++r) {
        const RunResult run = RunImport(music, data);
        std::printf("run %d: %d songs, total %.0f ms, longest UI stall %.1f ms, peak memory +%ld KiB "
                    "(slowest song handler %.1f ms, refill %.1f ms)\n",
                    r + 1, run.songs, run.totalMs, run.longestStallMs, run.peakGrowthKb, run.longestAddMs,
                    run.reloadMs);
        totals.push_back(run.totalMs);
        stalls.push_back(run.longestStallMs);
        growths.push_back(run.peakGrowthKb);
    }
    std::vector<double> sorts;
    std::vector<double> selections;
    for (int r = 0; r < runs; ++r) {
        sorts.push_back(TimeScanAndSort(music, false));
        selections.push_back(TimeScanAndSort(music, true));
    }
    std::printf("median of %d runs, %d files: total %.0f ms, longest UI stall %.1f ms, peak memory +%ld KiB, "
                "final peak RSS %ld KiB\n",
                runs, files, Median(totals), Median(stalls), Median(growths), PeakRssKb());
    std::printf("scan and sort alone: %.1f ms (stable sort), %.1f ms (selection rule)\n", Median(sorts),
                Median(selections));
    std::filesystem::remove_all(base);
    return 0;
}
