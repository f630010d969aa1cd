#include "game/economy/StoreManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"

namespace game {

namespace {

// Counters are 32-bit in the store; a sum past the range sticks at its end instead
// of wrapping round to the other sign.
int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void Add(const char* key, int quantity) {
    engine::PlayerPrefs::SetInt(key, Clamped(int64_t{engine::PlayerPrefs::GetInt(key)} + quantity));
}

// A negative stored value counts as 0 before subtracting.
void Spend(const char* key, int quantity) {
    int64_t stored = std::max<int64_t>(engine::PlayerPrefs::GetInt(key), 0);
    engine::PlayerPrefs::SetInt(key, Clamped(stored - quantity));
}

} // namespace

void StoreManager::Reflect(engine::TypeBuilder<StoreManager>& t) {
    t.Field("mediKitItemPrice", &StoreManager::mediKitItemPrice)
        .Field("mediKitItemCount", &StoreManager::mediKitItemCount)
        .Method("addCoins", &StoreManager::addCoins)
        .Method("consumeCoins", &StoreManager::consumeCoins)
        .Method("GiveMediKit", &StoreManager::GiveMediKit)
        .Method("consumeMediKit", &StoreManager::consumeMediKit)
        .Method("AddXP", &StoreManager::AddXP);
}

StoreManager* StoreManager::Instance() {
    if (!_Instance.get()) _Instance = engine::Handle<StoreManager>(engine::FindObjectOfType<StoreManager>());
    return _Instance.get().get();
}

void StoreManager::Awake() {
    // First-run grants come before the singleton check, so a copy that is about to
    // go still makes sure they exist (the marker keeps them from repeating).
    if (!engine::PlayerPrefs::HasKey(PrefKeys::SetInitialCurrency)) {
        engine::PlayerPrefs::SetInt(PrefKeys::MediKitPack, 2);
        engine::PlayerPrefs::SetInt(PrefKeys::TotalXP, 0);
        engine::PlayerPrefs::SetString(PrefKeys::SetInitialCurrency, PrefKeys::Values::Set);
    }
    if (isCreated) {
        engine::Destroy(&gameObject());
        return;
    }
    isCreated = true;
    if (!_Instance.get()) _Instance = engine::Handle<StoreManager>(this);
    engine::DontDestroyOnLoad(&gameObject());
}

int StoreManager::GetTotalCoins() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins); }
void StoreManager::addCoins(int quantity) { Add(PrefKeys::TotalCoins, quantity); }
void StoreManager::consumeCoins(int quantity) { Spend(PrefKeys::TotalCoins, quantity); }
int StoreManager::GetMediKit() const { return engine::PlayerPrefs::GetInt(PrefKeys::MediKitPack); }
void StoreManager::GiveMediKit(int quantity) { Add(PrefKeys::MediKitPack, quantity); }
void StoreManager::consumeMediKit(int quantity) { Spend(PrefKeys::MediKitPack, quantity); }
int StoreManager::GetTotalXP() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalXP); }
void StoreManager::AddXP(int Xp) { Add(PrefKeys::TotalXP, Xp); }

} // namespace game
