#pragma once
// A clickable control. Press() runs onClick's content calls, then the listeners
// added in code, when the button is interactable.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Button : public Component {
public:
    ~Button() override;
    void Awake() override;
    void OnDestroy() override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // interactable, enabled in an active object, and allowed by the canvas groups.
    bool IsInteractable() const;
    // Clicks the button; nothing happens when it is not interactable.
    void Press();

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    CallList onClick;

    // Every button that has woken and is not destroyed yet, in waking order.
    static const std::vector<Button*>& All();

    static void Reflect(TypeBuilder<Button>& t);

private:
    void Unlist();

    bool interactable_ = true;
    bool listed_ = false;
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
