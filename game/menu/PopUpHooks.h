#pragma once
// What the generic pop-up needs from screens and services that live elsewhere (the
// main menu controller, the ad orchestrator, the weapon store screen). Each of them
// installs its handler when it is created, with itself as the owner; a handler only
// runs while its owner exists and is active, so a pop-up shown without that screen
// or service simply skips the step, as if it had looked it up and found nothing.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"

namespace game {

class PopUpHooks {
public:
    using Action = std::function<void()>;
    // Starts a rewarded video of the given reward kind; true when one was started.
    using VideoRequest = std::function<bool(const std::string& reward)>;

    // Main menu controller: its ShowVideoIFAvailble().
    static void InstallFreeCash(engine::Component* owner, Action handler);
    // Ad orchestrator: its rewarded-video request.
    static void InstallRewardedVideo(engine::Component* owner, VideoRequest handler);
    // Weapon store screen: shows its 3-D weapon preview root again.
    static void InstallShowWeaponPreview(engine::Component* owner, Action handler);

    // Run the installed handler; false when there is none (no owner, or it is gone).
    static bool freeCash();
    // False as well when there is no orchestrator: no video could be started.
    static bool rewardedVideo(const std::string& reward);
    static bool showWeaponPreview();

private:
    template <class F>
    struct Hook {
        engine::Handle<engine::Component> owner;
        F handler;
        // Installed, and its owner exists and is active in a loaded scene.
        bool Ready() const;
    };

    static inline engine::Static<Hook<Action>> freeCash_{{}};
    static inline engine::Static<Hook<VideoRequest>> rewardedVideo_{{}};
    static inline engine::Static<Hook<Action>> showWeaponPreview_{{}};
};

} // namespace game
