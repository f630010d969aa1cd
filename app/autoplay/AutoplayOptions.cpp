/*
 * Turns the words of the command line into an AutoplayOptions value, and also supplies the help
 * text and a child's wall-clock limit. Parse walks the words once: level lists go through
 * ExpandLevels, which expands groups and checks names against AutoplayDriver, while flag values
 * are converted and range-checked on the spot. The first bad word ends the walk with a message in
 * error, and the options then hold whatever was read before it. The default level list and the
 * clash between names and --soak depend on several words, so they are settled after the last one.
 */
#include "app/autoplay/AutoplayOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/autopilot/AutoplayDriver.h"

namespace app {

namespace {

// True only when the whole text is one number that fits T. from_chars stops at the first character
// it cannot use, so "12x" is refused by the ptr test, though out already holds 12 by then. A
// leading space or plus sign is refused too.
template <class T>
bool AutoplayParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Returns false so that a caller can set the message and fail in one return statement.
bool AutoplayFail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

} // namespace

// An empty result means that the name is no group; ExpandLevels relies on this to treat the word
// as a single level.
std::vector<std::string> AutoplayOptions::Group(const std::string& name) {
    std::vector<std::string> out;
    if (name == "campaign" || name == "all")
        for (int i = 1; i <= 12; ++i) out.push_back("Level_" + std::to_string(i));
    if (name == "bonus" || name == "all")
        for (int i = 1; i <= 3; ++i) out.push_back("Bonus_" + std::to_string(i));
    if (name == "arenas" || name == "all")
        for (const char* arena : {"Easy_TDM", "Medium_TDM", "Hard_TDM"}) out.push_back(arena);
    return out;
}

bool AutoplayOptions::ExpandLevels(const std::string& text, std::vector<std::string>& out, std::string& error) {
    size_t from = 0;
    // The bound includes text.size(), so an empty text or one ending in a comma still yields an
    // empty name, which is checked like the others. For "a,b" from goes 0, 2, 4 and the loop ends
    // after "b".
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string name = text.substr(from, comma - from);
        from = comma + 1;
        std::vector<std::string> names = Group(name);
        if (names.empty()) names.push_back(name);
        for (const std::string& level : names) {
            if (!game::AutoplayDriver::Resolve(level))
                return AutoplayFail(error, "unknown level \"" + level + "\"; the levels are " +
                                               game::AutoplayDriver::LevelNamesText() +
                                               ", or the groups campaign, bonus, arenas and all");
            // Levels are appended as they pass, so out keeps those before an unknown name. Repeats
            // are kept as well: "arenas,Easy_TDM" lists Easy_TDM twice.
            out.push_back(level);
        }
    }
    return true;
}

bool AutoplayOptions::Parse(const std::vector<std::string>& args, AutoplayOptions& o, std::string& error) {
    bool levelsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the help flag, so a bad word later on still makes Parse return
            // false.
            o.help = true;
            continue;
        }
        if (arg == "--keep") {
            o.keep = true;
            continue;
        }
        // Only a leading "--" marks a flag here; other words, even with a single dash, are taken
        // as level lists. Several lists add up in the order given.
        if (arg.rfind("--", 0) != 0) {
            if (!ExpandLevels(arg, o.levels, error)) return false;
            levelsGiven = true;
            continue;
        }
        if (i + 1 >= args.size()) return AutoplayFail(error, arg + " needs a value");
        // The next word is taken as the value whatever it looks like, even when it starts with
        // "--", and the loop then skips it.
        const std::string& v = args[++i];
        if (arg == "--runs") {
            if (!AutoplayParseNumber(v, o.runs) || o.runs < 1 || o.runs > 100000)
                return AutoplayFail(error, "--runs takes a whole number from 1 to 100000, got \"" + v + "\"");
        } else if (arg == "--skill") {
            // o.skill is an optional, which from_chars cannot fill, so the number goes through a
            // plain float. The isfinite test is needed because from_chars accepts "nan", and NaN
            // would pass both range comparisons.
            float s = 0;
            if (!AutoplayParseNumber(v, s) || !std::isfinite(s) || s < 0 || s > 1)
                return AutoplayFail(error, "--skill takes a number from 0 to 1, got \"" + v + "\"");
            o.skill = s;
        } else if (arg == "--jobs") {
            if (!AutoplayParseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > 1024)
                return AutoplayFail(error, "--jobs takes a whole number from 1 to 1024, got \"" + v + "\"");
        } else if (arg == "--seed") {
            // The seed is unsigned, so from_chars refuses a minus sign, and a number too large for
            // 64 bits fails instead of wrapping.
            if (!AutoplayParseNumber(v, o.seed))
                return AutoplayFail(error, "--seed takes a whole number from 0, got \"" + v + "\"");
        } else if (arg == "--level-timeout") {
            if (!AutoplayParseNumber(v, o.levelTimeout) || !std::isfinite(o.levelTimeout) || o.levelTimeout <= 0 ||
                o.levelTimeout > 86400)
                return AutoplayFail(error, "--level-timeout takes game seconds above 0, at most 86400, got \"" + v + "\"");
        } else if (arg == "--wall-timeout") {
            // Zero is refused because WallLimit reads a wallTimeout of 0 as not given.
            if (!AutoplayParseNumber(v, o.wallTimeout) || !std::isfinite(o.wallTimeout) || o.wallTimeout <= 0)
                return AutoplayFail(error, "--wall-timeout takes seconds above 0, got \"" + v + "\"");
        } else if (arg == "--report") {
            o.reportPath = v;
        } else if (arg == "--chart") {
            o.chartPath = v;
        } else if (arg == "--soak") {
            if (!AutoplayParseNumber(v, o.soak) || o.soak < 1 || o.soak > 1000000)
                return AutoplayFail(error, "--soak takes a whole number of levels from 1, got \"" + v + "\"");
        } else if (arg == "--binary") {
            // An empty path in the options means this executable, so an explicit empty value is
            // refused rather than taken as that default.
            if (v.empty()) return AutoplayFail(error, "--binary needs a path");
            o.binary = v;
        } else if (arg == "--work-dir") {
            if (v.empty()) return AutoplayFail(error, "--work-dir needs a path");
            o.workDir = v;
        } else {
            return AutoplayFail(error, "unknown flag " + arg);
        }
    }
    // Checked after the loop because names and --soak may come in either order.
    if (!levelsGiven && o.soak == 0) o.levels = Group("all");
    if (levelsGiven && o.soak > 0)
        return AutoplayFail(error, "--soak plays the campaign and the arenas: leave out the level names");
    return true;
}

std::string AutoplayOptions::Help() {
    // The defaults in brackets are typed by hand and have to match the initialisers in
    // AutoplayOptions.h, such as 10 runs and 600 game seconds.
    return "usage: fps autoplay [NAMES|campaign|bonus|arenas|all] [flags]\n"
           "  NAMES            levels, comma-separated: " + game::AutoplayDriver::LevelNamesText() + "\n"
           "                   (default: all)\n"
           "  --runs N         runs of each level, each in its own child with a fresh store (10)\n"
           "  --skill S        autopilot skill from 0 to 1 (default: its template's)\n"
           "  --jobs J         children at a time (default: the machine's cores)\n"
           "  --seed S         seed of the first child; the next ones get S+1, S+2, ... (1)\n"
           "  --level-timeout T  game seconds a level may take before it counts as timed out (600)\n"
           "  --wall-timeout T   wall-clock seconds a level may take before its child counts as hung\n"
           "                   (default: the level timeout plus 30 s)\n"
           "  --report FILE    the merged report as JSON lines\n"
           "  --chart FILE     a PNG chart of win rate and median time per level\n"
           "  --soak N         N campaign levels and N deathmatch matches, many levels per child\n"
           "  --binary PATH    the fps executable the children run (default: this one)\n"
           "  --work-dir DIR   children's stores, reports and logs (default: a fresh temporary folder,\n"
           "                   removed when no child faulted)\n"
           "  --keep           keep the work folder\n"
           "Exit code: 0 when no child faulted, 1 when one did (crash, sanitizer report, hang,\n"
           "failed check, store not holding the awards), 2 on bad flags.\n";
}

double AutoplayOptions::WallLimit(size_t levelCount) const {
    // By default a child slower than real time counts as hung; 30 s more for its start.
    const double perLevel = wallTimeout > 0 ? wallTimeout : levelTimeout + 30.0;
    // A count of 0 is treated as one level so that the limit stays above zero, since AutoplayJob
    // takes 0 as no limit. With the defaults, three levels get 3 * (600 + 30) = 1890 seconds.
    return perLevel * static_cast<double>(std::max<size_t>(levelCount, 1));
}

} // namespace app
