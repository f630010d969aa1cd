// fps: the game, its headless runner and its small tools.
#include <iostream>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayCommand.h"
#include "app/runner/ContentValidator.h"
#include "app/runner/Runner.h"
#include "engine/prefs/PrefsCommand.h"

// The first argument picks a tool, which gets the arguments after its own name and whose result
// becomes the exit code. Anything else is read as runner flags.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "validate")
        return app::ContentValidator::Command({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args[0] == "autoplay")
        return app::AutoplayCommand::Run({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args[0] == "prefs")
        return engine::PrefsCommand::Run({args.begin() + 1, args.end()}, std::cout, std::cerr);
    app::RunnerOptions options;
    std::string error;
    // Parsing comes before the help and version tests because it fills in the options they read. A
    // bad flag therefore ends with exit code 2 even when help was also asked for.
    if (!app::RunnerOptions::Parse(args, options, error)) {
        std::cerr << "fps: " << error << " (fps --help lists the flags)\n";
        return 2;
    }
    if (options.help) {
        std::cout << app::RunnerOptions::Help();
        return 0;
    }
    if (options.version) {
        std::cout << "fps " << FPS_VERSION << "\n";
        return 0;
    }
    return app::Runner(std::move(options)).Run();
}
