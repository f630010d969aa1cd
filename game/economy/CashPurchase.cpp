/*
 * Sells one item for wallet cash in two steps: DecidePurchase picks the result without changing
 * anything, then Buy takes the cash and calls the give function only for Bought. Every attempt,
 * including one reported through Refused, leaves a trace event with its result.
 */
#include "game/economy/CashPurchase.h"

#include "engine/app/TraceLog.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/StoreManager.h"

namespace game {

namespace {

CashPurchase::Result DecidePurchase(const std::string& item, int price) {
    StoreManager* wallet = StoreManager::Instance();
    if (!wallet) return CashPurchase::Result::Unavailable;
    // A negative price would pay the player for taking the item.
    if (price < 0) {
        engine::Debug::LogError("Purchase of \"" + item + "\" refused: its price is " + std::to_string(price));
        return CashPurchase::Result::Unavailable;
    }
    // With a price of 500, a balance of 499 is refused and a balance of 500 is accepted.
    return wallet->GetTotalCoins() < price ? CashPurchase::Result::NotEnoughCash : CashPurchase::Result::Bought;
}

} // namespace

const char* CashPurchase::Name(Result result) {
    switch (result) {
    case Result::Bought: return "bought";
    case Result::NotEnoughCash: return "not_enough_cash";
    case Result::Unavailable: return "unavailable";
    }
    // Reached only by a value outside the enumeration, which reads as unavailable.
    return "unavailable";
}

void CashPurchase::Refused(const std::string& item) {
    engine::TraceLog::Event("purchase", {{"item", item}, {"price", 0}, {"result", Name(Result::Unavailable)}});
}

CashPurchase::Result CashPurchase::Buy(const std::string& item, int price, const std::function<void()>& give) {
    const Result result = DecidePurchase(item, price);
    if (result == Result::Bought) {
        engine::PlayerPrefs::Batch batch;
        // The wallet needs no null check here, because Bought is returned only after
        // DecidePurchase has found one.
        StoreManager::Instance()->consumeCoins(price);
        if (give) give();
    }
    engine::TraceLog::Event("purchase", {{"item", item}, {"price", price}, {"result", Name(result)}});
    return result;
}

} // namespace game
