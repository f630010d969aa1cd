#pragma once
// A purchase for cash from the wallet. The cash must cover the price (exactly the
// price succeeds and leaves 0); then taking the cash and giving the item are one
// preference batch, so the save file never holds one without the other, also when
// the process dies in between.
#include <functional>
#include <string>

namespace game {

class CashPurchase {
public:
    enum class Result {
        Bought,
        NotEnoughCash,  // nothing changed
        Unavailable,    // no wallet, or a price below 0: nothing changed
    };

    // `item` names the purchase in the trace ("purchase" events with the result).
    static Result Buy(const std::string& item, int price, const std::function<void()>& give);
    // An item that cannot be sold at all (not in the catalogue): traced as unavailable.
    static void Refused(const std::string& item);
    static const char* Name(Result result);
};

} // namespace game
