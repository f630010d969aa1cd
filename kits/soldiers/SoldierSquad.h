#pragma once
// Places a group of soldiers from a template when the squad first becomes active:
// one at each child of the squad object (its position and facing), or, with no
// children, `count` of them in a row across the squad's facing, `spacing` apart.
// The soldiers become children of the squad, named `namePrefix` + their number
// (from 1), and take the squad's `team` (when 0 or more) and `tuningName` (when set).
//
//   {"type": "SoldierSquad", "soldier": "Kits/Soldier_Enemy", "team": 1, "namePrefix": "Red "}
#include <string>
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class AISoldier;

class SoldierSquad : public engine::Component {
public:
    engine::TemplateRef soldier;
    int count = 4;
    float spacing = 2.0f;
    int team = -1;            // -1 keeps the template's team
    std::string namePrefix;   // empty: the template's object name and a space
    std::string tuningName;   // empty keeps the template's

    void Awake() override;

    // Places the squad now (once; later calls do nothing). Returns how many were placed.
    int Deploy();
    // The squad's soldiers that still exist.
    std::vector<AISoldier*> Members() const;

    static void Reflect(engine::TypeBuilder<SoldierSquad>& t);

private:
    bool deployed_ = false;
    std::vector<engine::Handle<AISoldier>> members_;
};

} // namespace kits
