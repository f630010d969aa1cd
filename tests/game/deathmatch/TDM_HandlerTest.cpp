// Deathmatch soldiers: names drawn once and unique within the match, respawn from the
// pool under the same name, team and record, kills credited by the bullet's killer name.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "kits/soldiers/AISoldier.h"
#include "tests/game/deathmatch/DeathmatchTestSupport.h"

using deathmatchtest::Match;
using game::TDM_Handler;
using game::TDM_Manager;

namespace {

// The live soldier carrying that display name (a body that is down may carry it too).
TDM_Handler* LiveSoldierNamed(const std::string& name) {
    // Returns the first match, or null when nobody alive has the name. A respawn brings a
    // different handler, so tests must look the soldier up again after each death instead of
    // keeping the old pointer.
    std::vector<TDM_Handler*> all;
    engine::Engine::Current().FindObjectsOfType(all);
    for (TDM_Handler* h : all)
        if (h->GetSoldierName() == name && !h->GetComponent<kits::SoldierHealth>()->IsDead()) return h;
    return nullptr;
}

// The amount is far above a soldier's health, so a single hit kills. The killer's name travels
// separately from the attacker, and it is the name that decides which record is credited.
kits::DamageInfo BulletFrom(engine::GameObject& shooter, const std::string& killerName) {
    kits::DamageInfo hit;
    hit.amount = 1000.0f;
    hit.attacker = &shooter;
    hit.killerName = killerName;
    return hit;
}

} // namespace

// With exactly two names for two soldiers, a draw that allowed repeats would often give both the
// same one.
TEST(TDM_Handler, TwoSoldiersFromTwoNamesGetDifferentNames) {
    Match m;
    m.names->Names = {"Ace", "Bolt"};
    // Placed under the arena and not under m.enemies, because the manager keeps that holder
    // inactive for about the first three seconds and the soldier would not be running after one
    // frame.
    TDM_Handler* a = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    TDM_Handler* b = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {4, 0, 10}, m.spawns[0]);
    // Names are given during this frame, not in AddSoldier, which leaves time to set the name list
    // and the records first.
    m.Frame();
    EXPECT_NE(a->GetSoldierName(), b->GetSoldierName());
    for (TDM_Handler* h : {a, b}) {
        const std::string& name = h->GetSoldierName();
        EXPECT_TRUE(name == "Ace" || name == "Bolt") << name;
        EXPECT_EQ(h->gameObject().name(), name);
        EXPECT_EQ(h->_stats->Name, name);
        EXPECT_EQ(h->GetComponent<kits::AISoldier>()->killerName, name);  // written on its shots
    }
    EXPECT_EQ(m.registry->teamList.size(), 2u);
    EXPECT_TRUE(m.registry->IsAlreadyAssigned("Ace"));
    // The lookup is case-sensitive.
    EXPECT_FALSE(m.registry->IsAlreadyAssigned("ace"));
}

// In each round the enemy kills the companion and then dies itself, so after round 2 the enemy's
// record and both team counters stand at 2, well below the limit of 15.
TEST(TDM_Handler, ASoldierKilledTwiceComesBackTwiceUnderItsNameAndItsKillsAddUp) {
    Match m;
    m.names->Names = {"Ace", "Bolt"};
    TDM_Handler* enemy = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[1]);
    TDM_Handler* companion = m.AddSoldier("Deathmatch/Companion", m.arena, {0, 0, -10}, m.spawns[0]);
    m.Frame();
    const std::string enemyName = enemy->GetSoldierName();
    const std::string companionName = companion->GetSoldierName();
    // Kept across both deaths to show that each new body receives this same record and not a copy.
    game::SoldierStats* record = enemy->_stats.get();

    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE(death);
        TDM_Handler* live = LiveSoldierNamed(enemyName);
        ASSERT_NE(live, nullptr);
        // The enemy's own bullet kills the companion: credited to the enemy's record.
        companion->GetComponent<kits::SoldierHealth>()->TakeDamage(BulletFrom(live->gameObject(), enemyName));
        m.Frame();
        // The next round shoots this companion, so the pointer has to move on to the new body.
        companion = LiveSoldierNamed(companionName);
        ASSERT_NE(companion, nullptr);
        // The player's weapons carry no name: the enemy's death is credited to nobody.
        live->GetComponent<kits::SoldierHealth>()->ApplyDamage(1000.0f);
        m.Frame();
        TDM_Handler* next = LiveSoldierNamed(enemyName);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, live);
        EXPECT_EQ(next->_stats.get(), record);
        EXPECT_EQ(next->_team, TDM_Handler::Team::Enemy);
        EXPECT_EQ(next->gameObject().name(), enemyName);
        EXPECT_EQ(next->GetComponent<kits::AISoldier>()->killerName, enemyName);
        // The enemy was given a single respawn point, so the position can be compared exactly.
        EXPECT_EQ(next->transform().position(), m.spawns[1]->transform().position());
        EXPECT_EQ(record->kills, death);
        EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), death);
        EXPECT_EQ(TDM_Manager::enemyTeamKillCount.get(), death);
    }
    EXPECT_TRUE(TDM_Manager::isNameAssigned.get());
    EXPECT_EQ(m.registry->teamList.size(), 2u);  // respawns draw no new names
    const auto respawns = m.Events("tdm_respawn");
    // Filtered by name because the companion came back twice as well.
    EXPECT_EQ(std::count_if(respawns.begin(), respawns.end(), [&](const auto& e) { return e["name"] == enemyName; }), 2);
}

// The empty name matters because the player's weapons carry none. Both records are named by now,
// so it must match neither of them.
TEST(TDM_Handler, AKillByANameNoRecordCarriesChangesNoRecord) {
    Match m;
    m.names->Names = {"Ace", "Bolt"};
    m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    m.AddSoldier("Deathmatch/Companion", m.arena, {0, 0, -10}, m.spawns[0]);
    m.Frame();
    m.controller->GiveKillerCount("Nobody");
    m.controller->GiveKillerCount("");
    for (const game::SoldierStats* r : m.records) EXPECT_EQ(r->kills, 0);
    m.controller->GiveKillerCount("Bolt");
    // Which soldier drew "Bolt" is not fixed, so the test adds up both records instead of picking
    // one.
    const int total = m.records[0]->kills + m.records[1]->kills;
    EXPECT_EQ(total, 1);
}

TEST(TDM_Handler, AfterTheFirstRespawnNewcomersShowTheirRecordsName) {
    Match m;
    m.names->Names = {"Ace", "Bolt", "Cobra"};
    // Set after the match is built, since a starting manager clears this flag. While it is true,
    // soldiers take the name in their record instead of drawing one.
    TDM_Manager::isNameAssigned = true;
    TDM_Handler* cleared = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    TDM_Handler* named = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {3, 0, 10}, m.spawns[0]);
    // A name that is not in the list, so it can only have come from the record.
    named->_stats->Name = "Ghost";
    m.Frame();
    // An empty record name is shown as it is; nothing is drawn to fill it.
    EXPECT_EQ(cleared->gameObject().name(), "");
    EXPECT_EQ(named->gameObject().name(), "Ghost");
    EXPECT_TRUE(m.registry->teamList.empty());
}

TEST(TDM_Handler, NoRespawnOnceTheMatchIsOver) {
    Match m;
    m.names->Names = {"Ace", "Bolt"};
    TDM_Handler* enemy = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    m.Frame();
    // Set after the first frame, so the soldier is named and running and only its death falls
    // after the end.
    TDM_Manager::isTDMOver = true;
    enemy->GetComponent<kits::SoldierHealth>()->ApplyDamage(1000.0f);
    m.Frame();
    EXPECT_EQ(m.pool->SpawnedCount("Enemy"), 0);
    EXPECT_TRUE(m.Events("tdm_respawn").empty());
    // The late death is not counted either.
    EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), 0);
}

TEST(TDM_Handler, TooFewNamesStillGivesEverySoldierItsOwn) {
    Match m;
    m.names->Names = {"Ace"};
    TDM_Handler* a = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    TDM_Handler* b = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {3, 0, 10}, m.spawns[0]);
    m.Frame();
    EXPECT_NE(a->GetSoldierName(), b->GetSoldierName());
    // Either soldier may have been named first, so the pair is compared in sorted order. "Ace"
    // sorts before "Ace 2" because it is a prefix of it.
    EXPECT_EQ(std::min(a->GetSoldierName(), b->GetSoldierName()), "Ace");
    EXPECT_EQ(std::max(a->GetSoldierName(), b->GetSoldierName()), "Ace 2");
    // Running out of names is reported once, while the match still gets a usable name for both.
    EXPECT_EQ(m.Events("level_error").size(), 1u);
}

TEST(TDM_Handler, AMissingPoolEntryIsReportedAndTheMatchGoesOn) {
    Match m;
    m.names->Names = {"Ace", "Bolt"};
    TDM_Handler* enemy = m.AddSoldier("Deathmatch/Enemy_Easy", m.arena, {0, 0, 10}, m.spawns[0]);
    // The pool holds only "Enemy" and "Companion", so the respawn lookup must fail.
    enemy->poolName = "Nowhere";
    m.Frame();
    enemy->GetComponent<kits::SoldierHealth>()->ApplyDamage(1000.0f);
    m.Frame();
    EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), 1);  // the kill still counts
    const auto errors = m.Events("level_error");
    ASSERT_EQ(errors.size(), 1u);
    // The message quotes the missing entry, which tells a level builder which name to correct.
    EXPECT_NE(errors[0]["text"].get<std::string>().find("\"Nowhere\""), std::string::npos);
}
