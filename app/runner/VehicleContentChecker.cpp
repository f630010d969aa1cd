#include "app/runner/VehicleContentChecker.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kVehicleType = "Enemy_VahicleController";
const char* const kMoverType = "SplineMove";
const char* const kFiringPoint = "VahicleReachedToPointOfFire";
constexpr int kVehicleIncludeDepth = 16;  // templates nest far less; a loop is validate's own error

// What an object is once its template is applied: a vehicle or not, and its path
// mover's path and events (the object's own fields over the template's).
struct VehicleShape {
    bool vehicle = false;
    bool hasMover = false;
    bool hasPath = false;
    bool firingPoint = false;
    std::string moverAt;  // JSON path of the object's own mover, when it has one
};

const json* VehicleComponent(const json& object, const char* type, size_t* index = nullptr) {
    auto comps = object.find("components");
    if (comps == object.end() || !comps->is_array()) return nullptr;
    for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        if (c.is_object() && c.value("type", std::string()) == type) {
            if (index) *index = i;
            return &c;
        }
    }
    return nullptr;
}

bool MoverHasPath(const json& mover) {
    if (auto p = mover.find("pathContainer"); p != mover.end() && p->is_string() && !p->get<std::string>().empty())
        return true;
    auto points = mover.find("points");
    return points != mover.end() && points->is_array() && points->size() >= 2;
}

bool CallsFiringPoint(const json& events) {
    if (!events.is_array()) return false;
    for (const json& e : events) {
        if (!e.is_object()) continue;
        auto calls = e.find("calls");
        if (calls == e.end() || !calls->is_array()) continue;
        for (const json& call : *calls)
            if (call.is_object() && call.value("method", std::string()) == kFiringPoint) return true;
    }
    return false;
}

VehicleShape ResolveVehicle(engine::ContentLibrary& content, const json& object, int depth) {
    VehicleShape e;
    if (auto t = object.find("template"); t != object.end() && t->is_string() && depth < kVehicleIncludeDepth) {
        try {
            if (const engine::Template* tmpl = content.FindTemplate(t->get<std::string>())) {
                const json& doc = tmpl->doc();
                auto objects = doc.find("objects");
                if (objects != doc.end() && objects->is_array() && !objects->empty())
                    e = ResolveVehicle(content, (*objects)[0], depth + 1);
                e.moverAt.clear();
            }
        } catch (const engine::ContentError&) {
            // reported where the template is read
        }
    }
    if (VehicleComponent(object, kVehicleType)) e.vehicle = true;
    size_t index = 0;
    if (const json* mover = VehicleComponent(object, kMoverType, &index)) {
        e.hasMover = true;
        e.moverAt = "/components/" + std::to_string(index);
        if (mover->contains("pathContainer") || mover->contains("points")) e.hasPath = MoverHasPath(*mover);
        if (auto events = mover->find("events"); events != mover->end()) e.firingPoint = CallsFiringPoint(*events);
    }
    return e;
}

void WalkVehicles(engine::ContentLibrary& content, const std::string& file, const json& object, const std::string& at,
          const VehicleContentChecker::Sink& error) {
    if (!object.is_object()) return;
    const VehicleShape e = ResolveVehicle(content, object, 0);
    if (e.vehicle && e.hasMover && e.hasPath && !e.firingPoint)
        error(file + ": " + at + e.moverAt + ": the vehicle \"" + object.value("name", std::string()) +
              "\" drives a path without its firing-point event (a waypoint event calling " + kFiringPoint +
              "): it would never fire");
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i)
            WalkVehicles(content, file, (*kids)[i], at + "/children/" + std::to_string(i), error);
}

void CheckVehicleFile(engine::ContentLibrary& content, const engine::Template& file, const VehicleContentChecker::Sink& error) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i)
        WalkVehicles(content, file.file(), (*objects)[i], "/objects/" + std::to_string(i), error);
}

} // namespace

void VehicleContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources, const Sink& error) {
    // Files that cannot be read are reported by the validator's own pass; skip them here.
    for (const std::string& name : scenes) {
        try {
            if (const engine::Template* t = content.FindScene(name)) CheckVehicleFile(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            if (const engine::Template* t = content.FindTemplate(path)) CheckVehicleFile(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
