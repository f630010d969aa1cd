#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {
// Reset with every new engine, so no button of an earlier run is left listed.
Static<std::vector<Button*>> all{std::vector<Button*>{}};
} // namespace

Button::~Button() { Unlist(); }

void Button::Awake() {
    if (listed_) return;
    all->push_back(this);
    listed_ = true;
}

void Button::OnDestroy() { Unlist(); }

void Button::Unlist() {
    if (!listed_) return;
    auto& list = all.get();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

const std::vector<Button*>& Button::All() { return all.get(); }

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::Resolve(gameObject()).interactable;
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto listener = listeners_[i];  // a copy: the listener may change the list
        listener();
    }
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable_).Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

} // namespace engine
