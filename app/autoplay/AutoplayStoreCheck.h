#pragma once
// The parent's own check of a child's store: opened read-only with the engine's
// PrefStore, it must hold exactly the start totals the child reported plus the
// sums of the awards of every level it reported.
#include <string>
#include <vector>

#include "app/autoplay/AutoplayReport.h"

namespace app {

class AutoplayStoreCheck {
public:
    // The store keys the totals are read from: cash, experience and, summed, the
    // unlocked-level index of each mission the autoplay levels belong to.
    static const char* const kCashKey;
    static const char* const kXpKey;
    static std::vector<std::string> MissionKeys();

    // Reads the totals from the store at path; false with error when it cannot be read.
    static bool ReadTotals(const std::string& path, AutoplayTotals& out, std::string& error);
    // Empty when the store holds the expected totals, else what differs (or why it
    // could not be read).
    static std::string Check(const std::string& storePath, const AutoplayChildReport& report);
};

} // namespace app
