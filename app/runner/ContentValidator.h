#pragma once
// `fps validate`: loads every content file (settings, sprites, input map, sounds,
// every scene and template with all their references) without running anything, and
// checks that the first scene and every sound, template and scene that code declares
// it looks up by name (DeclaredName) exist.
#include <ostream>
#include <string>
#include <vector>

namespace app {

class ContentValidator {
public:
    // Returns the number of errors found; each is one line on `err`.
    static int Validate(const std::string& contentDir, std::ostream& out, std::ostream& err);
    // The `fps validate [--content DIR]` command; returns the exit code.
    static int Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

} // namespace app
