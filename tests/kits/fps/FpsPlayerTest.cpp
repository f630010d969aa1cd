// The player's side of the contract with the game: hits through the game's hook,
// armour decided by the hook, one death per life, the aim state and body contacts.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "kits/fps/FpsHooks.h"
#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

// Each test starts from a floor and a player given two frames to settle. The tests install their
// own hooks, so a test that installs none sees the kit's own damage rule.
class FpsPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        rig = MakePlayer();
        Step(engine, 2);
    }
    // The hooks are reached through static functions and not through this fixture, and their
    // lambdas capture the test's locals by reference, so they are taken out before later code
    // could call into a finished test.
    void TearDown() override { kits::FpsHooks::Clear(); }
    // Leaves attacker and killer name unset; a test that needs them fills them in on the returned
    // copy.
    kits::DamageInfo Hit(float amount, kits::DamageKind kind = kits::DamageKind::Bullet) {
        kits::DamageInfo d;
        d.amount = amount;
        d.kind = kind;
        return d;
    }
    Engine engine;
    PlayerRig rig;
};

TEST_F(FpsPlayerTest, WithoutHooksHitsLowerHealthAndTheDeathIsReportedOnce) {
    rig.player->TakeDamage(Hit(30));
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 70.0f);
    EXPECT_FALSE(rig.player->IsDead());

    int deaths = 0;
    kits::FpsHooks hooks;
    hooks.onPlayerDied = [&](kits::FPSPlayer&, const kits::DamageInfo&) { ++deaths; };
    kits::FpsHooks::Install(hooks);
    // Two killing hits in one frame: one death, health not below zero.
    rig.player->TakeDamage(Hit(80));
    // The hit of 80 has already taken the 70 points left down to zero. This one comes in through
    // the other damage call with no frame in between, so both ways in are held to the same single
    // report.
    rig.player->ApplyDamage(50, nullptr, kits::DamageKind::Explosion);
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 0.0f);
    EXPECT_TRUE(rig.player->IsDead());
    Step(engine, 1);
    rig.player->TakeDamage(Hit(10));
    EXPECT_EQ(deaths, 1);

    // A respawn starts a new life, which can end again.
    rig.player->SetHitPoints(100);
    EXPECT_FALSE(rig.player->IsDead());
    // Exactly 100 against 100 points: reaching zero is enough to die.
    rig.player->TakeDamage(Hit(100));
    EXPECT_EQ(deaths, 2);
}

TEST_F(FpsPlayerTest, TheGameHookDecidesAndCanSpendArmourFirst) {
    // The game's rule as a test hook: while armour is worn it takes the hit; once
    // spent, hits go to health through the kit's own rule.
    bool armourActive = true;
    std::vector<kits::DamageInfo> seen;
    kits::FpsHooks hooks;
    // The return value decides who deals with the hit: true means the hook has settled it and
    // health is left alone, false hands it to the kit's own rule.
    hooks.onPlayerHit = [&](kits::FPSPlayer& p, const kits::DamageInfo& d) {
        seen.push_back(d);
        if (!armourActive) return false;
        p.armourPoints -= d.amount;
        // With 60 left, a hit of 70 gives -10, which is put back to 0. The hook still returns true
        // for that hit, so the surplus 10 never reaches health.
        if (p.armourPoints <= 0.0f) {
            p.armourPoints = 0.0f;
            armourActive = false;
        }
        return true;
    };
    kits::FpsHooks::Install(hooks);
    rig.player->armourPoints = 100.0f;

    GameObject* shooter = GameObject::Create("Shooter");
    kits::DamageInfo d = Hit(40);
    d.attacker = shooter;
    d.killerName = "Viper";
    rig.player->TakeDamage(d);
    // The list holds copies of the hits, so attacker and name can still be checked after the call
    // that carried them has returned.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].attacker.get(), shooter);
    EXPECT_EQ(seen[0].killerName, "Viper");
    EXPECT_FLOAT_EQ(rig.player->armourPoints, 60.0f);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);

    rig.player->TakeDamage(Hit(70));  // armour gone, the rest is not carried over
    EXPECT_FLOAT_EQ(rig.player->armourPoints, 0.0f);
    EXPECT_FALSE(armourActive);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);

    rig.player->TakeDamage(Hit(25));
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 75.0f);
    // The hook is also asked about the hit it declines: the third one is recorded before the early
    // return of false.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FpsPlayerTest, HealthReadoutsFollowTheHitPoints) {
    GameObject* hud = GameObject::Create("Hud");
    auto* text = hud->AddComponent<Text>();
    auto* shadow = GameObject::Create("Shadow")->AddComponent<Text>();
    rig.player->healthText = text;
    rig.player->healthTextShadow = shadow;
    rig.player->TakeDamage(Hit(12.5f));  // 87.5 shows as 88 (halves to even)
    // No frame runs between the hit and this check, so the damage call itself has to refresh both
    // texts.
    EXPECT_EQ(text->text(), "88");
    EXPECT_EQ(shadow->text(), "88");
    rig.player->hitPoints = 100.0f;  // written by the game directly
    // A direct write to the field passes through no method, so the readouts catch up in the next
    // frame.
    Step(engine, 1);
    EXPECT_EQ(text->text(), "100");
    EXPECT_EQ(shadow->text(), "100");
}

TEST_F(FpsPlayerTest, TheApplyDamageMessageHurtsThePlayer) {
    // The message carries a bare number and no DamageInfo: 100 - 15 leaves 85.
    rig.body->SendMessage("ApplyDamage", 15.0f);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 85.0f);
}

TEST_F(FpsPlayerTest, AimStateFollowsTheTargetUnderTheCrosshair) {
    std::vector<bool> changes;
    kits::FpsHooks hooks;
    hooks.onAimTargetChanged = [&](kits::FPSPlayer&, bool on) { changes.push_back(on); };
    kits::FpsHooks::Install(hooks);

    struct Case {
        const char* tag;
        bool zone;
        bool onTarget;
    };
    // Three tags count as targets by themselves. The untagged box counts through its HitZone, and
    // the wall has neither.
    const Case cases[] = {{"Flesh", false, true}, {"HitBox", false, true}, {"Metal", false, true},
                          {"Untagged", true, true}, {"Wall", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        changes.clear();
        // The box spans 1.2 to 2.2 m in height, and the camera looks level from 1.08 + 0.6 = 1.68
        // m, so the centre of the view falls on it.
        GameObject* thing = Box("Thing", {0, 1.7f, 6}, {1, 1, 1});
        thing->SetTag(c.tag);
        if (c.zone) thing->AddComponent<kits::HitZone>();
        Step(engine, 2);
        EXPECT_EQ(rig.player->aimingAtTarget(), c.onTarget);
        EXPECT_EQ(rig.player->crosshairColor(), c.onTarget ? Color::Red() : Color::White());
        if (c.onTarget) {
            // Two frames on target give one entry: the hook reports changes and is not called
            // again while the state stays the same.
            EXPECT_EQ(changes, std::vector<bool>{true});
        } else {
            EXPECT_TRUE(changes.empty());
        }
        // The next case puts its box in the same place, so this one has to go first, and the aim
        // state has to fall back to false for the next change to be seen.
        Destroy(thing);
        Step(engine, 2);
        EXPECT_FALSE(rig.player->aimingAtTarget());
        if (c.onTarget) {
            EXPECT_EQ(changes, (std::vector<bool>{true, false}));
        }
    }
}

TEST_F(FpsPlayerTest, ContactsBeginStayAndEndAsTheBodyMoves) {
    ASSERT_EQ(rig.player->Contacts().size(), 1u);  // standing on the ground is a contact
    EXPECT_EQ(rig.player->Contacts()[0]->name(), "Floor");
    GameObject* hostage = Box("Hostage", {0, 1, 2.0f}, {1, 2, 1});
    hostage->SetTag("Hostage");
    std::vector<std::string> log;
    int stays = 0;
    kits::FpsHooks hooks;
    hooks.onContactBegin = [&](kits::FPSPlayer&, GameObject& o) { log.push_back("begin " + o.name()); };
    // Adds 1 for the hostage and 0 for other contacts; the floor underfoot would otherwise raise
    // the count without any walking.
    hooks.onContactStay = [&](kits::FPSPlayer&, GameObject& o) { stays += o.name() == "Hostage"; };
    hooks.onContactEnd = [&](kits::FPSPlayer&, GameObject& o) { log.push_back("end " + o.name()); };
    kits::FpsHooks::Install(hooks);

    rig.input->moveY = 1.0f;  // walk into it and stay pressed against it
    StepSeconds(engine, 1.0);
    EXPECT_EQ(log, std::vector<std::string>{"begin Hostage"});
    // One second is 50 frames. Some go on the approach, and more than ten must be left pressed
    // against the box.
    EXPECT_GT(stays, 10);

    rig.input->moveY = -1.0f;
    StepSeconds(engine, 1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"begin Hostage", "end Hostage"}));

    // Leaving the ground ends that contact too; landing begins it again.
    log.clear();
    rig.input->moveY = 0.0f;
    rig.input->jump = true;
    // Jump is held for a single frame, so the body leaves the floor once and the log can hold
    // exactly one end and one begin.
    Step(engine, 1);
    rig.input->jump = false;
    StepSeconds(engine, 1.5);
    EXPECT_EQ(log, (std::vector<std::string>{"end Floor", "begin Floor"}));
}

TEST(FpsHooksTest, EveryNewEngineStartsWithoutHooks) {
    {
        // The block ends this engine's life without a call to Clear, so the empty hooks seen
        // afterwards have to come from the change of engine.
        Engine first;
        kits::FpsHooks hooks;
        hooks.onPlayerHit = [](kits::FPSPlayer&, const kits::DamageInfo&) { return true; };
        kits::FpsHooks::Install(hooks);
        ASSERT_TRUE(kits::FpsHooks::Current()->onPlayerHit);
    }
    Engine second;
    EXPECT_FALSE(kits::FpsHooks::Current()->onPlayerHit);
}

} // namespace
