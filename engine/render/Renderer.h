#pragma once
// Draws a RenderFrame into the current OpenGL context: lit primitive meshes,
// planar shadows, line ribbons and particles, then the 2D overlay and any
// immediate-mode GUI through Dear ImGui. Works in an OpenGL ES 3.0 or a
// desktop OpenGL 3.3 core context.
//
// Per frame:
//   window.PollEvents(events);           // with the window's event hook feeding ProcessSdlEvent
//   renderer.BeginGuiFrame();            // optional: ImGui:: calls are valid from here...
//   renderer.Draw(frame, width, height); // ...until here, which renders them on top
//   renderer.ReadPixels(...);            // optional, before the swap
//   window.SwapBuffers();
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlHeaders.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/ImGuiGlRenderer.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/UiOverlay.h"

union SDL_Event;
struct ImGuiContext;
struct ImFont;

namespace engine {

struct QualityPreset {
    const char* name;
    float resolutionScale;  // of the 3D scene; the overlay is always drawn at full size
    bool shadows;
};

struct RenderStats {
    int meshes = 0;
    int shadowCasters = 0;   // shadow draws (casters x receiving planes)
    int lineSegments = 0;
    int particles = 0;
    int uiItems = 0;
    int sceneWidth = 0;      // size the 3D scene was rendered at
    int sceneHeight = 0;
};

class Renderer {
public:
    using WarnFn = std::function<void(const std::string&)>;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs the window's GL context to be current (DesktopWindow::Open makes it so).
    // Only one renderer can be initialised at a time (ImGui has one global context).
    bool Init(std::string& error);
    // Releases GL objects and ImGui; call while the context still exists.
    void Shutdown();
    bool initialized() const { return initialized_; }
    bool gles() const { return gles_; }
    const std::string& glVersion() const { return glVersion_; }

    // Before Init: the TTF used for UI text and the GUI.
    void SetFontPath(const std::string& path) { fontPath_ = path; }
    // Where non-fatal problems go (missing sprites, fonts, ...); stderr by default.
    void SetWarningHandler(WarnFn handler);

    // Feed every SDL event here so the immediate-mode GUI sees input.
    void ProcessSdlEvent(const SDL_Event& event);
    bool GuiWantsMouse() const;
    bool GuiWantsKeyboard() const;
    // Starts the ImGui frame if it has not been started; Draw starts it otherwise.
    void BeginGuiFrame();
    // A UI font for ImGui::PushFont, the nearest loaded size at or above pixelSize.
    ImFont* Font(float pixelSize) const;

    void Draw(const RenderFrame& frame, int width, int height);
    const RenderStats& stats() const { return stats_; }

    // Presets: 0 low, 1 medium, 2 high. Out-of-range indices are refused.
    static int QualityPresetCount();
    static const QualityPreset* QualityPresetAt(int index);
    bool SetQuality(int presetIndex);
    int quality() const { return quality_; }
    // Finer control than the presets; scale is clamped to 0.25..1.
    void SetResolutionScale(float scale);
    float resolutionScale() const { return resolutionScale_; }
    void SetShadows(bool on) { shadows_ = on; }
    bool shadows() const { return shadows_; }
    // Each step halves sprite width and height (0 = full size, at most 4).
    bool SetTextureLimit(int steps);
    int textureLimit() const { return sprites_.limit(); }

    void SetSpriteDirectory(const std::string& folder) { sprites_.SetDirectory(folder); }
    bool RegisterSprite(const std::string& name, ImageRgba image, std::string& error);
    bool LoadSprite(const std::string& name, const std::string& path, std::string& error);

    // Reads the window's back buffer (call after Draw, before SwapBuffers) as
    // top-down RGBA rows; alpha is set opaque.
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string& error);

    static constexpr int kMaxLights = 4;
    static constexpr int kMaxTextureLimit = 4;

private:
    struct DynamicVertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 uv;
    };
    struct View {
        glm::mat4 view;
        glm::mat4 projection;
        glm::mat4 viewProjection;
        glm::vec3 position;   // camera, world space
        glm::vec3 forward;
        glm::vec3 right;
        glm::vec3 up;
        bool orthographic;
        bool frontFaceClockwise;
    };

    bool CreateGpuObjects(std::string& error);
    void DrawScene(const RenderFrame& frame, int width, int height);
    void DrawMesh(const MeshItem& item, const View& view);
    void DrawShadows(const RenderFrame& frame, const View& view);
    void DrawLines(const RenderFrame& frame, const View& view);
    void DrawParticles(const RenderFrame& frame, const View& view);
    void DrawDynamic(GLsizei vertexCount, bool round);
    void DrawOverlay(const RenderFrame& frame);
    void Warn(const std::string& message);
    void WarnOnce(bool& flag, const std::string& message);

    bool initialized_ = false;
    bool gles_ = false;
    std::string glVersion_;
    std::string fontPath_ = UiOverlay::kDefaultFontPath;
    WarnFn warn_;

    ImGuiContext* imgui_ = nullptr;
    ImGuiGlRenderer imguiRenderer_;
    bool imguiSdl_ = false;
    bool imguiGl_ = false;
    bool guiFrameActive_ = false;

    struct Uniforms {
        GLint litModel = -1, litViewProjection = -1, litNormalMatrix = -1, litColor = -1;
        GLint litAmbient = -1, litLightCount = -1, litLightDirection = -1, litLightColor = -1;
        GLint flatMvp = -1, flatColor = -1;
        GLint coloredViewProjection = -1, coloredRound = -1;
    };
    Uniforms uniforms_;
    ShaderProgram lit_;
    ShaderProgram flat_;
    ShaderProgram colored_;
    GpuMesh meshes_[kPrimitiveKindCount];
    GLuint dynamicVao_ = 0;
    GLuint dynamicVbo_ = 0;
    size_t dynamicCapacity_ = 0;
    RenderTarget target_;
    SpriteCache sprites_;
    UiOverlay overlay_;

    int quality_ = 2;
    float resolutionScale_ = 1.0f;
    bool shadows_ = true;

    RenderStats stats_;
    std::vector<DynamicVertex> dynamic_;
    std::vector<uint32_t> order_;
    std::vector<float> depth_;
    bool warnedTarget_ = false;
    bool warnedStrip_ = false;
    bool warnedLights_ = false;
};

} // namespace engine
