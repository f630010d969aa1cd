/*
 * Combines the canvas groups on an object and its ancestors into one effect. Resolve climbs from
 * the object and needs no earlier result, while Apply takes the parent's finished effect and suits
 * a walk down the tree. Both rely on Fold for the groups of a single object.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Folds the enabled groups on one object into `e`; true when one of them ignores
// the groups above.
bool Fold(const GameObject& object, CanvasGroup::Effect& e) {
    // A group that ignores its parents does not end the loop; the other groups on the same object
    // still count.
    bool stop = false;
    for (const auto& c : object.components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g || !g->enabled() || g->IsDestroying()) continue;
        e.alpha *= g->alpha();
        e.interactable = e.interactable && g->interactable();
        e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts();
        stop = stop || g->ignoreParentGroups();
    }
    return stop;
}

bool IgnoresParents(const GameObject& object) {
    for (const auto& c : object.components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (g && g->enabled() && !g->IsDestroying() && g->ignoreParentGroups()) return true;
    }
    return false;
}
} // namespace

CanvasGroup::Effect CanvasGroup::Resolve(const GameObject& object) {
    Effect e;
    // Alphas of 0.5 on the object and 0.5 on its parent give 0.25, or 0.5 when the object's group
    // ignores parents.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (Fold(t->gameObject(), e)) break;
    return e;
}

CanvasGroup::Effect CanvasGroup::Apply(const GameObject& object, const Effect& parent) {
    // The parent's effect must be dropped before folding, as it cannot be taken out of the product
    // afterwards.
    Effect e = IgnoresParents(object) ? Effect{} : parent;
    Fold(object, e);
    return e;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

} // namespace engine
