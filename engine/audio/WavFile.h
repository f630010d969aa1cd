#pragma once
// RIFF/WAVE reader. Decodes PCM (8-bit unsigned, 16/24/32-bit signed) and
// 32-bit IEEE float, mono or stereo, at any sample rate, into interleaved
// floats in -1..1. Unknown chunks (LIST, fact, cue ...) are skipped. Every read
// is bounds-checked: malformed files are rejected with a reason, never decoded
// past the end of the buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, -1..1

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

class WavFile {
public:
    // Reads and decodes a whole file. On failure `out` is left untouched and
    // `error` names the file and the reason.
    static bool Load(const std::string& path, WavData& out, std::string& error);

    // Decodes a WAV image held in memory.
    static bool Parse(const uint8_t* bytes, size_t size, WavData& out, std::string& error);

    // Reads only the chunk headers to find the clip's length, without decoding
    // the samples. Validates the file the same way Load does, so both agree.
    static bool ReadLength(const std::string& path, double& seconds, std::string& error);
};

} // namespace engine
