/*
 * Keeps one shared handle to the scene's registry of names: Awake claims it, OnDestroy gives it
 * up, and Instance falls back to a scene search when the handle is empty or its object is being
 * destroyed, storing what it finds.
 */
#include "game/deathmatch/TDM_NameHandler.h"

#include <algorithm>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "game/deathmatch/SoldierNames.h"

namespace game {

void TDM_NameHandler::Reflect(engine::TypeBuilder<TDM_NameHandler>& t) {
    t.Field("teamList", &TDM_NameHandler::teamList)
        .Field("_name", &TDM_NameHandler::_name)
        .StaticField("_Instance", _Instance)
        .Method("IsAlreadyAssigned", &TDM_NameHandler::IsAlreadyAssigned);
}

void TDM_NameHandler::Awake() { _Instance = engine::Handle<TDM_NameHandler>(this); }

void TDM_NameHandler::OnDestroy() {
    // Clears the handle only while it still points at this object, so a registry destroyed after
    // another has claimed the handle leaves that claim alone.
    if (_Instance.get().get() == this) _Instance = engine::Handle<TDM_NameHandler>();
}

TDM_NameHandler* TDM_NameHandler::Instance() {
    if (TDM_NameHandler* h = _Instance.get().get(); h && !h->IsDestroying()) return h;
    TDM_NameHandler* found = engine::FindObjectOfType<TDM_NameHandler>();
    if (found) _Instance = engine::Handle<TDM_NameHandler>(found);
    return found;
}

bool TDM_NameHandler::IsAlreadyAssigned(const std::string& name) const {
    return std::find(teamList.begin(), teamList.end(), name) != teamList.end();
}

} // namespace game
