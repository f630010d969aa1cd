// The match manager: release order, the countdown and its read-out, the kill limit
// with the player's team tested first, time-up results, the one decision, the result
// board in real time, and the player's death and respawn.
#include <nlohmann/json.hpp>

#include "game/deathmatch/TDM_Manager.h"
#include "kits/soldiers/AISoldier.h"
#include "tests/game/deathmatch/DeathmatchTestSupport.h"

using deathmatchtest::Match;
using game::TDM_Handler;
using game::TDM_Manager;

namespace {

// A hit that brings the player down, from a soldier of that team (or none).
kits::DamageInfo LethalHit(engine::GameObject* shooter, kits::DamageKind kind, const std::string& killer) {
    kits::DamageInfo hit;
    hit.amount = 1000.0f;
    hit.attacker = shooter;
    hit.kind = kind;
    hit.killerName = killer;
    return hit;
}

// A bare AISoldier is enough, because only its team is of interest here: 1 stands for the enemies
// and 0 for the companions.
engine::GameObject* Shooter(int team) {
    engine::GameObject* s = engine::GameObject::Create("Shooter");
    s->AddComponent<kits::AISoldier>()->team = team;
    return s;
}

} // namespace

// The counters and flags are static and outlive a match, so one that starts without clearing them
// would inherit the last score. The test dirties them by hand and then starts a second manager.
TEST(TDM_Manager, AMatchStartsClearedAndRegistered) {
    Match m;
    TDM_Manager::playerTeamKillCount = 7;
    TDM_Manager::enemyTeamKillCount = 3;
    TDM_Manager::isTDMOver = true;
    TDM_Manager::isNameAssigned = true;
    TDM_Manager::isMatchTie = true;
    engine::GameObject* next = engine::GameObject::Create("NextArena");
    next->SetActive(false);
    TDM_Manager* second = next->AddComponent<TDM_Manager>();
    next->SetActive(true);
    // The newest manager takes over as the instance even though the first one still exists.
    EXPECT_EQ(TDM_Manager::Instance(), second);
    EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), 0);
    EXPECT_EQ(TDM_Manager::enemyTeamKillCount.get(), 0);
    EXPECT_FALSE(TDM_Manager::isTDMOver.get());
    EXPECT_FALSE(TDM_Manager::isNameAssigned.get());
    EXPECT_FALSE(TDM_Manager::isMatchTie.get());
}

// Walks through the opening: the countdown switches on at about 2 s, the enemies appear at about 3
// s and the companions at about 4 s.
TEST(TDM_Manager, ReleasesEnemiesThenCompanions) {
    Match m;
    EXPECT_EQ(TDM_Manager::Instance(), m.manager);
    EXPECT_FALSE(m.enemies->activeSelf());
    EXPECT_FALSE(m.companions->activeSelf());
    m.Frame();
    EXPECT_EQ(m.playerKills->text(), "0");
    EXPECT_EQ(m.enemyKills->text(), "0");
    EXPECT_TRUE(m.timeObject->activeSelf());
    // Before the countdown starts, the read-out shows the plain number of seconds; the minutes and
    // seconds form would be "05:00".
    EXPECT_EQ(m.timerText->text(), "300");

    // With the first frame this makes about 1.97 s, just short of the 2 s mark; the next run
    // passes it at about 2.07 s.
    m.Run(1.95f);
    EXPECT_FALSE(TDM_Manager::timeCheck.get());
    m.Run(0.1f);
    EXPECT_TRUE(TDM_Manager::timeCheck.get());
    EXPECT_FALSE(m.enemies->activeSelf());
    m.Run(1.0f);
    EXPECT_TRUE(m.enemies->activeSelf());
    EXPECT_FALSE(m.companions->activeSelf());
    m.Run(1.0f);
    EXPECT_TRUE(m.companions->activeSelf());
}

// Fractions are cut off, not rounded: 59.9 gives 59 and 0.6 gives 0. For 125.7, two minutes take
// 120 and leave 5, so "02:05".
TEST(TDM_Manager, TimerTextIsMinutesAndSeconds) {
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{59.9f, "00:59"}, {60.2f, "01:00"}, {125.7f, "02:05"}, {0.6f, "00:00"}, {600.0f, "10:00"}};
    for (const auto& c : cases) EXPECT_EQ(TDM_Manager::TimerText(c.seconds), c.shown) << c.seconds;
}

TEST(TDM_Manager, CountdownWritesTheReadOut) {
    // The countdown has run for about 0.05 s after the first run, so roughly 60.45 s remain at the
    // first check and 59.45 s at the second. Staying near the middle of a second keeps a frame
    // more or less from changing the text.
    Match m(15, 61.0f);
    m.Run(2.05f);  // the countdown has begun
    m.Run(0.5f);
    EXPECT_EQ(m.timerText->text(), "01:00");
    m.Run(1.0f);
    EXPECT_EQ(m.timerText->text(), "00:59");
}

TEST(TDM_Manager, KillLimitEndsAtOnceAndLaterDeathsChangeNothing) {
    Match m(15);
    TDM_Manager::playerTeamKillCount = 14;
    // The argument is the team of the soldier who died, so an enemy's death raises the player's
    // team from 14 to the limit of 15.
    m.manager->KillCounterManager(TDM_Handler::Team::Enemy);
    EXPECT_TRUE(TDM_Manager::isTDMOver.get());
    EXPECT_TRUE(TDM_Manager::isPlayerTeamWon.get());
    EXPECT_FALSE(TDM_Manager::isEnemyTeamWon.get());
    EXPECT_FALSE(TDM_Manager::isMatchTie.get());
    EXPECT_EQ(m.playerKills->text(), "15");
    // One death on each side after the end: neither may move a counter or change the winner.
    m.manager->KillCounterManager(TDM_Handler::Team::Player);
    m.manager->KillCounterManager(TDM_Handler::Team::Enemy);
    EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), 15);
    EXPECT_EQ(TDM_Manager::enemyTeamKillCount.get(), 0);
    EXPECT_TRUE(TDM_Manager::isPlayerTeamWon.get());
}

TEST(TDM_Manager, TimeUpDecidesFromTheCounts) {
    const struct {
        int player, enemy;
        bool playerWon, enemyWon, tie;
    } cases[] = {{10, 10, false, false, true}, {11, 10, true, false, false}, {10, 11, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + " to " + std::to_string(c.enemy));
        // Each case gets a new match, whose start clears the static results of the one before. All
        // counts stay below the limit of 15, so only the clock can end it.
        Match m(15, 1.0f);
        TDM_Manager::playerTeamKillCount = c.player;
        TDM_Manager::enemyTeamKillCount = c.enemy;
        // Covers the 2 s lead-in and the timer of 1 s.
        m.Run(3.0f);
        EXPECT_TRUE(TDM_Manager::isTDMOver.get());
        EXPECT_FALSE(TDM_Manager::timeCheck.get());
        EXPECT_EQ(TDM_Manager::isPlayerTeamWon.get(), c.playerWon);
        EXPECT_EQ(TDM_Manager::isEnemyTeamWon.get(), c.enemyWon);
        EXPECT_EQ(TDM_Manager::isMatchTie.get(), c.tie);
    }
}

TEST(TDM_Manager, ATimerOfLessThanHalfASecondEndsInTheFirstCountdownFrame) {
    Match m(15, 0.4f);
    // Steps one frame at a time to stop exactly on the frame that switches the countdown on. The
    // time check inside keeps the loop from running forever if that never happens.
    while (!TDM_Manager::timeCheck.get()) {
        m.Frame();
        ASSERT_LT(engine::Time::time(), 3.0);
    }
    // Switching the countdown on does not decide anything yet; the frame after it does.
    EXPECT_FALSE(TDM_Manager::isTDMOver.get());
    m.Frame();
    EXPECT_TRUE(TDM_Manager::isTDMOver.get());
    EXPECT_TRUE(TDM_Manager::isMatchTie.get());
    // The match ended without counting the timer down, so the value is still the one it was given.
    EXPECT_FLOAT_EQ(m.manager->timerVal, 0.4f);
}

// The player's own death only raises the enemy count, here from 14 to 15. The limit is tested when
// a soldier dies, so the match stays open until then.
TEST(TDM_Manager, PlayersDeathCanReachTheLimitAndTheNextSoldierDeathEndsIt) {
    Match m(15);
    m.Frame();
    TDM_Manager::enemyTeamKillCount = 14;
    m.manager->PlayerKilled(LethalHit(Shooter(1), kits::DamageKind::Bullet, "Viper"));
    EXPECT_EQ(TDM_Manager::enemyTeamKillCount.get(), 15);
    EXPECT_EQ(m.enemyKills->text(), "15");
    EXPECT_FALSE(TDM_Manager::isTDMOver.get());
    // An enemy soldier dies: the player's team (1 kill) is tested first, then the enemies win.
    m.manager->KillCounterManager(TDM_Handler::Team::Enemy);
    EXPECT_TRUE(TDM_Manager::isTDMOver.get());
    EXPECT_TRUE(TDM_Manager::isEnemyTeamWon.get());
    EXPECT_EQ(TDM_Manager::playerTeamKillCount.get(), 1);
}

// Both conditions are needed: the explosion comes from the right team with the wrong kind, and the
// companion's bullet has the right kind from the wrong team.
TEST(TDM_Manager, OnlyAnEnemySoldiersBulletCountsForTheEnemyTeam) {
    const struct {
        const char* what;
        int shooterTeam;  // -1: no shooter
        kits::DamageKind kind;
        int counted;
    } cases[] = {{"enemy bullet", 1, kits::DamageKind::Bullet, 1},
                 {"explosion", 1, kits::DamageKind::Explosion, 0},
                 {"companion bullet", 0, kits::DamageKind::Bullet, 0},
                 {"world damage", -1, kits::DamageKind::Other, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Match m;
        m.Frame();
        m.manager->PlayerKilled(LethalHit(c.shooterTeam >= 0 ? Shooter(c.shooterTeam) : nullptr, c.kind, "Viper"));
        EXPECT_EQ(TDM_Manager::enemyTeamKillCount.get(), c.counted);
    }
}

TEST(TDM_Manager, PlayerComesBackAfterThreeSecondsAtASpawnPoint) {
    Match m;
    m.Frame();
    // Far from all three spawn points, so a match at the end proves the player was moved.
    m.body->transform().SetPosition({30.0f, 0.0f, 30.0f});
    m.body->ApplyDamage(1000.0f, Shooter(1), kits::DamageKind::Bullet);
    ASSERT_LT(m.body->hitPoints, 1.0f);
    // Looking around is switched off while the player is down and comes back with the respawn.
    EXPECT_FALSE(m.mouse->enabled());
    // This run and the next stop at about 2.9 s and 3.1 s, on either side of the 3 s delay.
    m.Run(2.9f);
    EXPECT_LT(m.body->hitPoints, 1.0f);
    m.Run(0.2f);
    EXPECT_FLOAT_EQ(m.body->hitPoints, 100.0f);
    EXPECT_TRUE(m.mouse->enabled());
    bool atSpawn = false;
    // The test does not assume which of the three points is chosen, so any of them will do.
    for (engine::GameObject* s : m.spawns) atSpawn = atSpawn || s->transform().position() == m.body->transform().position();
    EXPECT_TRUE(atSpawn);
    EXPECT_EQ(m.Events("tdm_player_respawn").size(), 1u);
}

TEST(TDM_Manager, NoRespawnOnceTheMatchIsOver) {
    Match m;
    m.Frame();
    m.body->ApplyDamage(1000.0f, nullptr, kits::DamageKind::Other);
    // The end comes while the respawn is already waiting, so the waiting respawn must notice it
    // when its 3 s are up.
    TDM_Manager::isTDMOver = true;
    m.Run(3.5f);
    EXPECT_LT(m.body->hitPoints, 1.0f);
    // A direct call is refused as well, not just the delayed one.
    m.manager->RespawnPlayer();
    EXPECT_LT(m.body->hitPoints, 1.0f);
}

TEST(TDM_Manager, ResultShowsInRealTimeOnceEvenWhenTimeRunsOutAfterTheLimit) {
    Match m(15, 3.0f);
    m.Run(2.1f);
    // The enemy's death below lifts this to 15, so both teams stand at the limit and the order of
    // the tests decides: the player's team comes first and wins.
    TDM_Manager::playerTeamKillCount = 14;
    TDM_Manager::enemyTeamKillCount = 15;  // the player's own death raised it
    m.manager->KillCounterManager(TDM_Handler::Team::Enemy);
    ASSERT_TRUE(TDM_Manager::isPlayerTeamWon.get());
    engine::Time::SetTimeScale(0.0f);  // frozen world: the result routine runs on real time
    // The board is due 2 s after the decision, so this run ends just before it and the next just
    // after.
    m.Run(1.9f);
    EXPECT_FALSE(m.board->activeSelf());
    m.Run(0.2f);
    EXPECT_TRUE(m.board->activeSelf());
    engine::Time::SetTimeScale(1.0f);
    // The countdown runs out later with 15 to 15: the match stays won, the board is not shown again.
    m.Run(6.0f);
    EXPECT_FALSE(TDM_Manager::timeCheck.get());
    // Deciding again from 15 to 15 would give a tie, so these two checks show that the first
    // decision stands.
    EXPECT_TRUE(TDM_Manager::isPlayerTeamWon.get());
    EXPECT_FALSE(TDM_Manager::isMatchTie.get());
    EXPECT_EQ(m.Events("tdm_end").size(), 1u);
    EXPECT_EQ(m.Events("tdm_result").size(), 1u);
    // The interstitial is asked for 2 s after the board: no orchestrator here, so it is skipped.
    const auto ads = m.Events("ad_placement");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["placement"], "ShowRadomAdFromAll");
    EXPECT_EQ(ads[0]["found"], false);
}
