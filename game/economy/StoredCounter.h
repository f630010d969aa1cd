#pragma once
// Read-modify-write of the integer counters in the preference store. Sums stick at
// the 32-bit limits instead of wrapping. The two subtraction rules differ by counter.
namespace game {

class StoredCounter {
public:
    static void Add(const char* key, int quantity);
    // Cash and medikits: a negative stored value counts as 0, then the amount is
    // taken off (the result may go negative; callers check first).
    static void SpendFromZero(const char* key, int quantity);
    // Grenades and armour: nothing left (or a negative count) stores 0.
    static void SpendOrEmpty(const char* key, int quantity);
};

} // namespace game
