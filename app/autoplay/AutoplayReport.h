#pragma once
// The children's reports (JSON lines: "start", one "level" line per level played,
// "end") and what the parent makes of them: the per-level table with win counts,
// the median and 90th percentile of the time to finish, mean deaths, kills and cash.
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// The store's totals as a child reports them (start, end) or as the parent reads them.
struct AutoplayTotals {
    int64_t cash = 0;
    int64_t xp = 0;
    int64_t unlocked = 0;
    bool operator==(const AutoplayTotals&) const = default;
};

// One "level" line.
struct AutoplayLevelRun {
    std::string level;
    std::string outcome;  // "win", "loss" or "timeout"
    double time = 0.0;    // game seconds from the objective tap to the result
    int64_t frames = 0;
    int deaths = 0;
    int kills = 0;
    AutoplayTotals award;  // cash, xp and unlocks the game's result paid
    int64_t objects = 0;
};

// One child's report file.
struct AutoplayChildReport {
    bool hasStart = false;
    bool hasEnd = false;
    uint64_t seed = 0;
    AutoplayTotals start;
    AutoplayTotals end;
    std::vector<AutoplayLevelRun> levels;
    bool storeOk = true;        // the child's own check
    int64_t leakedObjects = 0;
    std::vector<std::string> faults;  // the child's own faults
    std::vector<std::string> errors;  // lines that could not be read
    std::vector<nlohmann::json> lines;  // every line read, for the merged report

    // start plus the awards of every level played.
    AutoplayTotals Expected() const;
};

// One row of the table.
struct AutoplayLevelRow {
    std::string level;
    int runs = 0;
    int wins = 0;
    int losses = 0;
    int timeouts = 0;
    std::optional<double> medianTime;  // over runs that finished (won or lost)
    std::optional<double> p90Time;
    double deaths = 0.0;  // means per run
    double kills = 0.0;
    double cash = 0.0;
    double winRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0.0; }
};

class AutoplayReport {
public:
    static AutoplayChildReport Parse(std::istream& in);
    // A missing file reads as a report without start or end.
    static AutoplayChildReport Read(const std::string& path);

    // Counts a child's level lines into the rows.
    void Add(const AutoplayChildReport& child);
    // One row per level, in the order levels first appeared (or the given order first).
    std::vector<AutoplayLevelRow> Rows(const std::vector<std::string>& order = {}) const;

    // The p-th percentile (0..1) by linear interpolation between the closest ranks
    // (the median of an even count is the mean of the middle two); none when empty.
    static std::optional<double> Percentile(std::vector<double> values, double p);

    static void PrintTable(const std::vector<AutoplayLevelRow>& rows, std::ostream& out);
    // A "summary" JSON line of one row.
    static nlohmann::json SummaryLine(const AutoplayLevelRow& row);

private:
    struct Samples {
        std::string level;
        int runs = 0, wins = 0, losses = 0, timeouts = 0;
        std::vector<double> times;
        int64_t deaths = 0, kills = 0, cash = 0;
    };
    Samples& SamplesOf(const std::string& level);
    std::vector<Samples> samples_;
};

} // namespace app
