/*
 * Turns a finger's press and release into a held engine button plus two kinds of calls: the
 * reflected call lists first, then the listeners added from code. Buttons sharing a name look each
 * other up through the router's control list, so only the first press and the last release write
 * the engine button.
 */
#include "kits/touch/TouchButton.h"

#include "engine/core/ComponentReflect.h"
#include "engine/input/InputState.h"
#include "kits/touch/TouchControls.h"

namespace kits {

void TouchButton::Reflect(engine::TypeBuilder<TouchButton>& t) {
    t.Field("buttonName", &TouchButton::buttonName).Field("onDown", &TouchButton::onDown).Field("onUp", &TouchButton::onUp);
}

// Interns ahead of time so that the first press need not.
void TouchButton::Awake() { NameId(); }

engine::NameId TouchButton::NameId() {
    // Interned once per name, not per press.
    if (!interned_ || internedName_ != buttonName) {
        interned_ = true;
        internedName_ = buttonName;
        nameId_ = engine::InternName(buttonName);
    }
    return nameId_;
}

void TouchButton::AddDownListener(std::function<void()> listener) {
    if (listener) downListeners_.push_back(std::move(listener));
}

void TouchButton::AddUpListener(std::function<void()> listener) {
    if (listener) upListeners_.push_back(std::move(listener));
}

bool TouchButton::OtherHolds() const {
    const TouchControls* router = TouchControls::Existing();
    if (!router) return false;
    for (TouchControl* c : router->controls()) {
        auto* other = dynamic_cast<TouchButton*>(c);
        // During TouchEnded this control's finger is already cleared, and during TouchBegan
        // already set; skipping this one makes the answer the same for both.
        if (other && other != this && other->IsHeld() && other->buttonName == buttonName) return true;
    }
    return false;
}

void TouchButton::TouchBegan(glm::vec2) {
    if (!buttonName.empty() && !OtherHolds()) Input().SetButton(NameId(), true);
    onDown.Invoke();
    for (size_t i = 0; i < downListeners_.size(); ++i) {
        // Calling a copy matters because a listener that adds another can reallocate the vector
        // and destroy the function while it runs. The index loop also reaches listeners added
        // meanwhile.
        std::function<void()> call = downListeners_[i];  // may add listeners
        call();
    }
}

void TouchButton::TouchEnded() {
    if (!buttonName.empty() && !OtherHolds()) Input().SetButton(NameId(), false);
    onUp.Invoke();
    for (size_t i = 0; i < upListeners_.size(); ++i) {
        std::function<void()> call = upListeners_[i];
        call();
    }
}

} // namespace kits
