// `fps prefs` on arbitrary arguments (one per line of the input), inside a scratch
// folder that is both the working folder (while a command runs) and the data home,
// and with every '/' turned into '_' so no path leaves it. The exit code is one of the documented four,
// a usage error says what was wrong, and a string that `set` saved reads back
// unchanged through `get`.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsCommand.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;
using engine::PrefsCommand;

namespace {

FuzzScratch& Scratch() {
    static FuzzScratch scratch("prefs-command");
    static const bool home = setenv("XDG_DATA_HOME", scratch.dir().c_str(), 1) == 0;
    if (!home) std::abort();
    return scratch;
}

// Runs the command with the scratch folder as the working folder, then goes back
// (the fuzzer itself works with paths relative to where it was started).
int RunInScratch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const std::string home = fs::current_path().string();
    if (chdir(Scratch().dir().c_str()) != 0) std::abort();
    const int code = PrefsCommand::Run(args, out, err);
    if (chdir(home.c_str()) != 0) std::abort();
    return code;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScratch& scratch = Scratch();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch.dir(), ec)) fs::remove_all(e.path(), ec);

    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') args.emplace_back();
        else args.back().push_back(c == '/' ? '_' : c);
    }
    if (args.size() > 64) return 0;  // a command line, not a list
    std::ostringstream out, err;
    const int code = RunInScratch(args, out, err);
    if (code < 0 || code > 3) std::abort();
    if (code == 2 && err.str().empty()) std::abort();  // a usage error explains itself
    if (code == 0 && args.size() == 4 && args[0] == "set" && args[2] == "string") {
        std::ostringstream got, gotErr;
        if (RunInScratch({"get", "--", args[1]}, got, gotErr) != 0 || got.str() != args[3] + "\n") {
            std::fprintf(stderr, "'%s' was saved but reads back as '%s'\n", args[3].c_str(), got.str().c_str());
            std::abort();
        }
    }
    return 0;
}
