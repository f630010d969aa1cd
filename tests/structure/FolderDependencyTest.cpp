// Reads the source tree and checks which folders include which: the engine's folders
// depend one way (core at the bottom, engine/runtime on top), the layers only include
// downwards (app -> game -> kits -> engine), and the app's folders form no cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(FPS_TEST_FIXTURES) / ".." / "..";

struct Include {
    std::string file;    // "engine/core/Component.h"
    std::string target;  // "engine/registry/TypeInfo.h"
};

// Every quoted include of a project header in the sources under `top`.
std::vector<Include> IncludesUnder(const std::string& top) {
    static const std::regex line(R"re(^\s*#\s*include\s*"((engine|kits|game|app)/[^"]+)")re");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = fs::relative(entry.path(), kRoot).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        std::smatch m;
        while (std::getline(in, text))
            if (std::regex_search(text, m, line)) out.push_back({file, m[1]});
    }
    return out;
}

// "engine/core/Component.h" -> "engine/core"; a file directly in a layer is the layer.
std::string FolderOf(const std::string& path) {
    const size_t first = path.find('/');
    const size_t second = path.find('/', first + 1);
    return second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
}
std::string LayerOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Folder -> folder it includes -> one file that does it.
using Graph = std::map<std::string, std::map<std::string, std::string>>;

Graph FolderGraph(const std::vector<Include>& includes, const std::string& layer) {
    Graph g;
    for (const Include& inc : includes) {
        if (LayerOf(inc.target) != layer) continue;
        const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
        if (from != to) g[from].emplace(to, inc.file);
    }
    return g;
}

// The first cycle found, written "a -> b (file) -> a (file)"; empty when there is none.
std::string FindCycle(const Graph& g) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        auto it = g.find(node);
        if (it != g.end()) {
            for (const auto& [next, file] : it->second) {
                if (state[next] == 1) {
                    auto start = std::find(path.begin(), path.end(), next);
                    found = *start;
                    for (auto p = start; p != path.end(); ++p) {
                        const std::string& to = (p + 1 == path.end()) ? next : *(p + 1);
                        found += " -> " + to + " (" + g.at(*p).at(to) + ")";
                    }
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : g)
        if (state[node] == 0 && visit(node)) return found;
    return {};
}

} // namespace

TEST(FolderDependencyTest, FindsAndNamesACycle) {
    Graph g;
    g["engine/a"]["engine/b"] = "engine/a/A.h";
    g["engine/b"]["engine/c"] = "engine/b/B.cpp";
    g["engine/c"]["engine/a"] = "engine/c/C.h";
    g["engine/c"]["engine/d"] = "engine/c/C.cpp";
    EXPECT_EQ(FindCycle(g), "engine/a -> engine/b (engine/a/A.h) -> engine/c (engine/b/B.cpp) -> engine/a (engine/c/C.h)");
    g["engine/c"].erase("engine/a");
    EXPECT_EQ(FindCycle(g), "");
}

TEST(FolderDependencyTest, EngineFoldersIncludeEachOtherOneWay) {
    const std::vector<Include> includes = IncludesUnder("engine");
    ASSERT_GT(includes.size(), 100u) << "no sources found under " << kRoot;
    const Graph g = FolderGraph(includes, "engine");
    EXPECT_EQ(FindCycle(g), "") << "engine folders include each other in a cycle";
    // The core is the bottom and the runtime the top.
    const std::set<std::string> belowCore = {"engine/registry", "engine/format"};
    for (const auto& [to, file] : g.count("engine/core") ? g.at("engine/core") : std::map<std::string, std::string>{})
        EXPECT_TRUE(belowCore.count(to)) << file << " includes " << to << ", above the core";
    for (const auto& [from, edges] : g)
        EXPECT_FALSE(edges.count("engine/runtime")) << edges.at("engine/runtime") << " includes engine/runtime";
}

TEST(FolderDependencyTest, LayersIncludeOnlyDownwards) {
    const std::map<std::string, std::set<std::string>> allowed = {
        {"engine", {"engine"}},
        {"kits", {"engine", "kits"}},
        {"game", {"engine", "kits", "game"}},
        {"app", {"engine", "kits", "game", "app"}},
    };
    for (const auto& [layer, may] : allowed)
        for (const Include& inc : IncludesUnder(layer))
            EXPECT_TRUE(may.count(LayerOf(inc.target))) << inc.file << " includes " << inc.target;
}

// Kit and game code reach the engine through its facades; the services table is for
// the runtime itself, the app and tests.
TEST(FolderDependencyTest, KitsAndGameNeverIncludeTheRuntime) {
    for (const std::string layer : {"kits", "game"})
        for (const Include& inc : IncludesUnder(layer))
            EXPECT_NE(FolderOf(inc.target), "engine/runtime") << inc.file << " includes " << inc.target;
}

TEST(FolderDependencyTest, AppFoldersIncludeEachOtherOneWay) {
    const Graph g = FolderGraph(IncludesUnder("app"), "app");
    EXPECT_EQ(FindCycle(g), "") << "app folders include each other in a cycle";
}
