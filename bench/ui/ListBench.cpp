// The toolkit's list at the track list's scale: 10,000 song rows, each built as the track
// list builds it (a row holding a horizontal layout with an icon label and a name label,
// every control given its attributes as one attribute list), in a 600-pixel-high list
// inside a real window on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Per run, in a fresh window: the time to build and lay out all rows, the heap bytes and
// the resident memory they take per row, the first paint of the window, the median of
// later full paints, and the median time to append one more row and lay out again.
// Medians over the runs are printed.
//
//   ui_list_bench [--rows N] [--runs R] [--image FILE]
//
// --image writes the last frame painted, to look at what was measured.
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "ui/CLabelUI.h"
#include "ui/CListUI.h"
#include "ui/CWindowWnd.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WINDOW_WIDTH = 480;
constexpr int LIST_HEIGHT = 600;
constexpr int PAINTS_PER_RUN = 15;
constexpr int APPENDS_PER_RUN = 15;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this thread in milliseconds: with other work on the machine, wall time also
// counts the time the thread waited for a core.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Resident bytes, from /proc/self/statm (pages).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double HeapBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

const char* const NAMES[] = {
    "邓丽君 - 月亮代表我的心",
    "周杰伦 - 晴天",
    "王菲 - 红豆",
    "陈奕迅 - 十年",
    "张学友 - 吻别",
    "林俊杰 - 江南",
    "孙燕姿 - 遇见",
    "李宗盛 - 山丘",
    "刘若英 - 后来",
    "蔡琴 - 恰似你的温柔",
    "朴树 - 平凡之路",
    "许巍 - 曾经的你",
    "梁静茹 - 勇气",
    "五月天 - 倔强",
    "张国荣 - 当年情",
    "罗大佑 - 童年",
    "齐秦 - 大约在冬季",
    "赵雷 - 成都",
    "田馥甄 - 小幸运",
    "毛不易 - 消愁",
    "有声书 - 三国演义 第一回",
    "有声书 - 平凡的世界 第十二集",
};

std::string GuidText(int i) {
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", 0x5A3C0000u + i,
                  (i * 7) & 0xFFFF, 0x4000 | (i & 0x0FFF), 0x80 | (i & 0x3F), i & 0xFF, 1, 2, 3, 4, 5,
                  i & 0xFF);
    return text;
}

// What the library hands the list for one song.
struct Song {
    std::string name;
    std::string id;
    std::string url;
};

std::vector<Song> MakeSongs(int count) {
    std::vector<Song> songs;
    for (int i = 0; i < count; ++i) {
        const char* name = NAMES[i % (sizeof(NAMES) / sizeof(NAMES[0]))];
        songs.push_back({std::string(name) + " (" + std::to_string(i) + ")", GuidText(i),
                         i % 3 == 0
                             ? "http://www.kestrix.example/res/audio/" + std::to_string(100000 + i) + ".mp3"
                             : "/home/listener/有声书/第" + std::to_string(i) + "集.mp3"});
    }
    return songs;
}

// One row exactly as the track list builds a song item.
CListContainerElementUI* MakeSongItem(const Song& song) {
    auto* item = new CListContainerElementUI;
    item->ApplyAttributeList(R"(height="35" menu="true")");
    item->SetUserData(song.url);
    auto* line = new CHorizontalLayoutUI;
    auto* icon = new CLabelUI;
    icon->ApplyAttributeList(
        R"(bkimage="file='MusicIcon_nor.png' xcentered='true' ycentered='true'" mouse="false" width="80")");
    auto* title = new CLabelUI;
    title->ApplyAttributeList(R"(name="songname" align="left" mouse="false" textcolor="#FF666666" font="2")");
    title->SetText(song.name);
    title->SetUserData(song.id);
    line->Add(icon);
    line->Add(title);
    item->Add(line);
    return item;
}

class BenchWindow : public CWindowWnd {
public:
    BenchWindow() {
        Create(nullptr, "list bench", WS_POPUP, 0, 0, 0, WINDOW_WIDTH, LIST_HEIGHT);
        ShowWindow(true);
    }
    CListUI* List() { return static_cast<CListUI*>(paintManager.FindControl("ListMusic")); }
    void LayOut() { paintManager.GetRoot()->SetPos(RECT{0, 0, WINDOW_WIDTH, LIST_HEIGHT}); }
    double PaintMs(QImage& image) {
        QPainter painter(&image);
        const Clock::time_point start = Clock::now();
        paintManager.Paint(painter, RECT{0, 0, WINDOW_WIDTH, LIST_HEIGHT});
        return MsSince(start);
    }

protected:
    const char* GetWindowClassName() const override { return "UIListBench"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) {
            paintManager.Init(GetHWND());
            const char* xml = R"(<?xml version="1.0" encoding="utf-8"?>
                <Window size="480,600">
                  <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true"/>
                  <Font id="2" name="WenQuanYi Micro Hei" size="14"/>
                  <VerticalLayout>
                    <List name="ListMusic" itemhotbkcolor="#FFE8F0FA" itemselectedbkcolor="#FFD0E4F8"
                          itemactivatedbkcolor="#FFBBD8F5" itemactivatedtextcolor="#FF1E6FD9"/>
                  </VerticalLayout>
                </Window>)";
            paintManager.AttachDialog(dialogBuilder.CreateFromText(xml, nullptr, &paintManager));
            return 0;
        }
        LRESULT result = 0;
        if (paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

struct RunResult {
    double buildMs;
    double buildCpuMs;
    double heapPerRow;
    double residentPerRow;
    double firstPaintMs;
    double firstPaintCpuMs;
    double paintMs;
    double appendMs;
};

RunResult Run(const std::vector<Song>& songs, int rows, const char* imageFile) {
    auto* window = new BenchWindow;
    QApplication::processEvents();
    CListUI* list = window->List();
    QImage image(WINDOW_WIDTH, LIST_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    window->LayOut();
    window->PaintMs(image); // the empty window's first paint loads the fonts

    RunResult result{};
    const double heapBefore = HeapBytes();
    const double residentBefore = ResidentBytes();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    for (int i = 0; i < rows; ++i) {
        list->Add(MakeSongItem(songs[static_cast<size_t>(i)]));
    }
    window->LayOut();
    result.buildMs = MsSince(start);
    result.buildCpuMs = ThreadCpuMs() - cpuStart;
    result.heapPerRow = (HeapBytes() - heapBefore) / rows;
    result.residentPerRow = (ResidentBytes() - residentBefore) / rows;

    const double firstPaintCpuStart = ThreadCpuMs();
    result.firstPaintMs = window->PaintMs(image);
    result.firstPaintCpuMs = ThreadCpuMs() - firstPaintCpuStart;
    std::vector<double> paints;
    for (int i = 0; i < PAINTS_PER_RUN; ++i) {
        paints.push_back(window->PaintMs(image));
    }
    result.paintMs = Median(paints);
    if (imageFile != nullptr) {
        list->SetDbCurSel(1);
        list->SelectItem(3);
        window->PaintMs(image);
        image.save(QString::fromUtf8(imageFile));
    }

    std::vector<double> appends;
    for (int i = 0; i < APPENDS_PER_RUN; ++i) {
        const Clock::time_point appendStart = Clock::now();
        list->Add(MakeSongItem(songs[static_cast<size_t>(rows + i)]));
        window->LayOut();
        appends.push_back(MsSince(appendStart));
    }
    result.appendMs = Median(appends);
    if (list->GetCount() != rows + APPENDS_PER_RUN) {
        std::fprintf(stderr, "the list holds %d rows, not %d\n", list->GetCount(), rows + APPENDS_PER_RUN);
        std::exit(1);
    }
    DestroyWindow(window->GetHWND());
    delete window;
    QApplication::processEvents();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 10000;
    int runs = 7;
    const char* imageFile = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            rows = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--image") == 0) {
            imageFile = argv[i + 1];
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    // The row icon, as the skin would hold it.
    QTemporaryDir skin;
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(QColor(0x1E, 0x6F, 0xD9));
    icon.save(QDir(skin.path()).filePath("MusicIcon_nor.png"));
    CPaintManagerUI::SetResourcePath(QDir(skin.path()).absolutePath().toStdString() + "/");

    const std::vector<Song> songs = MakeSongs(rows + APPENDS_PER_RUN);
    std::vector<RunResult> results;
    for (int r = 0; r < runs; ++r) {
        results.push_back(Run(songs, rows, r + 1 == runs ? imageFile : nullptr));
    }
    auto median = [&](double RunResult::*field) {
        std::vector<double> values;
        for (const RunResult& result : results) {
            values.push_back(result.*field);
        }
        return Median(values);
    };
    std::printf("ui_list_bench: rows %d, runs %d, list %dx%d, platform %s\n", rows, runs, WINDOW_WIDTH,
                LIST_HEIGHT, qPrintable(QGuiApplication::platformName()));
    std::printf("build and lay out all rows   %8.2f ms wall, %.2f ms thread CPU (medians)\n",
                median(&RunResult::buildMs), median(&RunResult::buildCpuMs));
    std::printf("heap per row                 %8.0f bytes (median)\n", median(&RunResult::heapPerRow));
    std::printf("resident per row, first run  %8.0f bytes\n", results.front().residentPerRow);
    std::printf("first paint of the window    %8.3f ms wall, %.3f ms thread CPU (medians)\n",
                median(&RunResult::firstPaintMs), median(&RunResult::firstPaintCpuMs));
    std::printf("full paint of the visible part %6.3f ms (median of %d per run)\n",
                median(&RunResult::paintMs), PAINTS_PER_RUN);
    std::printf("append one row and lay out   %8.3f ms (median of %d per run)\n",
                median(&RunResult::appendMs), APPENDS_PER_RUN);
    return 0;
}
