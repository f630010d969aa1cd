// The WAV reader on arbitrary bytes: decoding from memory, decoding the same bytes as
// a file, and reading only the length from the file must agree (the content library
// measures clips with ReadLength and the mixer decodes them with Load), and every
// decoded sample lies in -1..1.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/WavFile.h"
#include "fuzz/FuzzScratch.h"

using engine::WavData;
using engine::WavFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzScratch scratch("wav");
    WavData memory;
    std::string memoryError;
    const bool parsed = WavFile::Parse(data, size, memory, memoryError);
    if (parsed != memoryError.empty()) std::abort();  // failure comes with a reason, success without
    if (parsed) {
        if (memory.channels <= 0 || memory.sampleRate <= 0) std::abort();
        if (memory.samples.size() % static_cast<size_t>(memory.channels) != 0) std::abort();
        for (float s : memory.samples)
            if (!(s >= -1.0f && s <= 1.0f)) std::abort();
    }

    const std::string path = scratch.Write("clip.wav", data, size);
    WavData file;
    std::string fileError;
    const bool loaded = WavFile::Load(path, file, fileError);
    double seconds = -1.0;
    std::string lengthError;
    const bool measured = WavFile::ReadLength(path, seconds, lengthError);
    if (loaded != parsed || measured != parsed) std::abort();
    if (loaded) {
        if (file.channels != memory.channels || file.sampleRate != memory.sampleRate ||
            file.samples != memory.samples)
            std::abort();
        if (std::fabs(seconds - file.LengthSeconds()) > 1e-9) std::abort();
    } else if (fileError.find(path) == std::string::npos || lengthError.find(path) == std::string::npos) {
        std::abort();  // a file's error names the file
    }
    return 0;
}
