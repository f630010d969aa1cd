#pragma once
// Shared pieces of the kit tests: an engine that writes its trace to a scratch
// folder (so log lines can be read back), with an optional scratch content folder;
// loading a content document in code; and a component that records the calls
// content binds to it.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "kits/KitTypes.h"

namespace kittest {

class Receiver : public engine::Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Take(int v) { calls.push_back("Take " + std::to_string(v)); }
    void Hold(bool v) { calls.push_back(v ? "Hold true" : "Hold false"); }
    void Amount(float v) { calls.push_back("Amount " + std::to_string(static_cast<int>(v))); }
    static void Reflect(engine::TypeBuilder<Receiver>& t) {
        t.Method("Ping", &Receiver::Ping)
            .Method("Take", &Receiver::Take)
            .Method("Hold", &Receiver::Hold)
            .Method("Amount", &Receiver::Amount);
    }
};

inline void RegisterTypes() {
    engine::RegisterUiTypes();
    kits::RegisterTouchKitTypes();
    kits::RegisterTweenKitTypes();
    kits::RegisterPathKitTypes();
    kits::RegisterPoolKitTypes();
    kits::RegisterScrollerKitTypes();
    engine::TypeRegistry::Get().Register<Receiver>("KitReceiver");
}

struct KitEngine {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::unique_ptr<engine::Template>> files;

    // `content` maps paths under a scratch content folder ("resources/Soldier.json")
    // to their text; with none the engine has no content folder.
    explicit KitEngine(const std::map<std::string, std::string>& content = {}) {
        RegisterTypes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (std::string("fps_kits_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::EngineConfig cfg;
        for (const auto& [path, text] : content) {
            const std::filesystem::path file = dir / "content" / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
            cfg.contentDir = (dir / "content").string();
        }
        cfg.tracePath = (dir / "trace.jsonl").string();
        engine = std::make_unique<engine::Engine>(cfg);
    }
    ~KitEngine() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }

    // Builds a scene document's objects and attaches them (their lifecycle runs).
    // Bad content throws a ContentError naming "kit_test.json".
    std::vector<engine::GameObject*> Load(const nlohmann::json& doc) {
        files.push_back(std::make_unique<engine::Template>("kit_test", "kit_test.json", doc, true));
        engine::ContentLoader loader(engine->services().content, *files.back());
        std::vector<engine::GameObject*> roots = loader.Build();
        for (engine::GameObject* root : roots) engine->Attach(*root, nullptr);
        return roots;
    }

    // Texts of the log lines written so far (info, warning and error).
    std::vector<std::string> LogLines() const {
        std::vector<std::string> out;
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("event", "") == "log") out.push_back(j.value("text", ""));
        }
        return out;
    }
};

} // namespace kittest
