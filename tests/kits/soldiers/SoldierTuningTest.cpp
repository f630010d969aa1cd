// Tuning records per difficulty: which one a soldier uses, and that it shows.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Starts from the shared marksman and overrides just its name and reaction time, so the records
// differ in nothing else except the damage passed in.
kits::SoldierTuning Record(const std::string& name, float reaction, float damage) {
    kits::SoldierTuning t = Marksman(damage);
    t.name = name;
    t.reactionTime = reaction;
    return t;
}

// Both numbers differ from record to record, so a soldier running on the wrong one shows up in the
// delay before its first shot as well as in the damage.
const std::vector<kits::SoldierTuning> kRecords = {Record("Easy", 1.5f, 2.0f), Record("Medium", 0.8f, 5.0f),
                                                   Record("Hard", 0.3f, 9.0f)};

} // namespace

TEST(SoldierTuning, TheDirectorsDifficultyPicksTheRecordByName) {
    Level level;
    level.Floor();
    kits::AIDirector* director = level.Director(kRecords, "Hard");
    kits::SoldierTuning own = Marksman();
    own.name = "Own";
    kits::AISoldier* follower = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, own);
    kits::AISoldier* pinned = level.Soldier("Red 2", 1, {2.0f, 0.0f, 0.0f}, 0.0f, own);
    // Naming a record on the soldier itself outranks the director's choice, which is why this one
    // stays on "Easy" through the change of difficulty below.
    pinned->tuningName = "Easy";
    level.Run(0.5);
    EXPECT_EQ(follower->activeTuning().name, "Hard");
    EXPECT_EQ(pinned->activeTuning().name, "Easy");

    // No frame runs between this call and the checks, so the switch has to reach the soldiers at
    // once.
    director->SetDifficulty("Medium");
    EXPECT_EQ(follower->activeTuning().name, "Medium");
    EXPECT_EQ(pinned->activeTuning().name, "Easy");

    // Names are exact; an unknown one leaves each soldier on its own values, with a warning.
    director->SetDifficulty("hard");
    // "hard" differs from "Hard" only in case, so a lookup that ignored case would answer "Hard"
    // here instead of falling back to "Own".
    EXPECT_EQ(follower->activeTuning().name, "Own");
    bool warned = false;
    for (const std::string& line : level.kit.LogLines()) warned = warned || line.find("\"hard\"") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(SoldierTuning, EachDifficultyReactsAndHitsAsItsRecordSays) {
    for (const kits::SoldierTuning& record : kRecords) {
        SCOPED_TRACE(record.name);
        // A fresh level for each record keeps shots and hits of the previous round out of this
        // one's counts.
        Level level;
        level.Floor();
        level.Director(kRecords, record.name);
        kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 6.0f}, 1000.0f);
        kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f});
        // An assert, because the delay below is measured from the moment of spotting and means
        // nothing if that never came.
        ASSERT_TRUE(level.RunUntil(2.0, [&] { return soldier->target() != nullptr; }));
        const double spotted = engine::Time::time();
        ASSERT_TRUE(level.RunUntil(3.0, [&] { return soldier->shotsFired() > 0; }));
        // The margin is counted in frames because the loop sees both moments at frame steps. Easy
        // should wait about 1.5 s and Hard 0.3 s, both well inside the 3 s limit above.
        EXPECT_NEAR(engine::Time::time() - spotted, record.reactionTime, 2.5 * kFrame);
        level.Run(0.1);
        ASSERT_GT(target->hitCount(), 0);
        EXPECT_FLOAT_EQ(target->lastHit().amount, record.damage);
    }
}

TEST(SoldierTuning, RecordsThatCannotWorkAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        void (*spoil)(kits::SoldierTuning&);
        const char* reason;
    };
    const Case cases[] = {
        {"no shots in a burst", [](kits::SoldierTuning& t) { t.burstLength = 0; }, "burstLength"},
        {"negative range", [](kits::SoldierTuning& t) { t.sightRange = -1.0f; }, "sightRange"},
        {"view wider than a circle", [](kits::SoldierTuning& t) { t.fieldOfView = 400.0f; }, "fieldOfView"},
        {"spread past the side", [](kits::SoldierTuning& t) { t.spreadAngle = 90.0f; }, "spreadAngle"},
        {"no rays to look with", [](kits::SoldierTuning& t) { t.sightChecksPerThink = 0; }, "sightChecksPerThink"},
        {"negative cover distance", [](kits::SoldierTuning& t) { t.coverClearance = -0.5f; }, "coverClearance"},
        {"turning backwards", [](kits::SoldierTuning& t) { t.turnSpeed = -1.0f; }, "turnSpeed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils one field of an otherwise working record, so the reason given can only
        // come from that field.
        kits::SoldierTuning bad = Record("Hard", 0.3f, 9.0f);
        c.spoil(bad);
        EXPECT_NE(bad.Problem().find(c.reason), std::string::npos) << bad.Problem();

        Level level;
        // The spoiled record is also the difficulty asked for and has a good neighbour: refusing
        // it must not cost the director "Easy".
        kits::AIDirector* director = level.Director({Record("Easy", 1.5f, 2.0f), bad}, "Hard");
        EXPECT_EQ(director->FindTuning("Hard"), nullptr);
        EXPECT_NE(director->FindTuning("Easy"), nullptr);
        bool reported = false;
        // Record name and reason must stand in the same log line; two separate messages would not
        // count.
        for (const std::string& line : level.kit.LogLines())
            reported = reported || (line.find("\"Hard\"") != std::string::npos && line.find(c.reason) != std::string::npos);
        EXPECT_TRUE(reported);
    }
    // An empty string is the answer for a usable record, and the default values have to pass.
    EXPECT_EQ(kits::SoldierTuning{}.Problem(), "");
}
