// `fps validate` on weapon launchers: a copy of the shipped content where a launcher
// loses its muzzle points or its projectile, or gets a fire rate of 0 or below, reports
// each with the file and the JSON path of the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ContentCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kTruck = "resources/Enemies/ArmedTruck.json";
const char* const kGunAt = "/objects/0/children/3/children/1/components/0";  // the truck's gun

struct WeaponContentCheckerTest : test::ContentCopyTest {
    WeaponContentCheckerTest() : ContentCopyTest("fps_weapon_checks") {}

    // Changes the truck gun's launcher.
    void EditGun(const std::function<void(json&)>& change) {
        Edit(kTruck, [&](json& doc) {
            json& launcher = doc["objects"][0]["children"][3]["children"][1]["components"][0];
            ASSERT_EQ(launcher.value("type", std::string()), "WS_WeaponLauncher");
            change(launcher);
        });
    }
};

TEST_F(WeaponContentCheckerTest, EachBadLauncherSettingIsOneErrorWithFileAndPath) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {"no muzzle list", [](json& l) { l.erase("MissileOuter"); }, "/MissileOuter: the launcher on \"Gun\" has no muzzle points"},
        {"empty muzzle list", [](json& l) { l["MissileOuter"] = json::array(); },
         "/MissileOuter: the launcher on \"Gun\" has no muzzle points"},
        {"no projectile", [](json& l) { l.erase("Missile"); },
         "/Missile: the launcher on \"Gun\" has no projectile template: it would fire nothing"},
        {"zero fire rate", [](json& l) { l["FireRate"] = 0; }, "/FireRate: the launcher on \"Gun\" needs a fire rate above 0"},
        {"negative fire rate", [](json& l) { l["FireRate"] = -0.5; },
         "/FireRate: the launcher on \"Gun\" needs a fire rate above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recopy();
        EditGun(c.breakIt);
        const test::ProcessResult r = Validate();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, (content / kTruck).string() + ": " + kGunAt + c.message + "\n");
    }
}

TEST_F(WeaponContentCheckerTest, TheShippedLaunchersPass) {
    Recopy();
    const test::ProcessResult r = Validate();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("launcher"), std::string::npos) << r.err;
}

} // namespace
