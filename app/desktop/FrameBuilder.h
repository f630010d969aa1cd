#pragma once
// Fills the renderer's frame description from the running game: the camera the
// scene is seen through, every enabled mesh renderer, the directional lights,
// line renderers and particles, then the UI canvases in drawing order and last
// the immediate-mode GUI recorded by this frame's OnGUI pass.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderFrame.h"
#include "engine/ui/UiDrawItem.h"

namespace engine {
class Camera;
class GraphicsRegistry;
class GuiRecorder;
class UiSystem;
struct GuiCommand;
} // namespace engine

namespace app {

class FrameBuilder {
public:
    // The camera tagged MainCamera, else the enabled camera with the lowest depth
    // (the first of equals); null when no camera is enabled.
    static engine::Camera* ViewCamera(const engine::GraphicsRegistry& graphics);

    // Replaces `frame` with this frame's picture on a screen of `screen` pixels.
    // Without a camera only the UI and GUI are drawn, over black.
    void Build(const engine::GraphicsRegistry& graphics, engine::UiSystem& ui, const engine::GuiRecorder& gui,
               glm::ivec2 screen, engine::RenderFrame& frame);

    // One UI item, its rect flipped from the UI's bottom-left origin to the
    // overlay's top-left one.
    static void AddUiItem(const engine::UiDrawItem& item, float screenHeight, engine::RenderFrame& frame);
    // The overlay items of one GUI command (a button or box is a panel and its text).
    static void AddGuiCommand(const engine::GuiCommand& command, engine::RenderFrame& frame);

private:
    std::vector<engine::UiDrawItem> uiItems_;
};

} // namespace app
