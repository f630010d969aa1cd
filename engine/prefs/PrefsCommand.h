#pragma once
// The "fps prefs" tool: lists, reads and writes the preference store from the
// command line.
//   fps prefs list [--prefs PATH]
//   fps prefs get KEY [--prefs PATH]
//   fps prefs set KEY int|float|string VALUE [--prefs PATH]
// --prefs may appear anywhere; "--" ends option parsing (for values such as "--prefs").
// list and get only read: they create, move and change nothing. list prints
// KEY<TAB>TYPE<TAB>VALUE lines with tabs, newlines, carriage returns and backslashes
// in keys and values escaped (\t \n \r \\); get prints the value as it is.
// Exit codes: 0 success, 1 key absent, 2 bad usage or bad value, 3 the store cannot
// be used (the path is not a file, it is locked by another program, it cannot be read,
// or the value could not be saved).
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
