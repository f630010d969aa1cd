// `fps validate` on one content file of arbitrary bytes: the file is built the way
// validate builds it, then the game's own checks (the mission catalogue, levels,
// arenas, vehicles, weapons, spawners, stores, enemies, objectives, advertising) run
// over it. The first byte picks which file of a scratch copy of the shipped content
// the rest replaces (its value modulo the number of files), so that checks keyed to
// names (a level template, an arena, the catalogue) see it. Every problem must come
// back as an error line naming a file; an exception out of the checks (which would
// stop validate), a crash or a sanitizer report is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner/AppTypes.h"
#include "app/runner/ContentValidator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/registry/ContentError.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Target {
    bool scene;
    const char* name;
};
// "Fuzz" is a new file; the others replace shipped ones the checks look for by name.
constexpr Target kTargets[] = {{true, "Fuzz"},      {true, "Level_1"},         {false, "Fuzz"},
                               {false, "Mission_1"}, {false, "pluginMangers"}, {false, "Easy_TDM"}};
constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

struct Setup {
    FuzzScratch scratch{"validate"};
    std::string dir;
    Engine engine;
    std::vector<std::string> originals;  // each target file's shipped bytes (empty: none)

    Setup() {
        app::RegisterAppTypes();
        dir = scratch.Path("content");
        fs::copy(FPS_FUZZ_CONTENT_DIR, dir, fs::copy_options::recursive);
        ContentLibrary content(dir);
        for (const Target& t : kTargets) originals.push_back(FuzzScratch::ReadFile(File(content, t)));
    }
    static std::string File(const ContentLibrary& content, const Target& t) {
        return t.scene ? content.SceneFile(t.name) : content.TemplateFile(t.name);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "validate fault: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Setup& setup = TheSetup();
    const size_t which = data[0] % kTargetCount;
    const Target& target = kTargets[which];
    ContentLibrary content(setup.dir);
    const std::string file = Setup::File(content, target);
    FuzzScratch::WriteFile(file, data + 1, size - 1);
    const bool verbose = std::getenv("FPS_FUZZ_VERBOSE") != nullptr;
    auto named = [&](const std::string& message) {
        if (verbose) std::fprintf(stderr, "%s\n", message.c_str());
        if (message.rfind(setup.dir + "/", 0) != 0) Fault("an error without its file: " + message);
    };

    // As validate builds each file: a content error is reported, anything else too
    // (with the file's name), so only the message is checked here.
    try {
        const Template* t = target.scene ? content.FindScene(target.name) : content.FindTemplate(target.name);
        if (!t) Fault("the file just written is not found");
        ContentLoader loader(content, *t);
        for (GameObject* root : loader.Build()) Engine::Current().DiscardDetached(root);
    } catch (const ContentError& e) {
        named(e.what());
    } catch (const std::exception& e) {
        Fault(std::string("not a content error: ") + e.what());
    }

    const std::vector<std::string> scenes = target.scene ? std::vector<std::string>{target.name}
                                                         : std::vector<std::string>{};
    const std::vector<std::string> resources = target.scene ? std::vector<std::string>{}
                                                            : std::vector<std::string>{target.name};
    try {
        app::ContentValidator::CheckFiles(content, scenes, resources, named);
    } catch (const std::exception& e) {
        Fault(std::string("an exception out of the checks: ") + e.what());
    }

    const std::string& original = setup.originals[which];
    if (original.empty()) fs::remove(file);
    else FuzzScratch::WriteFile(file, original.data(), original.size());
    return 0;
}
