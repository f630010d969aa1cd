#pragma once
// The "fps prefs" tool: lists, reads and writes the preference store from the
// command line.
//   fps prefs list [--prefs PATH]
//   fps prefs get KEY [--prefs PATH]
//   fps prefs set KEY int|float|string VALUE [--prefs PATH]
// --prefs may appear anywhere; "--" ends option parsing (for values such as "--prefs").
// Exit codes: 0 success, 1 key absent or value not saved, 2 bad usage or bad value.
#include <ostream>
#include <string>
#include <vector>

namespace engine {

class PrefsCommand {
public:
    // args are the words after "fps prefs".
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    static void PrintUsage(std::ostream& os);
};

} // namespace engine
