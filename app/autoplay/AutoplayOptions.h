#pragma once
// Command-line options of `fps autoplay`: which levels, how many runs, how many
// children at a time, seeds, time limits and where the report and the chart go.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AutoplayOptions {
    std::vector<std::string> levels;  // autoplay names, groups expanded, in the order given
    int runs = 10;                    // runs of each level (ignored by --soak)
    std::optional<float> skill;       // none: the autopilot template's skill
    int jobs = 0;                     // children at a time; 0: the machine's cores
    uint64_t seed = 1;                // the first child's seed; child k gets seed + k
    double levelTimeout = 600.0;      // game seconds a level may take (passed to each child)
    double wallTimeout = 0.0;         // wall-clock seconds a level may take; 0: levelTimeout + 30
    std::string reportPath;           // merged JSON lines; empty: none
    std::string chartPath;            // PNG chart; empty: none
    int soak = 0;                     // >0: soak N campaign levels and N deathmatch matches
    std::string binary;               // the child executable; empty: this executable
    std::string workDir;              // children's stores, reports and logs; empty: a fresh temporary folder
    bool keep = false;                // keep the work folder even when no child faulted
    bool help = false;

    // The level groups: "campaign" (Level_1..Level_12), "bonus" (Bonus_1..Bonus_3),
    // "arenas" (Easy_TDM, Medium_TDM, Hard_TDM) and "all" (the three in that order).
    static std::vector<std::string> Group(const std::string& name);
    // Splits "Level_1,arenas,..." into names, expanding groups and checking every name
    // against the driver's levels; false with error on an unknown name.
    static bool ExpandLevels(const std::string& text, std::vector<std::string>& out, std::string& error);
    // args are the words after "fps autoplay". False with error on a bad flag or value.
    static bool Parse(const std::vector<std::string>& args, AutoplayOptions& out, std::string& error);
    static std::string Help();
    // The wall-clock limit of a child that plays `levels` levels.
    double WallLimit(size_t levelCount) const;
};

} // namespace app
