#include "audio/SdlOutput.h"

#include <SDL.h>

namespace {

constexpr Uint16 DEVICE_BUFFER_FRAMES = 1024; // 23 ms at 44100 Hz

} // namespace

bool SdlOutput::Open(uint32_t rate, Render newRender) {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Orvane");
    // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads, and the
    // program could no longer be ended by them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    render = std::move(newRender);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DEVICE_BUFFER_FRAMES;
    wanted.callback = Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlOutput::Close() {
    if (device == 0) {
        return;
    }
    SDL_CloseAudioDevice(device); // waits for a running callback
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::Callback(void* self, uint8_t* stream, int length) {
    static_cast<SdlOutput*>(self)->render(reinterpret_cast<int16_t*>(stream),
                                          static_cast<size_t>(length) / 4);
}
