#pragma once
// Animation parameters (bool, trigger, float, integer) and the last state played.
// There is no state graph: behaviour code sets parameters, and the values can be
// read back (tests, the renderer's simple poses). A trigger stays set until reset
// or until the end of the frame after the one in which it was set.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Animator : public Component {
public:
    void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value) { ints_[std::string(name)] = value; }
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name) { triggers_.erase(std::string(name)); }
    bool IsTriggerSet(std::string_view name) const { return triggers_.count(std::string(name)) != 0; }
    void Play(std::string_view state) { state_ = std::string(state); }
    const std::string& currentState() const { return state_; }
    float speed = 1.0f;

    // Bindable forms for content (a button or an event can fire a trigger by name).
    void Trigger(const std::string& name) { SetTrigger(name); }
    void PlayState(const std::string& state) { Play(state); }

    void LateUpdate() override;
    static void Reflect(TypeBuilder<Animator>& t);

private:
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, int> ints_;
    std::unordered_map<std::string, int64_t> triggers_;  // frame in which it was set
    std::string state_;
};

} // namespace engine
