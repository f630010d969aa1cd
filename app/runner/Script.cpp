/*
 * Turns a script's text into a list of timed actions, checking each line against the type registry
 * on the way. Load reads the file and hands its text to Parse, which takes every line apart with
 * NextWord, fills one ScriptAction per line and sorts the list by time at the end. The first bad
 * line ends parsing with false and a message; out then holds the unsorted actions before it, so
 * use it only after true. The type, method and field pointers in an action are borrowed from the
 * registry, not owned.
 */
#include "app/runner/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/registry/TypeInfo.h"
#include "engine/registry/TypeRegistry.h"

namespace app {

namespace {

// '\r' counts as blank because Load opens the file in binary mode, where the lines of a CRLF file
// still end in it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the next whitespace-separated word.
std::string_view NextWord(std::string_view& rest) {
    // From "2.5 tap Menu/Play Now" the word is "2.5" and rest becomes "tap Menu/Play Now". With
    // nothing left the word is empty, which is how Parse notices a missing argument. Both are
    // views into the caller's line, so anything kept past that line must be copied.
    rest = Trim(rest);
    size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
    return word;
}

// Succeeds only when the number uses up the whole text: "12" reads as an int, while "12s", "1.5"
// and an empty text fail.
template <class T>
bool Number(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan", which are refused here so that they cannot reach an
// axis, a pointer position or a float argument.
bool Finite(std::string_view text, float& out) { return Number(text, out) && std::isfinite(out); }

} // namespace

bool Script::Load(const std::string& path, Script& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // An empty file gives an empty text, which Parse accepts as a script without actions.
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path, out, error);
}

bool Script::Parse(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out.actions_.clear();
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        std::string_view rest = Trim(raw);
        if (rest.empty() || rest.front() == '#') continue;
        auto fail = [&](const std::string& message) {
            error = name + ":" + std::to_string(lineNo) + ": " + message;
            return false;
        };
        ScriptAction a;
        a.line = lineNo;
        std::string_view when = NextWord(rest);
        // Written as !(at >= 0) because every comparison with NaN is false; this form refuses NaN
        // along with negative times.
        if (!Number(when, a.at) || !(a.at >= 0) || !std::isfinite(a.at))
            return fail("expected a time in seconds, got \"" + std::string(when) + "\"");
        std::string_view action = NextWord(rest);
        if (action.empty()) return fail("expected an action after the time");

        if (action == "call" || action == "print") {
            const bool isCall = action == "call";
            a.kind = isCall ? ScriptAction::Kind::Call : ScriptAction::Kind::Print;
            std::string_view target = NextWord(rest);
            // Splits at the first dot, so "A.b.c" means type "A" and member "b.c". A dot at either
            // end would leave one of the two names empty and is refused.
            size_t dot = target.find('.');
            if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
                return fail(std::string("expected Type.") + (isCall ? "Method" : "field") + ", got \"" + std::string(target) + "\"");
            a.text = std::string(target);
            std::string typeName(target.substr(0, dot));
            std::string member(target.substr(dot + 1));
            a.type = engine::TypeRegistry::Get().Find(typeName);
            if (!a.type || !a.type->IsComponent()) return fail("unknown component type \"" + typeName + "\"");
            if (isCall) {
                a.method = a.type->FindMethod(member);
                if (!a.method) return fail(typeName + " has no method \"" + member + "\" callable by name");
                std::string_view arg = rest;
                // One pair of enclosing quotes is dropped, which lets a string argument keep
                // spaces at its ends. The size test keeps a lone quote from counting as both the
                // opening and the closing one.
                if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
                switch (a.method->arg) {
                case engine::ArgKind::None:
                    // Tests rest, not arg: a written "" becomes an empty arg but is still an
                    // argument.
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
                    // Takes the whole remainder, spaces included; with nothing written the method
                    // gets an empty string.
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
            // The path is the whole rest of the line rather than one word, so object names in it
            // may contain spaces.
            a.text = std::string(rest);
            if (a.text.empty()) return fail("tap needs the path of a button");
        } else if (action == "axis") {
            a.kind = ScriptAction::Kind::Axis;
            a.text = std::string(NextWord(rest));
            std::string_view v = NextWord(rest);
            // Both words are taken before this test, so a rest that is not empty means there was
            // something extra after the value.
            if (a.text.empty() || !Finite(v, a.value) || !rest.empty()) return fail("expected: axis NAME VALUE");
        } else if (action == "press" || action == "release") {
            a.kind = action == "press" ? ScriptAction::Kind::Press : ScriptAction::Kind::Release;
            a.text = std::string(NextWord(rest));
            if (a.text.empty() || !rest.empty()) return fail("expected: " + std::string(action) + " NAME");
        } else if (action == "key") {
            a.kind = ScriptAction::Kind::Key;
            a.text = std::string(NextWord(rest));
            std::string_view state = NextWord(rest);
            if (a.text.empty() || (state != "down" && state != "up") || !rest.empty()) return fail("expected: key NAME down|up");
            a.down = state == "down";
        } else if (action == "pointer") {
            a.kind = ScriptAction::Kind::Pointer;
            // Declarators are evaluated from left to right, so the three words come off the line
            // in the order x, y, state.
            std::string_view x = NextWord(rest), y = NextWord(rest), state = NextWord(rest);
            if (!Finite(x, a.x) || !Finite(y, a.y) || (state != "down" && state != "up") || !rest.empty())
                return fail("expected: pointer X Y down|up");
            a.down = state == "down";
        } else if (action == "quit") {
            a.kind = ScriptAction::Kind::Quit;
            if (!rest.empty()) return fail("quit takes no argument");
        } else {
            return fail("unknown action \"" + std::string(action) +
                        "\" (expected call, tap, axis, press, release, key, pointer, print or quit)");
        }
        out.actions_.push_back(std::move(a));
    }
    // Lines may be written in any time order. The stable sort keeps actions with equal times in
    // file order, so a press written above a release at 2.0 stays first. LastTime relies on this
    // order, since it reads the last element.
    std::stable_sort(out.actions_.begin(), out.actions_.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.at < r.at; });
    return true;
}

} // namespace app
