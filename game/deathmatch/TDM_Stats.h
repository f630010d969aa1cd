#pragma once
// Fills the deathmatch result board when it is first shown: pays the cash reward
// (250 to 399, plus 20 for each of the player's estimated kills above 2), names the
// player ("PName", created once), estimates the player's kills from the kill limit
// and the companions' rows, ranks both teams by kills (a stable bubble sort) into the
// rows, freezes the world and makes the continue button pressable after 3 s of real
// time. The board is filled once per match.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class SoldierStats;

class TDM_Stats : public engine::Component {
public:
    static constexpr int kRewardMin = 250;        // inclusive
    static constexpr int kRewardMax = 399;        // inclusive
    static constexpr int kBonusPerKill = 20;
    static constexpr int kNoBonusUpTo = 2;        // 1 or 2 estimated kills earn no bonus
    static constexpr int kNameNumberMin = 300;    // inclusive
    static constexpr int kNameNumberMax = 899;    // inclusive
    static constexpr float kContinueDelay = 3.0f; // real time

    std::vector<engine::Handle<engine::Text>> companionNames;
    std::vector<engine::Handle<engine::Text>> companionKills;
    std::vector<engine::Handle<engine::Text>> enemyNames;
    std::vector<engine::Handle<engine::Text>> enemyKills;
    std::vector<engine::Handle<SoldierStats>> companionData;  // element 0: the player's record
    std::vector<engine::Handle<SoldierStats>> enemyData;
    engine::Handle<engine::Button> continueBtn;  // may be absent
    engine::Handle<engine::Text> rewardText;     // may be absent

    void Start() override;

    // Fills the board (once; later calls do nothing).
    void FillBoard();
    // The continue button: back to the main menu through the HUD (which the result
    // has already pointed at mode selection).
    void Continue();

    // Sorts by kills, highest first, swapping neighbours only when the left one has
    // fewer, so equal kills keep their order.
    static void SortByKills(std::vector<engine::Handle<SoldierStats>>& records);
    // The player's estimated kills: the kill limit less the companions' kills, not below 0.
    static int EstimatedPlayerKills(int killLimit, int companionKills);

    // What the filled board paid and its estimate of the player's kills.
    bool filled() const { return filled_; }
    int reward() const { return totalReward; }
    int playerKills() const { return totalKilledSoldierByPlayer; }

    static void Reflect(engine::TypeBuilder<TDM_Stats>& t);

private:
    engine::Routine EnableContinueLater();
    static void WriteRows(const std::vector<engine::Handle<SoldierStats>>& records,
                          const std::vector<engine::Handle<engine::Text>>& names,
                          const std::vector<engine::Handle<engine::Text>>& kills);

    int totalKilledSoldierByComp = 0;
    int totalKilledSoldierByPlayer = 0;
    int totalReward = 0;
    bool filled_ = false;
};

} // namespace game
