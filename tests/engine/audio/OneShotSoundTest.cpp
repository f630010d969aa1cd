// One-shot sounds at a point play on kept objects: a finished one is parked and the
// next sound plays on it, while the trace records every sound as it is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"

namespace {

// Every frame in these tests advances by this step, so the waits below turn into whole frame
// counts: 0.3 s is 18 frames.
constexpr double kFrame = 1.0 / 60.0;

// The clips are passed to the engine as raw pointers, so they must outlive it. Members are
// destroyed only after the destructor body, which resets the engine first, so no source is left
// holding a dead clip.
struct OneShotSoundTest : ::testing::Test {
    // The test's own name is part of the path, so the tests here do not overwrite each other's
    // trace.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fps_one_shot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::AudioClip> shot = engine::AudioClip::Silent("shot", 0.5);
    std::unique_ptr<engine::AudioClip> blast = engine::AudioClip::Silent("blast", 0.2);

    OneShotSoundTest() {
        engine::RegisterEngineTypes();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::EngineConfig cfg;
        cfg.tracePath = (dir / "trace.jsonl").string();
        engine = std::make_unique<engine::Engine>(cfg);
        engine->Frame(kFrame);
    }
    ~OneShotSoundTest() override {
        // The engine goes before its directory because it holds the trace file open. After
        // Sounds() the pointer is already null and this does nothing.
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    engine::AudioSystem& audio() { return engine->Service<engine::AudioSystem>(); }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. Plain truncation would drop a frame whenever the
        // division lands just under a whole number, such as 17.999 for 0.3 s.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine->Frame(kFrame);
    }
    // The one-shot objects that are active now, with what they play.
    std::vector<engine::AudioSource*> Playing() {
        std::vector<engine::AudioSource*> all, out;
        engine->FindObjectsOfType(all, true);
        // A parked object still counts in KeptOneShots() but is inactive, which is how this list
        // tells it from one that is playing.
        for (engine::AudioSource* s : all)
            if (s->gameObject().name() == "One shot audio" && s->gameObject().activeInHierarchy()) out.push_back(s);
        return out;
    }
    // Ends the engine to get a complete trace, so this has to be the last step of a test: Run(),
    // Playing() and audio() all go through the engine pointer, which is null from here on.
    std::vector<nlohmann::json> Sounds() {
        engine.reset(); // closes the trace
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                if (auto j = nlohmann::json::parse(line); j.value("event", "") == "sound") out.push_back(j);
        return out;
    }
};

TEST_F(OneShotSoundTest, AFinishedSoundsObjectPlaysTheNextOne) {
    engine::AudioSource::PlayClipAtPoint(shot.get(), {1.0f, 0.0f, 0.0f}, 0.5f);
    engine::AudioSource::PlayClipAtPoint(blast.get(), {2.0f, 0.0f, 0.0f});
    ASSERT_EQ(Playing().size(), 2u) << "a sound still playing keeps its object";
    EXPECT_EQ(audio().KeptOneShots(), 2u);
    // The shot was played first and the blast second, so the blast's source is expected at index
    // 1. The pointer is kept to show later that the very same object is used again.
    engine::AudioSource* blastSource = Playing()[1];
    EXPECT_TRUE(blastSource->isPlaying());
    EXPECT_FLOAT_EQ(blastSource->spatialBlend, 1.0f);

    Run(0.3); // the blast is done, the shot is not
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(Playing()[0]->clip, shot.get());

    engine::AudioSource::PlayClipAtPoint(blast.get(), {3.0f, 0.0f, 0.0f}, 0.25f);
    ASSERT_EQ(Playing().size(), 2u);
    EXPECT_EQ(audio().KeptOneShots(), 2u) << "the parked object is played again";
    EXPECT_EQ(Playing()[1], blastSource);
    EXPECT_EQ(blastSource->transform().position(), glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(blastSource->clip, blast.get());
    EXPECT_FLOAT_EQ(blastSource->volume, 0.25f);
    EXPECT_TRUE(blastSource->isPlaying());

    // The shot has 0.2 s left at this point and the new blast lasts 0.2 s, so 0.6 s ends both.
    Run(0.6);
    EXPECT_TRUE(Playing().empty());

    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 3u) << "each sound is traced once, waking a parked object plays nothing by itself";
    const char* clips[] = {"shot", "blast", "blast"};
    // The middle value is the default volume, as the first blast was played without one.
    const float volumes[] = {0.5f, 1.0f, 0.25f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sounds[i]["clip"], clips[i]);
        EXPECT_EQ(sounds[i]["object"], "One shot audio");
        EXPECT_FLOAT_EQ(sounds[i]["volume"].get<float>(), volumes[i]);
        // Sounds from PlayClipAtPoint carry a false oneShot flag, so it is the object name that
        // identifies them in the trace.
        EXPECT_EQ(sounds[i]["oneShot"], false);
    }
}

TEST_F(OneShotSoundTest, ADestroyedObjectLeavesTheKeptSet) {
    engine::AudioSource::PlayClipAtPoint(blast.get(), {0.0f, 0.0f, 0.0f});
    Run(0.3);
    ASSERT_EQ(audio().KeptOneShots(), 1u);
    // Parked objects go with their scene like any other.
    engine->DestroySceneObjects();
    // The kept count is read only after a few frames have run, not straight after the destroy
    // call.
    Run(0.1);
    EXPECT_EQ(audio().KeptOneShots(), 0u);
    // With the parked object gone, the next sound has to get a new one instead of reaching for the
    // destroyed one.
    engine::AudioSource::PlayClipAtPoint(blast.get(), {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Playing().size(), 1u);
    EXPECT_EQ(audio().KeptOneShots(), 1u);
}

} // namespace
