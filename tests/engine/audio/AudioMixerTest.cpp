/*
 * Drives the mixer without an audio device: tests play synthetic clips, ask for blocks of
 * interleaved stereo output and compare the samples with values worked out by hand. Constant clips
 * make gain visible and ramp clips make the read position visible. Time moves only when a block is
 * mixed, so the sizes and order of the Mix calls decide where each voice stands. The last test
 * instead mixes on a second thread while voices are started, changed and stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace {

using engine::AudioMixer;
using engine::VoiceId;
using engine::VoiceParams;

// Samples are interleaved by channel, so six samples with two channels make three frames. Nothing
// is validated here, which lets tests build unplayable clips on purpose.
std::shared_ptr<const engine::WavData> MakeClip(int rate, int channels, std::vector<float> samples) {
    auto clip = std::make_shared<engine::WavData>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

// With every sample equal, the output is just value times gain, whatever the read position.
std::shared_ptr<const engine::WavData> Constant(float value, size_t frames, int rate = 48000) {
    return MakeClip(rate, 1, std::vector<float>(frames, value));
}

// Mono clip whose sample i is i / frames: its output reveals the read position.
std::shared_ptr<const engine::WavData> Ramp(size_t frames, int rate = 48000) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / static_cast<float>(frames);
    return MakeClip(rate, 1, std::move(s));
}

// Returns two samples per frame: frame i has its left sample at 2 * i and its right one at 2 * i +
// 1.
std::vector<float> Mix(AudioMixer& mixer, int frames, int rate = 48000) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f); // Mix must overwrite, not add
    mixer.Mix(out.data(), frames, rate);
    return out;
}

// Fields not named here keep their defaults.
VoiceParams With(float volume, float pan = 0.0f, bool loop = false) {
    VoiceParams p;
    p.volume = volume;
    p.pan = pan;
    p.loop = loop;
    return p;
}

} // namespace

// Each side is clip level times volume times master times a pan factor. Pan 0.5 leaves the right
// at 0.5 and halves the left to 0.25; volume 2 with pan 3 is treated as volume 1 with pan 1,
// giving 0 and 0.5.
TEST(AudioMixer, VolumePanAndMasterScaleEachChannel) {
    struct Case {
        float volume, pan, master;
        float left, right;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 0.5f, 0.5f}, // centre keeps the authored level on both sides
        {0.5f, 0.0f, 1.0f, 0.25f, 0.25f},   {1.0f, 0.0f, 0.5f, 0.25f, 0.25f},
        {0.5f, 0.0f, 0.5f, 0.125f, 0.125f}, {1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
        {1.0f, 0.5f, 1.0f, 0.25f, 0.5f},    {2.0f, 3.0f, 1.0f, 0.0f, 0.5f}, // out-of-range values are clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " master " << c.master);
        AudioMixer mixer;
        mixer.SetMasterVolume(c.master);
        ASSERT_TRUE(mixer.Play(Constant(0.5f, 1000), With(c.volume, c.pan)).Valid());
        auto out = Mix(mixer, 64);
        for (int i = 0; i < 64; ++i) {
            ASSERT_FLOAT_EQ(out[2 * i], c.left) << "frame " << i;
            ASSERT_FLOAT_EQ(out[2 * i + 1], c.right) << "frame " << i;
        }
    }
}

TEST(AudioMixer, VoicesSumAndTheSumIsClamped) {
    struct Case {
        float a, b, expected;
    };
    // 0.8 + 0.7 would be 1.5 and is cut to 1.0, and the negative pair likewise to -1.0. In-range
    // sums such as 0.9 - 0.4 must pass unchanged.
    for (const Case& c :
         {Case{0.3f, 0.2f, 0.5f}, Case{0.8f, 0.7f, 1.0f}, Case{-0.8f, -0.7f, -1.0f}, Case{0.9f, -0.4f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        AudioMixer mixer;
        mixer.Play(Constant(c.a, 100));
        mixer.Play(Constant(c.b, 100));
        auto out = Mix(mixer, 32);
        for (float v : out) ASSERT_FLOAT_EQ(v, c.expected);
    }
}

TEST(AudioMixer, StereoClipsKeepTheirChannels) {
    AudioMixer mixer;
    mixer.Play(MakeClip(48000, 2, {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f}));
    auto out = Mix(mixer, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], 0.25f);
        EXPECT_FLOAT_EQ(out[2 * i + 1], -0.5f);
    }
}

TEST(AudioMixer, LoopWrapsAroundAndKeepsPlaying) {
    AudioMixer mixer;
    VoiceId id = mixer.Play(Ramp(100), With(1.0f, 0.0f, true));
    auto out = Mix(mixer, 250);
    for (int i = 0; i < 250; ++i) ASSERT_FLOAT_EQ(out[2 * i], (i % 100) / 100.0f) << "frame " << i;
    EXPECT_TRUE(mixer.IsPlaying(id));
    // 250 output frames over a 100-frame loop are two full passes plus 50 frames; the position is
    // reported within the clip, not as a running total.
    EXPECT_DOUBLE_EQ(mixer.PlaybackFrame(id), 50.0);

    // Resampled, the point between the last and first frames blends the two.
    AudioMixer half;
    // A 24 kHz clip on 48 kHz output advances half a frame at a time. Output 198 reads frame 99
    // (0.99), output 199 reads 99.5, halfway between 0.99 and the first frame's 0 (0.495), and
    // output 200 is back at frame 0.
    half.Play(Ramp(100, 24000), With(1.0f, 0.0f, true));
    out = Mix(half, 202);
    EXPECT_FLOAT_EQ(out[2 * 198], 0.99f);
    EXPECT_FLOAT_EQ(out[2 * 199], 0.495f);
    EXPECT_FLOAT_EQ(out[2 * 200], 0.0f);
}

TEST(AudioMixer, NonLoopingVoiceEndsAndIsReleased) {
    AudioMixer mixer;
    VoiceId id = mixer.Play(Ramp(100));
    // Frames 0 to 98 are consumed, leaving only frame 99 for the next block.
    auto out = Mix(mixer, 99);
    EXPECT_TRUE(mixer.IsPlaying(id)) << "one frame left";
    out = Mix(mixer, 50);
    EXPECT_FLOAT_EQ(out[0], 0.99f) << "the last frame is still played";
    // Starts at sample 2 because samples 0 and 1 are the two sides of the last played frame.
    for (size_t i = 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    // A voice that has ended reports -1, which cannot be confused with position 0.
    EXPECT_EQ(mixer.PlaybackFrame(id), -1.0);
}

TEST(AudioMixer, PauseHoldsThePositionUntilResumed) {
    AudioMixer mixer;
    VoiceId id = mixer.Play(Ramp(1000));
    Mix(mixer, 30);
    mixer.Pause(id);
    auto paused = Mix(mixer, 200);
    for (float v : paused) ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsPaused(id));
    EXPECT_DOUBLE_EQ(mixer.PlaybackFrame(id), 30.0);
    mixer.Resume(id);
    auto resumed = Mix(mixer, 10);
    // The first sample after resuming is frame 30, so the 200 frames mixed during the pause
    // skipped nothing.
    EXPECT_FLOAT_EQ(resumed[0], 30 / 1000.0f);
    EXPECT_FALSE(mixer.IsPaused(id));

    // A voice can also start paused: it exists but does not move from frame 0.
    VoiceParams startPaused;
    startPaused.paused = true;
    VoiceId later = mixer.Play(Ramp(1000), startPaused);
    Mix(mixer, 100);
    EXPECT_DOUBLE_EQ(mixer.PlaybackFrame(later), 0.0);
}

TEST(AudioMixer, ResamplesByLinearInterpolation) {
    // One second of a 22050 Hz clip must take one second of 48 kHz output, in any block size.
    for (int block : {480, 512, 1}) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        AudioMixer mixer;
        VoiceId id = mixer.Play(Ramp(30000, 22050));
        // The last block is shortened when the size does not divide 48000: with 512, 93 full
        // blocks cover 47616 frames and 384 remain. Overshooting would move the position past the
        // expected value.
        for (int done = 0; done < 48000; done += block) Mix(mixer, std::min(block, 48000 - done));
        // 48000 steps of 22050 / 48000 come to 22050 source frames. The clip has 30000, so the
        // voice is still alive to be asked, and the tolerance allows for rounding built up over
        // the steps.
        EXPECT_NEAR(mixer.PlaybackFrame(id), 22050.0, 1e-6);
    }
    // Between source frames the output lies on the line joining them.
    AudioMixer mixer;
    mixer.Play(Ramp(1000, 22050));
    auto out = Mix(mixer, 400);
    for (int i = 0; i < 400; ++i) {
        // For example, output 160 falls at source position 73.5, so the expected sample is 0.0735.
        double position = i * 22050.0 / 48000.0;
        ASSERT_NEAR(out[2 * i], position / 1000.0, 1e-6) << "frame " << i;
    }
    // Downsampling too: a 48 kHz clip on a 24 kHz device steps two frames at a time.
    AudioMixer down;
    VoiceId id = down.Play(Ramp(1000, 48000));
    out = Mix(down, 10, 24000);
    EXPECT_FLOAT_EQ(out[2 * 3], 6 / 1000.0f);
    EXPECT_DOUBLE_EQ(down.PlaybackFrame(id), 20.0);
}

TEST(AudioMixer, StaleAndInvalidIdsAreIgnored) {
    // A table of one slot forces the second voice to reuse the slot of the first.
    AudioMixer mixer(1);
    VoiceId first = mixer.Play(Constant(0.5f, 1000));
    mixer.Stop(first);
    VoiceId second = mixer.Play(Constant(0.5f, 1000)); // reuses the only slot
    ASSERT_TRUE(second.Valid());
    EXPECT_EQ(second.slot, first.slot);
    // Ids must differ even when the slot is the same, or an old id would control the new voice.
    EXPECT_NE(second, first);
    // A stopped voice's id, a default id and one this mixer never handed out.
    for (VoiceId stale : {first, VoiceId{}, VoiceId{7, 1}}) {
        mixer.SetVolume(stale, 0.0f);
        mixer.Pause(stale);
        mixer.SetPan(stale, -1.0f);
        mixer.Stop(stale);
        EXPECT_FALSE(mixer.IsPlaying(stale));
    }
    EXPECT_TRUE(mixer.IsPlaying(second));
    // Had any stale call reached the second voice, it would be silent, paused, panned left or
    // stopped instead of at 0.5 on both sides.
    auto out = Mix(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
}

// In turn: no clip, no samples, a sample rate of zero, and three channels. Each must return an
// invalid id without taking up a voice.
TEST(AudioMixer, RejectsUnplayableClips) {
    AudioMixer mixer;
    EXPECT_FALSE(mixer.Play(nullptr).Valid());
    EXPECT_FALSE(mixer.Play(MakeClip(48000, 1, {})).Valid());
    EXPECT_FALSE(mixer.Play(MakeClip(0, 1, {0.1f})).Valid());
    EXPECT_FALSE(mixer.Play(MakeClip(48000, 3, {0.1f, 0.1f, 0.1f})).Valid());
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, FullTableCutsTheOldestOneShotOnly) {
    VoiceParams oneShot;
    oneShot.oneShot = true;
    oneShot.loop = true; // ignored for one-shots
    AudioMixer mixer(2);
    // Three one-shots compete for two slots, so the third takes the place of a, the oldest.
    VoiceId a = mixer.Play(Constant(0.1f, 1000), oneShot);
    VoiceId b = mixer.Play(Constant(0.1f, 1000), oneShot);
    VoiceId c = mixer.Play(Constant(0.1f, 1000), oneShot);
    EXPECT_TRUE(c.Valid());
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_TRUE(mixer.IsPlaying(b));

    AudioMixer music(2);
    music.Play(Constant(0.1f, 1000), With(1.0f, 0.0f, true));
    music.Play(Constant(0.1f, 1000), With(1.0f, 0.0f, true));
    // Both slots hold looping voices that are not one-shots; these are never cut, so the new sound
    // is refused instead.
    EXPECT_FALSE(music.Play(Constant(0.1f, 1000), oneShot).Valid());
    EXPECT_EQ(music.ActiveVoices(), 2);

    AudioMixer once;
    VoiceId shot = once.Play(Ramp(10), oneShot);
    Mix(once, 20);
    EXPECT_FALSE(once.IsPlaying(shot)) << "one-shots never loop";
}

// Blend acts on distance gain and pan separately, before they are multiplied. At half blend, 5
// units to the right, the gain is halfway from 1 to 0.6, so 0.8, and the pan is 0.5, giving left
// 0.8 * 0.5 = 0.4 and right 0.8. Averaging the finished 2D and 3D outputs would give 0.5 on the
// left instead.
TEST(AudioMixer, SpatialVoicesAttenuateWithDistanceAndPanToTheListenersRight) {
    struct Case {
        const char* name;
        glm::vec3 listener, forward, source;
        float blend;
        float left, right;
    };
    const glm::vec3 origin(0.0f), minusZ(0, 0, -1), plusX(1, 0, 0);
    // min distance 1, max 11: 5 units away is 1 - 4/10 = 0.6.
    const Case cases[] = {
        {"inside min distance, ahead", origin, minusZ, {0, 0, -0.5f}, 1.0f, 1.0f, 1.0f},
        {"to the right", origin, minusZ, {5, 0, 0}, 1.0f, 0.0f, 0.6f},
        {"to the left", origin, minusZ, {-5, 0, 0}, 1.0f, 0.6f, 0.0f},
        {"beyond max distance", origin, minusZ, {0, 0, 20}, 1.0f, 0.0f, 0.0f},
        {"listener turned to +X: +Z is on the right", origin, plusX, {0, 0, 5}, 1.0f, 0.0f, 0.6f},
        {"listener moved next to the source", {5, 0, 0.5f}, minusZ, {5, 0, 0}, 1.0f, 1.0f, 1.0f},
        {"half blend: halfway to 2D", origin, minusZ, {5, 0, 0}, 0.5f, 0.4f, 0.8f},
        {"blend 0 ignores the position", origin, minusZ, {0, 0, 20}, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer;
        mixer.SetListener(c.listener, c.forward, {0, 1, 0});
        VoiceParams p;
        p.spatialBlend = c.blend;
        p.position = c.source;
        p.minDistance = 1.0f;
        p.maxDistance = 11.0f;
        mixer.Play(Constant(1.0f, 100), p);
        auto out = Mix(mixer, 8);
        // Samples 14 and 15 are the two sides of the eighth and last frame of the block.
        EXPECT_NEAR(out[14], c.left, 1e-5f);
        EXPECT_NEAR(out[15], c.right, 1e-5f);
    }
}

TEST(AudioMixer, GainChangesRampAcrossOneBlock) {
    AudioMixer mixer;
    VoiceParams p;
    p.spatialBlend = 1.0f;
    p.maxDistance = 11.0f;
    VoiceId id = mixer.Play(Constant(1.0f, 10000, 48000), p);
    // Lets the voice play a block at its first gains, so that the move below has something to ramp
    // from.
    Mix(mixer, 100);
    mixer.SetPosition(id, {5, 0, 0}); // centre at full level -> right at 0.6
    auto out = Mix(mixer, 100);
    EXPECT_GT(out[0], 0.9f) << "starts near the old left gain";
    // Frame 99, the last of the block, must already have reached the new gains.
    EXPECT_NEAR(out[198], 0.0f, 1e-5f);
    EXPECT_NEAR(out[199], 0.6f, 1e-5f);
    for (int i = 1; i < 100; ++i) ASSERT_LE(out[2 * i], out[2 * i - 2]) << "left falls steadily";
    // The next block starts at the target, showing the ramp neither restarts nor continues past
    // one block.
    out = Mix(mixer, 10);
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    EXPECT_NEAR(out[1], 0.6f, 1e-5f);
}

TEST(AudioMixer, DegenerateCallsAreHarmless) {
    AudioMixer mixer;
    mixer.Play(Constant(0.5f, 100));
    mixer.Mix(nullptr, 10, 48000);
    std::vector<float> out(8, 99.0f);
    // Zero frames leave the buffer untouched, whereas a rate of zero below still overwrites the
    // requested frames with silence.
    mixer.Mix(out.data(), 0, 48000);
    EXPECT_EQ(out[0], 99.0f);
    mixer.Mix(out.data(), 4, 0);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    // Forward parallel to up has no right vector: the previous one (+X) is kept.
    VoiceParams p;
    p.spatialBlend = 1.0f;
    p.position = {5, 0, 0};
    p.maxDistance = 11.0f;
    AudioMixer spatial;
    spatial.SetListener({0, 0, 0}, {0, 1, 0}, {0, 1, 0});
    spatial.Play(Constant(1.0f, 100), p);
    auto mixed = Mix(spatial, 2);
    EXPECT_NEAR(mixed[0], 0.0f, 1e-5f);
    EXPECT_NEAR(mixed[1], 0.6f, 1e-5f);
}

TEST(AudioMixer, GameThreadCallsWhileTheAudioThreadMixes) {
    AudioMixer mixer(8);
    std::atomic<bool> done{false};
    // The thread holds references to mixer and done, so it has to be joined before either goes out
    // of scope.
    std::thread audio([&] {
        std::vector<float> block(2 * 256);
        while (!done.load()) mixer.Mix(block.data(), 256, 48000);
    });
    std::vector<VoiceId> ids;
    for (int i = 0; i < 3000; ++i) {
        // Each clip is owned only by the mixer once played, so a release on the
        // wrong thread or a missed lock shows up as a use-after-free.
        ids.push_back(mixer.Play(Ramp(64 + i % 300), With(0.5f, 0.0f, i % 3 == 0)));
        // Indexing at half and a third of the loop's pace reaches back to older ids: at i = 7,
        // voice 3 is stopped and voice 2 is moved. Such voices may be playing, finished or never
        // started because the table of eight was full, and the calls must cope with each case.
        if (i % 2) mixer.Stop(ids[static_cast<size_t>(i) / 2]);
        mixer.SetVolume(ids.back(), 0.25f);
        mixer.SetPosition(ids[static_cast<size_t>(i) / 3], {1, 2, 3});
    }
    // The audio thread is stopped and joined first, so the final count is taken with no mixing
    // under way.
    done = true;
    audio.join();
    mixer.StopAll();
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}
