#pragma once
// What the player tests share: a window that records the player events it receives, a
// player state with its running thread, the request hand-over as the list makes it, and
// a pump for the UI thread's messages with a time limit.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Messages.h"

struct PlayerState;

using Clock = std::chrono::steady_clock;

struct RecordedEvent {
    LPARAM code;
    WPARAM value;
    Clock::time_point at;
};

// Player events in the order a window received them.
class EventLog {
public:
    void Record(LPARAM code, WPARAM value);
    // The codes in order, without the position timer's (PLAYER_EVENT_POSITION).
    std::vector<LPARAM> Codes() const;
    size_t Count(LPARAM code) const;
    // The first event with the code at or after index from; null when there is none.
    const RecordedEvent* Find(LPARAM code, size_t from = 0) const;
    // The value of the last event with the code; -1 when there is none.
    long long LastValue(LPARAM code) const;

    std::vector<RecordedEvent> events;
};

// A registered window without a widget that records WM_PLAYER_EVENT.
class EventRecorder : public IWindowTarget, public EventLog {
public:
    EventRecorder();
    ~EventRecorder() override;
    HWND Handle() const { return handle; }
    LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND handle = nullptr;
};

// The test application and the audio library, once per process. The output is SDL's disk
// driver, which keeps real-time pace like the dummy one and also writes what the device
// receives to a file, so that tests can hear how loud the output is.
void EnsureAudio();
// The loudest sample (absolute, of 32767) that the output device received over the next
// ms milliseconds; -1 when nothing reached it. Serves the UI thread's messages meanwhile.
int OutputPeakOver(int ms);

// Serves the UI thread's messages until done() holds or timeoutMs passes; done()'s last
// result.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
void PumpFor(int ms);

// A cleared player state with its semaphore, living until the process ends, as the thread
// that will use it does.
PlayerState& MakePlayer();
// The same with its thread started, posting to window.
PlayerState& StartPlayer(HWND window);
// The play request's hand-over: the location, then one release. The release's result.
bool RequestPlay(PlayerState& player, const std::string& location);

// A fixture of tests/data/audio.
std::string AudioFixture(const char* name);
std::string ReadWholeFile(const std::string& path);
// A fresh folder under the system's temporary folder, removed at process end.
std::string MakeTempFolder();

// The whole seconds between two events.
double SecondsBetween(const RecordedEvent& from, const RecordedEvent& to);
