/*
 * Turns script text into a list of checked actions in time order. Load reads the whole file and
 * hands the text to Parse, which goes line by line, takes words off the front of a string view
 * with the small helpers, and builds one ScriptAction per line that is neither blank nor a
 * comment. Component types, methods and fields are looked up here and kept as pointers, so playing
 * the script needs no lookup by type name. The first bad line ends the parse with its number in
 * the message; `out` then holds the lines before it, unsorted, and is complete just when Parse
 * returns true.
 */
#include "app/session/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session/RunnerOptions.h"

#include "engine/registry/TypeInfo.h"
#include "engine/registry/TypeRegistry.h"

namespace app {

namespace {

// The carriage return counts as blank because Load reads in binary mode: a line ending in CR LF
// reaches Parse with the CR still on it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the next whitespace-separated word.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    // When no blank follows, `end` is npos and the substr below takes all that is left as the
    // word.
    size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    // The npos case needs its own branch, since substr throws when its start lies past the end.
    // What remains is trimmed, so callers can test rest.empty() to learn that no argument is left.
    rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
    return word;
}

// Splits off the next argument: a word, or text in double quotes that may hold
// spaces. A lone `"` is the name of that key. False with `error` set for a quote
// that is not closed.
bool NextArg(std::string_view& rest, std::string_view& arg, std::string& error) {
    rest = Trim(rest);
    // A quote with nothing or a blank after it is a word of its own, so `key " down` names the
    // quote key instead of opening a quoted name.
    const bool loneQuote = rest.size() >= 1 && rest.front() == '"' && (rest.size() == 1 || rest[1] == ' ' || rest[1] == '\t');
    if (rest.empty() || rest.front() != '"' || loneQuote) {
        arg = NextWord(rest);
        return true;
    }
    // The search starts at 1 to pass over the opening quote. There is no escape character: the
    // next quote closes the text.
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
        error = "unterminated quote in " + std::string(rest);
        return false;
    }
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ' ' && after.front() != '\t') {
        error = "expected a space after the closing quote in " + std::string(rest);
        return false;
    }
    // For `"Mouse X" 0.5` the closing quote is at 8, so the argument is the 7 characters from 1,
    // and 0.5 stays in `rest`. A pair of quotes with nothing between gives an empty argument,
    // which the callers in Parse reject.
    arg = rest.substr(1, close - 1);
    rest = Trim(after);
    return true;
}

// The line without a trailing comment: `#` after a space, outside quotes.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Tracking quotes keeps a `#` inside a quoted name, and asking for a blank before it keeps
        // one inside a word: `tap Item#2` stays whole, while `tap Item #2` becomes `tap Item`.
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == '#' && !quoted && i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t'))
            return Trim(line.substr(0, i));
    }
    return line;
}

// "a", "b" and "c", for messages listing what is known.
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    // The test for the first name comes before the one for the last, so a single name is listed
    // without "and".
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("\"" + names[i] + "\"");
    return out.empty() ? "none" : out;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Empty when `name` is one of `own` (the buttons or the axes of the controls);
// else why not, pointing to the right action when it is one of `other`.
std::string CheckInput(const std::string& name, const char* kind, const std::vector<std::string>& own,
                       const std::vector<std::string>& other, const char* otherUse) {
    // The own list is searched first, so a name defined both as a button and as an axis is
    // accepted for either use.
    if (Contains(own, name)) return {};
    if (Contains(other, name)) return "\"" + name + "\" is " + otherUse;
    return "unknown " + std::string(kind) + " \"" + name + "\" (the controls have " + Listed(own) + ")";
}

// Succeeds when the number fills the whole text. from_chars skips no leading blanks, takes no plus
// sign and stops at the first character that does not fit, so "12x" fails on the pointer test, and
// a value too large for T fails on the error code.
template <class T>
bool Number(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// from_chars also reads "inf" and "nan" as floating-point values, so these are ruled out
// separately.
bool Finite(std::string_view text, float& out) { return Number(text, out) && std::isfinite(out); }

} // namespace

// ScriptPlayer::RunDue uses this to decide what to pass to the recorder. A new kind that writes
// the input state must be added to this list, or it falls to the default and is recorded as an
// action too.
bool ScriptAction::WritesInput() const {
    switch (kind) {
    case Kind::Axis:
    case Kind::Press:
    case Kind::Release:
    case Kind::Key:
    case Kind::Pointer:
    case Kind::Wheel: return true;
    default: return false;
    }
}

bool Script::Load(const std::string& path, const ScriptInputs& inputs, Script& out, std::string& error) {
    // The error_code overload reports trouble without throwing. A missing path gives false here
    // and is caught by the stream test below; folders are tested first because on some platforms
    // opening one as a stream succeeds.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path, inputs, out, error);
}

bool Script::Parse(const std::string& text, const std::string& name, const ScriptInputs& inputs, Script& out,
                   std::string& error) {
    // Both members are reset so that a Script used before keeps nothing from its earlier text.
    out.actions_.clear();
    out.stepsFrames_ = false;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++lineNo;
        std::string_view rest = Trim(raw);
        // A comment that takes the whole line must be caught here, because StripComment ignores a
        // `#` with no character before it.
        if (rest.empty() || rest.front() == '#') continue;
        // From here on `rest` and the words cut from it point into `raw`, which the next getline
        // overwrites. Whatever an action keeps must be copied into a std::string.
        rest = StripComment(rest);
        // Returns false so that a check can set the message and leave Parse in one statement.
        auto fail = [&](const std::string& message) {
            error = name + ":" + std::to_string(lineNo) + ": " + message;
            return false;
        };
        ScriptAction a;
        a.line = lineNo;
        std::string_view when = NextWord(rest);
        // The isfinite test is needed for NaN: it compares false both with `< 0` and with the
        // upper limit, so the range tests alone would let it in.
        if (!Number(when, a.at) || !std::isfinite(a.at) || a.at < 0 || a.at > RunnerOptions::kMaxSeconds)
            return fail("expected a time in seconds " + RunnerOptions::MaxSecondsText() + ", got \"" + std::string(when) + "\"");
        // Copied before the action word is split off, so the source text includes it.
        a.source = std::string(Trim(rest));
        std::string_view action = NextWord(rest);
        if (action.empty()) return fail("expected an action after the time");

        if (action == "call" || action == "print") {
            const bool isCall = action == "call";
            a.kind = isCall ? ScriptAction::Kind::Call : ScriptAction::Kind::Print;
            std::string_view target = NextWord(rest);
            // The split is at the first dot, with a character required on either side: `A.B.C`
            // means type `A` and member `B.C`, while `A.`, `.B` and `A` are refused.
            size_t dot = target.find('.');
            if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
                return fail(std::string("expected Type.") + (isCall ? "Method" : "field") + ", got \"" + std::string(target) + "\"");
            a.text = std::string(target);
            std::string typeName(target.substr(0, dot));
            std::string member(target.substr(dot + 1));
            a.type = engine::TypeRegistry::Get().Find(typeName);
            // The type must be a component because the player finds its target by asking game
            // objects for a component of this type.
            if (!a.type || !a.type->IsComponent()) return fail("unknown component type \"" + typeName + "\"");
            if (isCall) {
                a.method = a.type->FindMethod(member);
                if (!a.method) return fail(typeName + " has no method \"" + member + "\" callable by name");
                std::string_view arg = rest;
                // Drops one outer pair of quotes, so `5` and `"5"` are the same argument. The size
                // test keeps a lone quote from counting as both ends. `rest` itself is unchanged,
                // so `""` still counts as an argument for a method that takes none.
                if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
                switch (a.method->arg) {
                case engine::ArgKind::None:
                    if (!rest.empty()) return fail(a.text + " takes no argument");
                    break;
                case engine::ArgKind::Int: {
                    int v = 0;
                    if (!Number(arg, v)) return fail(a.text + " takes a whole number, got \"" + std::string(arg) + "\"");
                    a.arg = engine::MethodArg(v);
                    break;
                }
                case engine::ArgKind::Float: {
                    float v = 0;
                    if (!Finite(arg, v)) return fail(a.text + " takes a number, got \"" + std::string(arg) + "\"");
                    a.arg = engine::MethodArg(v);
                    break;
                }
                case engine::ArgKind::Bool:
                    if (arg != "true" && arg != "false")
                        return fail(a.text + " takes true or false, got \"" + std::string(arg) + "\"");
                    a.arg = engine::MethodArg(arg == "true");
                    break;
                case engine::ArgKind::String:
                    // All the remaining text is passed, inner spaces included, with or without
                    // quotes. When nothing follows the target, the method gets an empty string.
                    a.arg = engine::MethodArg(std::string(arg));
                    break;
                }
            } else {
                a.field = a.type->FindField(member);
                if (!a.field) return fail(typeName + " has no field \"" + member + "\"");
                if (!rest.empty()) return fail("print takes only Type.field");
            }
        } else if (action == "tap") {
            a.kind = ScriptAction::Kind::Tap;
            // The path is the rest of the line, so it may hold spaces without quotes; quotes would
            // become part of it. Whether such a button exists shows when the tap runs.
            a.text = std::string(rest);
            if (a.text.empty()) return fail("tap needs the path of a button");
        } else if (action == "axis") {
            a.kind = ScriptAction::Kind::Axis;
            std::string_view input, v;
            std::string why;
            if (!NextArg(rest, input, why)) return fail(why);
            v = NextWord(rest);
            // A name with spaces left unquoted ends up here: `axis Mouse X 0.5` gives the input
            // `Mouse` and the value `X`, which is no number, hence the hint in the message.
            if (input.empty() || !Finite(v, a.value) || !rest.empty())
                return fail("expected: axis NAME VALUE (a name with spaces in quotes: axis \"Mouse X\" 0.5)");
            a.text = std::string(input);
            why = CheckInput(a.text, "axis", inputs.axes, inputs.buttons, "a button: use press or release");
            if (!why.empty()) return fail(why);
            a.name = engine::InternName(a.text);
        } else if (action == "press" || action == "release") {
            a.kind = action == "press" ? ScriptAction::Kind::Press : ScriptAction::Kind::Release;
            std::string_view input;
            std::string why;
            if (!NextArg(rest, input, why)) return fail(why);
            if (input.empty() || !rest.empty()) return fail("expected: " + std::string(action) + " NAME");
            a.text = std::string(input);
            why = CheckInput(a.text, "button", inputs.buttons, inputs.axes, "an axis: use axis NAME VALUE");
            if (!why.empty()) return fail(why);
            a.name = engine::InternName(a.text);
        } else if (action == "key") {
            a.kind = ScriptAction::Kind::Key;
            std::string_view key;
            std::string why;
            if (!NextArg(rest, key, why)) return fail(why);
            std::string_view state = NextWord(rest);
            // The key name is not compared with a list, unlike buttons and axes, so a misspelled
            // one passes this check.
            if (key.empty() || (state != "down" && state != "up") || !rest.empty()) return fail("expected: key NAME down|up");
            a.text = std::string(key);
            a.name = engine::InternName(a.text);
            a.down = state == "down";
        } else if (action == "pointer") {
            a.kind = ScriptAction::Kind::Pointer;
            // These declarators are evaluated from left to right, which keeps the words in order.
            // A missing word comes out empty, so an empty state also means an empty button.
            std::string_view x = NextWord(rest), y = NextWord(rest), state = NextWord(rest), button = NextWord(rest);
            // The mouse button: left (the default, also a finger), right or middle.
            // Without a state the pointer only moves.
            a.button = button == "right" ? 1 : button == "middle" ? 2 : 0;
            a.moveOnly = state.empty();
            // An unknown button word was mapped to 0 above and is refused here by its text.
            // `pointer 10 20 right` fails as well, since `right` then stands where the state
            // belongs.
            if (!Finite(x, a.x) || !Finite(y, a.y) || (!a.moveOnly && state != "down" && state != "up") ||
                !rest.empty() || !(button.empty() || button == "left" || button == "right" || button == "middle"))
                return fail("expected: pointer X Y down|up [left|right|middle], or pointer X Y to move it");
            a.down = state == "down";
        } else if (action == "wheel") {
            a.kind = ScriptAction::Kind::Wheel;
            std::string_view steps = NextWord(rest);
            if (!Finite(steps, a.value) || a.value == 0.0f || !rest.empty())
                return fail("expected: wheel STEPS (a number other than 0, positive scrolls away from the user)");
        } else if (action == "screen") {
            a.kind = ScriptAction::Kind::Screen;
            std::string_view w = NextWord(rest), h = NextWord(rest);
            // Width and height are ints, so `640.5` fails: parsing stops at the dot. Both limits
            // are themselves allowed.
            if (!Number(w, a.width) || !Number(h, a.height) || !rest.empty() || a.width < 64 || a.height < 64 ||
                a.width > 8192 || a.height > 8192)
                return fail("expected: screen WIDTH HEIGHT (pixels, from 64 to 8192)");
        } else if (action == "frame") {
            a.kind = ScriptAction::Kind::Frame;
            std::string_view step = NextWord(rest);
            // A step of 0 is allowed. As with the action time, NaN would slip through the range
            // tests without isfinite.
            if (!Number(step, a.seconds) || !std::isfinite(a.seconds) || a.seconds < 0 || a.seconds > kMaxFrameSeconds ||
                !rest.empty())
                return fail("expected: frame SECONDS (the real time of the coming frame, from 0 to 1), got \"" +
                            std::string(step) + "\"");
            // One `frame` line is enough to mark the whole script as stepping its own frames.
            out.stepsFrames_ = true;
        } else if (action == "load") {
            a.kind = ScriptAction::Kind::Load;
            std::string_view scene;
            std::string why;
            if (!NextArg(rest, scene, why)) return fail(why);
            if (scene.empty() || !rest.empty()) return fail("expected: load SCENE");
            a.text = std::string(scene);
            // Without a known scene list the name is accepted as written, and a wrong one can fail
            // no earlier than when the load runs.
            if (inputs.scenesKnown && !Contains(inputs.scenes, a.text))
                return fail("unknown scene \"" + a.text + "\" (the content has " + Listed(inputs.scenes) + ")");
        } else if (action == "quit") {
            a.kind = ScriptAction::Kind::Quit;
            if (!rest.empty()) return fail("quit takes no argument");
        } else {
            return fail("unknown action \"" + std::string(action) +
                        "\" (expected call, tap, axis, press, release, key, pointer, wheel, screen, frame, print, load or quit)");
        }
        out.actions_.push_back(std::move(a));
    }
    std::stable_sort(out.actions_.begin(), out.actions_.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.at < r.at; });
    return true;
}

} // namespace app
