/*
 * Keeps one handler per hook together with its owner and checks that owner on each request.
 * Installing replaces the previous pair, so the latest owner wins. A false result means that no
 * handler ran or, for rewardedVideo, that the handler itself reported no video.
 */
#include "game/menu/PopUpHooks.h"

#include "engine/core/GameObject.h"

namespace game {

template <class F>
bool PopUpHooks::Hook<F>::Ready() const {
    engine::Component* c = owner.get();
    // The null test has to come first, since the later ones go through c. An owner already being
    // destroyed counts as gone.
    return c && handler && !c->IsDestroying() && !c->gameObject().IsDestroying() &&
           c->gameObject().activeInHierarchy();
}

void PopUpHooks::InstallFreeCash(engine::Component* owner, Action handler) {
    freeCash_ = Hook<Action>{owner, std::move(handler)};
}

void PopUpHooks::InstallRewardedVideo(engine::Component* owner, VideoRequest handler) {
    rewardedVideo_ = Hook<VideoRequest>{owner, std::move(handler)};
}

void PopUpHooks::InstallShowWeaponPreview(engine::Component* owner, Action handler) {
    showWeaponPreview_ = Hook<Action>{owner, std::move(handler)};
}

bool PopUpHooks::freeCash() {
    // Copied first: the handler may install a new one while it runs.
    Hook<Action> hook = freeCash_.get();
    if (!hook.Ready()) return false;
    hook.handler();
    return true;
}

bool PopUpHooks::rewardedVideo(const std::string& reward) {
    Hook<VideoRequest> hook = rewardedVideo_.get();
    return hook.Ready() && hook.handler(reward);
}

bool PopUpHooks::showWeaponPreview() {
    Hook<Action> hook = showWeaponPreview_.get();
    if (!hook.Ready()) return false;
    hook.handler();
    return true;
}

} // namespace game
