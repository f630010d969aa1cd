/*
 * Turns the finished match's soldier records into a ranked board and a cash payout. Start calls
 * FillBoard, which draws the reward, works out the player's kills, pays the wallet and writes the
 * player into companion record 0 before it sorts and writes the rows of both teams. It ends by
 * starting the wait for the continue button and stopping game time, and Continue then hands over
 * to the HUD.
 */
#include "game/deathmatch/TDM_Stats.h"

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/core/Scene.h"
#include "game/campaign/InGameController.h"
#include "game/deathmatch/SoldierStats.h"
#include "game/hud/InGameUIController.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/economy/StoreManager.h"
#include "game/shell/PrefKeys.h"

namespace game {

void TDM_Stats::Reflect(engine::TypeBuilder<TDM_Stats>& t) {
    t.Field("companionNames", &TDM_Stats::companionNames)
        .Field("companionKills", &TDM_Stats::companionKills)
        .Field("enemyNames", &TDM_Stats::enemyNames)
        .Field("enemyKills", &TDM_Stats::enemyKills)
        .Field("companionData", &TDM_Stats::companionData)
        .Field("enemyData", &TDM_Stats::enemyData)
        .Field("totalKilledSoldierByComp", &TDM_Stats::totalKilledSoldierByComp)
        .Field("totalKilledSoldierByPlayer", &TDM_Stats::totalKilledSoldierByPlayer)
        .Field("continueBtn", &TDM_Stats::continueBtn)
        .Field("rewardText", &TDM_Stats::rewardText)
        .Field("totalReward", &TDM_Stats::totalReward)
        .Method("FillBoard", &TDM_Stats::FillBoard)
        .Method("Continue", &TDM_Stats::Continue);
}

void TDM_Stats::Start() { FillBoard(); }

// With a limit of 15 and 9 companion kills the player gets 6; with 17 companion kills the
// difference is -2, so the result is 0.
int TDM_Stats::EstimatedPlayerKills(int killLimit, int companionKills) {
    const int estimate = killLimit - companionKills;
    return estimate > 0 ? estimate : 0;
}

void TDM_Stats::SortByKills(std::vector<engine::Handle<SoldierStats>>& records) {
    // An empty handle ranks as 0 kills, so a gap in the list is sorted like a soldier without
    // kills.
    auto kills = [](const engine::Handle<SoldierStats>& r) { return r ? r->kills : 0; };
    // Each pass sinks the lowest remaining count to the end, so the next pass can stop one
    // earlier: 3, 7, 5 becomes 7, 3, 5 and then 7, 5, 3. Adding 1 to pass, rather than subtracting
    // 1 from the unsigned size, keeps an empty list from wrapping around.
    for (size_t pass = 0; pass + 1 < records.size(); ++pass)
        for (size_t i = 0; i + 1 < records.size() - pass; ++i)
            if (kills(records[i]) < kills(records[i + 1])) std::swap(records[i], records[i + 1]);
}

void TDM_Stats::WriteRows(const std::vector<engine::Handle<SoldierStats>>& records,
                          const std::vector<engine::Handle<engine::Text>>& names,
                          const std::vector<engine::Handle<engine::Text>>& kills) {
    // Rows beyond the records (content that validate reports) stay as authored.
    for (size_t j = 0; j < names.size() && j < records.size(); ++j)
        if (records[j]) engine::SetLabel(names[j], records[j]->Name);
    // Names and kills are bounded separately, so the two label lists may differ in length.
    for (size_t j = 0; j < kills.size() && j < records.size(); ++j)
        if (records[j]) engine::SetLabel(kills[j], std::to_string(records[j]->kills));
}

void TDM_Stats::FillBoard() {
    if (filled_) return;  // filled and paid once per match
    // Set before any work: FillBoard is also bound by name, and if it has run before Start, this
    // flag keeps the reward from being paid twice.
    filled_ = true;

    // The integer range leaves out its upper end, hence the + 1 that lets 399 be drawn.
    totalReward = engine::Random::Range(kRewardMin, kRewardMax + 1);
    totalKilledSoldierByComp = 0;
    // Has to run before record 0 receives the estimate, or the player's own figure would be
    // counted among the companion kills it is derived from.
    for (size_t i = 0; i < companionKills.size() && i < companionData.size(); ++i)
        if (companionData[i]) totalKilledSoldierByComp += companionData[i]->kills;
    const TDM_Manager* match = TDM_Manager::Instance();
    const int killLimit = match ? match->maxAllowedKills : 15;
    totalKilledSoldierByPlayer = EstimatedPlayerKills(killLimit, totalKilledSoldierByComp);
    // A draw of 300 with 6 estimated kills pays 300 + 6 * 20 = 420. The bonus covers all the kills
    // once there are more than 2, so 3 kills add 60, not 20.
    if (totalKilledSoldierByPlayer > kNoBonusUpTo) totalReward += kBonusPerKill * totalKilledSoldierByPlayer;

    {
        // The reward and the player's first name are one result in the save file.
        engine::PlayerPrefs::Batch batch;
        if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(totalReward);
        if (!engine::PlayerPrefs::HasKey(PrefKeys::PName))
            engine::PlayerPrefs::SetString(
                PrefKeys::PName, "Player0" + std::to_string(engine::Random::Range(kNameNumberMin, kNameNumberMax + 1)));
    }
    // Must come before the sort: index 0 means the player only while the list is in its authored
    // order, and afterwards the player may stand in any row.
    if (!companionData.empty() && companionData[0]) {
        companionData[0]->Name = engine::PlayerPrefs::GetString(PrefKeys::PName);
        companionData[0]->kills = totalKilledSoldierByPlayer;
    }

    SortByKills(companionData);
    WriteRows(companionData, companionNames, companionKills);
    SortByKills(enemyData);
    WriteRows(enemyData, enemyNames, enemyKills);

    engine::SetLabel(rewardText, std::to_string(totalReward));
    engine::TraceLog::Event("tdm_board", {{"reward", totalReward},
                                          {"playerKills", totalKilledSoldierByPlayer},
                                          {"companionKills", totalKilledSoldierByComp}});
    // This wait counts real time, so it still runs out once the next line sets the time scale to
    // 0; a wait in game time would not.
    StartCoroutine(EnableContinueLater());
    engine::Time::SetTimeScale(0.0f);
}

void TDM_Stats::Continue() {
    InGameController* controller = InGameController::Instance();
    // Prefers the HUD the controller refers to and searches the scene only when that gives none.
    // Without any HUD the press does nothing.
    InGameUIController* hud = controller ? controller->ref_InGameUIController.get() : nullptr;
    if (!hud) hud = engine::FindObjectOfType<InGameUIController>();
    if (hud) hud->Home();
}

engine::Routine TDM_Stats::EnableContinueLater() {
    co_await engine::WaitForSecondsRealtime(kContinueDelay);
    // The button is looked up after the wait, so no raw pointer is held while the routine is
    // suspended.
    if (engine::Button* button = continueBtn.get()) button->SetInteractable(true);
}

} // namespace game
