// Whole firefights: two squads fighting it out, the same way every time for a seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/runtime/Services.h"
#include "tests/support/TestFiles.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Plays whole squad battles and checks how they come out. Fight builds a fresh yard, seeds the
// random source, runs three soldiers a side for a set time, then flattens the death events and the
// soldiers' end positions and shot counts into an Outcome. Comparing two record strings therefore
// compares two fights in full. The other test loads the Firefight scene from the content folder
// and reads its deaths straight from the trace file.
struct Outcome {
    std::string record;  // deaths (frame, name, team) and where everyone ended up
    int deathsBlue = 0;
    int deathsRed = 0;
    int shots = 0;
};

// The Level lives only for this call, so each fight gets its own engine. Seeding comes before the
// yard is built, so no soldier exists yet when the random sequence starts.
Outcome Fight(uint64_t seed, double seconds) {
    Level level;
    level.engine().services().random.Seed(seed);
    level.Floor(30.0f);
    level.Box("Cover A", {-4.0f, 0.0f, 0.0f}, {2.0f, 1.1f, 0.6f});
    level.Box("Cover B", {4.0f, 0.0f, 0.0f}, {2.0f, 1.1f, 0.6f});
    level.Box("Pillar", {0.0f, 0.0f, 3.0f}, {1.0f, 3.0f, 1.0f});
    kits::SoldierTuning t;  // the default, spread and all, so the seed matters
    t.damage = 20.0f;
    t.reactionTime = 0.4f;
    std::vector<kits::AISoldier*> all;
    // x comes out as -4, 0 and 4. Blue stands at z = -12 looking along +z, Red at z = 12 turned
    // round to face them.
    for (int i = 0; i < 3; ++i) {
        const float x = -4.0f + 4.0f * static_cast<float>(i);
        all.push_back(level.Soldier("Blue " + std::to_string(i + 1), 0, {x, 0.0f, -12.0f}, 0.0f, t));
        all.push_back(level.Soldier("Red " + std::to_string(i + 1), 1, {x, 0.0f, 12.0f}, 180.0f, t));
    }
    level.Run(seconds);

    Outcome out;
    char buf[160];
    for (const auto& e : level.Events("soldier_death")) {
        (e["team"] == 0 ? out.deathsBlue : out.deathsRed)++;
        // The frame number is part of the line, so the same death one frame later already makes
        // the records differ.
        std::snprintf(buf, sizeof buf, "%lld %s %d\n", e["frame"].get<long long>(), e["name"].get<std::string>().c_str(),
                      e["team"].get<int>());
        out.record += buf;
    }
    for (kits::AISoldier* s : all) {
        const glm::vec3 p = s->transform().position();
        std::snprintf(buf, sizeof buf, "%s %.6f %.6f %.6f %d\n", s->gameObject().name().c_str(), p.x, p.y, p.z,
                      s->shotsFired());
        out.record += buf;
        out.shots += s->shotsFired();
    }
    return out;
}

} // namespace

TEST(SoldierFirefight, TheSameSeedFightsTheSameFight) {
    const Outcome a = Fight(7, 25.0);
    const Outcome b = Fight(7, 25.0);
    EXPECT_EQ(a.record, b.record);
    // Two fights in which nobody fired or fell could match too, so shots and deaths are required
    // as well.
    EXPECT_GT(a.shots, 0);
    EXPECT_GT(a.deathsBlue + a.deathsRed, 0) << a.record;
    // Another seed scatters the bullets differently.
    EXPECT_NE(Fight(8, 25.0).record, a.record);
}

TEST(SoldierFirefight, TheShippedFirefightSceneEndsWithLossesOnBothSides) {
    kits::RegisterKitTypes();
    const test::TempDir scratch("fps_kits_soldiers_firefight_scene");
    const std::filesystem::path& dir = scratch.path;
    engine::EngineConfig cfg;
    cfg.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    cfg.tracePath = (dir / "trace.jsonl").string();
    cfg.seed = 1;
    std::vector<std::string> blue, red;
    {
        engine::Engine engine(cfg);
        engine.services().scenes.LoadNow("Firefight");
        // 3600 steps of 1/60 s, one simulated minute.
        for (int i = 0; i < 60 * 60; ++i) engine.Frame(kFrame);
        std::ifstream in(cfg.tracePath);
        std::string line;
        while (std::getline(in, line)) {
            const nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("event", "") != "soldier_death") continue;
            (j["team"] == 0 ? blue : red).push_back(j["name"]);
        }
    }
    EXPECT_FALSE(blue.empty());
    EXPECT_FALSE(red.empty());
    // rfind with position 0 can match only at the very start, so 0 means the name begins with the
    // prefix.
    for (const std::string& n : blue) EXPECT_EQ(n.rfind("Blue ", 0), 0u) << n;
    for (const std::string& n : red) EXPECT_EQ(n.rfind("Red ", 0), 0u) << n;
}
