/*
 * Turns WAV data into float samples, or just measures its length. ScanChunks walks the chunk list
 * through a small reader type and fills a Layout, with ParseFormat rejecting encodings the decoder
 * cannot handle. Parse then decodes from memory using that Layout, Load reads a whole file and
 * passes it to Parse, and ReadLength runs the same walk on an open file without reading its
 * samples. Failures return false with a message and leave the result argument unchanged.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatFloat = 0x0003;
// Only a marker that the real tag sits further on; ParseFormat replaces it, so it never ends up in
// Layout.
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Bytes are combined by shifts, so the result does not depend on the host's byte order. Each is
// widened first because shifting a byte of 128 or more by 24 as an int would run into the sign
// bit.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Makes a chunk id printable for error messages. Matching is done on the raw bytes, never on this
// text.
std::string FourCC(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(p[i]);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// Where the samples are and how they are encoded, as found by the chunk walk.
struct Layout {
    uint16_t format = 0; // kFormatPcm or kFormatFloat once validated
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int frameBytes = 0;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0; // whole frames only

    // The zero guard covers a Layout that has not been filled in yet.
    uint64_t Frames() const { return frameBytes > 0 ? dataBytes / static_cast<uint64_t>(frameBytes) : 0; }
};

// Random-access byte readers so the same header walk serves memory images
// and files read piecewise.
struct MemoryReader {
    const uint8_t* bytes;
    uint64_t size;
    bool Read(uint64_t offset, uint8_t* dst, size_t n) const {
        // Testing offset first keeps size - offset from wrapping, and comparing n with the rest
        // avoids an offset + n that could overflow.
        if (offset > size || n > size - offset) return false;
        std::memcpy(dst, bytes + offset, n);
        return true;
    }
};

struct FileReader {
    std::FILE* file;
    uint64_t size;
    bool Read(uint64_t offset, uint8_t* dst, size_t n) const {
        if (offset > size || n > size - offset) return false;
        // fseek takes a long, which is 32 bits on some platforms, so a larger offset is refused
        // rather than truncated.
        if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
        if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(dst, 1, n, file) == n;
    }
};

// Validates the format fields and copies them to layout only once all checks pass. fmt must hold
// at least 16 readable bytes, or 40 for the extensible form; fmtSize is the size the chunk
// declares, which may exceed what was buffered.
bool ParseFormat(const uint8_t* fmt, uint32_t fmtSize, Layout& layout, std::string& error) {
    uint16_t tag = ReadU16(fmt);
    uint16_t channels = ReadU16(fmt + 2);
    uint32_t rate = ReadU32(fmt + 4);
    uint16_t blockAlign = ReadU16(fmt + 12);
    uint16_t bits = ReadU16(fmt + 14);

    if (tag == kFormatExtensible) {
        // WAVE_FORMAT_EXTENSIBLE: the real format tag is the first two bytes of the sub-format GUID.
        if (fmtSize < 40) {
            error = "extensible 'fmt ' chunk is " + std::to_string(fmtSize) + " bytes, expected at least 40";
            return false;
        }
        tag = ReadU16(fmt + 24);
    }
    if (tag != kFormatPcm && tag != kFormatFloat) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
        error = std::string("unsupported encoding (format tag ") + hex + "); only PCM and IEEE float are supported";
        return false;
    }
    if (channels == 0) {
        error = "zero channels";
        return false;
    }
    if (channels > 2) {
        error = std::to_string(channels) + " channels; only mono and stereo are supported";
        return false;
    }
    if (rate == 0) {
        error = "sample rate is zero";
        return false;
    }
    // The rate is stored as an int, so larger values would not survive the cast below.
    if (rate > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        error = "sample rate " + std::to_string(rate) + " is out of range";
        return false;
    }
    if (tag == kFormatPcm && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "unsupported PCM bit depth " + std::to_string(bits) + " (8, 16, 24 and 32 are supported)";
        return false;
    }
    if (tag == kFormatFloat && bits != 32 && bits != 64) {
        error = "unsupported float bit depth " + std::to_string(bits) + " (32 and 64 are supported)";
        return false;
    }
    // Stereo at 16 bits gives 2 * 2 = 4 bytes. Requiring blockAlign to agree matters because
    // Decode assumes samples are packed without padding.
    int frameBytes = channels * (bits / 8);
    if (blockAlign != frameBytes) {
        error = "block align " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                " channel(s) of " + std::to_string(bits) + " bits";
        return false;
    }
    layout.format = tag;
    layout.channels = channels;
    layout.sampleRate = static_cast<int>(rate);
    layout.bitsPerSample = bits;
    layout.frameBytes = frameBytes;
    return true;
}

// Walks the RIFF chunk list and fills `layout` with the format and the
// position of the sample data. Works on any reader with Read(offset, dst, n).
template <class Reader> bool ScanChunks(const Reader& reader, uint64_t size, Layout& layout, std::string& error) {
    uint8_t header[12];
    if (size < 12 || !reader.Read(0, header, 12)) {
        error = "file too small to be a WAV (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (std::memcmp(header, "RIFF", 4) != 0) {
        if (std::memcmp(header, "RIFX", 4) == 0 || std::memcmp(header, "RF64", 4) == 0)
            error = "unsupported container '" + FourCC(header) + "' (only little-endian RIFF is supported)";
        else
            error = "not a RIFF file (starts with '" + FourCC(header) + "')";
        return false;
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) {
        error = "RIFF file of type '" + FourCC(header + 8) + "', not 'WAVE'";
        return false;
    }

    bool haveFormat = false;
    bool haveData = false;
    // Kept apart from layout because 'data' may come before 'fmt ', when the frame size needed for
    // trimming is still unknown. With 4-byte frames, 10 bytes are later trimmed to 8.
    uint64_t dataBytes = 0;
    // The first chunk follows the 12-byte header. A 16-byte 'fmt ' there puts the next chunk at 12
    // + 8 + 16 = 36, and if that is 'data' its samples start at 44.
    uint64_t pos = 12;
    // The RIFF size field is often wrong in the wild, so the walk is bounded by
    // the real size of the input and stops once both chunks are known.
    while (!(haveFormat && haveData) && pos + 8 <= size) {
        uint8_t chunk[8];
        if (!reader.Read(pos, chunk, 8)) {
            error = "read error at offset " + std::to_string(pos);
            return false;
        }
        uint32_t chunkSize = ReadU32(chunk + 4);
        uint64_t body = pos + 8;
        // Cannot wrap, since the loop condition guarantees that the 8 header bytes fit.
        uint64_t remaining = size - body;

        // Only the first 'fmt ' and the first 'data' count; a repeat falls through to the last
        // branch and is skipped after a bounds check.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (chunkSize < 16) {
                error = "'fmt ' chunk is " + std::to_string(chunkSize) + " bytes, expected at least 16";
                return false;
            }
            if (chunkSize > remaining) {
                error = "file truncated inside the 'fmt ' chunk";
                return false;
            }
            // A longer chunk is read only up to the 40 bytes ParseFormat may use, and a shorter
            // one leaves zeros behind it.
            uint8_t fmt[40] = {};
            uint32_t want = std::min<uint32_t>(chunkSize, sizeof fmt);
            if (!reader.Read(body, fmt, want)) {
                error = "read error in the 'fmt ' chunk";
                return false;
            }
            if (!ParseFormat(fmt, chunkSize, layout, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            // A claimed size past the end is refused here, which is what lets Parse decode
            // straight from the input without further bounds checks.
            if (chunkSize > remaining) {
                error = "'data' chunk claims " + std::to_string(chunkSize) + " bytes but only " +
                        std::to_string(remaining) + " remain (file truncated?)";
                return false;
            }
            // An empty 'data' chunk is accepted and yields zero frames.
            layout.dataOffset = body;
            dataBytes = chunkSize;
            haveData = true;
        } else if (chunkSize > remaining) {
            error = "chunk '" + FourCC(chunk) + "' at offset " + std::to_string(pos) + " runs past the end of the file";
            return false;
        }
        // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    if (!haveFormat) {
        error = "no 'fmt ' chunk";
        return false;
    }
    if (!haveData) {
        error = "no 'data' chunk";
        return false;
    }
    // A trailing partial frame cannot be decoded; drop it.
    layout.dataBytes = dataBytes - dataBytes % static_cast<uint64_t>(layout.frameBytes);
    return true;
}

// Converts one sample at p to a float in -1..1. It relies on ParseFormat having limited the format
// and bit depth to the cases handled here.
float DecodeSample(const uint8_t* p, const Layout& layout) {
    if (layout.format == kFormatFloat) {
        double v;
        if (layout.bitsPerSample == 32) {
            uint32_t bits = ReadU32(p);
            float f;
            // Copying the bits reinterprets them as a float without breaking aliasing rules.
            std::memcpy(&f, &bits, sizeof f);
            v = f;
        } else {
            uint64_t bits = static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
            std::memcpy(&v, &bits, sizeof v);
        }
        // Clamping would let NaN through, so non-finite samples become silence first.
        if (!std::isfinite(v)) return 0.0f;
        return static_cast<float>(std::clamp(v, -1.0, 1.0));
    }
    switch (layout.bitsPerSample) {
    case 8:
        // 8-bit PCM is unsigned with silence at 128: 0 becomes -1 and 255 becomes 127/128.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
    case 24: {
        int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        // Extends the sign of a 24-bit value by hand: 0xFFFFFF is 16777215, minus 16777216 gives
        // -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v / 8388608.0);
    }
    default:
        // Only 32-bit PCM is left here. Dividing as a double keeps all 32 bits until the final
        // rounding to float.
        return static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

void Decode(const uint8_t* data, const Layout& layout, WavData& out) {
    // Counts single samples, not frames; the interleaved channel order is carried over as it is.
    size_t count = static_cast<size_t>(layout.Frames()) * static_cast<size_t>(layout.channels);
    size_t step = static_cast<size_t>(layout.bitsPerSample / 8);
    // Built aside and moved in last, so a failed allocation leaves out untouched.
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = DecodeSample(data + i * step, layout);
    out.sampleRate = layout.sampleRate;
    out.channels = layout.channels;
    out.samples = std::move(samples);
}

// Opens a file and measures it; the caller closes it.
std::FILE* OpenSized(const std::string& path, uint64_t& size, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // Stays -1 if seeking fails, so one test below covers both a failed seek and a failed ftell.
    long end = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
    // Rewinding matters to Load, which reads from the current position.
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        error = path + ": cannot determine the file size";
        std::fclose(file);
        return nullptr;
    }
    size = static_cast<uint64_t>(end);
    return file;
}

} // namespace

bool WavFile::Parse(const uint8_t* bytes, size_t size, WavData& out, std::string& error) {
    // A null pointer with size 0 is let through; ScanChunks then reports it as too small before
    // reading anything.
    if (bytes == nullptr && size != 0) {
        error = "no input bytes";
        return false;
    }
    MemoryReader reader{bytes, size};
    Layout layout;
    if (!ScanChunks(reader, size, layout, error)) return false;
    Decode(bytes + layout.dataOffset, layout, out);
    return true;
}

bool WavFile::Load(const std::string& path, WavData& out, std::string& error) {
    uint64_t size = 0;
    std::FILE* file = OpenSized(path, size, error);
    if (!file) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read, as its buffer may have no storage, and gets its error from
    // Parse instead.
    bool ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) {
        error = path + ": read error";
        return false;
    }
    std::string reason;
    if (!Parse(bytes.data(), bytes.size(), out, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

bool WavFile::ReadLength(const std::string& path, double& seconds, std::string& error) {
    uint64_t size = 0;
    std::FILE* file = OpenSized(path, size, error);
    if (!file) return false;
    FileReader reader{file, size};
    Layout layout;
    std::string reason;
    bool ok = ScanChunks(reader, size, layout, reason);
    // Closed before the result is checked, so both outcomes release the file.
    std::fclose(file);
    if (!ok) {
        error = path + ": " + reason;
        return false;
    }
    // ParseFormat has already refused a zero rate, so the division is sound: 22050 frames at 44100
    // Hz give 0.5 seconds.
    seconds = static_cast<double>(layout.Frames()) / layout.sampleRate;
    return true;
}

} // namespace engine
