/*
 * Answers what the UI draws and what lies under the pointer by walking the canvases. Walk sorts
 * them and Visit descends each tree, passing down the layout frame and the canvas group effect;
 * RaycastAt and CollectDrawList share this walk, so what is drawn last is also hit first.
 * BeginFrame turns pointer state into slider moves and button presses through ControlAt, and keeps
 * the pressed control and the dragged slider between frames. FindButton and Tap reach a button by
 * its path instead.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

bool Usable(const Component& c) { return c.enabled() && !c.IsDestroying(); }

bool IsRaycastTarget(const GameObject& object) {
    for (const auto& owned : object.components()) {
        const Component* c = owned.get();
        if (!Usable(*c)) continue;
        if (auto* image = dynamic_cast<const Image*>(c); image && image->raycastTarget()) return true;
        if (auto* text = dynamic_cast<const Text*>(c); text && text->raycastTarget()) return true;
        // A control counts by itself, so one without an Image or Text can still be hit.
        if (dynamic_cast<const Button*>(c) || dynamic_cast<const Slider*>(c)) return true;
    }
    return false;
}

// Whether the object's path ends with `suffix` at a '/' boundary (a leading '/'
// anchors it at a root). Compares names from the object up, without building the path.
bool PathMatches(const GameObject& object, std::string_view suffix) {
    const bool anchored = !suffix.empty() && suffix.front() == '/';
    if (anchored) suffix.remove_prefix(1);
    const GameObject* current = &object;
    while (true) {
        const size_t slash = suffix.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? suffix : suffix.substr(slash + 1);
        // For "Menu/Play" the first pass compares "Play" with the object and the second "Menu"
        // with its parent. An empty name, as in "Play/" or "Menu//Play", never matches, and
        // neither does a path longer than the hierarchy.
        if (name.empty() || !current || current->name() != name) return false;
        const Transform* parent = current->transform().parent();
        current = parent ? &parent->gameObject() : nullptr;
        if (slash == std::string_view::npos) break;
        suffix = suffix.substr(0, slash);
    }
    // An anchored path must have used up every parent, so "/Play" matches only a root named Play.
    return !anchored || current == nullptr;
}

// Reuses the item at `n` (keeping its string's storage) or appends one.
UiDrawItem& NextItem(std::vector<UiDrawItem>& out, size_t& n) {
    // The caller's n counts the items written so far; anything from n on is left over from an
    // earlier call.
    if (n == out.size()) out.emplace_back();
    return out[n++];
}

} // namespace

// ---- walking the canvases ---------------------------------------------------

void UiSystem::HierarchyOrder(const GameObject& object, std::vector<int>& out) const {
    out.clear();
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const auto& list = t->parent() ? t->parent()->children() : engine_.RootTransforms();
        auto it = std::find(list.begin(), list.end(), t);
        // A transform missing from its list gets -1 and sorts ahead of its siblings.
        out.push_back(it == list.end() ? -1 : static_cast<int>(it - list.begin()));
    }
    // Root first, so that comparing two vectors gives depth-first order: {0} comes before its
    // child {0, 2}, and that before {1, 0}.
    std::reverse(out.begin(), out.end());
}

const std::vector<Canvas*>& UiSystem::CanvasesInDrawOrder() {
    // Only the first count slots belong to this call. Spare ones stay in ordered_ so that their
    // vectors keep their storage.
    size_t count = 0;
    for (Canvas* canvas : Canvas::Live()) {
        if (canvas->IsDestroying() || canvas->gameObject().IsDestroying() || !canvas->isRootCanvas()) continue;
        if (count == ordered_.size()) ordered_.emplace_back();
        Ordered& slot = ordered_[count++];
        slot.canvas = canvas;
        HierarchyOrder(canvas->gameObject(), slot.order);
    }
    // The sort must stop at count, because later slots may still point to canvases from an earlier
    // call that no longer exist.
    std::sort(ordered_.begin(), ordered_.begin() + static_cast<long>(count), [](const Ordered& a, const Ordered& b) {
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder()) return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.order < b.order;
    });
    drawOrder_.clear();
    for (size_t i = 0; i < count; ++i) drawOrder_.push_back(ordered_[i].canvas);
    return drawOrder_;
}

// Visits an object before its children, so children come later in the order. The active and
// destroying checks are made on the children only; the starting object is taken as it comes from
// Walk. Skipping a child skips everything below it.
template <class F>
void UiSystem::Visit(GameObject& object, const UiFrame& frame, const CanvasGroup::Effect& parentEffect, F& visit) {
    const CanvasGroup::Effect effect = CanvasGroup::Apply(object, parentEffect);
    visit(object, frame, effect);
    const auto& children = object.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->gameObject();
        if (!child.activeInHierarchy() || child.IsDestroying()) continue;
        // A disabled canvas hides everything under it.
        if (const Canvas* nested = child.GetComponent<Canvas>(); nested && !nested->enabled()) continue;
        Visit(child, frame.Enter(child), effect, visit);
    }
}

// This loops over drawOrder_ itself, so a visitor must not call CanvasesInDrawOrder or start
// another walk, which would rebuild the list under the loop.
template <class F>
void UiSystem::Walk(F& visit) {
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        GameObject& root = canvas->gameObject();
        const Transform* parent = root.transform().parent();
        // A top-most canvas may still have parents without a canvas, so the walk starts from the
        // group effect resolved there.
        const CanvasGroup::Effect above = parent ? CanvasGroup::Resolve(parent->gameObject()) : CanvasGroup::Effect{};
        Visit(root, UiFrame::Of(root), above, visit);
    }
}

// ---- pointer ----------------------------------------------------------------

GameObject* UiSystem::RaycastAt(glm::vec2 p) {
    GameObject* hit = nullptr;
    auto visit = [&](GameObject& object, const UiFrame& frame, const CanvasGroup::Effect& effect) {
        // Returning here passes over this object only; its children are still visited and may be
        // hit.
        if (!effect.blocksRaycasts || !IsRaycastTarget(object)) return;
        if (frame.ScreenRect().Contains(p.x, p.y)) hit = &object;  // later ones are on top
    };
    Walk(visit);
    return hit;
}

// The hit is often a label or image inside a button, hence the climb through the parents. Only the
// top-most hit is followed: a panel with no control on or above it yields null, even when a button
// lies beneath it.
Component* UiSystem::ControlAt(glm::vec2 p) {
    GameObject* hit = RaycastAt(p);
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        for (const auto& owned : t->gameObject().components()) {
            Component* c = owned.get();
            if (!Usable(*c)) continue;
            if (dynamic_cast<Button*>(c) || dynamic_cast<Slider*>(c)) return c;
        }
    }
    return nullptr;
}

void UiSystem::BeginFrame() {
    const InputState& input = engine_.Service<InputState>();
    const bool down = input.PointerButtonDown(0);
    const bool up = input.PointerButtonUp(0);
    // A press held on a button needs no work until the release; only a dragged slider must be
    // updated in between.
    if (!down && !up && !dragging_) return;
    const glm::vec2 p = input.pointer();

    // Press, drag and release are handled in this order, so a press and release that arrive in the
    // same frame still move a slider or click a button.
    if (down) {
        Component* control = ControlAt(p);
        // The control is remembered even when it is not interactable; that is tested again at
        // release.
        pressed_ = control;
        auto* slider = dynamic_cast<Slider*>(control);
        dragging_ = slider && slider->IsInteractable() ? slider : nullptr;
    }
    // The press and release frames count too, so the slider jumps to the pointer at once and ends
    // where it was let go.
    if (Slider* slider = dragging_.get(); slider && slider->IsInteractable() && (down || up || input.PointerButton(0))) {
        const Rect r = UiFrame::Of(slider->gameObject()).ScreenRect();
        // With the rect at x = 100 and 200 wide, a pointer at 150 gives 0.25. A rect without width
        // is skipped, as it would divide by zero.
        if (r.width > 0.0f) slider->SetNormalizedValue((p.x - r.x) / r.width);
    }
    if (up) {
        Component* pressed = pressed_.get();
        // Both handles are cleared before Press, so code run by the button already sees nothing
        // pressed.
        pressed_.reset();
        dragging_.reset();
        auto* button = dynamic_cast<Button*>(pressed);
        // A second lookup at the release point drops the click when the pointer has left the
        // button or something now covers it.
        if (button && ControlAt(p) == button && button->IsInteractable()) button->Press();
    } else if (!input.PointerButton(0)) {
        dragging_.reset();  // released without an up event (focus lost)
    }
}

// ---- finding and tapping ----------------------------------------------------

Button* UiSystem::FindButton(std::string_view pathSuffix) const {
    if (pathSuffix.empty()) return nullptr;
    Button* best = nullptr;
    std::vector<int> bestOrder, order;
    for (Button* b : Button::All()) {
        const GameObject& o = b->gameObject();
        if (b->IsDestroying() || o.IsDestroying() || !o.activeInHierarchy() || !PathMatches(o, pathSuffix)) continue;
        HierarchyOrder(o, order);
        // Button::All() need not be in hierarchy order, so every match is compared and the
        // smallest order wins.
        if (!best || order < bestOrder) {
            best = b;
            // The swap hands the old buffer back to order for the next match.
            bestOrder.swap(order);
        }
    }
    return best;
}

// Works without the pointer or a raycast, so a button covered by another element can still be
// tapped.
bool UiSystem::Tap(std::string_view pathSuffix, std::string& error) {
    if (pathSuffix.empty()) {
        error = "empty button path";
        return false;
    }
    Button* button = FindButton(pathSuffix);
    if (!button) {
        error = "no active button matches \"" + std::string(pathSuffix) + "\"";
        return false;
    }
    if (!button->IsInteractable()) {
        error = "not interactable";
        return false;
    }
    error.clear();
    button->Press();
    return true;
}

// ---- drawing ----------------------------------------------------------------

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) {
    size_t n = 0;
    auto visit = [&](GameObject& object, const UiFrame& frame, const CanvasGroup::Effect& effect) {
        const Rect rect = frame.ScreenRect();
        for (const auto& owned : object.components()) {
            const Component* c = owned.get();
            if (!Usable(*c)) continue;
            if (auto* image = dynamic_cast<const Image*>(c)) {
                Color color = image->color();
                color.a *= effect.alpha;
                // A quad that would show nothing is left out: fully transparent, without area, or
                // with no fill.
                if (color.a <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f || image->fillAmount() <= 0.0f) continue;
                UiDrawItem& item = NextItem(out, n);
                item.kind = UiDrawItem::Kind::Quad;
                item.rect = rect;
                item.color = color;
                item.sprite = image->sprite();
                item.fillAmount = image->fillAmount();
                // Any method other than vertical is drawn as horizontal.
                item.fillMethod = image->fillMethod() == Image::kVertical ? UiDrawItem::Fill::Vertical : UiDrawItem::Fill::Horizontal;
                item.fillFromEnd = image->fillOrigin() == 1;
                item.preserveAspect = image->preserveAspect();
                // A reused item may have been a text in the last call, so the fields a quad has no
                // use for are reset as well. A field added to UiDrawItem must be set in both
                // branches.
                item.text.clear();
                item.fontSize = 0.0f;
                item.alignment = TextAnchor::UpperLeft;
                item.wrap = true;
                item.fontStyle = 0;
            } else if (auto* text = dynamic_cast<const Text*>(c)) {
                Color color = text->color();
                color.a *= effect.alpha;
                // A size of 14 at scale factor 2 and element scale 0.5 gives 14 pixels. Only the
                // vertical scale counts, and fabs keeps a flipped label's size positive.
                const float size = static_cast<float>(text->fontSize()) * frame.scaleFactor * std::fabs(frame.scale.y);
                // Unlike a quad, a text is kept when its rect has no area.
                if (color.a <= 0.0f || text->text().empty() || size <= 0.0f) continue;
                UiDrawItem& item = NextItem(out, n);
                item.kind = UiDrawItem::Kind::Text;
                item.rect = rect;
                item.color = color;
                item.sprite = nullptr;
                item.fillAmount = 1.0f;
                item.fillMethod = UiDrawItem::Fill::Horizontal;
                item.fillFromEnd = false;
                item.preserveAspect = false;
                item.text.assign(text->text());
                item.fontSize = size;
                item.alignment = text->alignment();
                item.wrap = text->wraps();
                item.fontStyle = text->fontStyle();
            }
        }
    };
    Walk(visit);
    // Trims what the last call left over: with 10 items before and 7 written now, the last 3 go.
    out.erase(out.begin() + static_cast<long>(n), out.end());
}

} // namespace engine
