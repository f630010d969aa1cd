// Death cries: a draw decides whether one plays (probability oddsToPlayDeathAudio),
// a second picks the cry in proportion to its weight; nothing plays over a busy
// source or with sounds off. The soldier kit's death hook plays them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "game/GameTypes.h"
#include "game/enemies/EnemyDeathSound.h"
#include "game/enemies/EnemyHooks.h"
#include "kits/KitTypes.h"
#include "kits/soldiers/SoldierHealth.h"

using engine::GameObject;
using game::EnemyDeathSound;
using Clips = std::vector<EnemyDeathSound::WeightedClip>;

namespace {

// A fixed seed repeats the same random draws in each run, so the statistical test below cannot
// pass one time and fail the next.
engine::EngineConfig Seeded() {
    engine::EngineConfig c;
    c.seed = 20261224;
    return c;
}

// Builds one soldier with a speaker and the death sound next to it. The speaker does not play on
// awake, so it starts out free, and the frame lets the components start before a test uses them.
struct EnemyDeathSoundTest : ::testing::Test {
    EnemyDeathSoundTest() {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        soldier = GameObject::Create("Soldier");
        source = soldier->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        sound = soldier->AddComponent<EnemyDeathSound>();
        engine.Frame(0.02);
    }

    // The fixture constructor creates objects, so the engine has to exist first; being a member,
    // it is constructed before that body runs.
    engine::Engine engine{Seeded()};
    GameObject* soldier = nullptr;
    engine::AudioSource* source = nullptr;
    EnemyDeathSound* sound = nullptr;
    // The 0.8 s length matters: one frame of 1.0 s is enough to outlast the cry.
    engine::AudioClip cry{"cry", "", 0.8};
};

// Tests the choice without any randomness by passing each draw in by hand.
TEST(EnemyDeathSoundPick, EachEntryOwnsAsManyDrawsAsItsWeight) {
    // A negative weight counts as nothing and is not subtracted: the positive weights make 6 draws
    // (0 to 5), whereas a plain sum would give 3 + 0 + 2 - 4 + 1 = 2. Draw 6 therefore belongs to
    // no entry and gives -1.
    const Clips weights{{nullptr, 3}, {nullptr, 0}, {nullptr, 2}, {nullptr, -4}, {nullptr, 1}};
    // draw -> entry: 3 draws for the first, none for the 0 and -4 weights, 2, then 1.
    const std::array<int, 7> expected{0, 0, 0, 2, 2, 4, -1};
    for (int a = 0; a < static_cast<int>(expected.size()); ++a) {
        SCOPED_TRACE("draw " + std::to_string(a));
        EXPECT_EQ(EnemyDeathSound::Pick(weights, a), expected[static_cast<size_t>(a)]);
    }
    EXPECT_EQ(EnemyDeathSound::Pick({}, 0), -1);
}

TEST_F(EnemyDeathSoundTest, ManyDrawsPlayWithTheGivenOddsAndInProportionToTheWeights) {
    // Entries without clips leave the source free, so every death is a fresh draw.
    const Clips table{{nullptr, 3}, {nullptr, 2}, {nullptr, 1}};
    struct Case {
        float odds;
        double share;
    };
    for (const Case c : {Case{0.0f, 0.0}, Case{0.5f, 0.5}, Case{1.0f, 1.0}}) {
        SCOPED_TRACE("odds " + std::to_string(c.odds));
        // Enough draws for the 0.02 tolerance: at odds 0.5 the share played has a standard
        // deviation of about 0.005, and a picked share over some 6000 plays at most about 0.0065.
        constexpr int kDraws = 12000;
        std::array<int, 3> picked{};
        int played = 0;
        for (int i = 0; i < kDraws; ++i) {
            const int entry = sound->PlayAClip(table, c.odds);
            // -1 means that no cry was chosen; it must not be used as an index.
            if (entry < 0) continue;
            ++played;
            ++picked[static_cast<size_t>(entry)];
        }
        EXPECT_NEAR(static_cast<double>(played) / kDraws, c.share, 0.02);
        // With odds 0 nothing was played, and the shares below would divide by zero.
        if (played == 0) continue;
        const double weights[] = {3.0 / 6, 2.0 / 6, 1.0 / 6};
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(static_cast<double>(picked[k]) / played, weights[k], 0.02) << "entry " << k;
    }
}

TEST_F(EnemyDeathSoundTest, NothingPlaysOverABusySourceWithSoundsOffOrFromAnEmptyTable) {
    const Clips table{{&cry, 1}};
    // Another sound keeps the speaker busy. With odds 1 and a single entry, only that can be the
    // reason for the -1 below.
    source->PlayOneShot(&cry);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(sound->PlayAClip(table, 1.0f), -1);
    engine.Frame(1.0);  // the other sound is over
    ASSERT_FALSE(source->isPlaying());

    sound->audioEnabled = false;
    EXPECT_EQ(sound->PlayAClip(table, 1.0f), -1);
    sound->audioEnabled = true;
    EXPECT_EQ(sound->PlayAClip({}, 1.0f), -1);
    EXPECT_EQ(sound->PlayAClip({{&cry, 0}, {&cry, -1}}, 1.0f), -1);  // weights adding up to nothing
    EXPECT_FALSE(source->isPlaying());

    // The same call that was refused before now succeeds, so the refusals came from the conditions
    // and not from the table.
    EXPECT_EQ(sound->PlayAClip(table, 1.0f), 0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->spatialBlend, 0.2f);
    EXPECT_FLOAT_EQ(source->volume, 1.0f);
}

TEST_F(EnemyDeathSoundTest, SoldierDeathThroughTheKitPlaysTheCry) {
    // Connects the kit's death event to the game; the test never calls PlayAClip itself, so the
    // cry has to come through this hook.
    game::EnemyHooks::Install();
    struct Case {
        float odds;
        bool plays;
    };
    // Odds of 1 and 0 leave nothing to chance, so a single death settles each case.
    for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE("odds " + std::to_string(c.odds));
        GameObject* body = GameObject::Create("Raider");
        auto* speaker = body->AddComponent<engine::AudioSource>();
        speaker->playOnAwake = false;
        auto* health = body->AddComponent<kits::SoldierHealth>();
        auto* cries = body->AddComponent<EnemyDeathSound>();
        cries->oddsToPlayDeathAudio = c.odds;
        cries->deathAudio = {{&cry, 1}};
        engine.Frame(0.02);
        // Far more damage than the soldier can take, so one hit is enough to kill.
        health->ApplyDamage(1000.0f);
        EXPECT_TRUE(health->IsDead());
        EXPECT_EQ(speaker->isPlaying(), c.plays);
    }
}

} // namespace
