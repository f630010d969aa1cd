/*
 * Runs small scene components in a live scene and checks the state they leave behind. Each test
 * opens an ObjectiveScene and then builds its own objects by hand. Where a component acts on being
 * enabled, its object stays inactive until the children and fields are in place, and
 * SetActive(true) is the moment under test. Time passes only through the scene's Run and Frame, so
 * the waits are chosen to end just before or well after the expected change.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/graphics/Light.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "game/campaign/DestroyThis.h"
#include "game/campaign/EdgeClimbTriggerActivate.h"
#include "game/campaign/ExplosionActivator.h"
#include "game/campaign/Lightflicker.h"
#include "game/campaign/SquadMemberSetter.h"
#include "kits/soldiers/SquadCaptain.h"
#include "kits/soldiers/SquadFollower.h"
#include "tests/game/campaign/ObjectiveTestSupport.h"

using campaigntest::ObjectiveScene;

TEST(EdgeClimbTriggerActivate, ABodyEnteringSwitchesTheEdgeTriggerOnForGood) {
    ObjectiveScene s;
    engine::GameObject* edge = engine::GameObject::Create("Edge");
    auto* edgeTrigger = edge->AddComponent<engine::BoxCollider>();
    edgeTrigger->SetTrigger(true);
    edgeTrigger->SetEnabled(false);
    engine::GameObject* zone = engine::GameObject::Create("Zone");
    zone->transform().SetPosition({0, 0, 10});
    auto* zoneTrigger = zone->AddComponent<engine::BoxCollider>();
    zoneTrigger->SetTrigger(true);
    zoneTrigger->SetSize({4, 4, 4});
    auto* activator = zone->AddComponent<game::EdgeClimbTriggerActivate>();
    activator->triggerToActivate = edgeTrigger;
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    // The zone is 4 deep around z = 10 and so covers z 8 to 12, which leaves the crate at z = 4
    // outside it. Without gravity it stays there, and the first Run shows that nothing switches on
    // by itself.
    crate->transform().SetPosition({0, 0, 4});
    crate->AddComponent<engine::SphereCollider>();
    auto* body = crate->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    s.Run(0.3f);
    EXPECT_FALSE(edgeTrigger->enabled());
    // One second at 10 takes the crate from about z = 4 to 14, right across the zone. The frames
    // of 0.1 s move it about 1 each, too little to jump over a depth of 4.
    body->SetVelocity({0, 0, 10});
    s.Run(1.0f);
    EXPECT_TRUE(edgeTrigger->enabled());
    body->SetVelocity({0, 0, 20});
    s.Run(1.0f);  // leaving does not switch it off
    EXPECT_TRUE(edgeTrigger->enabled());
}

TEST(ExplosionActivator, EveryEnableBurstsEachDirectChildsParticlesOnce) {
    ObjectiveScene s;
    engine::GameObject* root = engine::GameObject::Create("Blast");
    // Held inactive so that the children exist by the time the activator is enabled; it would
    // otherwise have nothing to burst.
    root->SetActive(false);
    root->AddComponent<game::ExplosionActivator>();
    std::vector<engine::ParticleSystem*> systems;
    // The fractional rate shows the rounding: 24.6 has to give 25 particles, where cutting off the
    // fraction would give 24.
    for (float rate : {10.0f, 24.6f}) {
        engine::GameObject* child = engine::GameObject::Create("Part");
        child->transform().SetParent(&root->transform(), false);
        auto* ps = child->AddComponent<engine::ParticleSystem>();
        ps->rateOverTime = rate;
        // With playOnAwake off, the particles counted come from the activator and not from the
        // system starting itself.
        ps->playOnAwake = false;
        ps->startLifetime = 10.0f;
        systems.push_back(ps);
    }
    engine::GameObject* grandchild = engine::GameObject::Create("Deeper");
    grandchild->transform().SetParent(&systems[0]->transform(), false);
    auto* deeper = grandchild->AddComponent<engine::ParticleSystem>();
    deeper->playOnAwake = false;
    root->SetActive(true);
    EXPECT_EQ(systems[0]->particleCount(), 10);
    EXPECT_EQ(systems[1]->particleCount(), 25);
    EXPECT_EQ(deeper->particleCount(), 0) << "only direct children burst";
    // No frame runs between the two enables, so the first 10 particles are still alive and the
    // second burst brings the count to 20.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(systems[0]->particleCount(), 20);
}

TEST(DestroyThis, WheelsComeOffAtOnceAndGoWithTheWreckAfterTheDelay) {
    ObjectiveScene s;
    // The pass with no wheels checks that the wreck's own removal does not depend on having any.
    for (int wheels : {2, 0}) {
        engine::GameObject* wreck = engine::GameObject::Create("Wreck");
        wreck->SetActive(false);
        auto* d = wreck->AddComponent<game::DestroyThis>();
        d->DestoryTime = 2.0f;
        // Handles turn false once their object is destroyed, so they can be tested after the
        // delay, when raw pointers would dangle.
        std::vector<engine::Handle<engine::GameObject>> made;
        for (int i = 0; i < wheels; ++i) {
            engine::GameObject* w = engine::GameObject::Create("Wheel");
            w->transform().SetParent(&wreck->transform(), false);
            d->Wheels.emplace_back(w);
            made.emplace_back(w);
        }
        engine::Handle<engine::GameObject> self(wreck);
        wreck->SetActive(true);
        // Checked before any frame has run. Once detached, the wheels no longer go as children of
        // the wreck, so their end below has to be brought about separately.
        for (const auto& w : made) EXPECT_EQ(w->transform().parent(), nullptr);
        // 19 frames of 0.1 s stop short of the 2 s delay; the two frames after that reach 2.1 s.
        s.Run(1.9f);
        EXPECT_TRUE(self);
        s.Run(0.2f);
        EXPECT_FALSE(self) << wheels << " wheels";
        for (const auto& w : made) EXPECT_FALSE(w);
    }
}

TEST(Lightflicker, IntensityStaysInRangeAndLightsOnDifferentRowsFlickerDifferently) {
    ObjectiveScene s;
    std::vector<game::Lightflicker*> flickers;
    std::vector<engine::Light*> lights;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Lamp");
        lights.push_back(o->AddComponent<engine::Light>());
        flickers.push_back(o->AddComponent<game::Lightflicker>());
    }
    s.Frame(0.1f);
    // Stops the test here when the rows match, because equal rows give equal curves and the count
    // of differences below would mean nothing.
    ASSERT_NE(flickers[0]->Row(), flickers[1]->Row());
    for (game::Lightflicker* f : flickers) {
        EXPECT_GE(f->Row(), 0.0f);
        EXPECT_LE(f->Row(), 6.0f);
    }
    std::set<float> seen;
    int differ = 0;
    // 60 frames of 0.05 s cover 3 s and give 120 readings from the two lamps.
    for (int i = 0; i < 60; ++i) {
        s.Frame(0.05f);
        for (engine::Light* l : lights) {
            EXPECT_GE(l->intensity, 0.5f);
            EXPECT_LE(l->intensity, 2.5f);
            seen.insert(l->intensity);
        }
        // The comparison adds 1 for each frame in which the lamps differ. Asking for more than 50
        // of 60 leaves room for the curves to cross.
        differ += lights[0]->intensity != lights[1]->intensity;
    }
    EXPECT_GT(seen.size(), 30u) << "the light changes over time";
    EXPECT_GT(differ, 50);
    // The same row gives the same curve.
    EXPECT_EQ(game::Lightflicker::Noise(2.3f, 1.7f), game::Lightflicker::Noise(2.3f, 1.7f));
    EXPECT_NE(game::Lightflicker::Noise(2.3f, 1.7f), game::Lightflicker::Noise(4.1f, 1.7f));
}

TEST(SquadMemberSetter, GivesItsMembersToTheCaptainWhenCreated) {
    ObjectiveScene s;
    engine::GameObject* lead = engine::GameObject::Create("Captain");
    auto* captain = lead->AddComponent<kits::SquadCaptain>();
    std::vector<kits::SquadFollower*> followers;
    for (int i = 0; i < 3; ++i) followers.push_back(engine::GameObject::Create("F")->AddComponent<kits::SquadFollower>());
    engine::GameObject* squad = engine::GameObject::Create("Squad");
    squad->SetActive(false);
    auto* setter = squad->AddComponent<game::SquadMemberSetter>();
    setter->captain = captain;
    for (auto* f : followers) setter->squadMembers.emplace_back(f);
    // Filling the setter's fields alone hands nothing over; the members arrive with the activation
    // below, before any frame.
    EXPECT_TRUE(captain->Members().empty());
    squad->SetActive(true);
    ASSERT_EQ(captain->Members().size(), 3u);
    // The order of squadMembers decides the slots: follower i stands at the captain's offset for
    // slot i.
    for (size_t i = 0; i < followers.size(); ++i) {
        EXPECT_EQ(followers[i]->captain(), captain);
        EXPECT_EQ(followers[i]->offset(), captain->SlotOffset(static_cast<int>(i)));
    }
}
