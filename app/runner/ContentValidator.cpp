#include "app/runner/ContentValidator.h"

#include <filesystem>

#include "app/desktop/DesktopFrontend.h"
#include "app/desktop/InputMapper.h"
#include "app/runner/AppTypes.h"
#include "app/runner/Runner.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/Services.h"

namespace app {

using namespace engine;

int ContentValidator::Validate(const std::string& dir, std::ostream& out, std::ostream& err) {
    RegisterAppTypes();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        err << dir << ": no such content folder\n";
        return 1;
    }
    EngineConfig config;
    config.contentDir = dir;
    Engine engine(config);
    ContentLibrary& content = engine.services().content;
    int failures = 0;
    auto check = [&](auto&& step) {
        try {
            step();
        } catch (const ContentError& e) {
            err << e.what() << "\n";
            ++failures;
        }
    };
    check([&] { content.settings(); });
    check([&] { content.FindSprite(""); });  // loads and checks the sprite list
    check([&] {
        std::string map = DesktopFrontend::InputMapPath(dir);
        if (std::filesystem::is_regular_file(map, ec)) InputMapper::Load(map);
    });
    auto build = [&](const Template* t) {
        ContentLoader loader(content, *t);
        for (GameObject* root : loader.Build()) engine.DiscardDetached(root);
    };
    std::vector<std::string> scenes = content.SceneNames();
    std::vector<std::string> resources = content.ResourcePaths();
    for (const std::string& name : scenes) check([&] { build(content.FindScene(name)); });
    for (const std::string& path : resources) check([&] { build(content.FindTemplate(path)); });
    std::string first = content.Setting("firstScene");
    if (!first.empty() && !content.FindScene(first)) {
        err << dir << "/settings.json: /firstScene: no scene \"" << first << "\"\n";
        ++failures;
    }
    if (failures == 0) out << "content ok: " << scenes.size() << " scenes, " << resources.size() << " templates\n";
    return failures;
}

int ContentValidator::Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string dir = Runner::DefaultContentDir();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) {
            dir = args[++i];
        } else {
            err << "usage: fps validate [--content DIR]\n";
            return 2;
        }
    }
    return Validate(dir, out, err) == 0 ? 0 : 1;
}

} // namespace app
