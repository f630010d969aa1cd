/*
 * Names a deathmatch soldier and replaces it when it dies. Start draws a name that the shared
 * TDM_NameHandler does not report as taken and adds it to that registry's list. Respawn takes a
 * fresh soldier from the pool and copies name, team, record and respawn points to its handler. The
 * first successful respawn sets TDM_Manager::isNameAssigned, and from then on
 * AssignNameToCharacter labels the object from its record instead of drawing.
 */
#include "game/deathmatch/TDM_Handler.h"

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/random/Random.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/SoldierNames.h"
#include "game/deathmatch/SoldierStats.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_NameHandler.h"
#include "kits/pool/PoolManager.h"
#include "kits/soldiers/AISoldier.h"

namespace game {

void TDM_Handler::Reflect(engine::TypeBuilder<TDM_Handler>& t) {
    t.Field("_name", &TDM_Handler::_name)
        .Field("_stats", &TDM_Handler::_stats)
        .Field("NextObject", &TDM_Handler::NextObject)
        .Field("RespawnPos", &TDM_Handler::RespawnPos)
        .Field("_team", &TDM_Handler::_team)
        .Field("_soldierName", &TDM_Handler::_soldierName)
        .Field("poolName", &TDM_Handler::poolName)
        .Method("AssignNameToCharacter", &TDM_Handler::AssignNameToCharacter)
        .Method("Respawn", &TDM_Handler::RespawnSelf)
        .Method("GetSoldierName", &TDM_Handler::GetSoldierName);
}

void TDM_Handler::Start() { AssignNameToCharacter(); }

void TDM_Handler::SetSoldierName(const std::string& name) {
    _soldierName = name;
    if (kits::AISoldier* soldier = GetComponent<kits::AISoldier>()) soldier->killerName = name;
}

void TDM_Handler::AssignNameToCharacter() {
    // A replacement already got its name in Respawn; drawing again here would give it a second one
    // and break the link to its record.
    if (TDM_Manager::isNameAssigned) {
        // Once any soldier has been respawned, newcomers take their record's name.
        gameObject().SetName(_stats ? _stats->Name : std::string());
        return;
    }
    TDM_NameHandler* registry = TDM_NameHandler::Instance();
    const SoldierNames* list = _name.get();
    const size_t count = list ? list->Names.size() : 0;
    // Without a registry no name counts as taken, so the first draw is accepted.
    auto taken = [&](const std::string& n) { return registry && registry->IsAlreadyAssigned(n); };

    bool anyFree = false;
    // Looks for one free name before drawing, because the random loop below can end only if there
    // is one.
    for (size_t i = 0; i < count && !anyFree; ++i) anyFree = !taken(list->Names[i]);
    std::string drawn;
    if (anyFree) {
        // Drawn from the whole list until a free name comes up.
        do {
            drawn = list->Names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(count)))];
        } while (taken(drawn));
    } else {
        // Too few names for the soldiers: the draw could never end, so the soldier
        // gets the first name (or "Soldier") with the next free number after it.
        const std::string base = count > 0 ? list->Names[0] : std::string("Soldier");
        // If the list starts with "Viper" and "Viper 2" is taken too, the loop tries "Viper 2",
        // then keeps "Viper 3".
        int n = 2;
        do drawn = base + " " + std::to_string(n++);
        while (taken(drawn));
        _LevelManager::ReportProblem("TDM_Handler on \"" + gameObject().name() +
                                     "\": every name of its list is taken; it is named \"" + drawn + "\"");
    }
    if (registry) registry->teamList.push_back(drawn);
    SetSoldierName(drawn);
    gameObject().SetName(drawn);
    if (_stats) _stats->Name = drawn;
}

void TDM_Handler::RespawnSelf() { Respawn(*this); }

engine::GameObject* TDM_Handler::Respawn(TDM_Handler& other) {
    if (TDM_Manager::isTDMOver) return nullptr;
    // Returns null without a replacement when the match is over, the list is empty, the drawn
    // point is gone or the pool yields nothing. The empty list and the pool failure are also
    // reported.
    if (RespawnPos.empty()) {
        _LevelManager::ReportProblem("TDM_Handler on \"" + gameObject().name() + "\" has no respawn points");
        return nullptr;
    }
    const engine::GameObject* point =
        RespawnPos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(RespawnPos.size())))].get();
    if (!point) return nullptr;
    const glm::vec3 position = point->transform().position();
    const glm::quat rotation = point->transform().rotation();

    kits::PoolManager* pool = kits::PoolManager::Instance();
    engine::GameObject* fresh = pool ? pool->Spawn(poolName, position, rotation) : nullptr;
    if (!fresh) {
        _LevelManager::ReportProblem("TDM_Handler on \"" + gameObject().name() + "\": no soldier from the pool entry \"" +
                                     poolName + "\"");
        return nullptr;
    }
    fresh->transform().SetPosition(position);
    fresh->transform().SetRotation(rotation);
    if (_stats) fresh->SetName(_stats->Name);
    if (!fresh->activeSelf()) fresh->SetActive(true);

    if (TDM_Handler* next = fresh->GetComponent<TDM_Handler>()) {
        // Name and record are handed on, not created anew: a record at 3 kills is still at 3 for
        // the replacement, and the next kill makes it 4.
        next->SetSoldierName(_soldierName);
        next->NextObject = other.NextObject;
        next->RespawnPos = other.RespawnPos;
        next->_team = other._team;
        next->_name = other._name;
        next->_stats = other._stats;
    }
    // Set only after a replacement exists, and shared by all soldiers of the match;
    // TDM_Manager::Awake clears it for the next one.
    TDM_Manager::isNameAssigned = true;
    if (engine::TraceLog::IsOn())
        engine::TraceLog::Event("tdm_respawn", {{"name", _soldierName}, {"team", static_cast<int>(_team)}});
    return fresh;
}

} // namespace game
