#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

// SDL's dummy driver opens without sound hardware and runs the callback on its
// own thread, like a real device would.
TEST(AudioDevice, OpensOrFailsCleanlyAndClosesSafely) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::AudioMixer mixer;
    engine::AudioDevice device;
    device.Close(); // closing a device that was never opened is a no-op
    EXPECT_FALSE(device.IsOpen());

    std::string error;
    if (!device.Open(mixer, error)) {
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(device.IsOpen());
        device.Close();
        GTEST_SKIP() << "no audio output: " << error;
    }
    EXPECT_TRUE(device.IsOpen());
    EXPECT_GT(device.SampleRate(), 0);
    EXPECT_GT(device.BlockFrames(), 0);
    EXPECT_EQ(device.DriverName(), "dummy");

    std::string again;
    EXPECT_FALSE(device.Open(mixer, again));
    EXPECT_NE(again.find("already open"), std::string::npos) << again;
    EXPECT_TRUE(device.IsOpen());

    // The callback pulls from the mixer: a looping voice moves forward.
    auto clip = std::make_shared<engine::WavData>();
    clip->sampleRate = 22050;
    clip->channels = 1;
    clip->samples.assign(22050, 0.0f);
    engine::VoiceParams loop;
    loop.loop = true;
    engine::VoiceId id = mixer.Play(clip, loop);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.PlaybackFrame(id) <= 0.0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(mixer.PlaybackFrame(id), 0.0) << "the device never asked the mixer for audio";

    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.SampleRate(), 0);
    double stopped = mixer.PlaybackFrame(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer.PlaybackFrame(id), stopped) << "the callback ran after Close";
    device.Close();

    ASSERT_TRUE(device.Open(mixer, error)) << "reopening after Close: " << error;
    device.Close();
}
