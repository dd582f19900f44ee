// Times LibraryStore::Open and Save on a library of realistic Chinese names and paths, and
// the stages inside them, and prints the median of each. Save is timed without the flush
// to the disk (the figure the budget is about) and, separately, with it.
//
//   library_bench [--runs N] [--songs N] [--dir FOLDER]
//
// The data file goes to a fresh folder under FOLDER (default: the system's temporary
// folder), so the flush figure depends on that folder's file system.
#include "library/LibraryCodec.h"
#include "library/LibraryStore.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

const char* const BOOKS[] = {
    "三体 第一部", "三体 第二部 黑暗森林", "三体 第三部 死神永生", "明朝那些事儿",
    "平凡的世界",  "鬼吹灯 精绝古城",      "盗墓笔记 七星鲁王宫",  "活着",
    "围城",        "红楼梦 (新校注本)",
};

void BuildLibrary(LibraryStore& store, int songs) {
    char name[160];
    char url[260];
    for (int i = 0; i < songs; ++i) {
        const char* book = BOOKS[i % (sizeof BOOKS / sizeof BOOKS[0])];
        std::snprintf(name, sizeof name, "%s 第%03d集", book, i / 10 + 1);
        std::snprintf(url, sizeof url, "/home/用户/有声书/%s/%s.mp3", book, name);
        store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, name, url, LibraryStore::NewSongId());
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double CpuMs() {
    timespec now;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs the step `runs` times and prints the medians of the wall-clock time and of the
// process's CPU time (which other load on the machine disturbs less), in ms.
void Time(const char* what, int runs, const std::function<void()>& step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        step();
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(CpuMs() - cpuStart);
    }
    std::printf("  %-46s wall median %7.2f ms (min %7.2f)   cpu median %7.2f ms\n", what, Median(wall),
                *std::min_element(wall.begin(), wall.end()), Median(cpu));
}

} // namespace

int main(int argc, char** argv) {
    int runs = 31;
    int songs = 10000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--songs")) {
            songs = std::max(0, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--dir")) {
            base = argv[i + 1];
        }
    }
    std::string folder = base + "/orvane-library-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = folder + "/" + LibraryStore::DATA_FILE_NAME;

    LibraryStore store;
    store.Open(path);
    BuildLibrary(store, songs);
    if (!store.Save()) {
        std::fprintf(stderr, "the first save failed\n");
        return 1;
    }
    const std::string printed = LibraryCodec::Print(store.Document());
    const std::string fileBytes = LibraryCodec::Encode(store.Document());
    std::printf(
        "library_bench: %d songs, %zu bytes printed (UTF-8), %zu bytes on disk, %d runs, file in %s\n", songs,
        printed.size(), fileBytes.size(), runs, folder.c_str());

    std::printf("Open (read, unscramble, GB18030 -> UTF-8, parse):\n");
    Time("LibraryStore::Open", runs, [&] {
        LibraryStore opened;
        opened.Open(path);
        if (opened.LastOpen().outcome != LibraryStore::OpenOutcome::Loaded) {
            std::fprintf(stderr, "open did not load the file whole\n");
            std::exit(1);
        }
    });
    Time("  LibraryCodec::Decode (no file read)", runs, [&] {
        TiXmlDocument document;
        LibraryCodec::Decode(fileBytes, document);
    });
    std::string gb = fileBytes;
    LibraryCodec::Scramble(gb);
    Time("  GB18030 -> UTF-8 only", runs, [&] {
        std::string utf8;
        Gb18030ToUtf8(gb, utf8);
    });
    Time("  TinyXML parse only", runs, [&] {
        TiXmlDocument document;
        document.SetTabSize(0); // as LibraryCodec::Decode parses
        document.Parse(printed.c_str(), nullptr, TIXML_ENCODING_UTF8);
    });

    std::printf("Save (print, UTF-8 -> GB18030, scramble, temporary file, rename):\n");
    store.SetSyncOnSave(false);
    Time("LibraryStore::Save without fsync", runs, [&] { store.Save(); });
    store.SetSyncOnSave(true);
    Time("LibraryStore::Save with fsync (file + folder)", runs, [&] { store.Save(); });
    Time("  LibraryCodec::Encode (no file write)", runs, [&] { LibraryCodec::Encode(store.Document()); });
    Time("  TinyXML print only", runs, [&] { LibraryCodec::Print(store.Document()); });
    Time("  UTF-8 -> GB18030 only", runs, [&] {
        std::string out;
        Utf8ToGb18030(printed, out);
    });

    std::filesystem::remove_all(folder);
    return 0;
}
