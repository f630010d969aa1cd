/*
 * Checks a camera's projection in both directions, particle counts over time and the parameters of
 * an animator. Each test builds its own engine and one object; the particle and animator tests
 * step time with Frame, while the camera test needs no frame at all.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ParticleSystem.h"

using namespace engine;

TEST(CameraTest, WorldToViewportAndBack) {
    Engine engine;  // 1280x720
    GameObject* o = GameObject::Create("Cam");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 1, -10});
    Camera* cam = o->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);

    struct Case {
        glm::vec3 world;
        glm::vec3 expected;  // viewport x, y and depth
    };
    // Half the vertical view angle. At depth 10 the top edge lies 10 * tan(30°), about 5.77, above
    // the camera's height of 1, and the right edge is 16/9 times as far out.
    float tanHalf = std::tan(glm::radians(30.0f));
    const Case cases[] = {
        {{0, 1, 0}, {0.5f, 0.5f, 10.0f}},                          // straight ahead
        {{0, 1 + 10 * tanHalf, 0}, {0.5f, 1.0f, 10.0f}},           // top edge
        {{10 * tanHalf * 16 / 9.0f, 1, 0}, {1.0f, 0.5f, 10.0f}},   // right edge: +X is right
        {{0, 1, -15}, {0.5f, 0.5f, -5.0f}},                        // behind: negative depth
    };
    for (const Case& c : cases) {
        glm::vec3 v = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4);
    }
    // A point straight ahead lands in the middle of the 1280x720 screen.
    glm::vec3 s = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(s.x, 640.0f, 1e-3);
    EXPECT_NEAR(s.y, 360.0f, 1e-3);

    // A ray through a screen point passes through the world point it came from.
    glm::vec3 target(2, 3, 5);
    glm::vec3 p = cam->WorldToScreenPoint(target);
    Ray r = cam->ScreenPointToRay({p.x, p.y});
    // Compares directions from the ray's own origin, so the check holds wherever on the line of
    // sight the ray begins. A dot product of 1 means that the two are parallel.
    glm::vec3 toTarget = glm::normalize(target - r.origin);
    EXPECT_NEAR(glm::dot(toTarget, r.direction), 1.0f, 1e-5);

    o->transform().SetEulerAngles({0, 90, 0});  // now facing +X
    // The point is 10 units along +X from the camera at (0, 1, -10), so after the turn its depth
    // is 10.
    EXPECT_NEAR(cam->WorldToViewportPoint({10, 1, -10}).z, 10.0f, 1e-4);
}

TEST(ParticleSystemTest, RateAndBurstsInGameTime) {
    Engine engine;
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 10.0f;
    ps->startLifetime = 10.0f;
    // Ten frames of 0.1 s at 10 per second give about 10 particles, with one allowed for rounding
    // at the frame edges. The 10 s lifetime keeps any from expiring.
    for (int i = 0; i < 10; ++i) engine.Frame(0.1);
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    // Stopping ends the steady rate but keeps living particles, and Emit still works: 10 + 5 = 15.
    ps->Stop();
    ps->Emit(5);
    engine.Frame(0.1);
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    // Shorter than one 0.1 s frame, so the new burst is gone after a single step.
    ps->startLifetime = 0.05f;
    ps->Clear();
    ps->Emit(3);
    engine.Frame(0.1);
    EXPECT_EQ(ps->particleCount(), 0);  // outlived
}

TEST(AnimatorTest, ParametersReadBackAndTriggersExpire) {
    Engine engine;
    auto* a = GameObject::Create("Body")->AddComponent<Animator>();
    a->SetBool("Run", true);
    a->SetFloat("Speed", 2.5f);
    a->SetTrigger("Fire");
    EXPECT_TRUE(a->GetBool("Run"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);
    // A name that was never set reads as false.
    EXPECT_FALSE(a->GetBool("Missing"));
    engine.Frame(0.016);
    EXPECT_TRUE(a->IsTriggerSet("Fire"));  // still set in the frame after it was set
    engine.Frame(0.016);
    EXPECT_FALSE(a->IsTriggerSet("Fire"));
}
