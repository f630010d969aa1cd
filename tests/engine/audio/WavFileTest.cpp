/*
 * Builds WAV files byte by byte and checks what the engine's reader makes of them. Small helpers
 * write the format and sample payloads, wrap them in chunks and join the chunks into a RIFF file,
 * so a test can get one field wrong and leave the rest intact. Most cases are parsed straight from
 * memory, while those about paths and lengths go through temporary files and compare a full load
 * with a length-only read. The last test runs the same reader over the sound files in the content
 * directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/WavFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores its numbers: 0x1234 becomes 34 12.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One chunk with its pad byte when the payload is odd; `claimed` overrides the size field.
Bytes Chunk(const char* id, const Bytes& payload, int64_t claimed = -1) {
    // Copies exactly four characters, so a short id needs its padding, as in "fmt " with the
    // trailing space.
    Bytes b(id, id + 4);
    // Any claimed size from 0 up replaces the real one, while the payload stays as it is. That is
    // how a test makes a chunk promise more bytes than it has.
    Put32(b, static_cast<uint32_t>(claimed >= 0 ? claimed : static_cast<int64_t>(payload.size())));
    b.insert(b.end(), payload.begin(), payload.end());
    // The pad byte is not counted in the size field; a reader has to step over it by itself.
    if (payload.size() % 2) b.push_back(0);
    return b;
}

Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
    Bytes b;
    // By default the block align is the size of one frame, so 2 channels of 24 bits give 6. Tests
    // pass their own value to force a mismatch, or where the division gives nothing useful, as
    // with 4 bits on one channel, which comes out as 0.
    uint16_t align = static_cast<uint16_t>(blockAlign >= 0 ? blockAlign : channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return b;
}

// WAVE_FORMAT_EXTENSIBLE wrapping `subTag`.
Bytes FmtExtensible(uint16_t subTag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // The plain part is 16 bytes and the lines below add 24, which makes the 40 bytes an
    // extensible format needs. The 22 written as cbSize counts what follows that field: 2 + 4 + 2
    // + 14.
    Bytes b = Fmt(0xFFFE, channels, rate, bits);
    Put16(b, 22);   // cbSize
    Put16(b, bits); // valid bits
    // Speaker mask: 3 is front left plus front right, 4 is front centre.
    Put32(b, channels == 2 ? 3u : 4u);
    Put16(b, subTag);
    // Together with the two bytes of `subTag` this fills the 16-byte sub-format GUID. The tail is
    // the same for PCM and float, so the tag alone tells them apart.
    static const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guidTail, guidTail + 14);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* type = "WAVE") {
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size covers the four type characters and all chunks, but not the eight bytes of
    // "RIFF" and the size itself.
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Pcm16(const std::vector<int16_t>& v) {
    Bytes b;
    for (int16_t s : v) Put16(b, static_cast<uint16_t>(s));
    return b;
}

// Parses from an allocation of exactly `bytes.size()` so AddressSanitizer
// flags any read past the end.
bool ParseExact(const Bytes& bytes, engine::WavData& out, std::string& error) {
    // An empty input still gets one byte of storage while the size passed on stays 0. A vector's
    // own buffer would not do here, since its spare capacity could hide a read past the end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return engine::WavFile::Parse(exact.get(), bytes.size(), out, error);
}

std::filesystem::path WriteTemp(const std::string& name, const Bytes& bytes) {
    // The pid keeps concurrent runs of the suite out of each other's files.
    auto path = std::filesystem::temp_directory_path() / ("fps_wav_test_" + std::to_string(::getpid()) + "_" + name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Removing the file is left to the caller.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace

// Each case puts a few raw samples of one format into a mono file and compares the floats that
// come out.
TEST(WavFile, DecodesEverySupportedSampleFormat) {
    struct Case {
        const char* name;
        Bytes fmt;
        Bytes data;
        std::vector<float> expected;
    };
    // Writes the low `width` bytes of each word, low byte first, so one helper serves 16, 24 and
    // 32 bits: 0xC00000 at width 3 becomes 00 00 C0.
    auto le = [](std::initializer_list<uint32_t> words, int width) {
        Bytes b;
        for (uint32_t w : words)
            for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return b;
    };
    // Copies the bit pattern of each float unchanged, which also lets NaN reach the file.
    auto floats = [](std::initializer_list<float> values) {
        Bytes b;
        for (float f : values) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Put32(b, bits);
        }
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integer samples are divided by half their range, so the lowest value is exactly -1 and the
    // highest falls just short of 1. For 8 bits the centre is taken off first: 64 gives (64 - 128)
    // / 128 = -0.5. For 24 bits 0xC00000 is -4194304, and over 8388608 that is -0.5 too. Floats
    // pass through, except that 3.0 is clamped to 1 and NaN turns into 0.
    const std::vector<Case> cases = {
        {"pcm8 (unsigned, 128 is silence)", Fmt(1, 1, 8000, 8), {0, 128, 255, 64}, {-1.0f, 0.0f, 127 / 128.0f, -0.5f}},
        {"pcm16", Fmt(1, 1, 8000, 16), le({0x8000, 0, 0x7FFF, 0x4000}, 2), {-1.0f, 0.0f, 32767 / 32768.0f, 0.5f}},
        {"pcm24",
         Fmt(1, 1, 8000, 24),
         le({0x800000, 0, 0x7FFFFF, 0xC00000}, 3),
         {-1.0f, 0.0f, static_cast<float>(8388607 / 8388608.0), -0.5f}},
        {"pcm32", Fmt(1, 1, 8000, 32), le({0x80000000u, 0, 0x40000000, 0xE0000000u}, 4), {-1.0f, 0.0f, 0.5f, -0.25f}},
        {"float32, out-of-range and NaN tamed",
         Fmt(3, 1, 8000, 32),
         floats({-0.75f, 0.25f, 3.0f, nan}),
         {-0.75f, 0.25f, 1.0f, 0.0f}},
        {"extensible pcm16", FmtExtensible(1, 1, 8000, 16), le({0x4000, 0xC000}, 2), {0.5f, -0.5f}},
        {"extensible float32", FmtExtensible(3, 1, 8000, 32), floats({0.125f, -1.0f}), {0.125f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WavData out;
        std::string error;
        ASSERT_TRUE(ParseExact(Riff({Chunk("fmt ", c.fmt), Chunk("data", c.data)}), out, error)) << error;
        EXPECT_EQ(out.sampleRate, 8000);
        EXPECT_EQ(out.channels, 1);
        // A fatal check, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(out.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(out.samples[i], c.expected[i]) << "sample " << i;
    }
}

TEST(WavFile, StereoInterleavingAndLengthAtAnyRate) {
    // 11025 Hz stereo, 3 frames: left ramps up, right is negative.
    Bytes data = Pcm16({1000, -1000, 2000, -2000, 3000, -3000});
    engine::WavData out;
    std::string error;
    ASSERT_TRUE(ParseExact(Riff({Chunk("fmt ", Fmt(1, 2, 11025, 16)), Chunk("data", data)}), out, error)) << error;
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.Frames(), 3u);
    // Samples lie left, right, left, right, so channel c of frame f is at index 2 * f + c: frame 1
    // left is 2 and frame 2 right is 5.
    EXPECT_FLOAT_EQ(out.samples[2], 2000 / 32768.0f);  // frame 1 left
    EXPECT_FLOAT_EQ(out.samples[5], -3000 / 32768.0f); // frame 2 right
    // Length counts frames, not samples; dividing all 6 samples by the rate would double it.
    EXPECT_DOUBLE_EQ(out.LengthSeconds(), 3.0 / 11025.0);
}

TEST(WavFile, SkipsUnknownAndOddSizedChunksInAnyOrder) {
    // A reader that skipped just the 5 claimed bytes would start the next chunk on the pad byte
    // and misread its id.
    Bytes list = {'I', 'N', 'F', 'O', 'x'}; // odd size: followed by a pad byte
    Bytes fact = {1, 0, 0};
    std::vector<int16_t> pcm = {100, -200, 300};
    // Data before fmt, an odd chunk between, a trailing partial frame (one stray byte) that must be dropped.
    Bytes data = Pcm16(pcm);
    // Makes the payload 7 bytes: three 16-bit samples and half of a fourth.
    data.push_back(0x7F);
    Bytes wav =
        Riff({Chunk("LIST", list), Chunk("data", data), Chunk("fact", fact), Chunk("fmt ", Fmt(1, 1, 22050, 16))});
    engine::WavData out;
    std::string error;
    ASSERT_TRUE(ParseExact(wav, out, error)) << error;
    ASSERT_EQ(out.samples.size(), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) EXPECT_FLOAT_EQ(out.samples[i], pcm[i] / 32768.0f);
}

// Every case must fail with a message that holds the given fragment, so the rest of the wording
// may change without breaking the test.
TEST(WavFile, RejectsMalformedInputWithAReason) {
    const Bytes fmt16 = Fmt(1, 1, 8000, 16);
    const Bytes data = Chunk("data", Pcm16({1, 2, 3, 4}));
    // Fourteen bytes leave out the last field, the bits per sample.
    Bytes shortFmt(fmt16.begin(), fmt16.begin() + 14);
    Bytes truncatedData = Riff({Chunk("fmt ", fmt16), data});
    // The data chunk still claims 8 bytes but only 5 are left.
    truncatedData.resize(truncatedData.size() - 3);
    Bytes extensibleNoGuid = Fmt(0xFFFE, 1, 8000, 16);
    // A cbSize of 0 ends the chunk at 18 bytes, well before the sub-format would start.
    Put16(extensibleNoGuid, 0);
    auto withMagic = [&](const char* magic) {
        Bytes b = Riff({Chunk("fmt ", fmt16), data});
        std::memcpy(b.data(), magic, 4);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Each entry gets one thing wrong in an otherwise valid file, so that the expected reason is
    // the one reported. The block align case, for example, has two 16-bit channels, which need 4
    // bytes a frame, and states 2.
    const std::vector<Case> cases = {
        {"empty", {}, "too small"},
        {"shorter than a RIFF header", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "too small"},
        {"wrong magic", withMagic("JUNK"), "not a RIFF file"},
        {"big-endian RIFX", withMagic("RIFX"), "RIFX"},
        {"RIFF but not WAVE", Riff({Chunk("fmt ", fmt16), data}, "AVI "), "not 'WAVE'"},
        {"no fmt chunk", Riff({data}), "no 'fmt '"},
        {"no data chunk", Riff({Chunk("fmt ", fmt16)}), "no 'data'"},
        {"fmt chunk too short", Riff({Chunk("fmt ", shortFmt), data}), "at least 16"},
        {"fmt chunk truncated", Riff({Chunk("fmt ", fmt16, 40)}), "truncated"},
        {"data truncated", truncatedData, "'data' chunk claims"},
        {"data larger than file", Riff({Chunk("fmt ", fmt16), Chunk("data", Pcm16({1}), 1000)}), "only 2 remain"},
        {"unknown chunk past the end", Riff({Chunk("fmt ", fmt16), Chunk("LIST", {1, 2}, 500)}), "'LIST'"},
        {"zero channels", Riff({Chunk("fmt ", Fmt(1, 0, 8000, 16, 2)), data}), "zero channels"},
        {"six channels", Riff({Chunk("fmt ", Fmt(1, 6, 8000, 16)), data}), "6 channels"},
        {"zero sample rate", Riff({Chunk("fmt ", Fmt(1, 1, 0, 16)), data}), "sample rate is zero"},
        {"ADPCM", Riff({Chunk("fmt ", Fmt(2, 1, 8000, 4, 256)), data}), "0x0002"},
        {"12-bit PCM", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 12, 2)), data}), "bit depth 12"},
        {"16-bit float", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 16)), data}), "float bit depth 16"},
        {"block align mismatch", Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16, 2)), data}), "block align 2"},
        {"extensible without sub-format", Riff({Chunk("fmt ", extensibleNoGuid), data}), "at least 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WavData out;
        out.sampleRate = -7; // must stay untouched on failure
        std::string error;
        EXPECT_FALSE(ParseExact(c.bytes, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
        EXPECT_EQ(out.sampleRate, -7);
    }
}

TEST(WavFile, EveryTruncationFailsAndCorruptionNeverReadsOutOfBounds) {
    Bytes list = {'a', 'b', 'c'};
    // The data chunk comes last and has an even 24 bytes, so there is no pad byte at the end that
    // could be cut off harmlessly. At two 24-bit channels it holds 4 whole frames.
    Bytes wav = Riff({Chunk("fmt ", Fmt(1, 2, 44100, 24)), Chunk("LIST", list),
                      Chunk("data", Pcm16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))});
    engine::WavData out;
    std::string error;
    ASSERT_TRUE(ParseExact(wav, out, error)) << error;
    for (size_t n = 0; n < wav.size(); ++n) {
        Bytes prefix(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParseExact(prefix, out, error)) << "prefix of " << n << " bytes decoded";
    }
    // Random byte damage: whatever decodes must be self-consistent and in range.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = wav;
        // Up to three bytes change per round, since the same position may be drawn twice. Any byte
        // can be hit, including the sizes and ids.
        for (int k = 0; k < 3; ++k) damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
        engine::WavData decoded;
        // Refusing a damaged file is a fine outcome; only what was accepted is checked further.
        if (!ParseExact(damaged, decoded, error)) continue;
        ASSERT_GT(decoded.channels, 0);
        ASSERT_EQ(decoded.samples.size() % static_cast<size_t>(decoded.channels), 0u);
        // Written as a range that must hold, so NaN fails it too, because every comparison with
        // NaN is false.
        for (float s : decoded.samples) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
    }
}

TEST(WavFile, LoadAndReadLengthAgree) {
    // One byte of payload forces a pad byte before the format chunk, so both ways of reading have
    // to step over it.
    Bytes odd = {'x'};
    struct File {
        std::string name;
        Bytes bytes;
        double seconds;
    };
    // The expected lengths are frames over rate: 2205 / 22050 is 0.1 s, and 480 stereo float
    // frames of 8 bytes at 48000 Hz are 0.01 s.
    const std::vector<File> files = {
        {"mono16.wav", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 16)), Chunk("data", Pcm16(std::vector<int16_t>(2205, 7)))}),
         0.1},
        // Odd data size: the trailing half frame is dropped, 4000 whole frames remain.
        {"stereo8_list.wav",
         Riff({Chunk("LIST", odd), Chunk("fmt ", Fmt(1, 2, 8000, 8)), Chunk("data", Bytes(8001, 128))}), 0.5},
        {"float_ext.wav", Riff({Chunk("fmt ", FmtExtensible(3, 2, 48000, 32)), Chunk("data", Bytes(8 * 480, 0))}),
         0.01},
    };
    for (const auto& [name, bytes, expected] : files) {
        SCOPED_TRACE(name);
        auto path = WriteTemp(name, bytes);
        engine::WavData data;
        std::string error;
        double seconds = -1.0;
        ASSERT_TRUE(engine::WavFile::Load(path.string(), data, error)) << error;
        ASSERT_TRUE(engine::WavFile::ReadLength(path.string(), seconds, error)) << error;
        EXPECT_DOUBLE_EQ(seconds, data.LengthSeconds());
        EXPECT_DOUBLE_EQ(seconds, expected);
        std::filesystem::remove(path);
    }
}

TEST(WavFile, FileErrorsNameThePathAndMatchBetweenLoadAndReadLength) {
    auto missing = (std::filesystem::temp_directory_path() / "fps_wav_test_no_such_file.wav").string();
    // Clears away any leftover, so that the file really is missing.
    std::filesystem::remove(missing);
    engine::WavData data;
    std::string error;
    double seconds = 0.0;
    EXPECT_FALSE(engine::WavFile::Load(missing, data, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(engine::WavFile::ReadLength(missing, seconds, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // Claims 64 bytes of data where only 2 follow.
    auto broken = WriteTemp("broken.wav", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", Pcm16({1}), 64)}));
    std::string loadError, lengthError;
    EXPECT_FALSE(engine::WavFile::Load(broken.string(), data, loadError));
    EXPECT_FALSE(engine::WavFile::ReadLength(broken.string(), seconds, lengthError));
    // Both entry points must give word for word the same message for the same broken file.
    EXPECT_EQ(loadError, lengthError);
    EXPECT_NE(loadError.find("'data' chunk claims 64 bytes"), std::string::npos) << loadError;
    std::filesystem::remove(broken);
}

TEST(PlaceholderSounds, AllLoadAsShortMonoClipsAndLoopsAreSeamless) {
    // The path is found relative to the fixtures; lexically_normal folds the ".." parts as text,
    // without looking at the disk.
    const auto dir = std::filesystem::path(std::string(FPS_TEST_FIXTURES) + "/../../content/sounds").lexically_normal();
    struct Sound {
        const char* name;
        bool loop;
    };
    const Sound sounds[] = {
        {"click.wav", false},        {"hit.wav", false},    {"typing.wav", true},       {"menu_music.wav", true},
        {"mission_music.wav", true}, {"shot.wav", false},   {"explosion.wav", false},   {"player_death.wav", false},
        {"enemy_death.wav", false},  {"reload.wav", false}, {"empty_click.wav", false}, {"beep.wav", false},
        {"grenade_pull.wav", false},
    };
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = (dir / s.name).string();
        engine::WavData clip;
        std::string error;
        ASSERT_TRUE(engine::WavFile::Load(path, clip, error)) << error;
        EXPECT_EQ(clip.sampleRate, 22050);
        EXPECT_EQ(clip.channels, 1);
        EXPECT_GT(clip.LengthSeconds(), 0.0);
        EXPECT_LE(clip.LengthSeconds(), 5.0);
        double seconds = 0.0;
        ASSERT_TRUE(engine::WavFile::ReadLength(path, seconds, error)) << error;
        EXPECT_DOUBLE_EQ(seconds, clip.LengthSeconds());
        float peak = 0.0f;
        // The peak is taken over absolute values, so a clip that swings mostly negative is not
        // mistaken for silence.
        for (float v : clip.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << "silent";
        if (s.loop) {
            // Wrapping from the last sample to the first must not jump.
            EXPECT_LT(std::abs(clip.samples.back() - clip.samples.front()), 0.05f);
        }
    }
}
