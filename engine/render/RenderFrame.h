#pragma once
// Plain-data description of one frame: what the renderer draws, filled by the
// game each frame from its camera, lights, meshes, lines, particles and UI.
// The vectors are meant to be reused: Clear() empties them but keeps capacity.
//
// World space is left-handed: +X right, +Y up, +Z forward (a transform's
// forward vector is rotation * (0, 0, 1)).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/gui/GuiTypes.h"

namespace engine {

// Built-in meshes, in their unscaled sizes:
//   Box      1 x 1 x 1, centred on the origin
//   Sphere   diameter 1
//   Capsule  radius 0.5, height 2 along Y (hemispheres included)
//   Cylinder radius 0.5, height 2 along Y, capped
//   Plane    10 x 10 in XZ, facing +Y
enum class PrimitiveKind : uint8_t { Box, Sphere, Capsule, Cylinder, Plane };
inline constexpr int kPrimitiveKindCount = 5;

struct RenderCamera {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfViewDegrees = 60.0f;  // vertical
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    float aspect = 0.0f;               // width / height; 0 = take it from the viewport
    bool orthographic = false;
    float orthographicSize = 5.0f;     // half of the view height, in world units
    // When set, view and projection are used as given and the fields above are ignored.
    bool useMatrices = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};
};

struct DirectionalLight {
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
};

struct MeshItem {
    PrimitiveKind kind = PrimitiveKind::Box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};  // alpha < 1 draws the item blended, after the opaque ones
    bool castShadows = true;
    bool receiveShadows = true;  // only planes receive shadows
};

// A polyline whose points are linePoints[firstPoint .. firstPoint + pointCount).
// Width is in world units; the strip is drawn as a camera-facing ribbon.
struct LineStrip {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    glm::vec4 color{1.0f};
    float width = 0.1f;
    bool loop = false;  // also joins the last point to the first
};

// Drawn as a soft round camera-facing quad; size is the diameter in world units.
struct Particle {
    glm::vec3 position{0.0f};
    float size = 0.1f;
    glm::vec4 color{1.0f};
};

// Overlay rectangles are the GUI's pixel rectangles (origin at the window's
// top left), and text uses the GUI's nine anchors.
using UiRect = Rect;

// Horizontal fills from the left (or from the right with fillFromEnd);
// vertical fills from the bottom (or from the top with fillFromEnd).
enum class FillMethod : uint8_t { Horizontal, Vertical };

enum class UiItemKind : uint8_t { Quad, Text };

struct UiItem {
    UiItemKind kind = UiItemKind::Quad;
    UiRect rect;
    glm::vec4 color{1.0f};
    // Quad: an optional sprite (tinted by color) cropped to fillAmount.
    std::string sprite;
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool fillFromEnd = false;
    // Text: UTF-8, wrapped at the rect's width unless wrap is off.
    std::string text;
    float fontSize = 14.0f;  // pixels
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = true;
};

struct RenderFrame {
    RenderCamera camera;
    glm::vec3 ambientColor{0.2f};
    std::vector<DirectionalLight> lights;
    std::vector<MeshItem> meshes;
    std::vector<glm::vec3> linePoints;
    std::vector<LineStrip> lines;
    std::vector<Particle> particles;
    std::vector<UiItem> ui;  // the 2D overlay, in drawing order (later items on top)

    void Clear();
    void AddLineStrip(std::span<const glm::vec3> points, const glm::vec4& color, float width, bool loop = false);
    UiItem& AddUiQuad(const UiRect& rect, const glm::vec4& color, std::string_view sprite = {}, float fillAmount = 1.0f);
    UiItem& AddUiText(const UiRect& rect, std::string_view text, float fontSize, const glm::vec4& color,
                      TextAnchor anchor = TextAnchor::UpperLeft);
};

} // namespace engine
