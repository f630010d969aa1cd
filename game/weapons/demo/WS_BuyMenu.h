#pragma once
// The tower-defence shop: one button per tower with its price, the money and the
// kills in the top right. A tower bought with a button is placed where the next left
// click (not on a shop button) meets the ground, up to 100 units from the camera, and
// paid for then; a right click cancels. WS_EnemyDead pays a dead target's money and
// score in here. Escape goes back to the menu.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_BuyMenu : public engine::Component {
public:
    std::vector<engine::TemplateRef> Towers;
    std::vector<int> TowersPrice;  // one per tower
    int Money = 0;
    int Score = 0;
    int indexSelected = -1;        // -1: nothing selected

    void Start() override;
    void Update() override;
    void OnGUI() override;

    // Selects tower `index` when it exists and Money covers its price (the tower
    // buttons call it); otherwise nothing changes.
    void SelectTower(int index);
    // Places the selected tower at the point when Money covers its price, pays for it
    // and clears the selection; otherwise nothing happens and the selection stays.
    void PlaceSelected(const glm::vec3& point);

    static void Reflect(engine::TypeBuilder<WS_BuyMenu>& t);

private:
    bool Selectable(int index) const;
    bool PointerOnButton() const;

    // Resolved when the shop starts: the towers' names and their button captions.
    std::vector<std::string> names_;
    std::vector<std::string> captions_;
    std::string line_;  // the money and kill read-outs, built in one kept buffer
};

} // namespace game
