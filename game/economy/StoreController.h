#pragma once
// The medikit store screen: cash and medikit totals, the three medikit packs of the
// wallet's price list, and buying a pack for cash. Refreshes itself each time it is
// shown; a purchase the cash does not cover opens the not-enough panel instead.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Text.h"

namespace game {

class StoreController : public engine::Component {
public:
    engine::Handle<engine::Text> TotalCoins;
    engine::Handle<engine::Text> mediKitTotal;
    std::vector<engine::Handle<engine::Text>> mediKitPackCount;  // one per pack
    std::vector<engine::Handle<engine::Text>> mediKitPackPrice;  // one per pack
    engine::Handle<engine::GameObject> NotEnoughCoins;
    engine::Handle<engine::GameObject> rewardedVideoPanel;

    void OnEnable() override;

    // Buys pack `id` (0, 1 or 2) when the cash covers its price.
    void MediKitClicked(int id);
    void BackPressed();
    void notEnoughCoins();
    void notEnoughCoinsExit();
    void RewardVideoPanelExit();
    void watchVideoClicked();
    // Shows the stored cash and medikits.
    void UpdateUI();

    static void Reflect(engine::TypeBuilder<StoreController>& t);
};

} // namespace game
