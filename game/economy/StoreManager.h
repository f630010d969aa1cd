#pragma once
// The wallet: the player's cash, experience and medikits, all kept in the preference
// store and read and written at the moment of use (no cached totals), plus the
// medikit pack price list. Everything that earns or spends cash goes through here;
// callers that spend check GetTotalCoins() against the price first.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class StoreManager : public engine::Component {
public:
    // Entry i of both arrays describes medikit pack i; authored values replace these.
    std::vector<int> mediKitItemPrice{500, 1000, 1500};
    std::vector<int> mediKitItemCount{1, 3, 5};

    static inline engine::Static<engine::Handle<StoreManager>> _Instance{{}};

    // The registered wallet, else the first active one in the loaded scenes (which
    // then becomes the registered one); null when there is none.
    static StoreManager* Instance();

    void Awake() override;

    int GetTotalCoins() const;
    void addCoins(int quantity);
    // cash = max(stored, 0) - quantity; may go negative, callers check first.
    void consumeCoins(int quantity);
    int GetMediKit() const;
    void GiveMediKit(int quantity);
    // medikits = max(stored, 0) - quantity.
    void consumeMediKit(int quantity);
    int GetTotalXP() const;
    void AddXP(int Xp);

    static void Reflect(engine::TypeBuilder<StoreManager>& t);

private:
    static inline engine::Static<bool> isCreated{false};
};

} // namespace game
