#pragma once
// An on-screen button: while a finger holds it, the named engine button is held,
// so the usual pressed-this-frame and released-this-frame states come from the
// engine's input (read them with engine::Input or CrossPlatformInput). onDown runs
// when a finger comes down on it and onUp when it lets go (lifted, hidden, disabled
// or locked by a canvas group), for hold-to-act bindings.
//
//   {"type": "TouchButton", "buttonName": "Fire"}
//   {"type": "TouchButton", "buttonName": "",
//    "onDown": [{"target": "Player", "method": "GrenadeThrow", "arg": true}],
//    "onUp": [{"target": "Player", "method": "GrenadeThrow", "arg": false}]}
//
// Several controls may share a name: the button is held while any of them is.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/touch/TouchControl.h"

namespace kits {

class TouchButton : public TouchControl {
public:
    std::string buttonName = "Fire";  // empty: no engine button, only the calls
    engine::CallList onDown;
    engine::CallList onUp;

    void Awake() override;

    void AddDownListener(std::function<void()> listener);
    void AddUpListener(std::function<void()> listener);

    static void Reflect(engine::TypeBuilder<TouchButton>& t);

protected:
    void TouchBegan(glm::vec2 screenPoint) override;
    void TouchMoved(glm::vec2) override {}
    void TouchEnded() override;

private:
    bool OtherHolds() const;
    engine::NameId NameId();

    engine::NameId nameId_ = 0;
    bool interned_ = false;
    std::string internedName_;
    std::vector<std::function<void()>> downListeners_, upListeners_;
};

} // namespace kits
