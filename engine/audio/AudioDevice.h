#pragma once
// The sound card: opens SDL's default audio output and pulls interleaved
// stereo float blocks from an AudioMixer on SDL's audio thread. Only the SDL
// audio subsystem is initialised here (SDL counts subsystem users, so this
// coexists with the window's video subsystem). Without an output device
// (headless machines, CI) Open fails with the reason and the game runs silent.
#include <cstdint>
#include <string>

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output, asking for 48 kHz float stereo and accepting
    // the device's own rate. The mixer must outlive the open device. Fails if
    // already open, or when SDL has no usable audio output. The sound libraries'
    // own error lines are kept off stderr while the device opens: `error` says
    // what went wrong.
    bool Open(AudioMixer& mixer, std::string& error);
    // Stops the callback (waits for a block in progress) and releases the
    // device and the audio subsystem. Safe to call when not open.
    void Close();

    bool IsOpen() const { return device_ != 0; }
    int SampleRate() const { return sampleRate_; }   // 0 when closed
    int BlockFrames() const { return blockFrames_; } // frames per callback, 0 when closed
    const std::string& DriverName() const { return driver_; }

private:
    static void Callback(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0; // SDL_AudioDeviceID
    AudioMixer* mixer_ = nullptr;
    int sampleRate_ = 0;
    int blockFrames_ = 0;
    std::string driver_;
};

} // namespace engine
