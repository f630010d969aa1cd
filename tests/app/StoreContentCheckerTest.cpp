// `fps validate` on the stores: a copy of the shipped content with one breakage at a
// time reports it with the file and the JSON path.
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

// Breaks prices, weapon previews and a buy button in a copy of the shipped store files, one at a
// time, and expects one exact error for each. The two helpers reach into the parsed documents by
// fixed indexes, and the expected messages spell out the same places, so a change in the layout of
// the files touches both.
struct StoreContentCheckerTest : test::ContentCopyTest {
    StoreContentCheckerTest() : ContentCopyTest("fps_store_checks") {}
    // Returns a reference into the document, so writing to it changes the file being edited. On a
    // json that is not const, operator[] adds a missing key or array entry as null, so a wrong
    // index may alter the document instead of failing.
    static json& Inventory(json& d) { return d["objects"][0]["children"][3]["components"][0]; }
    static json& Store(json& d) { return d["objects"][0]["components"][1]; }
};

TEST_F(StoreContentCheckerTest, EachBrokenStoreIsOneErrorWithFileAndPath) {
    using Case = Breakage;
    const std::string resources = (content / "resources").string();
    const std::string plugins = resources + "/pluginMangers.json: /objects/0/children/";
    const std::string store = resources + "/PrefabUI/Menu/WeaponStore.json: /objects/0/";
    // The end of the message shared by the preview and the buy button; both are checked against
    // the weapons listed in pluginMangers.json.
    const std::string catalogue = "is not a weapon of the catalogue (" + resources + "/pluginMangers.json)";
    // In the short-list case, erase(7) removes the last of eight previews. Seven remain for eight
    // weapons, and the message has to name the one left out, "Minigun".
    const Case cases[] = {
        {"a weapon with a negative price",
         [&] { Edit("resources/pluginMangers.json", [](json& d) { Inventory(d)["AllWeapons"][2]["Price"] = -100; }); },
         plugins + "3/components/0/AllWeapons/2/Price: price -100 of \"MP5\" is below 0"},
        {"a grenade pack with a negative price",
         [&] { Edit("resources/pluginMangers.json", [](json& d) { Inventory(d)["GrenadePrice"] = -1; }); },
         plugins + "3/components/0/GrenadePrice: price -1 of the grenade pack is below 0"},
        {"a medikit pack with a negative price",
         [&] {
             // The medikit prices belong to child 2, not to the inventory in child 3, and are a
             // list, so the error path ends in the index of the pack.
             Edit("resources/pluginMangers.json", [](json& d) {
                 d["objects"][0]["children"][2]["components"][0]["mediKitItemPrice"][1] = -1000;
             });
         },
         plugins + "2/components/0/mediKitItemPrice/1: price -1000 of medikit pack 1 is below 0"},
        {"a preview weapon the inventory does not know",
         [&] {
             // The preview object is renamed along with its entry in AlWeapons. With only the
             // entry changed, the path would lead to no object; this way the name unknown to the
             // catalogue is the only thing wrong.
             Edit("resources/PrefabUI/Menu/WeaponStore.json", [](json& d) {
                 d["objects"][0]["children"][0]["children"][0]["children"][3]["name"] = "Laser";
                 Store(d)["AlWeapons"][3] = "WeaponStore/Preview/Turntable/Laser";
             });
         },
         store + "components/1/AlWeapons/3: preview \"Laser\" " + catalogue},
        {"a preview list shorter than the catalogue",
         [&] { Edit("resources/PrefabUI/Menu/WeaponStore.json", [](json& d) { Store(d)["AlWeapons"].erase(7); }); },
         store + "components/1/AlWeapons: 7 previews for 8 catalogue weapons; no preview of \"Minigun\""},
        {"a buy button of a weapon the inventory does not know",
         [&] {
             // Replaces the button's whole first call, because target, method and type must stay
             // valid for the argument alone to be at fault. The braced pairs become a JSON object.
             Edit("resources/PrefabUI/Menu/WeaponStore.json", [](json& d) {
                 d["objects"][0]["children"][8]["components"][3]["onClick"][0] = {
                     {"target", "WeaponStore"}, {"method", "PurchaseWeapon"}, {"type", "WeaponSelectionUI"}, {"arg", "Laser"}};
             });
         },
         store + "children/8/components/3/onClick/0/arg: PurchaseWeapon of \"Laser\" " + catalogue},
    };
    ExpectEachIsTheOneError(cases);
}

} // namespace
