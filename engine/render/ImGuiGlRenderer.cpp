/*
 * Draws ImGui's output with one vertex array, two streamed buffers, one shader program and the
 * font atlas texture. Init creates these and sets ready_ only as its last step; until then Render
 * returns at once. For each draw list, Render refills the buffers and then issues an indexed draw
 * per visible command, cut to its clip rectangle by the scissor. SetupState sets the GL state
 * before the first list and again when a command asks for a reset. The GL context must be current
 * for all of this, including the destructor.
 */
#include "engine/render/ImGuiGlRenderer.h"

#include <cstddef>
#include <cstdint>

namespace engine {

namespace {
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Reverses the cast with which Init stores the font texture's GL name, so other textures used in
// ImGui draws must be encoded the same way.
GLuint TextureOf(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }
} // namespace

ImGuiGlRenderer::~ImGuiGlRenderer() { Shutdown(); }

bool ImGuiGlRenderer::Init(bool gles, std::string& error) {
    // Frees what an earlier Init created, so calling Init again does not leak GL objects.
    Shutdown();
    if (ImGui::GetCurrentContext() == nullptr) {
        error = "no ImGui context";
        return false;
    }
    std::string detail;
    if (!program_.Build(gles, kVertex, kFragment, detail)) {
        error = "GUI shader: " + detail;
        return false;
    }
    projection_ = program_.Uniform("uProjection");
    texture_ = program_.Uniform("uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this index buffer binding. It does not record the GL_ARRAY_BUFFER
    // binding itself, but each glVertexAttribPointer below captures the buffer bound at that
    // moment, so vbo_ must be bound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalized bytes: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        error = "ImGui font atlas could not be built";
        // Deletes the program, vertex array and buffers made above, so a failed Init keeps
        // nothing.
        Shutdown();
        return false;
    }
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // ImGui puts this id into its text and shape commands, and Render turns it back into a GL name
    // through TextureOf.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    io.Fonts->ClearTexData();  // the GPU copy is all that is needed now
    io.BackendRendererName = "fps_gl3";
    ready_ = true;
    return true;
}

// Handles are zeroed after deletion, so a second call, such as the destructor's after an explicit
// Shutdown, does not delete them twice. The ImGui context may be gone by then, hence the check
// before touching its IO.
void ImGuiGlRenderer::Shutdown() {
    if (fontTexture_ != 0) {
        glDeleteTextures(1, &fontTexture_);
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui::GetIO().Fonts->SetTexID(nullptr);
            ImGui::GetIO().BackendRendererName = nullptr;
        }
    }
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
    fontTexture_ = vao_ = vbo_ = ibo_ = 0;
    program_.Release();
    ready_ = false;
}

void ImGuiGlRenderer::SetupState(const ImDrawData* data, int fbWidth, int fbHeight) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so an opaque target stays opaque: drawing alpha 0.5 over 1.0 gives
    // 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
    // For a display at (0, 0) of 800x600, the matrix below takes x 0 to -1 and x 800 to 1, and y 0
    // to 1 and y 600 to -1. A non-zero DisplayPos is cancelled by the last row.
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
    // Pixels with y down onto clip space with y up.
    const float ortho[4][4] = {
        {2.0f / (r - l), 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / (t - b), 0.0f, 0.0f},
        {0.0f, 0.0f, -1.0f, 0.0f},
        {(r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f},
    };
    program_.Use();
    glUniform1i(texture_, 0);
    // GL reads the array column by column, so each inner brace of ortho is a column and the last
    // one holds the translation; no transpose is wanted.
    glUniformMatrix4fv(projection_, 1, GL_FALSE, &ortho[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // Needed besides the vertex array, because Render's glBufferData writes to whatever buffer is
    // bound to GL_ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
}

void ImGuiGlRenderer::Render(const ImDrawData* data) {
    if (!ready_ || data == nullptr || data->CmdListsCount == 0) return;
    // Framebuffer pixels, not display units: 800x600 at scale 2 gives 1600x1200. A minimized
    // window can give zero, and Render then leaves before changing any GL state.
    const int fbWidth = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    const int fbHeight = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    if (fbWidth <= 0 || fbHeight <= 0) return;
    SetupState(data, fbWidth, fbHeight);
    const ImVec2 clipOffset = data->DisplayPos;
    const ImVec2 clipScale = data->FramebufferScale;
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Each list's indices count from its own first vertex, so both buffers are replaced
        // together before its commands are drawn.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                // ImDrawCallback_ResetRenderState is a marker value, not a real function, so it
                // must be compared and never called.
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) SetupState(data, fbWidth, fbHeight);
                else cmd.UserCallback(list, &cmd);
                continue;
            }
            // ClipRect holds left, top, right and bottom in display coordinates; subtracting the
            // display origin and scaling gives framebuffer pixels.
            const ImVec2 clipMin((cmd.ClipRect.x - clipOffset.x) * clipScale.x, (cmd.ClipRect.y - clipOffset.y) * clipScale.y);
            const ImVec2 clipMax((cmd.ClipRect.z - clipOffset.x) * clipScale.x, (cmd.ClipRect.w - clipOffset.y) * clipScale.y);
            // Nothing would be visible, and glScissor rejects negative sizes.
            if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
            // The scissor origin is the bottom-left corner, so y is flipped: with fbHeight 600, a
            // clip from y 100 to 300 becomes a box at y 300, 200 high.
            glScissor(static_cast<GLint>(clipMin.x), static_cast<GLint>(static_cast<float>(fbHeight) - clipMax.y),
                      static_cast<GLsizei>(clipMax.x - clipMin.x), static_cast<GLsizei>(clipMax.y - clipMin.y));
            glBindTexture(GL_TEXTURE_2D, TextureOf(cmd.GetTexID()));
            // Vertex offsets are not announced as supported, so VtxOffset is always 0.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

} // namespace engine
