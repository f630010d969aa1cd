// The content files the game reads, on arbitrary bytes. The first byte picks the
// kind (its value modulo the number of kinds); the rest is the file, written into a
// scratch copy of the shipped content so that its includes, sprites and sounds
// resolve against real files:
//   0 a scene (scenes/Fuzz.json), built the way a scene load builds it
//   1 a template (resources/Fuzz.json), built the way an include builds it
//   2 settings.json, read through the first scene and a setting
//   3 sprites/sprites.json, read through a sprite lookup
//   4 data/input_map.json, read the way the runner loads the controls
// Bad content must fail with a ContentError that names the file it is about; any
// other exception, a crash or a sanitizer report is a fault. FPS_FUZZ_VERBOSE=1 prints
// each content error (to see what an input is refused for).
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/DesktopFrontend.h"
#include "app/desktop/InputMapper.h"
#include "app/runner/AppTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/registry/ContentError.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

enum Kind { kScene, kTemplate, kSettings, kSprites, kInputMap, kKinds };

struct Setup {
    FuzzScratch scratch{"content"};
    std::string dir;
    Engine engine;  // home of the detached objects a build makes
    // The shipped bytes of the files that kinds 2..4 replace, put back after each run.
    std::vector<std::pair<std::string, std::string>> originals;

    Setup() {
        app::RegisterAppTypes();
        dir = scratch.Path("content");
        fs::copy(FPS_FUZZ_CONTENT_DIR, dir, fs::copy_options::recursive);
        for (const char* f : {"settings.json", "sprites/sprites.json", "data/input_map.json"})
            originals.emplace_back(dir + "/" + f, FuzzScratch::ReadFile(dir + "/" + f));
    }
    void Restore() {
        for (const auto& [path, text] : originals)
            FuzzScratch::WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BuildAndDiscard(ContentLibrary& content, const Template* t) {
    if (!t) std::abort();  // the file was just written
    ContentLoader loader(content, *t);
    for (GameObject* root : loader.Build()) Engine::Current().DiscardDetached(root);
}

void Run(Kind kind, const std::string& dir) {
    ContentLibrary content(dir);
    switch (kind) {
    case kScene:
        BuildAndDiscard(content, content.FindScene("Fuzz"));
        break;
    case kTemplate:
        BuildAndDiscard(content, content.FindTemplate("Fuzz"));
        break;
    case kSettings:
        content.FirstScene();
        content.Setting("packageName");
        break;
    case kSprites:
        content.FindSprite("Victory");
        break;
    case kInputMap: {
        bool fromFile = false;
        app::InputMapper controls = app::DesktopFrontend::LoadControls(dir, fromFile);
        if (!fromFile) std::abort();
        controls.ButtonNames();
        controls.AxisNames();
        break;
    }
    case kKinds:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Setup& setup = TheSetup();
    const Kind kind = static_cast<Kind>(data[0] % kKinds);
    static const char* const kFiles[kKinds] = {"scenes/Fuzz.json", "resources/Fuzz.json", "settings.json",
                                               "sprites/sprites.json", "data/input_map.json"};
    const std::string file = setup.dir + "/" + kFiles[kind];
    FuzzScratch::WriteFile(file, data + 1, size - 1);
    try {
        Run(kind, setup.dir);
    } catch (const ContentError& e) {
        // Every message names the file it is about (the fuzzed one, or a shipped
        // template it includes), then where in it and what was expected.
        const std::string what = e.what();
        if (std::getenv("FPS_FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", what.c_str());
        if (what.rfind(setup.dir + "/", 0) != 0) {
            std::fprintf(stderr, "content error without its file: %s\n", what.c_str());
            std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a content error: %s\n", e.what());
        std::abort();
    }
    if (kind >= kSettings) setup.Restore();
    return 0;
}
