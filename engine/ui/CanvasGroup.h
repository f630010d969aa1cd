#pragma once
// Fades and locks a UI subtree. The effective values of an element multiply
// (alpha) or AND (interactable, blocksRaycasts) the enabled groups on it and its
// ancestors, up to and including the first group that ignores parent groups.
#include <algorithm>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    float alpha() const { return std::clamp(alpha_, 0.0f, 1.0f); }
    bool interactable() const { return interactable_; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetAlpha(float a) { alpha_ = a; }
    void SetInteractable(bool v) { interactable_ = v; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    // The effective values at an object, looking up the hierarchy.
    static Effect Resolve(const GameObject& object);
    // The effective values at an object whose parent has `parent` (walking down).
    static Effect Apply(const GameObject& object, const Effect& parent);

    static void Reflect(TypeBuilder<CanvasGroup>& t);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

} // namespace engine
