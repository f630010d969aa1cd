/*
 * Checks the camera, plane and shadow matrices by pushing known points through them, and the
 * renderer's settings and refusals without a GL context. The matrix tests state where a point must
 * land instead of comparing matrix elements, so they hold the conventions in place: forward is +Z
 * in view space and depth runs from -1 at the near plane to 1 at the far plane. The renderer tests
 * rely on a refused call leaving the earlier state as it was.
 */
#include "engine/render/RenderMath.h"
#include "engine/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using engine::RenderCamera;
using engine::RenderMath;

namespace {
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}
// Applies the matrix to a point and divides by w, which perspective and shadow matrices need to
// give a real position. The caller must pick points whose w is not zero.
glm::vec3 Project(const glm::mat4& m, const glm::vec3& p) {
    const glm::vec4 c = m * glm::vec4(p, 1.0f);
    return glm::vec3(c) / c.w;
}
} // namespace

TEST(RenderMath, ViewMatrixPutsTheCameraAxesOnViewAxes) {
    // No turn, a quarter turn and a tilt about a skewed axis. The last catches a transposed or
    // inverted rotation that symmetric cases could hide.
    const glm::quat rotations[] = {
        glm::quat(1, 0, 0, 0),
        glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)),
        glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 2, -1))),
    };
    for (const glm::quat& q : rotations) {
        RenderCamera camera;
        camera.position = glm::vec3(1, 2, 3);
        camera.rotation = q;
        const glm::mat4 view = RenderMath::ViewMatrix(camera);
        const auto toView = [&](const glm::vec3& p) { return glm::vec3(view * glm::vec4(p, 1.0f)); };
        ExpectVec(toView(camera.position), glm::vec3(0));
        // Starting from the camera, a step along its own rotated axis must come back as the same
        // step along the plain axis.
        ExpectVec(toView(camera.position + q * glm::vec3(0, 0, 4)), glm::vec3(0, 0, 4));  // forward is +Z
        ExpectVec(toView(camera.position + q * glm::vec3(2, 0, 0)), glm::vec3(2, 0, 0));
        ExpectVec(toView(camera.position + q * glm::vec3(0, 3, 0)), glm::vec3(0, 3, 0));
    }
}

TEST(RenderMath, ProjectionMapsTheFrustumOntoClipSpace) {
    RenderCamera camera;
    camera.fieldOfViewDegrees = 90.0f;
    camera.nearPlane = 0.5f;
    camera.farPlane = 100.0f;
    const glm::mat4 p = RenderMath::ProjectionMatrix(camera, 2.0f);
    EXPECT_NEAR(Project(p, {0, 0, 0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(Project(p, {0, 0, 100.0f}).z, 1.0f, 1e-4f);
    // 90 degrees vertically: y = z is the top edge; x = 2 z the right edge at aspect 2.
    ExpectVec(glm::vec3(glm::vec2(Project(p, {2, 1, 2})), 0), {0.5f, 0.5f, 0});
    // At z = 2 the frustum reaches 2 up and down and 4 to each side, so (4, -2) is the lower right
    // corner.
    ExpectVec(glm::vec3(glm::vec2(Project(p, {4, -2, 2})), 0), {1.0f, -1.0f, 0});

    camera.aspect = 1.0f;  // the camera's own aspect wins
    // With aspect 1 the half width at z = 2 shrinks from 4 to 2, which moves x = 2 from 0.5 to the
    // edge at 1.
    ExpectVec(glm::vec3(glm::vec2(Project(RenderMath::ProjectionMatrix(camera, 2.0f), {2, 1, 2})), 0), {1, 0.5f, 0});

    camera.orthographic = true;
    // The size is half the visible height. The camera's aspect is still 1, so the half width is 4
    // too: x = 4 maps to 1 and y = 2 to 0.5.
    camera.orthographicSize = 4.0f;
    const glm::mat4 o = RenderMath::ProjectionMatrix(camera, 2.0f);
    ExpectVec(glm::vec3(glm::vec2(Project(o, {4, 2, 50})), 0), {1.0f, 0.5f, 0});

    // The orthographic flag is still set here, so this also shows that a supplied matrix takes
    // precedence over it.
    camera.useMatrices = true;
    camera.projection = glm::mat4(3.0f);
    EXPECT_EQ(RenderMath::ProjectionMatrix(camera, 2.0f), glm::mat4(3.0f));
}

TEST(RenderMath, PlaneFromModelUsesTheTransformedUpAxis) {
    const glm::mat4 raised = glm::translate(glm::mat4(1), glm::vec3(0, 3, 0));
    const glm::vec4 floor = RenderMath::PlaneFromModel(glm::scale(raised, glm::vec3(4, 1, 2)));
    ExpectVec(glm::vec3(floor), {0, 1, 0});
    // The plane is stored as normal and offset with dot(normal, p) + w = 0, so a floor at y = 3
    // has w = -3.
    EXPECT_NEAR(floor.w, -3.0f, 1e-5f);

    // Non-uniform scale then rotation: the normal must stay perpendicular to the
    // surface, which a plain model * up would get wrong.
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(1, 2, 3));
    m = glm::rotate(m, glm::radians(40.0f), glm::vec3(0, 0, 1));
    m = glm::scale(m, glm::vec3(3, 1, 1));
    // A rotation inside the uneven scale shears the model axes, so the transformed up axis is no
    // longer at right angles to the surface.
    m = glm::rotate(m, glm::radians(25.0f), glm::vec3(0, 0, 1));
    const glm::vec4 tilted = RenderMath::PlaneFromModel(m);
    EXPECT_NEAR(glm::length(glm::vec3(tilted)), 1.0f, 1e-5f);
    // With w = 0 the model's X and Z axes transform as directions, without the translation. Both
    // lie in the surface, so the normal must be perpendicular to each.
    EXPECT_NEAR(glm::dot(glm::vec3(tilted), glm::vec3(m * glm::vec4(1, 0, 0, 0))), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::vec3(tilted), glm::vec3(m * glm::vec4(0, 0, 1, 0))), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(tilted, m * glm::vec4(2, 0, -1, 1)), 0.0f, 1e-4f);  // points of the plane lie on it
}

TEST(RenderMath, PlanarShadowFlattensAlongTheLight) {
    glm::mat4 s;
    ASSERT_TRUE(RenderMath::PlanarShadowMatrix({0, 1, 0, 0}, {1, -1, 0}, s));
    // The light moves one unit sideways per unit down, so a point at height 2 lands 2 units along
    // X.
    ExpectVec(Project(s, {0, 2, 0}), {2, 0, 0});
    ExpectVec(Project(s, {3, 0, 1}), {3, 0, 1});  // already on the plane

    const glm::vec4 plane(glm::normalize(glm::vec3(0.2f, 1.0f, -0.3f)), -0.7f);
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, -1.0f, 0.5f));
    // The direction is passed at three times unit length, so the result must not depend on its
    // length.
    ASSERT_TRUE(RenderMath::PlanarShadowMatrix(plane, light * 3.0f, s));
    for (const glm::vec3 p : {glm::vec3(1, 4, 2), glm::vec3(-3, 2, 0.5f), glm::vec3(0, 9, -4)}) {
        const glm::vec3 q = Project(s, p);
        EXPECT_NEAR(glm::dot(plane, glm::vec4(q, 1)), 0.0f, 1e-4f);
        // The cross product vanishes for parallel vectors, opposite ones included; the dot product
        // below then rules out a move towards the light.
        EXPECT_NEAR(glm::length(glm::cross(q - p, light)), 0.0f, 1e-3f);  // moved along the light
        EXPECT_GT(glm::dot(q - p, light), 0.0f);
    }
    // A light is usable only when it travels against the plane's normal. Here their dot products
    // are 1, 0 and 0, and none is negative.
    EXPECT_FALSE(RenderMath::PlanarShadowMatrix({0, 1, 0, 0}, {0, 1, 0}, s));   // from below
    EXPECT_FALSE(RenderMath::PlanarShadowMatrix({0, 1, 0, 0}, {1, 0, 0}, s));   // grazing
    EXPECT_FALSE(RenderMath::PlanarShadowMatrix({0, 1, 0, 0}, {0, 0, 0}, s));   // no direction
}

TEST(RendererSettings, RefusesUnknownPresetsAndLimitsWithoutChangingState) {
    engine::Renderer renderer;  // settings work before Init
    ASSERT_TRUE(renderer.SetQuality(0));
    const float lowScale = renderer.resolutionScale();
    EXPECT_LT(lowScale, 1.0f);
    EXPECT_FALSE(renderer.shadows());
    EXPECT_FALSE(renderer.SetQuality(-1));
    // Presets are numbered from 0, so the count is the first index past the end.
    EXPECT_FALSE(renderer.SetQuality(engine::Renderer::QualityPresetCount()));
    EXPECT_EQ(renderer.quality(), 0);
    // Exact comparison is right here, because a refused call must leave the stored value
    // untouched.
    EXPECT_EQ(renderer.resolutionScale(), lowScale);
    ASSERT_TRUE(renderer.SetQuality(engine::Renderer::QualityPresetCount() - 1));
    EXPECT_EQ(renderer.resolutionScale(), 1.0f);
    EXPECT_TRUE(renderer.shadows());

    // Sets a value other than the refused ones first, so that a refusal which still stored or
    // reset the limit would show.
    ASSERT_TRUE(renderer.SetTextureLimit(2));
    EXPECT_FALSE(renderer.SetTextureLimit(-1));
    EXPECT_FALSE(renderer.SetTextureLimit(engine::Renderer::kMaxTextureLimit + 1));
    EXPECT_EQ(renderer.textureLimit(), 2);
}

TEST(RendererSettings, NeedsAContextAndDoesNothingBeforeInit) {
    engine::Renderer renderer;
    std::string error;
    // No window has been opened, so there is no current GL context to initialise on.
    EXPECT_FALSE(renderer.Init(error));
    EXPECT_NE(error.find("context"), std::string::npos) << error;
    EXPECT_FALSE(renderer.initialized());
    engine::RenderFrame frame;
    // One item makes the zero below meaningful: an early return leaves it uncounted, whereas an
    // empty frame would give zero anyway.
    frame.meshes.emplace_back();
    renderer.Draw(frame, 64, 64);
    EXPECT_EQ(renderer.stats().meshes, 0);
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(renderer.ReadPixels(64, 64, pixels));
}
