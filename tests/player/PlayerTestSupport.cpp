/*
 * Test helpers for the player tests. EventRecorder registers itself as a window target and logs
 * every WM_PLAYER_EVENT into its EventLog together with the time it arrived. EnsureAudio starts
 * the Qt test app and the audio library once, directing output to a file that OutputPeakOver
 * measures as it grows. PumpUntil and PumpFor run the UI thread's event loop with a deadline.
 * MakePlayer, StartPlayer and RequestPlay build the player states that tests drive through the
 * location-then-release hand-over.
 */
#include "PlayerTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "audio/Bass.h"
#include "player/PlayerState.h"
#include "player/PlayerThread.h"
#include "tests/ui/QtTestApp.h"
#include "windows/WindowProtocol.h"

EventRecorder::EventRecorder() {
    handle = RegisterWindow(this, nullptr);
}

EventRecorder::~EventRecorder() {
    UnregisterWindow(handle);
}

LRESULT EventRecorder::DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PLAYER_EVENT) {
        // The event code travels in lParam and the value in wParam, which is why the arguments are
        // swapped for Record.
        Record(lParam, wParam);
    }
    return 0;
}

void EventLog::Record(LPARAM code, WPARAM value) {
    events.push_back({code, value, Clock::now()});
}

std::vector<LPARAM> EventLog::Codes() const {
    std::vector<LPARAM> codes;
    for (const RecordedEvent& event : events) {
        if (event.code != PLAYER_EVENT_POSITION) {
            codes.push_back(event.code);
        }
    }
    return codes;
}

size_t EventLog::Count(LPARAM code) const {
    size_t count = 0;
    for (const RecordedEvent& event : events) {
        // The comparison adds 1 on a match and 0 otherwise.
        count += event.code == code;
    }
    return count;
}

const RecordedEvent* EventLog::Find(LPARAM code, size_t from) const {
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].code == code) {
            return &events[i];
        }
    }
    return nullptr;
}

long long EventLog::LastValue(LPARAM code) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->code == code) {
            return static_cast<long long>(it->value);
        }
    }
    return -1;
}

namespace {

// A function-local static lets EnsureAudio and OutputPeakOver share the output path.
std::string& OutputFile() {
    static std::string path;
    return path;
}

} // namespace

void EnsureAudio() {
    EnsureTestApp();
    // The static initialiser runs once per process. The environment variables are set before
    // BASS_Init so that they are in place when the library is initialised.
    static const bool started = [] {
        OutputFile() = MakeTempFolder() + "/output.raw";
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QByteArray::fromStdString(OutputFile()));
        return BASS_Init(-1, 44100, 0, nullptr, nullptr) != FALSE;
    }();
    (void)started;
}

int OutputPeakOver(int ms) {
    std::ifstream output(OutputFile(), std::ios::binary);
    output.seekg(0, std::ios::end);
    // Whole sample frames only: the file may be read in the middle of a write.
    const std::streamoff from = output.tellg() / 4 * 4;
    PumpFor(ms);
    output.clear();
    output.seekg(0, std::ios::end);
    const std::streamoff to = output.tellg() / 4 * 4;
    // tellg returns −1 when the file cannot be opened, and to <= from means nothing was written in
    // the interval.
    if (from < 0 || to <= from) {
        return -1;
    }
    std::vector<int16_t> samples(static_cast<size_t>(to - from) / sizeof(int16_t));
    output.seekg(from);
    output.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    int peak = 0;
    for (const int16_t sample : samples) {
        // The sample is widened to int before abs, so −32768 becomes 32768 without overflowing.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= deadline) {
            // The condition is checked once more at the deadline, so a condition met during the
            // last sleep still counts.
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PumpFor(int ms) {
    // The predicate is never true, so this always runs the full ms and ignores the result.
    PumpUntil([] { return false; }, ms);
}

PlayerState& MakePlayer() {
    // Never destroyed: its thread waits on its semaphore until the process ends.
    static auto* everyPlayer = new std::vector<PlayerState*>;
    everyPlayer->push_back(new PlayerState);
    PlayerState& player = *everyPlayer->back();
    player.Clear();
    player.requestSemaphore = std::make_unique<Semaphore>(0, 1);
    return player;
}

PlayerState& StartPlayer(HWND window) {
    PlayerState& player = MakePlayer();
    StartPlayerThread(player, window);
    return player;
}

bool RequestPlay(PlayerState& player, const std::string& location) {
    player.location.Write(location);
    // The location is written before the release, so the thread woken by the release reads it. A
    // later call overwrites the location even when its release fails.
    return player.requestSemaphore->Release(1);
}

std::string AudioFixture(const char* name) {
    return std::string(ORVANE_TEST_DATA) + "/audio/" + name;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string MakeTempFolder() {
    // The static list keeps each QTemporaryDir alive until process exit, and each folder is
    // removed when its object is destroyed then.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvane_player_XXXXXX"));
    return folders.back()->path().toStdString();
}

double SecondsBetween(const RecordedEvent& from, const RecordedEvent& to) {
    return std::chrono::duration<double>(to.at - from.at).count();
}
