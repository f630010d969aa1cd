/*
 * Compares the totals in a child's store with those its report leads to. Check asks the report for
 * the expected totals, has ReadTotals fetch the held ones and describes the differences in one
 * sentence. An empty string means that they agree, so a store that cannot be read also comes back
 * as text.
 */
#include "app/autoplay/AutoplayStoreCheck.h"

#include <algorithm>
#include <filesystem>

#include "app/autoplay/AutoplayOptions.h"
#include "engine/prefs/PrefStore.h"
#include "game/autopilot/AutoplayDriver.h"

namespace app {

const char* const AutoplayStoreCheck::kCashKey = "TotalCoins";
const char* const AutoplayStoreCheck::kXpKey = "TotalXP";

// Levels can share a mission, so each key is listed once; a repeat would make ReadTotals add the
// same index twice.
std::vector<std::string> AutoplayStoreCheck::MissionKeys() {
    std::vector<std::string> keys;
    for (const std::string& name : AutoplayOptions::Group("all")) {
        const game::AutoplayLevel* level = game::AutoplayDriver::Resolve(name);
        if (level && std::find(keys.begin(), keys.end(), level->mission) == keys.end()) keys.push_back(level->mission);
    }
    return keys;
}

bool AutoplayStoreCheck::ReadTotals(const std::string& path, AutoplayTotals& out, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined is reported like a
    // missing store.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no store at " + path;
        return false;
    }
    engine::PrefStore store;
    // The sink writes into the caller's error, which may therefore hold a message even when
    // ReadTotals returns true. Check uses it only on failure.
    store.SetMessageSink([&error](const std::string& message) { error = message; });
    if (!store.OpenReadOnly(path)) {
        error = "cannot read the store " + path + ": " + store.problemText();
        return false;
    }
    // Cleared first because the unlocked indexes are added up in place.
    out = {};
    out.cash = store.GetInt(kCashKey);
    out.xp = store.GetInt(kXpKey);
    for (const std::string& key : MissionKeys()) out.unlocked += store.GetInt(key);
    return true;
}

std::string AutoplayStoreCheck::Check(const std::string& storePath, const AutoplayChildReport& report) {
    if (!report.hasStart) return "the report has no start line, so the store cannot be checked";
    AutoplayTotals held;
    std::string error;
    if (!ReadTotals(storePath, held, error)) return error;
    const AutoplayTotals expected = report.Expected();
    std::string problem;
    // Joins the mismatches with commas, for example "cash 90 instead of 100, xp 5 instead of 7".
    auto compare = [&](const char* what, int64_t has, int64_t want) {
        if (has == want) return;
        if (!problem.empty()) problem += ", ";
        problem += std::string(what) + " " + std::to_string(has) + " instead of " + std::to_string(want);
    };
    compare("cash", held.cash, expected.cash);
    compare("xp", held.xp, expected.xp);
    compare("unlocked", held.unlocked, expected.unlocked);
    if (problem.empty()) return {};
    return "the store holds " + problem + " (start plus the awards of " + std::to_string(report.levels.size()) +
           " levels)";
}

} // namespace app
