// Measures the audio library on generated files, side by side with mpg123 where it
// compares: decoding cost, CPU while playing in real time, open and seek times on a
// 10-hour file, and the time from BASS_StreamCreateURL to the first sample handed to the
// output. Needs sox, lame and mpg123; makes its files in a temporary folder (or the one
// given) and removes them. Usage: audio_bench [work folder]
#include "LocalHttpServer.h"

#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "audio/FileSource.h"
#include "audio/Mp3Decoder.h"
#include "audio/Mp3Probe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawnp is handed the process environment so that mpg123 runs with the same PATH and
// variables as the bench.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sums user and system time in seconds. who selects the calling thread (RUSAGE_THREAD) or the
// whole process (RUSAGE_SELF).
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Takes the element at size/2 after sorting. Every caller passes an odd count (7, 11, 21 or
    // 41), so this is the true middle.
    return v[v.size() / 2];
}

void Run(const std::string& command) {
    // Any nonzero shell result aborts, since later steps need what the command makes.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Concatenates copies of a headerless CBR file: a long valid stream in no time.
void Repeat(const std::string& part, int times, const std::string& path) {
    std::string bytes = ReadAll(part);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < times; ++i) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// CPU seconds of one run of mpg123 -t (decoding without output) on path.
double Mpg123Cpu(const std::string& path) {
    // -t decodes without output and -q silences messages. wait4 returns the child's own resource
    // usage, so only mpg123's CPU is counted.
    const char* argv[] = {"mpg123", "-q", "-t", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mpg123", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "cannot run mpg123\n");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of our decoder on path, from opening to the last sample.
double OurDecodeCpu(const std::string& path) {
    // The decoder is driven directly here rather than through a stream, so its work shows in this
    // thread's usage.
    double before = CpuSeconds(RUSAGE_THREAD);
    std::shared_ptr<ByteSource> source = FileSource::Open(path, 0, 0);
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(source, *Mp3Probe::Inspect(*source));
    std::vector<int16_t> chunk(4608 * 2);
    // Reads until the status is anything but Ok, so both the end and a failure stop the loop.
    while (decoder->Read(chunk.data(), 4608).status == Decoder::Status::Ok) {
    }
    return CpuSeconds(RUSAGE_THREAD) - before;
}

void BenchDecoding(const std::string& file) {
    std::vector<double> ours;
    std::vector<double> theirs;
    // The two decoders alternate, so a slow spell of the machine affects both alike.
    for (int i = 0; i < 7; ++i) {
        ours.push_back(OurDecodeCpu(file));
        theirs.push_back(Mpg123Cpu(file));
    }
    double o = Median(ours);
    double t = Median(theirs);
    std::printf("decode 5 min 128 kbps: ours %.1f ms CPU, mpg123 -t %.1f ms CPU, ratio %.3f (median of 7)\n",
                o * 1000, t * 1000, o / t);
}

void BenchPlaying(const std::string& file, int seconds) {
    HSTREAM h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    // The pause lets the new stream's decoder fill its ring before idle CPU is sampled, so the
    // idle figure covers the output alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double idleBefore = CpuSeconds(RUSAGE_SELF);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // Dividing by the 5 seconds gives a fraction of one core.
    double idle = (CpuSeconds(RUSAGE_SELF) - idleBefore) / 5;
    BASS_ChannelPlay(h, 0);
    double before = CpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double cpu = CpuSeconds(RUSAGE_SELF) - before;
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Seconds played come from the stream's position, so a stall shows as fewer seconds than the
    // wall time.
    double played = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    std::printf(
        "playing 128 kbps in real time on \"%s\" output: %.2f%% of a core over %.0f s (%.1f s played); "
        "idle output alone: %.2f%%\n",
        AudioEngine::Instance().OutputName(), cpu / wall * 100, wall, played, idle * 100);
    BASS_StreamFree(h);
}

void BenchLongFile(const std::string& file) {
    std::vector<double> opens;
    for (int i = 0; i < 11; ++i) {
        auto start = Clock::now();
        HSTREAM h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
        opens.push_back(Ms(Clock::now() - start));
        if (i == 0) {
            std::printf("10-hour file: length %.1f s\n",
                        BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE)));
        }
        BASS_StreamFree(h);
    }
    std::printf("10-hour file: BASS_StreamCreateFile median %.3f ms, max %.3f ms (11 opens)\n", Median(opens),
                *std::max_element(opens.begin(), opens.end()));

    // What a seek costs the decoder thread: finding the place and decoding the first chunk.
    std::shared_ptr<ByteSource> source = FileSource::Open(file, 0, 0);
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(source, *Mp3Probe::Inspect(*source));
    // The fixed seed makes the seek targets the same on every run.
    std::mt19937_64 random(1);
    std::vector<double> seeks;
    std::vector<int16_t> chunk(4608 * 2);
    for (int i = 0; i < 41; ++i) {
        uint64_t target = random() % decoder->LengthFrames();
        auto start = Clock::now();
        decoder->Seek(target);
        decoder->Read(chunk.data(), 4608);
        seeks.push_back(Ms(Clock::now() - start));
    }
    std::printf("10-hour file: seek and decode the first 4608 samples median %.3f ms, max %.3f ms (41 random "
                "seeks)\n",
                Median(seeks), *std::max_element(seeks.begin(), seeks.end()));

    // And what the caller waits for, and until the new place is playing.
    HSTREAM h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    BASS_ChannelPlay(h, 0);
    std::vector<double> calls;
    std::vector<double> heard;
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    for (int i = 0; i < 21; ++i) {
        // The target is rounded down to a multiple of 4 bytes, a whole frame, so the position read
        // back can equal it exactly. The wait below ends once the position differs, that is once
        // the mixer has consumed frames from the new place.
        QWORD target = (random() % (length / 4)) * 4;
        auto start = Clock::now();
        BASS_ChannelSetPosition(h, target, BASS_POS_BYTE);
        calls.push_back(Ms(Clock::now() - start));
        while (BASS_ChannelGetPosition(h, BASS_POS_BYTE) == target) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        heard.push_back(Ms(Clock::now() - start));
    }
    std::printf(
        "10-hour file: BASS_ChannelSetPosition call median %.3f ms; until playing from there median %.1f ms, "
        "max %.1f ms (21 seeks while playing)\n",
        Median(calls), Median(heard), *std::max_element(heard.begin(), heard.end()));
    BASS_StreamFree(h);
}

void BenchUrl(const std::string& file) {
    LocalHttpServer server;
    server.Serve("/book.mp3", {.body = ReadAll(file)});
    std::atomic<int64_t> firstSound{0};
    // The tap runs on the output thread and stores the steady-clock tick count of the first
    // nonzero sample. Zero means not yet, which is why firstSound is atomic and reset before each
    // run.
    AudioEngine::Instance().GetMixer().SetTap([&](const int16_t* frames, size_t count) {
        if (firstSound == 0 && std::any_of(frames, frames + count * 2, [](int16_t s) { return s != 0; })) {
            firstSound = Clock::now().time_since_epoch().count();
        }
    });
    std::vector<double> created;
    std::vector<double> audible;
    for (int i = 0; i < 11; ++i) {
        firstSound = 0;
        auto start = Clock::now();
        HSTREAM h =
            BASS_StreamCreateURL(server.Url("/book.mp3").c_str(), 0, BASS_STREAM_AUTOFREE, nullptr, nullptr);
        created.push_back(Ms(Clock::now() - start));
        BASS_ChannelPlay(h, 0);
        while (firstSound == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Both values are steady-clock ticks since its epoch, so their difference is the time from
        // the create call to the first audible sample.
        audible.push_back(Ms(Clock::duration(firstSound.load()) - start.time_since_epoch()));
        BASS_StreamFree(h);
    }
    AudioEngine::Instance().GetMixer().SetTap(nullptr);
    std::printf(
        "127.0.0.1: BASS_StreamCreateURL returns after median %.1f ms; first sample to the output after "
        "median %.1f ms, max %.1f ms (11 runs)\n",
        Median(created), Median(audible), *std::max_element(audible.begin(), audible.end()));
}

} // namespace

int main(int argc, char** argv) {
    // mkdtemp replaces the six Xs with a unique name and creates the folder. A folder given on the
    // command line is used as it is and kept afterwards.
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    std::string folder = argc > 1 ? argv[1] : mkdtemp(pattern);
    std::string minute = folder + "/minute.mp3";
    std::string fiveMinutes = folder + "/five-minutes.mp3";
    std::string tenHours = folder + "/ten-hours.mp3";
    std::printf("making files in %s\n", folder.c_str());
    // sox writes a one-minute 44.1 kHz, 16-bit stereo sine sweep from 300 to 3000 Hz at half
    // volume. lame encodes it at a constant 128 kbps, and -t leaves out its tag frame, so byte
    // copies join into one valid stream: 5 copies give five minutes, 600 give ten hours.
    Run("sox -D -n -r 44100 -c 2 -b 16 " + folder + "/minute.wav synth 60 sine 300-3000 vol 0.5");
    Run("lame --quiet --cbr -b 128 -t " + folder + "/minute.wav " + minute);
    Repeat(minute, 5, fiveMinutes);
    Repeat(minute, 600, tenHours);

    // An audio driver chosen in the environment is left as it is.
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "dummy", 1); // keeps the figures apart from a real device's
    }
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    BenchDecoding(fiveMinutes);
    BenchLongFile(tenHours);
    BenchUrl(minute);
    BenchPlaying(fiveMinutes, 20);
    // The engine is shut down before the files it may still have open are removed.
    AudioEngine::Instance().Shutdown();

    if (argc <= 1) {
        Run("rm -rf " + folder);
    }
    return 0;
}
