/*
 * Turns the command line into a RunnerOptions, one argument at a time, with an error message for
 * the first argument that does not fit. Parse writes straight into the caller's object, so after a
 * failure it still holds whatever was read before, and a repeated option overwrites the earlier
 * value.
 */
#include "app/runner/RunnerOptions.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {
// Succeeds only if the whole text is one number that fits T. Empty text, "60x", a leading space or
// plus sign, an overflow, and a minus sign for an unsigned type all fail.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
} // namespace

const char* RunnerOptions::Usage() {
    return "usage: fps [--headless] [--frames N | --seconds S] [--fps N] [--seed N] [--prefs PATH]\n"
           "           [--content DIR] [--scene NAME] [--script FILE] [--trace FILE]\n"
           "           [--screenshot FRAME FILE.png] [--size WxH]\n"
           "       fps validate [--content DIR]\n"
           "       fps prefs list|get KEY|set KEY int|float|string VALUE [--prefs PATH]\n";
}

bool RunnerOptions::Parse(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound before the index moves on, so messages still name the option after its value has
        // been taken.
        const std::string& a = args[i];
        auto fail = [&](const std::string& message) {
            error = message;
            return false;
        };
        // The option's value, or empty with the error set.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            // Moving the index here makes the loop skip the value: after "--seed 7" it goes on
            // with the argument behind the 7.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, n) || n < 0) return fail("--frames takes a whole number of frames");
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            // Written as !(s >= 0) so that NaN fails as well; from_chars accepts both "nan" and
            // "inf", and isfinite catches the latter.
            if (!ParseNumber(v, s) || !(s >= 0) || !std::isfinite(s)) return fail("--seconds takes a number of seconds");
            o.seconds = s;
        } else if (a == "--fps") {
            if (!value(v)) return false;
            // The lower bound keeps the frame length of 1/fps finite.
            if (!ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) return fail("--fps takes a frame rate from 1 to 1000");
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.seed)) return fail("--seed takes a whole number");
            // Tells an explicit --seed 0 from the default, which is also 0.
            o.seedGiven = true;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return false;
        } else if (a == "--trace") {
            if (!value(o.tracePath)) return false;
        } else if (a == "--screenshot") {
            int64_t frame = 0;
            if (!value(v)) return false;
            // This option takes two values. The frame number is stored only once the file name has
            // been read too.
            if (!ParseNumber(v, frame) || frame < 1) return fail("--screenshot takes a frame number (from 1) and a file");
            if (!value(o.screenshotPath)) return false;
            o.screenshotFrame = frame;
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            // Splits at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails
            // because "720x2" is not a number.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
                o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
                return fail("--size takes WIDTHxHEIGHT, e.g. 1280x720");
        } else {
            return fail("unknown option " + a);
        }
    }
    // Tested after the loop, so the two options clash in either order.
    if (o.frames && o.seconds) {
        error = "give either --frames or --seconds, not both";
        return false;
    }
    return true;
}

} // namespace app
