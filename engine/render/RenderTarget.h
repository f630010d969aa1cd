#pragma once
// An offscreen colour + depth/stencil framebuffer the 3D scene is drawn into
// when it renders below window resolution; it is then scaled up onto the window.
#include "engine/render/GlHeaders.h"

namespace engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)allocates when the size changes; false if the framebuffer is incomplete.
    bool Ensure(int width, int height);
    void Release();
    void Bind() const;
    // Copies the colour onto the window's framebuffer, stretched to its size.
    void BlitToDefault(int windowWidth, int windowHeight) const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint depthStencil_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
