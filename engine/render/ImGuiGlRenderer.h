#pragma once
// Renders Dear ImGui draw data with the renderer's own GL code, in OpenGL ES
// 3.0 or desktop 3.3 core. (The OpenGL backend shipped with the imgui package
// loads GL through a bundled loader that indexes past its own table, which the
// sanitizer builds reject, and it issues desktop-only calls in ES contexts.)
#include <string>

#include <imgui.h>

#include "engine/render/GlHeaders.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class ImGuiGlRenderer {
public:
    ImGuiGlRenderer() = default;
    ~ImGuiGlRenderer();
    ImGuiGlRenderer(const ImGuiGlRenderer&) = delete;
    ImGuiGlRenderer& operator=(const ImGuiGlRenderer&) = delete;

    // Needs the current ImGui context with its fonts added; builds and uploads the atlas.
    bool Init(bool gles, std::string& error);
    void Shutdown();
    // Draws into the bound framebuffer; leaves blending and scissoring off.
    void Render(const ImDrawData* data);

private:
    void SetupState(const ImDrawData* data, int fbWidth, int fbHeight);

    ShaderProgram program_;
    GLint projection_ = -1;
    GLint texture_ = -1;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLuint fontTexture_ = 0;
    bool ready_ = false;
};

} // namespace engine
