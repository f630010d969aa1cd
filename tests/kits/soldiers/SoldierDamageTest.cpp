// Bullets, hit zones, friendly fire and the death of a soldier.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Services.h"
#include "kits/soldiers/SoldierShot.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Collects what the soldier hooks report, in order, so that tests can check how many reports came
// as well as what they said.
struct HookLog {
    struct Death {
        std::string soldier;
        bool special;
        std::string killer;
    };
    std::vector<Death> deaths;
    std::vector<std::pair<float, float>> damage;  // hit points left, maximum

    // The handlers capture this log by pointer, so it must stay alive and in place for as long as
    // a soldier may be hurt or die.
    void Install() {
        kits::SoldierHooks hooks;
        hooks.OnSoldierDied = [this](engine::GameObject& s, bool special, const std::string& killer) {
            deaths.push_back({s.name(), special, killer});
        };
        hooks.OnSoldierDamaged = [this](engine::GameObject&, float left, float max) { damage.emplace_back(left, max); };
        kits::SoldierHooks::Install(hooks);
    }
};

// Builds the damage a test deals by hand. Without an attacker or a name the hit is anonymous.
kits::DamageInfo Bullet(float amount, engine::GameObject* attacker = nullptr, std::string killer = {}) {
    kits::DamageInfo d;
    d.amount = amount;
    d.attacker = attacker;
    d.killerName = std::move(killer);
    return d;
}

} // namespace

// The horizontal shot's height decides which zone it enters. Ten points become 25 at the head
// (times 2.5), 10 at the torso and 6 at the legs (times 0.6), and nothing when shooter and target
// share team 0.
TEST(SoldierDamage, ShotsTakeTheMultiplierOfTheZoneTheyGoThroughAndSpareTheirOwnSide) {
    struct Case {
        const char* what;
        float height;        // of the horizontal shot
        int shooterTeam;
        float lost;          // hit points the target loses from a 10-point bullet
    };
    const Case cases[] = {
        {"head", 1.65f, 1, 25.0f},
        {"torso", 1.15f, 1, 10.0f},
        {"legs", 0.45f, 1, 6.0f},
        {"head, own side", 1.65f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new level for each case, so the damage of one does not carry over into the next.
        Level level;
        level.Floor();
        kits::AISoldier* target = level.Soldier("Blue 1", 0, {0.0f, 0.0f, 0.0f}, 180.0f);
        engine::GameObject* shooter = engine::GameObject::Create("Shooter");
        // Six units in front of the target, which is turned 180 degrees to face the shooter. The
        // shot then flies along +z at the case's height.
        shooter->transform().SetPosition({0.0f, c.height, -6.0f});
        level.Run(0.1);

        const auto* health = target->GetComponent<kits::SoldierHealth>();
        const float before = health->hitPoints();
        const kits::ShotResult r = kits::SoldierShot::Fire(*shooter, c.shooterTeam, shooter->transform().position(),
                                                           {0.0f, 0.0f, 1.0f}, 20.0f, Bullet(10.0f, shooter));
        ASSERT_TRUE(r.hitSomething);
        EXPECT_EQ(kits::AISoldier::Owning(*r.object), target);  // the body stops the bullet either way
        EXPECT_NEAR(before - health->hitPoints(), c.lost, 1e-4f);
        // A hit on the shooter's own side still counts as hitting something, but not as damaging
        // it.
        EXPECT_EQ(r.damaged, c.lost > 0.0f);
    }
}

TEST(SoldierDamage, ABulletStopsAtAWallAndNeverHitsItsShooter) {
    Level level;
    level.Floor();
    // Stands at z = 3, between the shooter at 0 and the other soldier at 6, on the line of the
    // shot.
    level.Box("Wall", {0.0f, 0.0f, 3.0f}, {4.0f, 3.0f, 0.4f});
    kits::AISoldier* shooter = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f});
    kits::AISoldier* behind = level.Soldier("Blue 1", 0, {0.0f, 0.0f, 6.0f}, 180.0f);
    level.Run(0.1);

    // From inside its own head, through its own body zones, into the wall.
    const kits::ShotResult r = kits::SoldierShot::Fire(shooter->gameObject(), 1, shooter->EyePosition(),
                                                       {0.0f, 0.0f, 1.0f}, 20.0f, Bullet(50.0f, &shooter->gameObject()));
    ASSERT_TRUE(r.hitSomething);
    EXPECT_EQ(r.object->name(), "Wall");
    // The wall is reported as the object hit, but nothing on it takes damage, so there is no
    // receiver.
    EXPECT_EQ(r.receiver, nullptr);
    EXPECT_FALSE(r.damaged);
    // The bullet carries 50 points, so a hit on either soldier would show against the full 100.
    EXPECT_FLOAT_EQ(shooter->GetComponent<kits::SoldierHealth>()->hitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(behind->GetComponent<kits::SoldierHealth>()->hitPoints(), 100.0f);
}

TEST(SoldierDamage, DeathIsReportedOnceWhenHitAgainInTheSameFrame) {
    Level level;
    level.Floor();
    // The clip has to be in the content before FindClip can return it below.
    level.engine().services().content.AddClip(engine::AudioClip::Silent("enemy_death", 0.5));
    HookLog log;
    log.Install();
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, {}, true);
    soldier->isSpecialEnemy = true;
    auto* health = soldier->GetComponent<kits::SoldierHealth>();
    health->deathSound = level.engine().services().content.FindClip("enemy_death");
    kits::NPCRegistry& registry = kits::NPCRegistry::ForScene();
    level.Run(0.1);
    // Makes sure the soldier was registered to begin with; otherwise its absence at the end would
    // prove nothing.
    ASSERT_TRUE(registry.Contains(*soldier));

    engine::Transform* headZone = soldier->transform().Find("Head");
    ASSERT_NE(headZone, nullptr);
    engine::GameObject* head = &headZone->gameObject();
    // 100 - 60 leaves 40, then the head hit takes 30 * 2.5 = 75 and leaves -35. That second hit
    // kills, so Viper gets the credit and the two Mamba hits fall on a dead soldier. No frame runs
    // between the four, so death has to take effect within the call.
    health->TakeDamage(Bullet(60.0f, nullptr, "Cobra"));
    head->GetComponent<kits::HitZone>()->Hit(Bullet(30.0f, nullptr, "Viper"));  // 75 after the multiplier
    health->TakeDamage(Bullet(60.0f, nullptr, "Mamba"));
    head->GetComponent<kits::HitZone>()->Hit(Bullet(30.0f, nullptr, "Mamba"));
    EXPECT_TRUE(soldier->GetComponent<engine::Animator>()->IsTriggerSet("Die"));
    EXPECT_GT(soldier->transform().up().y, 0.99f);  // the animation plays the fall, not the kit
    level.Run(0.1);

    ASSERT_EQ(log.deaths.size(), 1u);
    EXPECT_EQ(log.deaths[0].soldier, "Red 1");
    EXPECT_TRUE(log.deaths[0].special);
    EXPECT_EQ(log.deaths[0].killer, "Viper");
    ASSERT_EQ(log.damage.size(), 2u);  // the hits after the death are not reported
    EXPECT_FLOAT_EQ(log.damage[0].first, 40.0f);
    // The hook receives the value below zero as it is, not held at 0.
    EXPECT_FLOAT_EQ(log.damage[1].first, -35.0f);
    EXPECT_FLOAT_EQ(log.damage[1].second, 100.0f);

    const auto deaths = level.Events("soldier_death");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["name"], "Red 1");
    EXPECT_EQ(deaths[0]["team"], 1);
    int deathSounds = 0;
    // Each comparison adds 0 or 1, so other sounds in the log do not affect the count.
    for (const auto& s : level.Events("sound")) deathSounds += s["clip"] == "enemy_death";
    EXPECT_EQ(deathSounds, 1);

    // Everything that made it a fighter is off.
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(soldier->state(), kits::SoldierState::Dead);
    EXPECT_FALSE(soldier->enabled());
    EXPECT_FALSE(soldier->GetComponent<engine::NavMeshAgent>()->enabled());
    std::vector<engine::Collider*> colliders;
    soldier->gameObject().GetComponentsInChildren(colliders);
    // Without this the loop below would pass on a soldier that had no colliders at all.
    ASSERT_FALSE(colliders.empty());
    for (engine::Collider* c : colliders) EXPECT_FALSE(c->enabled()) << c->gameObject().name();
    EXPECT_FALSE(registry.Contains(*soldier));
}

TEST(SoldierDamage, WithoutAnAnimatorTheBodyTipsOverAndStandsUpWhenEnabledAgain) {
    Level level;
    level.Floor();
    // Placed away from the origin, so that a body put back at the origin would fail the position
    // check.
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {3.0f, 0.0f, 2.0f});
    auto* health = soldier->GetComponent<kits::SoldierHealth>();
    level.Run(0.1);
    const glm::vec3 standing = soldier->transform().position();

    health->TakeDamage(Bullet(500.0f));
    ASSERT_TRUE(health->IsDead());
    // The up vector's y is 1 when upright and near 0 when lying flat. No frame has run, so the
    // body tips over within the damage call.
    EXPECT_LT(soldier->transform().up().y, 0.2f);

    // A pooled body handed out again comes back whole.
    soldier->gameObject().SetActive(false);
    // Switching the object off and on is all the revival there is: hit points, pose, components
    // and registration must be restored by enabling alone.
    soldier->gameObject().SetActive(true);
    EXPECT_FALSE(health->IsDead());
    EXPECT_FLOAT_EQ(health->hitPoints(), health->maxHitPoints);
    EXPECT_GT(soldier->transform().up().y, 0.99f);
    // Tipping over may shift the body as well as turn it, so the place it stood in has to come
    // back too.
    EXPECT_NEAR(glm::length(soldier->transform().position() - standing), 0.0f, 1e-4f);
    EXPECT_TRUE(soldier->enabled());
    EXPECT_TRUE(soldier->GetComponent<engine::NavMeshAgent>()->enabled());
    std::vector<engine::Collider*> colliders;
    soldier->gameObject().GetComponentsInChildren(colliders);
    for (engine::Collider* c : colliders) EXPECT_TRUE(c->enabled()) << c->gameObject().name();
    EXPECT_TRUE(kits::NPCRegistry::ForScene().Contains(*soldier));
}

TEST(SoldierDamage, TheKillersNameReachesTheDeathHookAndThePlayer) {
    Level level;
    level.Floor();
    HookLog log;
    log.Install();
    kits::SoldierTuning deadly = Marksman(150.0f);
    kits::AISoldier* viper = level.Soldier("Blue 1", 0, {0.0f, 0.0f, 0.0f}, 0.0f, deadly);
    // The name is set on the shooter, and the hook can only learn it from the damage its bullets
    // carry.
    viper->killerName = "Viper";
    // Facing away, so it never shoots back.
    kits::AISoldier* victim = level.Soldier("Red 1", 1, {0.0f, 0.0f, 8.0f}, 0.0f, {});
    // Waiting for a non-empty list is what makes reading the first entry below valid.
    ASSERT_TRUE(level.RunUntil(5.0, [&] { return !log.deaths.empty(); }));
    EXPECT_EQ(log.deaths[0].soldier, "Red 1");
    EXPECT_FALSE(log.deaths[0].special);
    EXPECT_EQ(log.deaths[0].killer, "Viper");
    EXPECT_TRUE(victim->GetComponent<kits::SoldierHealth>()->IsDead());

    // An enemy soldier's name travels with its bullets to the player as well.
    kits::AISoldier* cobra = level.Soldier("Red 2", 1, {6.0f, 0.0f, 0.0f}, 0.0f, Marksman(5.0f));
    cobra->killerName = "Cobra";
    kits::TrainingTarget* player = level.Target("Player", {6.0f, 0.0f, 7.0f}, 1000.0f);
    ASSERT_TRUE(level.RunUntil(5.0, [&] { return player->hitCount() > 0; }));
    // The companions' side does not hunt the player, so the hit is from the enemy team and must
    // carry that soldier's name.
    EXPECT_EQ(player->lastHit().killerName, "Cobra");
}

TEST(SoldierDamage, AnUnseenShooterIsTurnedOnAndAnsweredWithoutAHookInstalled) {
    Level level;
    level.Floor();
    kits::SoldierTuning t = Marksman(4.0f);
    // The blue soldier stands behind the red one's back.
    kits::AISoldier* red = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, t);
    // Both face +z, so blue at z = -8 has red straight ahead, while red has its back to blue. This
    // test installs no hooks, so damage and the reaction to it must work without any.
    kits::AISoldier* blue = level.Soldier("Blue 1", 0, {0.0f, 0.0f, -8.0f}, 0.0f, t);
    ASSERT_TRUE(level.RunUntil(3.0, [&] { return blue->shotsFired() > 0; }));
    EXPECT_EQ(blue->target(), &red->gameObject());
    // Red could not see blue at the start, so a shot from it means that being hit made it turn
    // round and take a target.
    ASSERT_TRUE(level.RunUntil(3.0, [&] { return red->shotsFired() > 0; }));
    EXPECT_EQ(red->target(), &blue->gameObject());
    // Shows that red's answering fire landed and was not merely aimed.
    EXPECT_LT(blue->GetComponent<kits::SoldierHealth>()->hitPoints(), 100.0f);
}
