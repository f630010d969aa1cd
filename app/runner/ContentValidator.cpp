#include "app/runner/ContentValidator.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/desktop/DesktopFrontend.h"
#include "app/desktop/InputMapper.h"
#include "app/runner/AppTypes.h"
#include "app/runner/ArenaContentChecker.h"
#include "app/runner/AdsContentChecker.h"
#include "app/runner/LevelContentChecker.h"
#include "app/runner/SpawnerContentChecker.h"
#include "app/runner/VehicleContentChecker.h"
#include "app/runner/WeaponContentChecker.h"
#include "app/runner/EnemyContentChecker.h"
#include "app/runner/LevelContentChecker.h"
#include "app/runner/ObjectiveContentChecker.h"
#include "app/runner/Runner.h"
#include "app/runner/StoreContentChecker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/DeclaredName.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/Services.h"

namespace fs = std::filesystem;

namespace app {

using namespace engine;

namespace {

// Collects each distinct error once, in the order found.
class Report {
public:
    // Runs one check; an error in it is recorded, never thrown on. `file` names what
    // was being read for errors that do not name it themselves. False on an error.
    bool Check(const std::string& file, const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const ContentError& e) {
            Add(e.what());
        } catch (const std::exception& e) {
            Add(file + ": " + e.what());
        }
        return false;
    }
    void Add(const std::string& message) {
        if (std::find(errors_.begin(), errors_.end(), message) == errors_.end()) errors_.push_back(message);
    }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

std::vector<std::string> SoundNames(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir + "/sounds", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".wav") out.push_back(it->path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

void ContentValidator::CheckFiles(ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources,
                                  const std::function<void(const std::string&)>& error) {
    // Campaign levels: the catalogue's scenes, level templates and their waves.
    LevelContentChecker::Check(content, scenes, resources, error);
    // Deathmatch arenas: the match manager, spawn points, pool entries, names and board rows.
    ArenaContentChecker::Check(content, resources, error);
    // Enemy vehicles: a path driven to its firing point.
    VehicleContentChecker::Check(content, scenes, resources, error);
    // Weapon launchers: muzzle points, a projectile and a fire rate above 0.
    WeaponContentChecker::Check(content, scenes, resources, error);
    // Spawners with something to keep alive, waypoint paths with points.
    SpawnerContentChecker::Check(content, scenes, resources, error);
    // Stores: prices, and the weapons the store screens show and sell.
    StoreContentChecker::Check(content, scenes, resources, error);
    EnemyContentChecker::Check(content, scenes, resources, error);
    ObjectiveContentChecker::Check(content, scenes, resources, error);
    // Advertising: ad plans, promoted apps and the network ids.
    AdsContentChecker::Check(content, scenes, resources, error);
}

int ContentValidator::Validate(const std::string& dir, std::ostream& out, std::ostream& err) {
    RegisterAppTypes();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << dir << ": no such content folder\n";
        return 1;
    }
    if (!fs::exists(dir + "/settings.json", ec) || !fs::is_directory(dir + "/scenes", ec)) {
        err << dir << ": not a content folder (expected settings.json and a scenes folder)\n";
        return 1;
    }
    // The engine is only the home of the objects built here; it reads nothing from the
    // folder itself, so a broken settings.json cannot stop the other checks.
    Engine engine{EngineConfig{}};
    ContentLibrary content(dir);
    Report report;
    const std::string settingsFile = content.SettingsFile();

    report.Check(settingsFile, [&] {
        if (content.FirstScene().empty())
            report.Add(settingsFile + ": /firstScene: missing (the name of the scene the game starts with)");
    });
    report.Check(dir + "/sprites/sprites.json", [&] { content.FindSprite(""); });  // reads the whole list
    const std::string map = DesktopFrontend::InputMapPath(dir);
    report.Check(map, [&] {
        if (fs::exists(map, ec)) InputMapper::Load(map);
    });
    const std::vector<std::string> sounds = SoundNames(dir);
    for (const std::string& name : sounds) {
        const std::string file = dir + "/sounds/" + name + ".wav";
        report.Check(file, [&] {
            if (!content.FindClip(name)) report.Add(file + ": not a plain sound name");
        });
    }
    auto build = [&](const Template* t) {
        ContentLoader loader(content, *t);
        for (GameObject* root : loader.Build()) engine.DiscardDetached(root);
    };
    const std::vector<std::string> scenes = content.SceneNames();
    const std::vector<std::string> resources = content.ResourcePaths();
    for (const std::string& name : scenes)
        report.Check(content.SceneFile(name), [&] { build(content.FindScene(name)); });
    for (const std::string& path : resources)
        report.Check(content.TemplateFile(path), [&] { build(content.FindTemplate(path)); });

    CheckFiles(content, scenes, resources, [&](const std::string& e) { report.Add(e); });

    // What code looks up by name has to be there too.
    std::vector<const DeclaredName*> declared = DeclaredName::All();
    std::sort(declared.begin(), declared.end(), [](const DeclaredName* a, const DeclaredName* b) {
        return std::pair(a->kind(), a->name()) < std::pair(b->kind(), b->name());
    });
    for (const DeclaredName* d : declared) {
        const std::string name(d->name());
        std::string file;
        bool found = false;
        bool read = false;  // an unreadable file is reported as such, not as missing
        switch (d->kind()) {
        case DeclaredName::Kind::Sound:
            file = dir + "/sounds/" + name + ".wav";
            read = report.Check(file, [&] { found = content.FindClip(name) != nullptr; });
            break;
        case DeclaredName::Kind::Template:
            file = content.TemplateFile(name);
            read = report.Check(file, [&] { found = content.FindTemplate(name) != nullptr; });
            break;
        case DeclaredName::Kind::Scene:
            file = content.SceneFile(name);
            read = report.Check(file, [&] { found = content.FindScene(name) != nullptr; });
            break;
        }
        if (read && !found)
            report.Add(file + ": missing; " + d->declaredAt() + " needs the " + DeclaredName::KindName(d->kind()) +
                       " \"" + name + "\"");
    }

    for (const std::string& e : report.errors()) err << e << "\n";
    if (report.errors().empty())
        out << "content ok: " << scenes.size() << " scenes, " << resources.size() << " templates\n";
    return static_cast<int>(report.errors().size());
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
