// Window start with a large library: the time from opening the library to the first painted
// frame of the main window with its list filled, and the resident memory then, for an empty
// library and for one of many songs. Also the cost of a scroll step and of adding one song
// to the full list. Every measurement runs in a fresh process (Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise), the two libraries taking turns.
//
//   listview_start_bench [--songs N] [--runs R] [--list-window]
//
// By default the window is the program's main window; --list-window measures a window that
// holds only the skin and the list view instead.
#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/LibraryStore.h"
#include "library/SongListView.h"
#include "library/SongRequest.h"
#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "ui/CListUI.h"
#include "ui/CWindowWnd.h"
#include "windows/WindowProtocol.h"

#ifdef ORVANE_BENCH_MAIN_WINDOW
#include "app/CVoradAde.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

std::string DataFilePath(const std::string& dataHome) {
    return dataHome + "/" + LibraryStore::DATA_FOLDER_NAME + "/" + LibraryStore::DATA_FILE_NAME;
}

// A library like a real one: long Chinese book and chapter names, local paths and web
// locations, GUID ids.
void MakeLibrary(const std::string& dataHome, int songs) {
    std::filesystem::create_directories(dataHome + "/" + LibraryStore::DATA_FOLDER_NAME);
    LibraryStore store;
    store.SetSyncOnSave(false);
    store.Open(DataFilePath(dataHome));
    static const char* const BOOKS[] = {"三体 第一部 地球往事", "平凡的世界", "活着", "明朝那些事儿", "围城"};
    char name[TEXT_BUFFER_BYTES];
    char url[TEXT_BUFFER_BYTES];
    for (int i = 0; i < songs; ++i) {
        const char* book = BOOKS[i % 5];
        std::snprintf(name, sizeof name, "%s 第%04d集 有声小说 播讲：王明", book, i / 5 + 1);
        if (i % 4 == 0) {
            std::snprintf(url, sizeof url, "http://127.0.0.1/有声书/%d/%04d.mp3", i % 5, i / 5 + 1);
        } else {
            std::snprintf(url, sizeof url, "/home/听书人/有声书/%s/第%04d集.mp3", book, i / 5 + 1);
        }
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, name, url, LibraryStore::NewSongId());
    }
    store.Save();
}

// The skin and the list view, without player, browser or tray.
class ListWindow : public CWindowWnd, private ISongListHost {
public:
    explicit ListWindow(LibraryStore& store) : songList(paintManager, store, *this) {}

protected:
    const char* GetWindowClassName() const override { return "ListBenchWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        bool handled = false;
        if (message == WM_CREATE) {
            paintManager.Init(GetHWND());
            if (!paintManager.AttachDialog(
                    dialogBuilder.Create("VoradAde.xml", nullptr, nullptr, &paintManager))) {
                return -1;
            }
            songList.FillSongList(SongListView::DEFAULT_LIST_NAME);
            return 0;
        }
        if (message == WM_ADD_SONG) {
            return songList.OnAddSong(wParam, handled);
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }

private:
    void SetPlayLocation(const char*) override {}
    void ShowPlayingTitle(const std::string&) override {}
    void ReleasePlayRequest() override {}
    HWND GetTrayMenuWindow() const override { return nullptr; }
    UINT ConfirmClearList() override { return IDCANCEL; }

    SongListView songList;
};

// Runs the event loop until the window has been painted once (shown windows are exposed and
// painted by the event loop, not at once).
class PaintWatcher : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

void WaitForFirstPaint(QWidget* widget) {
    PaintWatcher watcher;
    widget->installEventFilter(&watcher);
    const auto start = Clock::now();
    while (!watcher.painted && MsSince(start) < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    widget->removeEventFilter(&watcher);
    if (!watcher.painted) {
        std::fprintf(stderr, "the window was never painted\n");
        std::exit(2);
    }
}

struct Sample {
    double startMs = 0;  // library opened, window built, list filled, first frame painted
    long rssKiB = 0;     // resident memory after the first frame
    double scrollMs = 0; // median of one scroll step and its repaint
    double addMs = 0;    // adding one song (not saved) and the repaint
    int items = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Sample MeasureInThisProcess(const std::string& dataHome, bool listWindow) {
    // The skin the build copies beside the program.
    CPaintManagerUI::SetResourcePath(ORVANE_BIN_DIR "/skin");
    CPaintManagerUI::SetResourceZip(ORVANE_BIN_DIR "/DefaultSkin.dll", true);
    Sample sample;
    const auto start = Clock::now();
    CWindowWnd* window = nullptr;
    LibraryStore* store = nullptr;
    if (listWindow) {
        store = new LibraryStore();
        store->Open(DataFilePath(dataHome));
        window = new ListWindow(*store);
    } else {
#ifdef ORVANE_BENCH_MAIN_WINDOW
        window = new CVoradAde();
        window->SetSkinPath(CVoradAde::SKIN_FILE);
#else
        std::fprintf(stderr, "the main window is not built into this benchmark; use --list-window\n");
        std::exit(2);
#endif
    }
    if (!window->Create(nullptr, "", WS_VISIBLE, 0, 0, 0, 0, 0)) {
        std::fprintf(stderr, "the window could not be built\n");
        std::exit(2);
    }
    QWidget* widget = WidgetFromHandle(window->GetHWND());
    WaitForFirstPaint(widget);
    sample.startMs = MsSince(start);
    sample.rssKiB = StatusKiB("VmRSS:");

    auto* list =
        static_cast<CListUI*>(window->GetPaintManager().FindControl("ListMusic")->GetInterface("List"));
    sample.items = list->GetCount();
    std::vector<double> steps;
    for (int i = 0; i < 30; ++i) {
        const auto stepStart = Clock::now();
        list->LineDown();
        widget->repaint();
        steps.push_back(MsSince(stepStart));
    }
    sample.scrollMs = Median(steps);

    SongRequest request{};
    std::snprintf(request.folderName, sizeof request.folderName, "%s", LibraryStore::DEFAULT_LIST_NAME);
    std::snprintf(request.songName, sizeof request.songName, "新加入的一集");
    std::snprintf(request.url, sizeof request.url, "http://127.0.0.1/new.mp3");
    const auto addStart = Clock::now();
    SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);
    widget->repaint();
    sample.addMs = MsSince(addStart);
    return sample;
}

Sample RunChild(const char* self, const std::string& dataHome, bool listWindow) {
    QProcess child;
    QStringList arguments{"--child", QString::fromStdString(dataHome)};
    if (listWindow) {
        arguments << "--list-window";
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dataHome + "/run"));
    if (!environment.contains("QT_QPA_PLATFORM")) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }
    environment.insert("SDL_AUDIODRIVER", "dummy");
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(self), arguments);
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    Sample sample;
    const QByteArray out = child.readAllStandardOutput();
    std::sscanf(out.constData(), "%lf %ld %lf %lf %d", &sample.startMs, &sample.rssKiB, &sample.scrollMs,
                &sample.addMs, &sample.items);
    return sample;
}

} // namespace

int main(int argc, char** argv) {
    int songs = 10000;
    int runs = 7;
    bool listWindow = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc) {
            const std::string dataHome = argv[i + 1];
            listWindow = i + 2 < argc && std::strcmp(argv[i + 2], "--list-window") == 0;
            QApplication application(argc, argv);
            const Sample s = MeasureInThisProcess(dataHome, listWindow);
            std::printf("%.3f %ld %.3f %.3f %d\n", s.startMs, s.rssKiB, s.scrollMs, s.addMs, s.items);
            std::fflush(stdout);
            // The player thread and the audio library are not torn down, as in the program.
            std::_Exit(0);
        }
        if (std::strcmp(argv[i], "--songs") == 0 && i + 1 < argc) {
            songs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--list-window") == 0) {
            listWindow = true;
        }
    }

    QCoreApplication application(argc, argv);
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("orvane-listview-bench-" + std::to_string(QCoreApplication::applicationPid())))
                                 .string();
    const int sizes[] = {0, songs};
    std::vector<Sample> samples[2];
    for (int k = 0; k < 2; ++k) {
        const std::string home = base + "/songs-" + std::to_string(sizes[k]);
        std::filesystem::create_directories(home + "/run");
        std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
        MakeLibrary(home, sizes[k]);
    }
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 2; ++k) {
            samples[k].push_back(RunChild(argv[0], base + "/songs-" + std::to_string(sizes[k]), listWindow));
        }
    }
    std::filesystem::remove_all(base);

    std::printf("window: %s; %d runs each; medians\n", listWindow ? "list view only" : "main window", runs);
    std::printf("%8s %8s %12s %10s %10s %10s\n", "songs", "items", "start ms", "RSS MiB", "scroll ms",
                "add ms");
    double start[2];
    double rss[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<double> starts, rsses, scrolls, adds;
        for (const Sample& s : samples[k]) {
            starts.push_back(s.startMs);
            rsses.push_back(s.rssKiB / 1024.0);
            scrolls.push_back(s.scrollMs);
            adds.push_back(s.addMs);
        }
        start[k] = Median(starts);
        rss[k] = Median(rsses);
        std::printf("%8d %8d %12.1f %10.1f %10.2f %10.2f\n", sizes[k], samples[k].front().items, start[k],
                    rss[k], Median(scrolls), Median(adds));
    }
    std::printf("difference: %+.1f ms, %+.1f MiB (aim: under 300 ms, under 40 MB)\n", start[1] - start[0],
                rss[1] - rss[0]);
    return 0;
}
