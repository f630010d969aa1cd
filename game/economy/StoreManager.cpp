/*
 * Wraps the player's stored cash, medikits and experience behind one shared wallet object. The
 * balances live in the preferences and not in this component, so each getter reads the current
 * stored value and each change goes through StoredCounter. Awake writes the first-run values and
 * then settles which copy of the component stays.
 */
#include "game/economy/StoreManager.h"


#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/StoredCounter.h"
#include "game/shell/PrefKeys.h"

namespace game {

void StoreManager::Reflect(engine::TypeBuilder<StoreManager>& t) {
    t.Field("mediKitItemPrice", &StoreManager::mediKitItemPrice)
        .Field("mediKitItemCount", &StoreManager::mediKitItemCount)
        .Method("addCoins", &StoreManager::addCoins)
        .Method("consumeCoins", &StoreManager::consumeCoins)
        .Method("GiveMediKit", &StoreManager::GiveMediKit)
        .Method("consumeMediKit", &StoreManager::consumeMediKit)
        .Method("AddXP", &StoreManager::AddXP);
}

StoreManager* StoreManager::Instance() { return engine::SingleCopy<StoreManager>::Find(_Instance); }

void StoreManager::Awake() {
    // First-run grants come before the singleton check, so a copy that is about to
    // go still makes sure they exist (the marker keeps them from repeating).
    if (!engine::PlayerPrefs::HasKey(PrefKeys::SetInitialCurrency)) {
        // These are fixed values rather than additions, and the marker is written after them, so a
        // first run cut short before the marker writes the same 2 medikits and 0 experience next
        // time.
        engine::PlayerPrefs::SetInt(PrefKeys::MediKitPack, 2);
        engine::PlayerPrefs::SetInt(PrefKeys::TotalXP, 0);
        engine::PlayerPrefs::SetString(PrefKeys::SetInitialCurrency, PrefKeys::Values::Set);
    }
    // Stays last in Awake, since this copy may be the one that has to go.
    engine::SingleCopy<StoreManager>::Keep(*this, _Instance, isCreated);
}

int StoreManager::GetTotalCoins() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins); }
void StoreManager::addCoins(int quantity) { StoredCounter::Add(PrefKeys::TotalCoins, quantity); }
// Returns nothing about whether the balance was enough, so a caller that must refuse a purchase
// compares with GetTotalCoins first, as CashPurchase does.
void StoreManager::consumeCoins(int quantity) { StoredCounter::SpendFromZero(PrefKeys::TotalCoins, quantity); }
int StoreManager::GetMediKit() const { return engine::PlayerPrefs::GetInt(PrefKeys::MediKitPack); }
void StoreManager::GiveMediKit(int quantity) { StoredCounter::Add(PrefKeys::MediKitPack, quantity); }
void StoreManager::consumeMediKit(int quantity) { StoredCounter::SpendFromZero(PrefKeys::MediKitPack, quantity); }
int StoreManager::GetTotalXP() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalXP); }
void StoreManager::AddXP(int Xp) { StoredCounter::Add(PrefKeys::TotalXP, Xp); }

} // namespace game
