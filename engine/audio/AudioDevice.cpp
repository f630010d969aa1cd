#include "engine/audio/AudioDevice.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {
constexpr int kPreferredRate = 48000;
constexpr int kPreferredBlock = 512; // ~10 ms at 48 kHz

// Sends the process's stderr to /dev/null while it lives. The sound libraries
// SDL loads (ALSA above all) print their own lines there when there is no sound
// card; the caller reports the failure itself, once.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__)
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) dup2(null, STDERR_FILENO);
        close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__)
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
} // namespace

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(AudioMixer& mixer, std::string& error) {
    if (device_ != 0) {
        error = "audio device is already open";
        return false;
    }
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot initialise SDL audio: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();

    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kPreferredBlock;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channel count stay as asked (SDL converts if the hardware
    // differs); rate and block size follow the device.
    mixer_ = &mixer;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        error = std::string("cannot open an audio output") + (driver ? std::string(" (driver '") + driver + "')" : "") +
                ": " + SDL_GetError();
        mixer_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_ = device;
    sampleRate_ = have.freq;
    blockFrames_ = have.samples;
    driver_ = driver ? driver : "";
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close() {
    if (device_ == 0) return;
    // Closing waits for a running callback, so the mixer is not touched afterwards.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_ = nullptr;
    sampleRate_ = 0;
    blockFrames_ = 0;
    driver_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<AudioDevice*>(self);
    const int frameBytes = 2 * static_cast<int>(sizeof(float));
    const int frames = length / frameBytes;
    // SDL hands us a byte buffer sized and aligned for the float format it was opened with.
    int mixed = 0;
    if (device->mixer_ && device->sampleRate_ > 0 && frames > 0) {
        device->mixer_->Mix(reinterpret_cast<float*>(stream), frames, device->sampleRate_);
        mixed = frames * frameBytes;
    }
    if (length > mixed) std::memset(stream + mixed, 0, static_cast<size_t>(length - mixed));
}

} // namespace engine
