// Start-up of a program as a user sees it: from the process start to its first top-level
// window being mapped, and its resident memory 2 s after start. Programs run one after the
// other on the current X display (without a window manager, so that a mapped top-level is
// a child of the root window).
//   startup_bench <runs> <program> [<program>...]
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

struct Sample {
    double mapMs = -1;
    long rssKiB = -1;
};

Sample RunOnce(Display* display, const char* program, int run) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // A fresh runtime folder per run: each start is a first instance.
        const std::string runtime = "/tmp/startup-bench-" + std::to_string(getppid()) + "-" + std::to_string(run);
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    Sample sample;
    while (sample.mapMs < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
            sample.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(2));
    sample.rssKiB = ResidentKiB(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return sample;
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <runs> <program>...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::vector<Sample>> samples(argc - 2);
    // Interleaved runs: both programs see the same machine state.
    for (int run = 0; run < runs; ++run) {
        for (int p = 2; p < argc; ++p) {
            samples[p - 2].push_back(RunOnce(display, argv[p], run));
        }
    }
    for (int p = 2; p < argc; ++p) {
        std::vector<double> maps;
        std::vector<long> rss;
        for (const Sample& s : samples[p - 2]) {
            maps.push_back(s.mapMs);
            rss.push_back(s.rssKiB);
        }
        std::printf("%-40s window mapped after %7.1f ms, resident %6.1f MB after 2 s (median of %d)\n", argv[p],
                    Median(maps), Median(rss) / 1024.0, runs);
    }
    XCloseDisplay(display);
    return 0;
}
