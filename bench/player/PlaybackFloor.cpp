// The floor of our playback stack: an MP3 decoded with libmpg123 straight into SDL2's
// audio output, and nothing else. run_playback_cpu.sh measures it beside the program.
//   playback_floor <file.mp3> [seconds]
// Plays the file (for at most `seconds` when given) and exits.
#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mpg123.h>

namespace {

// The output buffer in sample frames; the same as the program's audio library asks for,
// so that both wake the same number of times a second.
constexpr Uint16 OUTPUT_FRAMES = 1024;

std::atomic<bool> finished{false};

// SDL's audio thread: decode straight into the device buffer; silence after the end.
void FillOutput(void* user, Uint8* out, int bytes) {
    auto* decoder = static_cast<mpg123_handle*>(user);
    size_t done = 0;
    if (!finished) {
        const int result = mpg123_read(decoder, out, static_cast<size_t>(bytes), &done);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            finished = true;
        }
    }
    std::memset(out + done, 0, static_cast<size_t>(bytes) - done);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.mp3> [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    mpg123_init();
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (decoder == nullptr || mpg123_open(decoder, argv[1]) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) {
        std::fprintf(stderr, "playback_floor: cannot decode %s\n", argv[1]);
        return 1;
    }
    // 16-bit stereo at the file's rate, as the program's library decodes it.
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);

    // SIGTERM ends the process at once, as it does the program's audio path.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "playback_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = OUTPUT_FRAMES;
    want.callback = FillOutput;
    want.userdata = decoder;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "playback_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    const Uint32 start = SDL_GetTicks();
    while (!finished && (seconds == 0 || SDL_GetTicks() - start < static_cast<Uint32>(seconds) * 1000)) {
        SDL_Delay(100);
    }
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    mpg123_delete(decoder);
    return 0;
}
