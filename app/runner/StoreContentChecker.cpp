/*
 * Checks store prices and holds the weapons that store screens offer against the weapon catalogue,
 * in two passes over the same files. The first pass reports negative prices and gathers the
 * catalogue's weapon names; the second compares previews and buy or equip buttons with those
 * names. The passes cannot be merged, because a screen may be in a file that comes before the one
 * with the catalogue.
 */
#include "app/runner/StoreContentChecker.h"

#include <set>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kInventoryType = "WeaponsStoreController";
const char* const kWalletType = "StoreManager";
const char* const kStoreType = "WeaponUIController";
const char* const kSelectionType = "WeaponSelectionUI";

// Filled by CheckStorePrices over all files and only read afterwards. The set answers lookups,
// while the vector holds the same names once each in the order they were met.
struct StoreCatalogue {
    std::set<std::string> names;
    std::vector<std::string> ordered;  // first appearance order, for messages
    std::string file;                  // where the catalogue was found first
};

// The what text is the item's name for the message and where is the JSON path of the record
// holding the key.
void CheckStorePrice(const json& record, const char* key, const std::string& where, const std::string& what,
                const StoreContentChecker::Sink& error) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return;  // the field's own check reports other kinds
    const long long price = it->get<long long>();
    if (price < 0) error(where + "/" + key + ": price " + std::to_string(price) + " of " + what + " is below 0");
}

void CheckStorePrices(const engine::Template& file, StoreCatalogue& catalogue, const StoreContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, kInventoryType, [&](const json& c, const std::string& at) {
        const std::string where = file.file() + ": " + at;
        if (auto weapons = c.find("AllWeapons"); weapons != c.end() && weapons->is_array())
            for (size_t i = 0; i < weapons->size(); ++i) {
                const json& w = (*weapons)[i];
                if (!w.is_object()) continue;
                const std::string name = ComponentWalker::Text(w, "WeaponName");
                CheckStorePrice(w, "Price", where + "/AllWeapons/" + std::to_string(i), "\"" + name + "\"", error);
                // insert reports true only for a new name, so a weapon listed in two files enters
                // ordered once. Records without a name get their price checked but add nothing to
                // the catalogue.
                if (!name.empty() && catalogue.names.insert(name).second) catalogue.ordered.push_back(name);
                if (catalogue.file.empty()) catalogue.file = file.file();
            }
        CheckStorePrice(c, "GrenadePrice", where, "the grenade pack", error);
        CheckStorePrice(c, "ArmorPrice", where, "the armour pack", error);
    });
    ComponentWalker::ForEach(file, kWalletType, [&](const json& c, const std::string& at) {
        // This price is a list, one entry per medikit pack, so the index serves as both the JSON
        // path and the pack's name in the message.
        auto prices = c.find("mediKitItemPrice");
        if (prices == c.end() || !prices->is_array()) return;
        for (size_t i = 0; i < prices->size(); ++i)
            if ((*prices)[i].is_number_integer() && (*prices)[i].get<long long>() < 0)
                error(file.file() + ": " + at + "/mediKitItemPrice/" + std::to_string(i) + ": price " +
                      std::to_string((*prices)[i].get<long long>()) + " of medikit pack " + std::to_string(i) +
                      " is below 0");
    });
}

// The object name an object path ends with.
std::string ObjectNameOfPath(const std::string& path) {
    // "Store/Previews/Rifle" gives "Rifle", and a path without a slash is already the name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shared by the preview and the button messages; each caller puts its own words in front.
std::string NotInCatalogue(const std::string& name, const StoreCatalogue& catalogue) {
    return "\"" + name + "\" is not a weapon of the catalogue (" + catalogue.file + ")";
}

void CheckStoreScreens(const engine::Template& file, const StoreCatalogue& catalogue, const StoreContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, kStoreType, [&](const json& c, const std::string& at) {
        const std::string where = file.file() + ": " + at + "/AlWeapons";
        auto previews = c.find("AlWeapons");
        std::set<std::string> shown;
        if (previews != c.end() && previews->is_array())
            for (size_t i = 0; i < previews->size(); ++i) {
                if (!(*previews)[i].is_string()) continue;
                const std::string name = ObjectNameOfPath((*previews)[i].get<std::string>());
                // Recorded even when the name is unknown, which does no harm: shown is only asked
                // about catalogue names below.
                shown.insert(name);
                if (!catalogue.names.count(name))
                    error(where + "/" + std::to_string(i) + ": preview " + NotInCatalogue(name, catalogue));
            }
        // A store without a preview list counts as 0 previews and is reported with every catalogue
        // weapon as missing.
        const size_t count = previews != c.end() && previews->is_array() ? previews->size() : 0;
        if (count < catalogue.names.size()) {
            std::string missing;
            // With a catalogue of Pistol, Rifle and Sniper and previews of the first two, 2 is
            // below 3 and missing becomes "Sniper". Going through ordered instead of the set lists
            // the names in catalogue order, not alphabetically.
            for (const std::string& name : catalogue.ordered)
                if (!shown.count(name)) missing += (missing.empty() ? "\"" : ", \"") + name + "\"";
            error(where + ": " + std::to_string(count) + " previews for " + std::to_string(catalogue.names.size()) +
                  " catalogue weapons; no preview of " + missing);
        }
    });
    // Buttons that buy or equip by name on the selection screen.
    ComponentWalker::ForEachAny(file, [&](const json& c, const std::string& at) {
        auto calls = c.find("onClick");
        if (calls == c.end() || !calls->is_array()) return;
        for (size_t i = 0; i < calls->size(); ++i) {
            const json& call = (*calls)[i];
            // A button can hold several calls, and those to other types or other methods are left
            // alone.
            if (!call.is_object() || ComponentWalker::Text(call, "type") != kSelectionType) continue;
            const std::string method = ComponentWalker::Text(call, "method");
            if (method != "PurchaseWeapon" && method != "EquipWeapon") continue;
            auto arg = call.find("arg");
            // A missing argument or one that is not a string becomes an empty name. The catalogue
            // never holds an empty name, so such a call is reported too.
            const std::string name = arg != call.end() && arg->is_string() ? arg->get<std::string>() : std::string();
            if (!catalogue.names.count(name))
                error(file.file() + ": " + at + "/onClick/" + std::to_string(i) + "/arg: " + method + " of " +
                      NotInCatalogue(name, catalogue));
        }
    });
}

} // namespace

void StoreContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                const std::vector<std::string>& resources, const Sink& error) {
    // Keeps pointers to the templates so that both passes see the same files in the same order;
    // the templates must stay in place until Check returns.
    std::vector<const engine::Template*> files;
    ComponentWalker::ForEachFile(content, scenes, resources,
                                 [&](const engine::Template& t, const std::string&) { files.push_back(&t); });
    StoreCatalogue catalogue;
    // Every file must go through this loop before the next one starts, or weapons from later files
    // would be reported as unknown.
    for (const engine::Template* t : files) CheckStorePrices(*t, catalogue, error);
    // Without a catalogue there is nothing to hold the screens against.
    if (catalogue.names.empty()) return;
    for (const engine::Template* t : files) CheckStoreScreens(*t, catalogue, error);
}

} // namespace app
