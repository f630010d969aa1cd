/*
 * Drives the medikit store screen from two sources: pack sizes and prices come from the wallet's
 * lists, while the totals are read from the stored preferences. OnEnable fills the labels and
 * hides both panels, MediKitClicked sends a purchase through CashPurchase and refreshes the
 * totals, and the remaining handlers mostly open or close panels with a click sound.
 */
#include "game/economy/StoreController.h"

#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/CashPurchase.h"
#include "game/economy/StoreManager.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

namespace game {

namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool visible) {
    // An empty handle is skipped, so the screen works without either panel.
    if (object) object->SetActive(visible);
}

} // namespace

void StoreController::Reflect(engine::TypeBuilder<StoreController>& t) {
    t.Field("TotalCoins", &StoreController::TotalCoins)
        .Field("mediKitTotal", &StoreController::mediKitTotal)
        .Field("mediKitPackCount", &StoreController::mediKitPackCount)
        .Field("mediKitPackPrice", &StoreController::mediKitPackPrice)
        .Field("NotEnoughCoins", &StoreController::NotEnoughCoins)
        .Field("rewardedVideoPanel", &StoreController::rewardedVideoPanel)
        .Method("MediKitClicked", &StoreController::MediKitClicked)
        .Method("BackPressed", &StoreController::BackPressed)
        .Method("notEnoughCoins", &StoreController::notEnoughCoins)
        .Method("notEnoughCoinsExit", &StoreController::notEnoughCoinsExit)
        .Method("RewardVideoPanelExit", &StoreController::RewardVideoPanelExit)
        .Method("watchVideoClicked", &StoreController::watchVideoClicked)
        .Method("UpdateUI", &StoreController::UpdateUI);
}

void StoreController::OnEnable() {
    // The totals come from the preferences, so they are shown even when there is no wallet; only
    // the pack labels below depend on one.
    UpdateUI();
    if (StoreManager* wallet = StoreManager::Instance()) {
        // Stops at the shorter of the two lists: with three labels and two packs the third label
        // keeps its authored text.
        for (size_t i = 0; i < mediKitPackCount.size() && i < wallet->mediKitItemCount.size(); ++i)
            engine::SetLabel(mediKitPackCount[i], std::to_string(wallet->mediKitItemCount[i]));
        for (size_t i = 0; i < mediKitPackPrice.size() && i < wallet->mediKitItemPrice.size(); ++i)
            engine::SetLabel(mediKitPackPrice[i], std::to_string(wallet->mediKitItemPrice[i]));
    }
    // A panel left open when the screen was last closed would otherwise still be showing on the
    // next visit.
    Show(NotEnoughCoins, false);
    Show(rewardedVideoPanel, false);
}

// The id comes from the button binding, so it is checked against both lists before use. The test
// for a negative id has to come first, because -1 cast to size_t becomes a huge number. An id out
// of range buys nothing and opens no panel, and only the totals are refreshed.
void StoreController::MediKitClicked(int id) {
    SoundController::PlayClickSound();
    StoreManager* wallet = StoreManager::Instance();
    // Only the packs the price list describes can be bought.
    if (wallet && id >= 0 && static_cast<size_t>(id) < wallet->mediKitItemPrice.size() &&
        static_cast<size_t>(id) < wallet->mediKitItemCount.size()) {
        // Price and count are copied before the purchase, so the give function captures plain
        // values along with the wallet pointer. Buy calls it before returning, so the pointer is
        // not kept beyond this click.
        const int price = wallet->mediKitItemPrice[static_cast<size_t>(id)];
        const int count = wallet->mediKitItemCount[static_cast<size_t>(id)];
        // Cash and medikits change together or not at all.
        if (CashPurchase::Buy("medikits", price, [wallet, count] { wallet->GiveMediKit(count); }) !=
            CashPurchase::Result::Bought)
            notEnoughCoins();
    }
    // Runs after every click, so the labels match the stored values whether or not the purchase
    // went through.
    UpdateUI();
}

void StoreController::BackPressed() {
    SoundController::PlayClickSound();
    // Only hides the screen; showing it again runs OnEnable, which refreshes the labels.
    gameObject().SetActive(false);
}

void StoreController::notEnoughCoins() { Show(NotEnoughCoins, true); }

void StoreController::notEnoughCoinsExit() {
    SoundController::PlayClickSound();
    Show(NotEnoughCoins, false);
}

void StoreController::RewardVideoPanelExit() {
    SoundController::PlayClickSound();
    Show(NotEnoughCoins, false);
    Show(rewardedVideoPanel, false);
}

void StoreController::watchVideoClicked() {
    SoundController::PlayClickSound();
    engine::SetLabel(TotalCoins, std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins)));
}

void StoreController::UpdateUI() {
    engine::SetLabel(TotalCoins, std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins)));
    engine::SetLabel(mediKitTotal, std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::MediKitPack)));
}

} // namespace game
