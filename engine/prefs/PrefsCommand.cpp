/*
 * Runs one preference command: it splits the arguments into words and a store path, then lists,
 * reads or sets values through a PrefStore that lives just for that command. Results go to out,
 * while complaints and the store's own messages go to err, so output can be piped. Words are
 * checked before the store is opened, so a mistyped command creates or moves no file. The reading
 * commands open the store read-only; set alone opens it for writing.
 */
#include "engine/prefs/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/prefs/PrefStore.h"

namespace engine {

namespace {

// Exit codes. kAbsent is kept for a get whose key does not exist, so a script can tell that from
// kUnavailable, where the store could not be read or the value was not saved.
constexpr int kOk = 0;
constexpr int kAbsent = 1;
constexpr int kUsage = 2;
constexpr int kUnavailable = 3;

// from_chars does not take a leading '+', people do.
std::string_view StripPlus(std::string_view text) {
    // "+5" becomes "5". A sign after the plus blocks the strip, otherwise "+-5" would pass as -5;
    // a lone "+" stays and fails to parse.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

std::optional<int32_t> ParseInt(std::string_view text) {
    text = StripPlus(text);
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" stops at 'a' and is rejected, and 2147483648 fails
    // as out of range.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = StripPlus(text);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan" without an error, hence the extra finiteness test.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int UsageError(std::ostream& err, const std::string& problem) {
    err << "fps prefs: " << problem << '\n';
    PrefsCommand::PrintUsage(err);
    return kUsage;
}

// Sends the store's messages to err.
void ReportTo(PrefStore& store, std::ostream& err) {
    // Holds err by reference, so err must outlive the store. Call this before opening, or messages
    // from the open miss err.
    store.SetMessageSink([&err](const std::string& message) { err << "fps prefs: " << message << '\n'; });
}

// Writes text with tabs, newlines, carriage returns and backslashes escaped, so that
// every entry stays one line of three tab-separated fields.
void WriteEscaped(std::ostream& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\t': out << "\\t"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        // Without this, a backslash followed by 't' in a value would print the same as a real tab.
        case '\\': out << "\\\\"; break;
        default: out << c;
        }
    }
}

} // namespace

void PrefsCommand::PrintUsage(std::ostream& os) {
    os << "usage: fps prefs list [--prefs PATH]\n"
          "       fps prefs get KEY [--prefs PATH]\n"
          "       fps prefs set KEY int|float|string VALUE [--prefs PATH]\n";
}

int PrefsCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> prefsPath;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            words.push_back(arg);
        } else if (arg == "--") {
            // Later arguments are plain words, so "set name string -- --prefs" stores the text
            // "--prefs".
            optionsEnded = true;
        } else if (arg == "--prefs" || arg.rfind("--prefs=", 0) == 0) {
            std::string path;
            if (arg == "--prefs") {
                if (i + 1 >= args.size()) return UsageError(err, "--prefs needs a path");
                path = args[++i];
            } else {
                // 8 is the length of "--prefs=".
                path = arg.substr(8);
            }
            if (path.empty()) return UsageError(err, "--prefs needs a non-empty path");
            if (prefsPath) return UsageError(err, "--prefs given more than once");
            prefsPath = path;
        } else {
            // Other dashed arguments are words too, which lets "-5" be given as a value without
            // "--".
            words.push_back(arg);
        }
    }
    if (words.empty()) return UsageError(err, "missing command");
    const std::string& command = words[0];
    const std::string path = prefsPath ? *prefsPath : PrefStore::DefaultPath();

    if (command == "help" && words.size() == 1) {
        PrintUsage(out);
        return kOk;
    }

    if (command == "list") {
        if (words.size() != 1) return UsageError(err, "list takes no arguments");
        PrefStore store;
        ReportTo(store, err);
        if (!store.OpenReadOnly(path)) return kUnavailable;
        const std::vector<PrefEntry> entries = store.List();
        // A read can fail after a successful open. Checking before the loop keeps a failed listing
        // from passing as an empty one; a missing file does list as empty, with kOk.
        if (store.problem() != PrefProblem::None) return kUnavailable;
        for (const PrefEntry& entry : entries) {
            WriteEscaped(out, entry.key);
            out << '\t' << PrefStore::TypeName(entry.type) << '\t';
            WriteEscaped(out, entry.text);
            out << '\n';
        }
        return kOk;
    }

    if (command == "get") {
        if (words.size() != 2) return UsageError(err, words.size() < 2 ? "get needs a KEY" : "too many arguments to get");
        PrefStore store;
        ReportTo(store, err);
        if (!store.OpenReadOnly(path)) return kUnavailable;
        std::optional<PrefEntry> entry = store.Find(words[1]);
        // Must come before the absent test, since a failed read would otherwise be reported as a
        // missing key.
        if (store.problem() != PrefProblem::None) return kUnavailable;
        if (!entry) {
            err << "fps prefs: no preference '" << words[1] << "' in " << path << '\n';
            return kAbsent;
        }
        // Printed verbatim, unlike list, so a string holding newlines spans several lines.
        out << entry->text << '\n';
        return kOk;
    }

    if (command == "set") {
        if (words.size() != 4)
            return UsageError(err, words.size() < 4 ? "set needs KEY, TYPE and VALUE" : "too many arguments to set");
        const std::string& key = words[1];
        const std::string& value = words[3];
        if (!PrefStore::IsValidKey(key)) {
            err << "fps prefs: invalid key '" << key << "': keys must be non-empty without control characters\n";
            return kUsage;
        }
        std::optional<PrefType> type = PrefStore::ParseType(words[2]);
        if (!type) {
            err << "fps prefs: unknown type '" << words[2] << "' (expected int, float or string)\n";
            return kUsage;
        }
        std::optional<int32_t> intValue;
        std::optional<float> floatValue;
        // Parses inside the condition, for the matching type only. The switch below dereferences
        // the optional on the strength of this check.
        if (*type == PrefType::Int && !(intValue = ParseInt(value))) {
            err << "fps prefs: '" << value << "' is not an int (a whole number from -2147483648 to 2147483647)\n";
            return kUsage;
        }
        if (*type == PrefType::Float && !(floatValue = ParseFloat(value))) {
            err << "fps prefs: '" << value << "' is not a finite float\n";
            return kUsage;
        }

        PrefStore store;
        ReportTo(store, err);
        bool saved = store.Open(path);
        // When the file is locked, Open returns false and the store is Pending; a set would then
        // live in memory and vanish with the store, so it is not tried.
        if (saved) {
            switch (*type) {
            case PrefType::Int: saved = store.SetInt(key, *intValue); break;
            case PrefType::Float: saved = store.SetFloat(key, *floatValue); break;
            case PrefType::String: saved = store.SetString(key, value); break;
            }
        }
        if (!saved) {
            err << "fps prefs: '" << key << "' was not saved to " << path << '\n';
            return kUnavailable;
        }
        return kOk;
    }

    return UsageError(err, "unknown command '" + command + "'");
}

} // namespace engine
