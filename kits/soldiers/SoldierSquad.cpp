/*
 * Builds a squad in two steps: first it collects the places to stand, from the child objects or a
 * computed row, then it makes one soldier at each and applies the squad's overrides. Soldiers are
 * remembered through handles, so the member list leaves out those destroyed later.
 */
#include "kits/soldiers/SoldierSquad.h"

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "kits/soldiers/AISoldier.h"

namespace kits {

void SoldierSquad::Awake() { Deploy(); }

int SoldierSquad::Deploy() {
    if (deployed_) return 0;
    // Set before the template is checked, so a squad without one reports the error once and isn't
    // tried again.
    deployed_ = true;
    const std::string where = "SoldierSquad \"" + gameObject().name() + "\"";
    if (!soldier) {
        engine::Debug::LogError(where + ": no soldier template" +
                                (soldier.path.empty() ? std::string() : " \"" + soldier.path + "\""));
        return 0;
    }
    engine::Transform& self = transform();
    struct Spot {
        glm::vec3 position;
        glm::quat rotation;
    };
    // Collected before any soldier is made, because new soldiers become children too and would
    // change the list being walked.
    std::vector<Spot> spots;
    for (engine::Transform* child : self.children()) spots.push_back({child->position(), child->rotation()});
    if (spots.empty()) {
        if (count < 0) engine::Debug::LogWarning(where + ": count " + std::to_string(count) + " places nobody");
        const glm::vec3 across = self.right();
        for (int i = 0; i < count; ++i) {
            // Centres the row on the squad: 4 soldiers 2 apart stand at -3, -1, 1 and 3.
            const float offset = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * spacing;
            spots.push_back({self.position() + across * offset, self.rotation()});
        }
    }
    int placed = 0;
    for (const Spot& spot : spots) {
        engine::GameObject* made = engine::Instantiate(soldier, spot.position, spot.rotation, &self);
        if (!made) continue;
        // Counts only soldiers really made, so a failed one leaves no gap in the numbers.
        ++placed;
        const std::string prefix = namePrefix.empty() ? made->name() + " " : namePrefix;
        made->SetName(prefix + std::to_string(placed));
        AISoldier* s = made->GetComponent<AISoldier>();
        // Such an object stays in the scene, named and counted, but isn't a member and gets no
        // team or tuning.
        if (!s) {
            engine::Debug::LogWarning(where + ": template \"" + soldier.path + "\" has no AISoldier on its root");
            continue;
        }
        if (team >= 0) s->team = team;
        if (!tuningName.empty()) s->tuningName = tuningName;
        members_.emplace_back(s);
    }
    return placed;
}

std::vector<AISoldier*> SoldierSquad::Members() const {
    std::vector<AISoldier*> out;
    for (const auto& h : members_)
        if (AISoldier* s = h.get()) out.push_back(s);
    return out;
}

void SoldierSquad::Reflect(engine::TypeBuilder<SoldierSquad>& t) {
    t.Field("soldier", &SoldierSquad::soldier)
        .Field("count", &SoldierSquad::count)
        .Field("spacing", &SoldierSquad::spacing)
        .Field("team", &SoldierSquad::team)
        .Field("namePrefix", &SoldierSquad::namePrefix)
        .Field("tuningName", &SoldierSquad::tuningName);
}

} // namespace kits
