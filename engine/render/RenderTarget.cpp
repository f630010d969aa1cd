/*
 * Keeps an offscreen framebuffer with a colour and a depth/stencil renderbuffer, rebuilt when the
 * requested size changes. A caller ensures the size, binds, draws and then blits. The stored size
 * is set only once the framebuffer is complete, and a GL context must be current whenever objects
 * are made, used or deleted.
 */
#include "engine/render/RenderTarget.h"

namespace engine {

RenderTarget::~RenderTarget() { Release(); }

bool RenderTarget::Ensure(int width, int height) {
    // An unchanged size makes no GL calls and leaves the binding alone; a rebuild ends with the
    // default framebuffer bound.
    if (fbo_ != 0 && width == width_ && height == height_) return true;
    Release();
    if (width <= 0 || height <= 0) return false;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void RenderTarget::Release() {
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (color_ != 0) glDeleteRenderbuffers(1, &color_);
    if (depthStencil_ != 0) glDeleteRenderbuffers(1, &depthStencil_);
    // Zeroed names make a repeated release, such as the destructor's, do nothing.
    fbo_ = color_ = depthStencil_ = 0;
    width_ = height_ = 0;
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void RenderTarget::BlitToDefault(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // GL_LINEAR is allowed because only colour is copied; depth or stencil would need GL_NEAREST.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace engine
