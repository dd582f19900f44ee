#pragma once
// The default device through SDL's audio subsystem (whichever driver SDL picks, or the one
// SDL_AUDIODRIVER names). SDL converts from our format if the device wants another. SDL
// calls Render on its own audio thread; Close waits for a running call to return.
#include "audio/AudioOutput.h"

#include <cstdint>

class SdlOutput : public AudioOutput {
public:
    ~SdlOutput() override { Close(); }
    bool Open(uint32_t rate, Render render) override;
    void Close() override;
    const char* Name() const override { return "sdl"; }

private:
    static void Callback(void* self, uint8_t* stream, int length);

    Render render;
    uint32_t device = 0; // SDL_AudioDeviceID; 0 when closed
};
