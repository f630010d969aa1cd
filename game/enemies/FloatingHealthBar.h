#pragma once
// A health bar that floats on the HUD above a unit: built from a template under the
// HUD's object (its own layout kept; its first child carries the fill image), shown
// for a while after each hit and placed every frame over a point of the unit. The
// vehicles and the soldiers use it; it keeps no component of its own, so its owner
// drives it. Placing and showing it costs no allocation.
#include <glm/glm.hpp>

#include "engine/core/Handle.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Template;
class Transform;
} // namespace engine

namespace game {

class FloatingHealthBar {
public:
    // Seconds a hit keeps the bar on screen.
    static constexpr float kShowTime = 1.5f;

    // Instantiates the bar under the HUD (the in-game controller's HUD, else the first
    // one in the scene, else the scene root) and sets its fill to 1. False without a template.
    bool Create(const engine::Template* barTemplate);
    // The same under `parent` (the scene root when null).
    bool Create(const engine::Template* barTemplate, engine::Transform* parent);
    void Destroy();

    engine::GameObject* panel() const;
    engine::Image* fill() const;
    const engine::Handle<engine::GameObject>& panelHandle() const { return panel_; }
    const engine::Handle<engine::Image>& fillHandle() const { return fill_; }

    void SetFill(float amount);
    void Show(bool visible);
    // The bar's local position: the viewport point of `unit` x `localOffset` minus 0.5
    // on each axis, scaled by the bar's own rectangle, z = 0, plus `screenOffset`.
    // Returns false, placing nothing, when the point is behind the camera: projected,
    // it would land mirrored in front of the player.
    bool Place(const engine::Transform& unit, const glm::vec3& localOffset, const glm::vec3& screenOffset);

    // One frame of the bar's timer while shown: counts `timeLeft` down by dt, keeps the
    // bar placed and shown (hidden while its unit is behind the camera); at 0 or less resets it to kShowTime, hides the bar and
    // returns false (no longer displayed).
    bool Tick(float& timeLeft, float dt, const engine::Transform& unit, const glm::vec3& localOffset,
              const glm::vec3& screenOffset);

private:
    engine::Handle<engine::GameObject> panel_;
    engine::Handle<engine::Image> fill_;
    engine::Handle<engine::RectTransform> rect_;  // the panel's rectangle, found once
};

} // namespace game
