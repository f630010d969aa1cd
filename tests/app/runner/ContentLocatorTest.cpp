// Where a game started without --content reads its content: an installed
// layout next to the executable, FPS_CONTENT_DIR, else the build tree's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/runner/ContentLocator.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using app::ContentLocator;

TEST(ContentLocator, InstalledLayoutBeforeTheBuildTreeAndTheVariableBeforeBoth) {
    test::TempDir tree("fps_locator");
    const fs::path prefix = tree.path / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "fps" / "content");
    std::ofstream(prefix / "bin" / "fps") << "";
    const std::string installed = (prefix / "share" / "fps" / "content").string();
    const std::string exe = (prefix / "bin" / "fps").string();

    EXPECT_EQ(ContentLocator::Installed(exe), installed);
    EXPECT_EQ(ContentLocator::Find(exe, nullptr), installed);
    EXPECT_EQ(ContentLocator::Find(exe, ""), installed) << "an empty variable counts as unset";
    EXPECT_EQ(ContentLocator::Find(exe, "/elsewhere"), "/elsewhere");

    // An executable outside an installed layout (the build tree), or a layout
    // whose content is not a folder, falls back to the build tree's content.
    fs::create_directories(tree.path / "build");
    std::ofstream(tree.path / "build" / "share") << "";
    const std::string loose = (tree.path / "build" / "fps").string();
    EXPECT_EQ(ContentLocator::Installed(loose), "");
    EXPECT_EQ(ContentLocator::Find(loose, nullptr), FPS_DEFAULT_CONTENT_DIR);
    fs::remove_all(prefix / "share" / "fps" / "content");
    std::ofstream(prefix / "share" / "fps" / "content") << "not a folder";
    EXPECT_EQ(ContentLocator::Find(exe, nullptr), FPS_DEFAULT_CONTENT_DIR);
    EXPECT_EQ(ContentLocator::Find("", nullptr), FPS_DEFAULT_CONTENT_DIR);
}
