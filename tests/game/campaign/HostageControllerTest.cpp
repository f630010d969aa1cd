/*
 * Checks the two kinds of target that HostageController serves: hostages, rescued by staying in
 * contact, and commanders, who have to be killed. Touch and Leave stand in for the kit's contact
 * hooks, while damage comes in directly or through a hit zone. Each finished target lowers the
 * level's totalSpecialTask, and the mission is won when none is left; a hostage's death loses it
 * instead.
 */
#include <gtest/gtest.h>

#include "engine/physics/components/SphereCollider.h"
#include "engine/time/Time.h"
#include "game/campaign/ObjectiveHooks.h"
#include "kits/combat/HitZone.h"
#include "tests/game/campaign/ObjectiveTestSupport.h"

using campaigntest::ObjectiveScene;
using game::HostageController;

namespace {

// `seconds` of contact with the player, one call per physics step as the kit's hook makes them.
void Touch(ObjectiveScene& s, HostageController& hostage, float seconds) {
    // Adding 0.5 rounds to the nearest whole step, as the cast alone cuts off: with steps of 0.02
    // s, 3.1 s is 155 calls even if the division gives 154.999.
    const int steps = static_cast<int>(seconds / engine::Time::fixedDeltaTime() + 0.5f);
    for (int i = 0; i < steps; ++i) {
        // Stops early once the hostage is inactive, as there is nothing left to touch.
        if (!hostage.gameObject().activeInHierarchy()) return;
        game::ObjectiveHooks::OnContact(*s.body, hostage.gameObject());
        s.Frame(engine::Time::fixedDeltaTime());
    }
}

// The object left need not be the hostage: the hook gets whichever contact ended.
void Leave(ObjectiveScene& s, engine::GameObject& other) { game::ObjectiveHooks::OnContactEnd(*s.body, other); }

} // namespace

TEST(HostageController, RescueWaitsUntilFewerThanTwoEnemiesAreLeftUnlessItCanBeSavedFirst) {
    struct Case {
        int enemiesLeft;
        bool canSaveFirst;
        bool rescued;
    };
    // The limit lies between the second and third rows: two enemies left still block the rescue,
    // one does not. The last row has three left and passes on its flag alone.
    const Case cases[] = {{3, false, false}, {2, false, false}, {1, false, true}, {0, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        // A new scene for each case, so a mission won in one row cannot carry over into the next.
        ObjectiveScene s;
        game::InGameController* controller = s.StartLevel(1, false);
        HostageController* hostage = s.AddTarget("Hostage", true, c.canSaveFirst);
        s.LeaveEnemies(c.enemiesLeft);
        Touch(s, *hostage, 3.1f);
        EXPECT_EQ(hostage->IsRescued(), c.rescued) << c.enemiesLeft << " left, CanSaveFist " << c.canSaveFirst;
        EXPECT_EQ(controller->isMissionComplete, c.rescued);
        if (!c.rescued) {
            EXPECT_EQ(hostage->StayedTime(), 0.0f) << "no progress while the guards are up";
            EXPECT_FALSE(s.progress->activeSelf());
        }
    }
}

TEST(HostageController, ProgressShowsOnTheBarAndLeavingAt2point5SecondsStartsAgain) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, false);
    HostageController* hostage = s.AddTarget("Hostage", true);
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    s.LeaveEnemies(1);
    Touch(s, *hostage, 2.5f);
    // The tolerance is a little more than one step of 0.02 s, as progress grows in whole steps and
    // may be one off.
    EXPECT_NEAR(hostage->StayedTime(), 2.5f, 0.021f);
    EXPECT_TRUE(s.progress->activeSelf());
    EXPECT_NEAR(s.slider->value(), hostage->StayedTime(), 1e-4f);
    // Any end of a contact (here the ground) resets the hostage last touched.
    Leave(s, *ground);
    EXPECT_EQ(hostage->StayedTime(), 0.0f);
    EXPECT_FALSE(s.progress->activeSelf());
    // Together with the 2.5 s before the reset this would be 5.4 s, so a rescue here would mean
    // that the old progress was kept. The next 0.2 s brings this contact to 3.1 s.
    Touch(s, *hostage, 2.9f);
    EXPECT_FALSE(hostage->IsRescued());
    Touch(s, *hostage, 0.2f);
    EXPECT_TRUE(hostage->IsRescued());
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_FALSE(s.progress->activeSelf());
}

TEST(HostageController, TwoHostagesWinOnlyWhenBothAreRescuedAndARescuedOneIgnoresContact) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(2, false);
    HostageController* first = s.AddTarget("Hostage_1", true);
    HostageController* second = s.AddTarget("Hostage_2", true);
    s.LeaveEnemies(1);
    Touch(s, *first, 3.1f);
    EXPECT_TRUE(first->IsRescued());
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);
    EXPECT_FALSE(c->isMissionComplete);

    // Touching the rescued one again neither shows progress nor counts again.
    const float stayed = first->StayedTime();
    // A second count from this hostage would bring the tasks to 0 and win the mission with the
    // other one still waiting.
    Touch(s, *first, 3.1f);
    EXPECT_EQ(first->StayedTime(), stayed);
    EXPECT_FALSE(s.progress->activeSelf());
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);

    Touch(s, *second, 3.1f);
    EXPECT_TRUE(second->IsRescued());
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_EQ(s.Events("hostage_rescued"), 2);
    // Rescued hostages leave 10 s later.
    engine::Handle<engine::GameObject> gone(&first->gameObject());
    s.Run(10.5f);
    EXPECT_FALSE(gone);
}

TEST(HostageController, KillTargetsStandIdleAndKillingBothWinsWhileOtherEnemiesLive) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(2, false);
    s.Level()->StartLevel();
    HostageController* first = s.AddTarget("Commander_1", false);
    HostageController* second = s.AddTarget("Commander_2", false);
    EXPECT_TRUE(first->Anim->GetBool("Idle"));
    // Taken after both targets are added, since they count as enemies too: the first death has to
    // lower this number by exactly one, even with the extra hit on the dead target.
    const int enemies = s.Level()->GetTotalEnemyLeft();
    first->GetDamage(30.0f);
    EXPECT_FALSE(first->IsDead());
    first->GetDamage(30.0f);
    EXPECT_TRUE(first->IsDead());
    EXPECT_TRUE(first->Anim->IsTriggerSet("Die"));
    first->GetDamage(30.0f);  // a dead target ignores damage
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);
    EXPECT_EQ(s.Level()->GetTotalEnemyLeft(), enemies - 1);
    EXPECT_FALSE(c->isMissionComplete);
    // One hit of 50 kills, while 30 did not, so a target's health is above 30 and at most 50.
    second->GetDamage(50.0f);
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_GT(s.Level()->GetTotalEnemyLeft(), 0);
}

TEST(HostageController, TheKitsDamageReachesATargetThroughItsHitZones) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, false);
    HostageController* target = s.AddTarget("Commander", false);
    engine::GameObject* head = engine::GameObject::Create("Head");
    head->transform().SetParent(&target->transform(), false);
    head->AddComponent<engine::SphereCollider>();
    auto* zone = head->AddComponent<kits::HitZone>();
    // 20 × 2.5 is 50, enough to kill in one hit. The bare 20 would not be, so the target's death
    // shows that the multiplier was applied.
    zone->multiplier = 2.5f;
    kits::DamageInfo hit;
    hit.amount = 20.0f;
    EXPECT_TRUE(zone->Hit(hit));
    EXPECT_TRUE(target->IsDead());
    EXPECT_TRUE(c->isMissionComplete);
}

TEST(HostageController, AHostageKilledFailsTheMissionInsteadOfCountingAsDone) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, false);
    HostageController* hostage = s.AddTarget("Hostage", true);
    hostage->TakeDamage(kits::DamageInfo{60.0f});
    EXPECT_TRUE(hostage->IsDead());
    EXPECT_TRUE(c->isGameOver);
    EXPECT_FALSE(c->isMissionComplete);
    // The task is still open: a dead hostage does not count as a finished one.
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);
    // A dead hostage cannot be rescued.
    s.LeaveEnemies(0);
    // With no enemies left and 3.1 s of contact the usual conditions for a rescue are met, so it
    // is the death that prevents it.
    Touch(s, *hostage, 3.1f);
    EXPECT_FALSE(hostage->IsRescued());
}
