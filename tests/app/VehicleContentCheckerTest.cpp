// `fps validate` on enemy vehicles: a copy of the shipped content where a vehicle's
// path loses its firing-point event reports it with the file and the JSON path, in a
// level template and in a scene; vehicle templates without a path pass.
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

struct VehicleContentCheckerTest : test::ContentCopyTest {
    VehicleContentCheckerTest() : ContentCopyTest("fps_vehicle_checks") {}

    // Finds the object named `name` under `object` and returns its JSON path ("" if none).
    static std::string Find(json& object, const std::string& name, const std::string& at, json** found) {
        if (object.value("name", std::string()) == name) {
            *found = &object;
            return at;
        }
        if (object.contains("children"))
            for (size_t i = 0; i < object["children"].size(); ++i) {
                const std::string p = Find(object["children"][i], name, at + "/children/" + std::to_string(i), found);
                if (!p.empty()) return p;
            }
        return "";
    }

    // Edits the object `name` of a file; returns its JSON path.
    std::string Edit(const std::string& file, const std::string& name, const std::function<void(json&)>& change) {
        std::string at;
        ContentCopyTest::Edit(file, [&](json& doc) {
            json* object = nullptr;
            for (size_t i = 0; i < doc["objects"].size() && !object; ++i)
                at = Find(doc["objects"][i], name, "/objects/" + std::to_string(i), &object);
            EXPECT_NE(object, nullptr) << name;
            if (object) change(*object);
        });
        return at;
    }

};

const std::string kMessage = "\" drives a path without its firing-point event (a waypoint event calling "
                             "VahicleReachedToPointOfFire): it would never fire";

TEST_F(VehicleContentCheckerTest, AVehiclePathWithoutItsFiringPointEventIsOneErrorWithFileAndPath) {
    struct Case {
        const char* file;
        const char* vehicle;
        std::function<void(json&)> breakIt;
    };
    const Case cases[] = {
        {"resources/Mission_5.json", "Truck_3", [](json& o) { o["components"][0].erase("events"); }},
        {"resources/Mission_5.json", "Truck_1",
         [](json& o) { o["components"][0]["events"][0]["calls"][0]["method"] = "StartMove"; }},
        {"scenes/Bonus_2.json", "Truck_2", [](json& o) { o["components"][0]["events"] = json::array(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        Recopy();
        const std::string at = Edit(c.file, c.vehicle, c.breakIt);
        const test::ProcessResult r = Validate();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, (content / c.file).string() + ": " + at + "/components/0: the vehicle \"" + c.vehicle +
                             kMessage + "\n");
    }
}

TEST_F(VehicleContentCheckerTest, AVehicleWhosePathComesFromItsTemplateIsReportedAtTheObject) {
    // The truck template brings points of its own and no event; a truck of the level
    // built from it as it is (no components of its own) drives them without firing.
    const std::string tmpl = Edit("resources/Enemies/ArmedTruck.json", "ArmedTruck", [](json& o) {
        o["components"][2]["points"] = json::array({json::array({0, 0, 0}), json::array({0, 0, 10})});
    });
    const std::string truck = Edit("resources/Mission_5.json", "Truck_4", [](json& o) { o.erase("components"); });
    const test::ProcessResult r = Validate();
    EXPECT_EQ(r.exitCode, 1);
    const std::string inTemplate = (content / "resources/Enemies/ArmedTruck.json").string() + ": " + tmpl +
                                   "/components/2: the vehicle \"ArmedTruck" + kMessage + "\n";
    const std::string inLevel = (content / "resources/Mission_5.json").string() + ": " + truck +
                                ": the vehicle \"Truck_4" + kMessage + "\n";
    EXPECT_NE(r.err.find(inTemplate), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(inLevel), std::string::npos) << r.err;
    EXPECT_EQ(r.err.size(), inTemplate.size() + inLevel.size()) << r.err;
}

} // namespace
