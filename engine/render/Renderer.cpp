/*
 * Draws a frame description with OpenGL: opaque meshes, planar shadows, translucent meshes, lines
 * and particles, then the 2D overlay through ImGui. Init needs a current SDL GL context and builds
 * the shaders, primitive meshes, one streaming buffer and the ImGui backends; Shutdown undoes even
 * a partly finished Init. The scene may go to a smaller offscreen target that is stretched onto
 * the window before the overlay is drawn at full size. The passes hand GL state on to one another,
 * and the line and particle passes share the scratch vectors, so their order matters.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "engine/render/RenderMath.h"

namespace engine {

namespace {

// A preset's index is its quality level. The number scales the scene's width and height and the
// flag turns shadows on: Low draws a 1920 x 1080 window's scene at 1152 x 648 without shadows.
constexpr QualityPreset kPresets[] = {
    {"Low", 0.6f, false},
    {"Medium", 0.8f, true},
    {"High", 1.0f, true},
};

// Blended over the receiver, an alpha of 0.45 leaves 55% of the colour beneath, so a channel of
// 200 becomes 110.
constexpr glm::vec4 kShadowColor(0.0f, 0.0f, 0.0f, 0.45f);

// Shader bodies; the #version line is added for the context at hand.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// The light arrays and the loop bound must hold at least kMaxLights entries, since DrawScene
// uploads up to that many. Directions are the way the light travels, hence the minus sign before
// the dot product. Lighting scales only rgb; alpha passes through for blending.
constexpr const char* kLitFragment = R"(
precision mediump float;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
    }
    fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";

constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPosition, 1.0); }
)";

constexpr const char* kFlatFragment = R"(
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

constexpr const char* kColoredVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// With uRound set, uv is remapped so that d is 0 at the quad's centre and 1 at the middle of an
// edge. The disc is solid up to 0.5 and fades out by 1: d = 0.75 gives half the alpha, and the
// corners, at about 1.41, are discarded. Lines leave uRound at 0 and keep their plain colour.
constexpr const char* kColoredFragment = R"(
precision mediump float;
in vec4 vColor;
in vec2 vUv;
uniform int uRound;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uRound == 1) {
        float d = length(vUv * 2.0 - 1.0);
        float a = 1.0 - smoothstep(0.5, 1.0, d);
        if (a <= 0.0) discard;
        c.a *= a;
    }
    fragColor = c;
}
)";

void DefaultWarn(const std::string& message) { std::fprintf(stderr, "[render] %s\n", message.c_str()); }

// Puts each mesh in either the opaque or the blended pass, and also decides whether a plane can
// receive shadows. The margin below 1 keeps tiny rounding errors in alpha from moving a solid mesh
// into the sorted pass.
bool Opaque(const MeshItem& item) { return item.color.a >= 0.999f; }

} // namespace

Renderer::Renderer() : warn_(DefaultWarn) {}

Renderer::~Renderer() { Shutdown(); }

// An empty handler brings back the default one, so warn_ can be called without a check.
void Renderer::SetWarningHandler(WarnFn handler) { warn_ = handler ? std::move(handler) : WarnFn(DefaultWarn); }

void Renderer::Warn(const std::string& message) { warn_(message); }

// Each condition passes its own flag, so a problem that recurs every frame is reported once
// without hiding warnings of another kind.
void Renderer::WarnOnce(bool& flag, const std::string& message) {
    if (flag) return;
    flag = true;
    Warn(message);
}

// The early checks return before anything is created and so need no cleanup. From CreateGpuObjects
// onwards each failure goes through Shutdown, which releases whatever exists by then. initialized_
// is set last, so Draw and BeginGuiFrame do nothing until every step has succeeded.
bool Renderer::Init(std::string& error) {
    if (initialized_) {
        error = "renderer is already initialised";
        return false;
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (window == nullptr || context == nullptr) {
        error = "no current OpenGL context; open a DesktopWindow first";
        return false;
    }
    if (ImGui::GetCurrentContext() != nullptr) {
        error = "an ImGui context already exists (is another renderer initialised?)";
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        error = "glGetString(GL_VERSION) failed; the GL context is not usable";
        return false;
    }
    glVersion_ = version;
    // OpenGL ES contexts start their version string with this prefix; searching from position 0
    // tests the start only. The result picks the shader flavour and is passed on to the ImGui
    // renderer.
    gles_ = glVersion_.rfind("OpenGL ES", 0) == 0;
    if (!CreateGpuObjects(error)) {
        Shutdown();
        return false;
    }

    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini written next to the game
    io.LogFilename = nullptr;
    std::string fontWarning;
    // Fonts are added before the backends start and before the first ImGui frame. A problem here
    // is only a warning and does not fail Init.
    overlay_.LoadFonts(*io.Fonts, fontPath_, fontWarning);
    if (!fontWarning.empty()) Warn(fontWarning);
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window, context);
    if (!imguiSdl_) {
        error = "ImGui SDL backend failed to initialise";
        Shutdown();
        return false;
    }
    imguiGl_ = imguiRenderer_.Init(gles_, error);
    if (!imguiGl_) {
        Shutdown();
        return false;
    }
    initialized_ = true;
    return true;
}

// Stops at the first failure, prefixing the message with the shader concerned, and leaves what was
// already built for Init to release through Shutdown.
bool Renderer::CreateGpuObjects(std::string& error) {
    std::string detail;
    if (!lit_.Build(gles_, kLitVertex, kLitFragment, detail)) {
        error = "lit shader: " + detail;
        return false;
    }
    if (!flat_.Build(gles_, kFlatVertex, kFlatFragment, detail)) {
        error = "shadow shader: " + detail;
        return false;
    }
    if (!colored_.Build(gles_, kColoredVertex, kColoredFragment, detail)) {
        error = "line/particle shader: " + detail;
        return false;
    }
    uniforms_.litModel = lit_.Uniform("uModel");
    uniforms_.litViewProjection = lit_.Uniform("uViewProjection");
    uniforms_.litNormalMatrix = lit_.Uniform("uNormalMatrix");
    uniforms_.litColor = lit_.Uniform("uColor");
    uniforms_.litAmbient = lit_.Uniform("uAmbient");
    uniforms_.litLightCount = lit_.Uniform("uLightCount");
    // For an array uniform this is the location of element 0, from which glUniform3fv fills as
    // many elements as it is given.
    uniforms_.litLightDirection = lit_.Uniform("uLightDirection");
    uniforms_.litLightColor = lit_.Uniform("uLightColor");
    uniforms_.flatMvp = flat_.Uniform("uMvp");
    uniforms_.flatColor = flat_.Uniform("uColor");
    uniforms_.coloredViewProjection = colored_.Uniform("uViewProjection");
    uniforms_.coloredRound = colored_.Uniform("uRound");

    // Slots follow the enum's values, so the drawing code can index meshes_ with the kind itself.
    // A new kind must stay contiguous and be counted in kPrimitiveKindCount.
    for (int k = 0; k < kPrimitiveKindCount; ++k)
        meshes_[k].Upload(PrimitiveMesh::Build(static_cast<PrimitiveKind>(k)));

    // The vertex array remembers both the attribute layout and the buffer it reads from.
    // DrawDynamic can therefore reallocate the buffer's storage under the same name without
    // describing the layout again. Locations 0, 1 and 2 must match kColoredVertex.
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<const void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<const void*>(offsetof(DynamicVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<const void*>(offsetof(DynamicVertex, uv)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    dynamicCapacity_ = 0;

    // GL keeps an error until it is queried, so one check at the end covers all the calls above.
    if (glGetError() != GL_NO_ERROR) {
        error = "GL error while creating meshes and buffers";
        return false;
    }
    return true;
}

// Also serves as Init's cleanup and the destructor, so it must cope with any subset of objects
// existing. An open GUI frame is ended first, and both ImGui backends go before the ImGui context
// they belong to. Handles and flags are reset afterwards so that a repeated call finds nothing
// left to delete.
void Renderer::Shutdown() {
    if (guiFrameActive_ && imgui_ != nullptr) ImGui::EndFrame();
    guiFrameActive_ = false;
    imguiRenderer_.Shutdown();
    if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
    imguiGl_ = imguiSdl_ = false;
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
    overlay_.Clear();

    // GL deletions need a current context; when the window has already taken it away, these calls
    // are left out.
    const bool hasContext = SDL_GL_GetCurrentContext() != nullptr;
    if (hasContext) {
        sprites_.ReleaseGpu();
        for (GpuMesh& mesh : meshes_) mesh.Release();
        lit_.Release();
        flat_.Release();
        colored_.Release();
        target_.Release();
        if (dynamicVao_ != 0) glDeleteVertexArrays(1, &dynamicVao_);
        if (dynamicVbo_ != 0) glDeleteBuffers(1, &dynamicVbo_);
    }
    dynamicVao_ = dynamicVbo_ = 0;
    dynamicCapacity_ = 0;
    initialized_ = false;
}

void Renderer::ProcessSdlEvent(const SDL_Event& event) {
    if (imguiSdl_) ImGui_ImplSDL2_ProcessEvent(&event);
}

bool Renderer::GuiWantsMouse() const { return imgui_ != nullptr && ImGui::GetIO().WantCaptureMouse; }

bool Renderer::GuiWantsKeyboard() const { return imgui_ != nullptr && ImGui::GetIO().WantCaptureKeyboard; }

// Lets the game open the GUI frame early and submit its own ImGui windows before Draw. DrawOverlay
// calls it again, and the flag turns that second call into a no-op, because ImGui needs each
// NewFrame to be closed before the next.
void Renderer::BeginGuiFrame() {
    if (!initialized_ || guiFrameActive_) return;
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    guiFrameActive_ = true;
}

ImFont* Renderer::Font(float pixelSize) const { return overlay_.FontFor(pixelSize); }

int Renderer::QualityPresetCount() { return static_cast<int>(std::size(kPresets)); }

const QualityPreset* Renderer::QualityPresetAt(int index) {
    if (index < 0 || index >= QualityPresetCount()) return nullptr;
    return &kPresets[index];
}

// An unknown index changes nothing. Otherwise the preset's values replace any scale set earlier
// through SetResolutionScale and take effect at the next Draw.
bool Renderer::SetQuality(int presetIndex) {
    const QualityPreset* preset = QualityPresetAt(presetIndex);
    if (preset == nullptr) return false;
    quality_ = presetIndex;
    resolutionScale_ = preset->resolutionScale;
    shadows_ = preset->shadows;
    return true;
}

void Renderer::SetResolutionScale(float scale) {
    // The finite check comes first because clamping would let NaN through. A scale of 0.1 becomes
    // 0.25 and 3 becomes 1; quality_ keeps its preset index either way.
    resolutionScale_ = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

bool Renderer::SetTextureLimit(int steps) {
    if (steps < 0 || steps > kMaxTextureLimit) return false;
    sprites_.SetLimit(steps);
    return true;
}

bool Renderer::RegisterSprite(const std::string& name, ImageRgba image, std::string& error) {
    return sprites_.Register(name, std::move(image), error);
}

bool Renderer::LoadSprite(const std::string& name, const std::string& path, std::string& error) {
    return sprites_.LoadFile(name, path, error);
}

void Renderer::Draw(const RenderFrame& frame, int width, int height) {
    stats_ = RenderStats{};
    if (!initialized_) return;
    if (width <= 0 || height <= 0) {  // minimised: nothing to draw, but close the GUI frame
        if (guiFrameActive_) ImGui::EndFrame();
        guiFrameActive_ = false;
        return;
    }
    int sceneWidth = width, sceneHeight = height;
    bool offscreen = false;
    if (resolutionScale_ < 0.999f) {
        // Rounds to the nearest pixel and keeps at least one: at 0.8, a 1366 x 768 window gives a
        // 1093 x 614 scene.
        sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * resolutionScale_)));
        sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * resolutionScale_)));
        offscreen = target_.Ensure(sceneWidth, sceneHeight);
        if (!offscreen) {
            WarnOnce(warnedTarget_, "offscreen framebuffer unavailable; drawing the scene at full resolution");
            sceneWidth = width;
            sceneHeight = height;
        }
    }
    if (offscreen) target_.Bind();
    else glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats_.sceneWidth = sceneWidth;
    stats_.sceneHeight = sceneHeight;

    glViewport(0, 0, sceneWidth, sceneHeight);
    // glClear obeys the scissor box and the write masks, so state left by earlier drawing has to
    // be undone before clearing, or parts of the old image, depth or stencil would survive.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const glm::vec4 clear = frame.camera.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Receives the window's size rather than the scene's, so rounding cannot distort the aspect:
    // 1366 / 768 is 1.779, while 1093 / 614 is 1.780.
    DrawScene(frame, width, height);

    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    // The stretch comes before the overlay, which keeps text and UI sharp at window resolution and
    // stops the scene from covering them.
    if (offscreen) target_.BlitToDefault(width, height);
    glViewport(0, 0, width, height);
    DrawOverlay(frame);
}

void Renderer::DrawScene(const RenderFrame& frame, int width, int height) {
    View v;
    v.view = RenderMath::ViewMatrix(frame.camera);
    v.projection = RenderMath::ProjectionMatrix(frame.camera, static_cast<float>(width) / static_cast<float>(height));
    v.viewProjection = v.projection * v.view;
    const glm::mat4 inverseView = glm::inverse(v.view);
    // The inverse view's last column is the camera's world position. Deriving it and the axes
    // below from the matrix, not from the camera's fields, also serves cameras that supply their
    // own matrices.
    v.position = glm::vec3(inverseView[3]);
    // This entry is the factor that carries view z into clip w: 1 for a left-handed perspective,
    // -1 for a right-handed one and 0 for an orthographic projection.
    v.orthographic = std::abs(v.projection[2][3]) < 1e-6f;
    // Which way view space looks (+Z for left-handed matrices, -Z for right-handed
    // ones), and with it which winding faces the camera.
    const float depthSign = v.orthographic ? v.projection[2][2] : v.projection[2][3];
    const float lookSign = depthSign >= 0.0f ? 1.0f : -1.0f;
    v.forward = glm::normalize(glm::vec3(inverseView[2]) * lookSign);
    v.right = glm::normalize(glm::vec3(inverseView[0]));
    v.up = glm::normalize(glm::vec3(inverseView[1]));
    // Looking along +Z with a non-mirroring view, as ViewMatrix gives, makes front faces
    // clockwise. A supplied view that mirrors and looks along -Z changes both terms and stays
    // clockwise; changing only one gives counter-clockwise.
    v.frontFaceClockwise = (lookSign > 0.0f) == (glm::determinant(glm::mat3(v.view)) > 0.0f);

    // Per-frame lighting.
    glm::vec3 directions[kMaxLights];
    glm::vec3 colors[kMaxLights];
    int lightCount = 0;
    for (const DirectionalLight& light : frame.lights) {
        if (lightCount == kMaxLights) {
            WarnOnce(warnedLights_, "more than " + std::to_string(kMaxLights) +
                                        " directional lights in a frame; the rest are ignored");
            break;
        }
        const float len = glm::length(light.direction);
        // Written as a negated comparison so that a NaN length is skipped along with a zero one.
        // Skipped lights take no slot, which keeps the uploaded arrays dense.
        if (!(len > 1e-6f)) continue;
        directions[lightCount] = light.direction / len;
        colors[lightCount] = light.color * light.intensity;
        ++lightCount;
    }
    lit_.Use();
    glUniformMatrix4fv(uniforms_.litViewProjection, 1, GL_FALSE, &v.viewProjection[0][0]);
    glUniform3fv(uniforms_.litAmbient, 1, &frame.ambientColor[0]);
    glUniform1i(uniforms_.litLightCount, lightCount);
    if (lightCount > 0) {
        glUniform3fv(uniforms_.litLightDirection, lightCount, &directions[0][0]);
        glUniform3fv(uniforms_.litLightColor, lightCount, &colors[0][0]);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // Opaque meshes. With shadows on, the stencil ends up 1 exactly where a
    // receiving plane is the nearest surface.
    const bool shadows = shadows_ && lightCount > 0;
    if (shadows) {
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilMask(0xFF);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    for (const MeshItem& item : frame.meshes) {
        if (!Opaque(item)) continue;
        if (shadows) {
            const bool receives = item.kind == PrimitiveKind::Plane && item.receiveShadows;
            // The stencil is written only where the depth test passes, so the result does not
            // depend on drawing order: a box in front of the plane replaces its 1 with 0, and a
            // box behind it leaves the 1 alone.
            glStencilFunc(GL_ALWAYS, receives ? 1 : 0, 0xFF);
        }
        DrawMesh(item, v);
    }
    glDisable(GL_STENCIL_TEST);
    // Shadows are blended in before the translucent meshes, so that glass in front of a shadowed
    // floor tints the shadow too. This pass leaves the flat shader bound, which is why lit_ is
    // selected again below.
    if (shadows) DrawShadows(frame, v);

    // Translucent meshes, far to near, without depth writes.
    order_.clear();
    depth_.resize(frame.meshes.size());
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshItem& item = frame.meshes[i];
        if (Opaque(item) || item.color.a <= 0.0f) continue;
        order_.push_back(static_cast<uint32_t>(i));
        // Distance is measured along the view direction to the mesh's origin. depth_ is indexed by
        // mesh number, so entries of skipped meshes are stale and must be reached only through
        // order_.
        depth_[i] = glm::dot(glm::vec3(item.model[3]) - v.position, v.forward);
    }
    if (!order_.empty()) {
        std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) { return depth_[a] > depth_[b]; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test stays on, so opaque surfaces still hide these meshes, but without depth
        // writes they do not block the lines and particles drawn later.
        glDepthMask(GL_FALSE);
        lit_.Use();
        for (uint32_t i : order_) DrawMesh(frame.meshes[i], v);
        glDepthMask(GL_TRUE);
    }

    DrawLines(frame, v);
    DrawParticles(frame, v);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Needs lit_ in use with the per-frame uniforms already set; only the per-object ones are uploaded
// here. A kind outside the enum is skipped rather than used as an index.
void Renderer::DrawMesh(const MeshItem& item, const View& view) {
    const int kind = static_cast<int>(item.kind);
    if (kind < 0 || kind >= kPrimitiveKindCount) return;
    const glm::mat3 normalMatrix = RenderMath::NormalMatrix(item.model);
    // A mirroring model matrix flips which winding faces the camera.
    const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    // The comparison works as an exclusive or: with a clockwise view, a scale of (-1, 1, 1) has a
    // negative determinant and selects GL_CCW, so culling still removes the far side.
    glFrontFace(view.frontFaceClockwise != mirrored ? GL_CW : GL_CCW);
    glUniformMatrix4fv(uniforms_.litModel, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(uniforms_.litNormalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    glUniform4fv(uniforms_.litColor, 1, &item.color[0]);
    meshes_[kind].Draw();
    ++stats_.meshes;
}

// Flattens each caster onto each receiving plane and blends the result over pixels whose stencil
// is 1. It relies on the depth and stencil left by the opaque pass, and it restores culling, depth
// writes and GL_LESS for the passes that follow.
void Renderer::DrawShadows(const RenderFrame& frame, const View& view) {
    // The strongest light casts the shadows.
    const DirectionalLight* sun = nullptr;
    float best = -1.0f;
    for (const DirectionalLight& light : frame.lights) {
        // Strength is intensity times perceived brightness: a white light at 2 scores 2, while a
        // pure blue one at 5 scores 0.57 and loses.
        const float strength = light.intensity * glm::dot(light.color, glm::vec3(0.299f, 0.587f, 0.114f));
        if (strength > best && glm::length(light.direction) > 1e-6f) {
            best = strength;
            sun = &light;
        }
    }
    if (sun == nullptr || best <= 0.0f) return;

    flat_.Use();
    glUniform4fv(uniforms_.flatColor, 1, &kShadowColor[0]);
    glEnable(GL_STENCIL_TEST);
    // Only marked pixels pass, and drawing one resets it to 0. Where two casters overlap, or one
    // flattened mesh covers a pixel twice, the later fragments fail and the shadow does not get
    // darker.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);  // darken each pixel once
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // flattening can flip triangles
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A flattened shadow lies exactly in the receiver's plane, so the negative offset pulls it
    // towards the camera to keep the two from flickering against each other in the depth test.
    glPolygonOffset(-1.0f, -2.0f);
    for (const MeshItem& receiver : frame.meshes) {
        if (receiver.kind != PrimitiveKind::Plane || !receiver.receiveShadows || !Opaque(receiver)) continue;
        const glm::vec4 plane = RenderMath::PlaneFromModel(receiver.model);
        glm::mat4 flatten;
        if (!RenderMath::PlanarShadowMatrix(plane, sun->direction, flatten)) continue;
        // Read from right to left with the model matrix below: the caster goes to world space, is
        // flattened along the light and is then projected like any other geometry.
        const glm::mat4 shadowViewProjection = view.viewProjection * flatten;
        for (const MeshItem& caster : frame.meshes) {
            if (!caster.castShadows || caster.kind == PrimitiveKind::Plane || caster.color.a <= 0.0f) continue;
            // Objects below the plane would project upwards onto it; skip them.
            if (glm::dot(plane, glm::vec4(glm::vec3(caster.model[3]), 1.0f)) <= 0.0f) continue;
            const glm::mat4 mvp = shadowViewProjection * caster.model;
            glUniformMatrix4fv(uniforms_.flatMvp, 1, GL_FALSE, &mvp[0][0]);
            meshes_[static_cast<int>(caster.kind)].Draw();
            ++stats_.shadowCasters;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

// Turns all strips into one batch of world-space quads, one per segment, and draws them together.
// Invalid, too short or invisible strips are left out, and an empty batch returns before touching
// GL state.
void Renderer::DrawLines(const RenderFrame& frame, const View& view) {
    dynamic_.clear();
    for (const LineStrip& strip : frame.lines) {
        // Widening before the addition keeps the sum from wrapping at 32 bits where size_t is 64
        // bits wide; a wrapped sum could pass as a small, valid end.
        if (static_cast<size_t>(strip.firstPoint) + strip.pointCount > frame.linePoints.size()) {
            WarnOnce(warnedStrip_, "a line strip refers past the end of linePoints; such strips are skipped");
            continue;
        }
        if (strip.pointCount < 2 || !(strip.width > 0.0f) || strip.color.a <= 0.0f) continue;
        const glm::vec3* points = frame.linePoints.data() + strip.firstPoint;
        // Four points give 3 segments, or 4 when looped, the last joining point 3 to point 0
        // through the modulo below. A loop of two points stays a single segment, as closing it
        // would draw the same line twice.
        const uint32_t segments = (strip.loop && strip.pointCount > 2) ? strip.pointCount : strip.pointCount - 1;
        const float half = 0.5f * strip.width;
        for (uint32_t s = 0; s < segments; ++s) {
            const glm::vec3 a = points[s];
            const glm::vec3 b = points[(s + 1) % strip.pointCount];
            const glm::vec3 along = b - a;
            if (glm::length(along) < 1e-6f) continue;
            // Widen across the segment, in the plane facing the camera.
            const glm::vec3 toCamera = view.orthographic ? -view.forward : view.position - 0.5f * (a + b);
            glm::vec3 side = glm::cross(along, toCamera);
            // Looking straight down the segment makes the cross product vanish, and normalising it
            // would give NaN. The view's up axis is tried next, then its right axis in case the
            // segment runs along up.
            if (glm::length(side) < 1e-6f * glm::length(along)) side = glm::cross(along, view.up);
            if (glm::length(side) < 1e-12f) side = glm::cross(along, view.right);
            side = glm::normalize(side) * half;
            const DynamicVertex quad[4] = {
                {a - side, strip.color, {0, 0}}, {a + side, strip.color, {0, 1}},
                {b + side, strip.color, {1, 1}}, {b - side, strip.color, {1, 0}},
            };
            dynamic_.insert(dynamic_.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
            ++stats_.lineSegments;
        }
    }
    if (dynamic_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);  // lines are solid, so they occlude particles behind them
    colored_.Use();
    glUniformMatrix4fv(uniforms_.coloredViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    DrawDynamic(static_cast<GLsizei>(dynamic_.size()), false);
}

// Blending depends on order, so particles are sorted far to near before their quads are built.
// This overwrites order_, depth_ and dynamic_, whose earlier contents have been drawn by now.
void Renderer::DrawParticles(const RenderFrame& frame, const View& view) {
    order_.clear();
    depth_.resize(frame.particles.size());
    for (size_t i = 0; i < frame.particles.size(); ++i) {
        const Particle& p = frame.particles[i];
        if (!(p.size > 0.0f) || p.color.a <= 0.0f) continue;
        order_.push_back(static_cast<uint32_t>(i));
        depth_[i] = glm::dot(p.position - view.position, view.forward);
    }
    if (order_.empty()) return;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) { return depth_[a] > depth_[b]; });
    dynamic_.clear();
    for (uint32_t i : order_) {
        const Particle& p = frame.particles[i];
        // Half the size to each side of the centre, so a size of 0.1 reaches 0.05 along the
        // camera's right and up axes and the quad faces the view.
        const glm::vec3 r = view.right * (0.5f * p.size);
        const glm::vec3 u = view.up * (0.5f * p.size);
        const DynamicVertex quad[4] = {
            {p.position - r - u, p.color, {0, 0}}, {p.position + r - u, p.color, {1, 0}},
            {p.position + r + u, p.color, {1, 1}}, {p.position - r + u, p.color, {0, 1}},
        };
        dynamic_.insert(dynamic_.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
    }
    stats_.particles = static_cast<int>(order_.size());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    colored_.Use();
    glUniformMatrix4fv(uniforms_.coloredViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    DrawDynamic(static_cast<GLsizei>(dynamic_.size()), true);
    glDepthMask(GL_TRUE);
}

// Expects colored_ to be in use with its view-projection set, and vertexCount to match what
// dynamic_ holds. Lines and particles both write from the start of the buffer; GL runs commands in
// order, so the earlier draw still sees its own data.
void Renderer::DrawDynamic(GLsizei vertexCount, bool round) {
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    const size_t bytes = dynamic_.size() * sizeof(DynamicVertex);
    if (bytes > dynamicCapacity_) {
        // Growing at least twofold keeps reallocations rare: with 1000 bytes, a need for 1200
        // allocates 2000 and a need for 5000 allocates 5000. The capacity does not shrink between
        // frames.
        dynamicCapacity_ = std::max(bytes, dynamicCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dynamic_.data());
    glUniform1i(uniforms_.coloredRound, round ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::DrawOverlay(const RenderFrame& frame) {
    BeginGuiFrame();
    // The background list lies behind ImGui windows, so windows submitted by the game since
    // BeginGuiFrame appear on top of the frame's UI items.
    overlay_.Draw(*ImGui::GetBackgroundDrawList(), frame.ui, sprites_, warn_);
    stats_.uiItems = static_cast<int>(frame.ui.size());
    ImGui::Render();
    imguiRenderer_.Render(ImGui::GetDrawData());
    // ImGui::Render has ended the frame, so clearing the flag lets the next BeginGuiFrame open a
    // new one.
    guiFrameActive_ = false;
}

// Reads the window's back buffer, so it belongs after Draw and before the buffers are swapped,
// when their contents become undefined. On a GL failure rgba comes back empty.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (!initialized_ || width <= 0 || height <= 0) return false;
    // Discards older errors so that the check after glReadPixels reports this read alone. The
    // limit of 64 prevents an endless loop if the context keeps returning errors.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        rgba.clear();
        return false;
    }
    // GL delivers the bottom row first, while image files start at the top.
    ImageFile::FlipRows(width, height, rgba);
    // The alpha left in the back buffer is a by-product of blending; 255 keeps the captured image
    // from looking partly transparent.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                        std::string& error) {
    return ImageFile::WritePng(path, width, height, rgba, error);
}

} // namespace engine
