// The program's playback path without its windows: our audio library, the player state
// and thread, and a message loop whose window receives the player events and a position
// tick every second, as the main window does. run_playback_cpu.sh measures it between
// the floor (playback_floor) and the whole program.
//   playback_player <file.mp3> [seconds]
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "audio/Bass.h"
#include "platform/Messages.h"
#include "player/PlayerState.h"
#include "player/PlayerThread.h"
#include "windows/WindowProtocol.h"

namespace {

// Counts the events and, on the position tick, asks for the position as the transport does.
class EventSink : public IWindowTarget {
public:
    explicit EventSink(PlayerState& player) : player(player) {}

    LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == POSITION_TIMER && player.streamReady) {
            const HSTREAM stream = player.stream;
            const double seconds =
                BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
            PostMessage(window, WM_PLAYER_EVENT, seconds > 0 ? static_cast<WPARAM>(seconds) : 0,
                        PLAYER_EVENT_POSITION);
        } else if (message == WM_PLAYER_EVENT &&
                   (lParam == PLAYER_EVENT_ENDED || lParam == PLAYER_EVENT_OPEN_FAILED)) {
            PostQuitMessage(lParam == PLAYER_EVENT_ENDED ? 0 : 1);
        }
        return 0;
    }

    HWND window = nullptr;

private:
    PlayerState& player;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.mp3> [seconds]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    auto* player = new PlayerState; // used by the player thread until the process ends
    player->Clear();
    EventSink sink(*player);
    sink.window = RegisterWindow(&sink, nullptr);
    BASS_Init(-1, 44100, 0, sink.window, nullptr);
    SetTimer(sink.window, POSITION_TIMER, 1000);
    player->requestSemaphore = std::make_unique<Semaphore>(0, 1);
    StartPlayerThread(*player, sink.window);
    player->location.Write(argv[1]);
    player->requestSemaphore->Release(1);
    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, [] { PostQuitMessage(0); });
    }
    const int result = RunMessageLoop();
    std::fflush(nullptr);
    std::_Exit(result);
}
