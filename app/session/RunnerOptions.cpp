/*
 * Reads the command line into a RunnerOptions and prints the help, both from the one table in
 * Flags. Parse looks up each argument there, cuts off as many values as the row names and calls
 * the row's handler, which checks and stores them. Rules that involve several flags run after the
 * last argument, so flags may come in any order. The first problem ends parsing with false and a
 * message, and the options may be partly filled by then.
 */
#include "app/session/RunnerOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "game/autopilot/AutoplayDriver.h"

namespace app {

namespace {

// The whole text must be a number: "60" passes, while "60x", " 60" and an empty text fail. A
// refused "60x" has already written 60 to out, so out counts only after true.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Returns false so that a handler can set the message and leave in one statement.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

using Values = std::vector<std::string>;

// Stores a path or a name as given.
template <std::string RunnerOptions::*Field>
bool Text(RunnerOptions& o, const Values& v, std::string&) {
    // Parse has already counted the values against the flag's row, so v[0] exists here and in the
    // other handlers that read it. A repeated flag overwrites the earlier value.
    o.*Field = v[0];
    return true;
}

// The field is a template argument, so each on/off flag gets a plain function with the signature
// the table needs.
template <bool RunnerOptions::*Field>
bool Switch(RunnerOptions& o, const Values&, std::string&) {
    o.*Field = true;
    return true;
}

bool Frames(RunnerOptions& o, const Values& v, std::string& error) {
    int64_t n = 0;
    // Tells the two ways parsing can fail apart. "12x" is no number and is refused at once, while
    // "99999999999999999999" is all digits but too big for 64 bits and goes on as INT64_MAX to get
    // the message about the limit.
    const bool digits = !v[0].empty() && v[0].find_first_not_of("0123456789") == std::string::npos;
    if (!ParseNumber(v[0], n)) {
        if (!digits) return Fail(error, "--frames takes a whole number of frames, got \"" + v[0] + "\"");
        n = INT64_MAX;  // too many for any run: refused below with the bound
    }
    // "-5" parses well and is refused here; 0 is accepted.
    if (n < 0) return Fail(error, "--frames takes a whole number of frames, got \"" + v[0] + "\"");
    o.frames = n;  // the upper bound depends on --fps and is checked once every flag is read
    return true;
}

bool Seconds(RunnerOptions& o, const Values& v, std::string& error) {
    double s = 0;
    // The isfinite test is needed for "nan", which from_chars accepts and which would slip through
    // both range comparisons.
    if (!ParseNumber(v[0], s) || !std::isfinite(s) || s < 0 || s > RunnerOptions::kMaxSeconds)
        return Fail(error, "--seconds takes a number of seconds " + RunnerOptions::MaxSecondsText() + ", got \"" + v[0] + "\"");
    o.seconds = s;
    return true;
}

bool Fps(RunnerOptions& o, const Values& v, std::string& error) {
    if (!ParseNumber(v[0], o.fps) || o.fps < 1 || o.fps > 1000)
        return Fail(error, "--fps takes a frame rate from 1 to 1000, got \"" + v[0] + "\"");
    return true;
}

bool Seed(RunnerOptions& o, const Values& v, std::string& error) {
    if (!ParseNumber(v[0], o.seed)) return Fail(error, "--seed takes a whole number from 0, got \"" + v[0] + "\"");
    // Lets a seed of 0 given on purpose be told from no --seed at all.
    o.seedGiven = true;
    return true;
}

bool Screenshot(RunnerOptions& o, const Values& v, std::string& error) {
    // Goes into a local first, so the frame and the file name are stored together or not at all.
    int64_t frame = 0;
    if (!ParseNumber(v[0], frame) || frame < 1)
        return Fail(error, "--screenshot takes a frame number (from 1) and a file, got \"" + v[0] + "\"");
    if (v[1].empty()) return Fail(error, "--screenshot needs a file name after the frame number");
    o.screenshotFrame = frame;
    o.screenshotPath = v[1];
    return true;
}

bool Size(RunnerOptions& o, const Values& v, std::string& error) {
    const std::string& text = v[0];
    const size_t x = text.find('x');
    // "1280x720" splits at index 4 into "1280" and "720". A second x, as in "1280x720x2", stays in
    // the height part and makes it fail.
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), o.width) || !ParseNumber(text.substr(x + 1), o.height) ||
        o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
        return Fail(error, "--size takes WIDTHxHEIGHT from 64x64 to 8192x8192, e.g. 1280x720, got \"" + text + "\"");
    return true;
}

bool Skill(RunnerOptions& o, const Values& v, std::string& error) {
    float s = 0;
    // Both ends of the range are allowed, and "nan" is refused by the isfinite test.
    if (!ParseNumber(v[0], s) || !std::isfinite(s) || s < 0 || s > 1)
        return Fail(error, "--skill takes a number from 0 to 1, got \"" + v[0] + "\"");
    o.skill = s;
    return true;
}

// A comma-separated list of level names, each one the driver knows.
bool Levels(RunnerOptions& o, const Values& v, std::string& error) {
    const std::string& text = v[0];
    size_t from = 0;
    // For "Level_1,Bonus_1", 15 characters long, the first comma is at 7 and from becomes 8. The
    // next search finds none, min turns npos into 15, and from ends at 16, which stops the loop.
    // Because of <=, the text after a trailing comma is looked up too, as an empty name.
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        std::string name = text.substr(from, comma - from);
        if (!game::AutoplayDriver::Resolve(name))
            return Fail(error, "--level: unknown level \"" + name + "\"; the levels are " +
                                   game::AutoplayDriver::LevelNamesText());
        // Names are added to the list, so a second --level extends the first one instead of
        // replacing it.
        o.levels.push_back(std::move(name));
        from = comma + 1;
    }
    return true;
}

bool LevelTimeout(RunnerOptions& o, const Values& v, std::string& error) {
    double s = 0;
    // Unlike --seconds, 0 is refused here: a level needs some time to be played.
    if (!ParseNumber(v[0], s) || !std::isfinite(s) || s <= 0 || s > RunnerOptions::kMaxSeconds)
        return Fail(error, "--level-timeout takes a number of game seconds above 0, at most 86400 (a day), got \"" +
                               v[0] + "\"");
    o.levelTimeout = s;
    return true;
}

} // namespace

std::string RunnerOptions::MaxSecondsText() {
    // The cast drops the decimals, since to_string of a double would print six of them.
    return "from 0 to " + std::to_string(static_cast<int64_t>(kMaxSeconds)) + " (a day)";
}

// The table is built on the first call and lives until the program ends, so Parse can hold
// pointers to its rows. The value names in a row do two jobs: they appear in the help, and their
// number is how many arguments Parse takes for the flag. A new flag therefore needs only a row and
// a handler.
const std::vector<RunnerOptions::Flag>& RunnerOptions::Flags() {
    static const std::vector<Flag> flags = {
        {"--headless", {}, "run without a window or sound, at a fixed frame rate", &Switch<&RunnerOptions::headless>},
        {"--frames", {"N"}, "stop after N frames (at most a day of game time at --fps)", &Frames},
        {"--seconds", {"S"}, "stop after S seconds of game time, at most 86400 (a day)", &Seconds},
        {"--fps", {"N"}, "frame rate of headless and screenshot runs, 1 to 1000 (60)", &Fps},
        {"--seed", {"N"}, "seed of the game's randomness (0)", &Seed},
        {"--prefs", {"PATH"}, "save file (default: $XDG_DATA_HOME/fps/prefs.sqlite)", &Text<&RunnerOptions::prefsPath>},
        {"--content", {"DIR"}, "content folder (default: the installed content, else the build's)",
         &Text<&RunnerOptions::contentDir>},
        {"--scene", {"NAME"}, "scene to start (default: firstScene of the settings)", &Text<&RunnerOptions::scene>},
        {"--script", {"FILE"}, "play a script of timed inputs and calls", &Text<&RunnerOptions::scriptPath>},
        {"--trace", {"FILE"}, "write what happened as JSON lines", &Text<&RunnerOptions::tracePath>},
        {"--record", {"FILE"}, "write what the player does in the window as a script to replay headless",
         &Text<&RunnerOptions::recordPath>},
        {"--screenshot", {"FRAME", "FILE.png"}, "save the picture of that frame (fixed 1/fps steps)", &Screenshot},
        {"--size", {"WxH"}, "window size (1280x720)", &Size},
        {"--fullscreen", {}, "start in desktop fullscreen (F11 or Alt+Enter toggles it)",
         &Switch<&RunnerOptions::fullscreen>},
        {"--autopilot", {}, "the autopilot plays the --level names through the menus (with --headless)",
         &Switch<&RunnerOptions::autopilot>},
        {"--skill", {"S"}, "autopilot skill from 0 (hardly reacts) to 1 (default: its template's)", &Skill},
        {"--level", {"NAME[,NAME...]"}, "levels to play: Level_1..Level_12, Bonus_1..Bonus_3, Easy_TDM, Medium_TDM, Hard_TDM",
         &Levels},
        {"--report", {"FILE"}, "autopilot report as JSON lines (start, one line per level, end)",
         &Text<&RunnerOptions::reportPath>},
        {"--level-timeout", {"S"}, "game seconds a level may take before it counts as timed out (600)", &LevelTimeout},
        {"--version", {}, "print the version and exit", &Switch<&RunnerOptions::version>},
        {"--help", {}, "print this help and exit", &Switch<&RunnerOptions::help>, "-h"},
    };
    return flags;
}

std::string RunnerOptions::Help() {
    struct Line {
        std::string left;
        const char* help;
    };
    std::vector<Line> commands = {
        {"fps [FLAGS]", "play the game (in a window, or --headless)"},
        {"fps validate [--content DIR]", "check all content and its references without playing"},
        {"fps prefs list [--prefs PATH]", "print every saved key with its type and value"},
        {"fps prefs get KEY [--prefs PATH]", "print the value saved for KEY"},
        {"fps prefs set KEY TYPE VALUE [--prefs PATH]", "save a value; TYPE is int, float or string"},
        {"fps autoplay [LEVELS] [FLAGS]", "the autopilot plays levels in parallel runs (fps autoplay --help)"},
    };
    std::vector<Line> flags;
    for (const Flag& f : Flags()) {
        // A row with a short name shows both forms, as in "-h, --help"; the other rows have a null
        // shortName.
        std::string left = f.shortName ? std::string(f.shortName) + ", " + f.name : std::string(f.name);
        for (const char* v : f.values) left += std::string(" ") + v;
        flags.push_back({std::move(left), f.help});
    }
    // Lines up the help texts by padding each left part to the longest in its section plus two
    // spaces. Among the commands the longest is 43 characters, so "fps [FLAGS]" with 11 gets 34
    // spaces. Each section has its own width.
    auto section = [](std::string& out, const char* title, const std::vector<Line>& lines) {
        size_t width = 0;
        for (const Line& l : lines) width = std::max(width, l.left.size());
        out += title;
        for (const Line& l : lines) out += "  " + l.left + std::string(width - l.left.size() + 2, ' ') + l.help + "\n";
    };
    std::string out;
    section(out, "usage:\n", commands);
    section(out, "\nflags:\n", flags);
    return out;
}

bool RunnerOptions::Parse(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
    const std::vector<Flag>& flags = Flags();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Flag* flag = nullptr;
        for (const Flag& f : flags)
            if (a == f.name || (f.shortName && a == f.shortName)) flag = &f;
        if (!flag) return Fail(error, "unknown option " + a);
        // i is below args.size(), so the subtraction cannot wrap. "--screenshot 5" at the end
        // leaves one argument where two are needed and gives "--screenshot needs FRAME FILE.png".
        if (args.size() - i - 1 < flag->values.size()) {
            std::string wanted;
            for (const char* v : flag->values) wanted += std::string(" ") + v;
            return Fail(error, a + " needs" + wanted);
        }
        // Values are taken as they stand, even when they look like flags: "--script --trace" asks
        // for a script file named "--trace".
        Values values(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      args.begin() + static_cast<std::ptrdiff_t>(i + 1 + flag->values.size()));
        // Skips the values just taken. With --screenshot at index 0 they are at 1 and 2; i becomes
        // 2 and the loop goes on at 3.
        i += flag->values.size();
        if (!flag->apply(o, values, error)) return false;
    }
    if (o.frames && o.seconds) return Fail(error, "give either --frames or --seconds, not both");
    if (o.headless && o.screenshotFrame) return Fail(error, "--screenshot needs the window: leave out --headless");
    if (o.autopilot && o.levels.empty()) return Fail(error, "--autopilot needs --level NAME[,NAME...]");
    // These flags mean nothing without the autopilot, so they are refused rather than ignored.
    if (!o.autopilot && (!o.levels.empty() || o.skill || !o.reportPath.empty()))
        return Fail(error, "--level, --skill and --report go with --autopilot");
    // From here on an autopilot run is known to be headless, so the rules against --screenshot and
    // --record with --headless cover it as well.
    if (o.autopilot && !o.headless) return Fail(error, "--autopilot runs headless: add --headless");
    if (o.autopilot && !o.scriptPath.empty()) return Fail(error, "--autopilot plays without a --script");
    if (o.headless && !o.recordPath.empty())
        return Fail(error, "--record records a window run: leave out --headless (a recording is replayed with "
                           "--headless --script FILE)");
    // Done last because --fps may follow --frames on the command line. The cast comes first so
    // that the product is computed in 64 bits: a day of 86400 seconds at 60 fps allows 5184000
    // frames. This is also where the INT64_MAX from Frames is refused.
    const auto maxFrames = static_cast<int64_t>(kMaxSeconds) * o.fps;
    if (o.frames && *o.frames > maxFrames)
        return Fail(error, "--frames " + std::to_string(*o.frames) + " is more than a day of game time at " +
                               std::to_string(o.fps) + " fps (at most " + std::to_string(maxFrames) + ")");
    return true;
}

} // namespace app
