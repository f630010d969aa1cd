/*
 * Each operation reads the stored integer, does the sum in 64 bits and clamps only the result, so
 * the sum itself cannot overflow.
 */
#include "game/economy/StoredCounter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/prefs/PlayerPrefs.h"

namespace game {

namespace {
int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
} // namespace

void StoredCounter::Add(const char* key, int quantity) {
    engine::PlayerPrefs::SetInt(key, Clamped(int64_t{engine::PlayerPrefs::GetInt(key)} + quantity));
}

// A stored -50 counts as 0, so taking 200 writes -200 and not -250.
void StoredCounter::SpendFromZero(const char* key, int quantity) {
    int64_t stored = std::max<int64_t>(engine::PlayerPrefs::GetInt(key), 0);
    engine::PlayerPrefs::SetInt(key, Clamped(stored - quantity));
}

// A stored count below 1 ignores the quantity; 3 less 1 writes 2.
void StoredCounter::SpendOrEmpty(const char* key, int quantity) {
    const int32_t stored = engine::PlayerPrefs::GetInt(key);
    engine::PlayerPrefs::SetInt(key, stored < 1 ? 0 : Clamped(int64_t{stored} - quantity));
}

} // namespace game
