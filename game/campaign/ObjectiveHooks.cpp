/*
 * Connects the player's contacts to the bomb and hostage objectives. Install puts the handlers
 * into the kit's hook table. OnContact searches from the touched object upwards and remembers a
 * bomb in the controller and a hostage in touchedHostage; OnContactEnd works from those two
 * memories, not from the object that was left.
 */
#include "game/campaign/ObjectiveHooks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Transform.h"
#include "game/campaign/BombController.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"
#include "kits/fps/FpsHooks.h"

namespace game {

namespace {

// The hostage the player touched last; every end of a contact resets its rescue.
engine::Static<engine::Handle<HostageController>> touchedHostage{{}};

// The nearest match wins, starting with the object itself, so touching a child part of a bomb
// still leads to the bomb.
template <typename T>
T* OnObjectOrAbove(engine::GameObject& object) {
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

// Tag and component must sit on the same object; a tagged object without the component does not
// stop the climb.
HostageController* HostageOf(engine::GameObject& object) {
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().tag() == "Hostage")
            if (auto* hostage = t->gameObject().GetComponent<HostageController>()) return hostage;
    return nullptr;
}

} // namespace

void InstallObjectiveHooks() { ObjectiveHooks::Install(); }

void ObjectiveHooks::Install() {
    touchedHostage = engine::Handle<HostageController>();
    // The current table is copied and only its contact entries are replaced, so the other hooks
    // stay installed.
    kits::FpsHooks hooks = *kits::FpsHooks::Current();
    hooks.onContactBegin = &ObjectiveHooks::OnContact;
    hooks.onContactStay = &ObjectiveHooks::OnContact;
    hooks.onContactEnd = &ObjectiveHooks::OnContactEnd;
    kits::FpsHooks::Install(std::move(hooks));
}

void ObjectiveHooks::OnContact(kits::FPSPlayer&, engine::GameObject& other) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (BombController* bomb = OnObjectOrAbove<BombController>(other)) {
        controller->selectedBombController = engine::Handle<BombController>(bomb);
        // A finished bomb still becomes the selected one, but its defuse button is not offered.
        if (InGameUIController* hud = controller->ref_InGameUIController.get(); hud && !bomb->IsFinished())
            hud->ShowDefuseButton(true);
    }
    if (HostageController* hostage = HostageOf(other)) {
        touchedHostage = engine::Handle<HostageController>(hostage);
        hostage->PlayerEnterToRescue(true);
    }
}

void ObjectiveHooks::OnContactEnd(kits::FPSPlayer&, engine::GameObject&) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (controller->selectedBombController)
        if (InGameUIController* hud = controller->ref_InGameUIController.get()) hud->ShowDefuseButton(false);
    // The contact that ended may have been with something else; if the hostage is still touched,
    // the stay hook calls PlayerEnterToRescue(true) again.
    if (HostageController* hostage = touchedHostage.get().get()) hostage->PlayerEnterToRescue(false);
}

} // namespace game
