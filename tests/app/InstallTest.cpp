// `cmake --install` into a scratch prefix: the executable, the content, the
// desktop entry and the icon land in the usual places, and the installed game
// plays and validates its own content without --content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Unsets a variable for the processes a test starts, and puts it back.
class UnsetEnv {
public:
    explicit UnsetEnv(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        unsetenv(name);
    }
    ~UnsetEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(Install, InstalledGameFindsItsContentWithoutBeingTold) {
    test::TempDir prefix("fps_install");
    auto r = test::RunProcess(FPS_CMAKE_COMMAND, {"--install", FPS_BUILD_DIR, "--prefix", prefix.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const fs::path fps = prefix.path / "bin" / "fps";
    const fs::path content = prefix.path / "share" / "fps" / "content";
    EXPECT_TRUE(fs::is_regular_file(fps));
    EXPECT_TRUE(fs::is_regular_file(content / "settings.json"));
    const std::string entry = Read(prefix.path / "share" / "applications" / "fps.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    for (const char* line : {"\nType=Application\n", "\nExec=fps\n", "\nIcon=fps\n", "\nCategories=Game;"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    const std::string icon = Read(prefix.path / "share" / "icons" / "hicolor" / "scalable" / "apps" / "fps.svg");
    EXPECT_NE(icon.find("<svg"), std::string::npos);

    // Started from another folder, with the build tree's content still in place:
    // a scene added to the installed copy only is found, so that copy is read.
    UnsetEnv unset("FPS_CONTENT_DIR");
    fs::copy_file(content / "scenes" / "Demo.json", content / "scenes" / "InstalledOnly.json");
    const std::string prefs = (prefix.path / "prefs.sqlite").string();
    r = test::RunProcess(fps.string(), {"--headless", "--scene", "InstalledOnly", "--frames", "3", "--prefs", prefs});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = test::RunProcess(fps.string(), {"validate"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("content ok"), std::string::npos) << r.out;
}
