#pragma once
// Routes the pointer to UI controls and lists what the UI draws.
//
// Drawing order: top-most canvases by sortingOrder (higher on top), then in
// hierarchy order; inside a canvas depth-first, so later siblings and children
// draw over earlier ones. A pointer press goes to the top-most raycast target
// under the pointer (an enabled Image or Text with raycastTarget, or a Button's
// or Slider's own rect, whose canvas groups block raycasts), then up the
// hierarchy to the nearest enabled Button or Slider. A button is pressed when the
// pointer is released over the same control and it is interactable; a control
// that is not interactable swallows the click. Sliders follow the pointer while
// it is held. The pointer is the engine's InputState pointer, button 0.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiDrawItem.h"
#include "engine/ui/UiFrame.h"

namespace engine {

class Button;
class Canvas;
class Component;
class Engine;
class GameObject;
class Slider;

class UiSystem : public EngineSystem {
public:
    // Reads the engine's services lazily, so it may be built before they exist.
    explicit UiSystem(Engine& engine) : engine_(engine) {}

    void BeginFrame() override;

    // The top-most raycast target at a screen point (pixels, origin bottom-left), or null.
    GameObject* RaycastAt(glm::vec2 screenPoint);
    // The Button or Slider that a press at that point goes to (interactable or not), or null.
    Component* ControlAt(glm::vec2 screenPoint);
    // The control pressed and not yet released, or null.
    Component* pressed() const { return pressed_.get(); }

    // The first button, in hierarchy order, in an active object whose path
    // ("Root/Child/Button") ends with `pathSuffix` at a '/' boundary; a leading
    // '/' matches from a root. Null when none matches.
    Button* FindButton(std::string_view pathSuffix) const;
    // Presses that button. False with `error` set when no button matches or it
    // is not interactable ("not interactable").
    bool Tap(std::string_view pathSuffix, std::string& error);

    // Replaces `out` with this frame's quads and texts in drawing order. Reusing
    // the same vector every frame keeps its storage.
    void CollectDrawList(std::vector<UiDrawItem>& out);
    // Enabled top-most canvases in drawing order (valid until the next call).
    const std::vector<Canvas*>& CanvasesInDrawOrder();

private:
    template <class F>
    void Walk(F& visit);
    template <class F>
    void Visit(GameObject& object, const UiFrame& frame, const CanvasGroup::Effect& parentEffect, F& visit);
    void HierarchyOrder(const GameObject& object, std::vector<int>& out) const;

    Engine& engine_;
    Handle<Component> pressed_;
    Handle<Slider> dragging_;
    struct Ordered {
        Canvas* canvas = nullptr;
        std::vector<int> order;  // sibling indices from the root
    };
    std::vector<Ordered> ordered_;  // scratch, kept between frames
    std::vector<Canvas*> drawOrder_;
};

} // namespace engine
