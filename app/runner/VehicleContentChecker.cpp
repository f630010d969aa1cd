/*
 * Reports vehicles that follow a path but have no waypoint event to make them fire. For each
 * object, CheckVehicleFile gets the components from the resolver, template included, then asks
 * MoverHasPath whether it drives at all and CallsFiringPoint whether the event is bound. One
 * resolver serves all files of a run.
 */
#include "app/runner/VehicleContentChecker.h"

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "app/runner/IncludeResolver.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kVehicleType = "Enemy_VahicleController";
const char* const kMoverType = "SplineMove";
const char* const kFiringPoint = "VahicleReachedToPointOfFire";

// Either source is enough: a path container that is named, or a list of points. The list needs two
// entries, since a single point gives no stretch to drive along.
bool MoverHasPath(const json& mover) {
    if (auto p = mover.find("pathContainer"); p != mover.end() && p->is_string() && !p->get<std::string>().empty())
        return true;
    auto points = mover.find("points");
    return points != mover.end() && points->is_array() && points->size() >= 2;
}

// Looks through each event's calls and stops at the first one with the right method name. Entries
// of an unexpected kind are skipped, so badly formed events count as not bound.
bool CallsFiringPoint(const json& events) {
    if (!events.is_array()) return false;
    for (const json& e : events) {
        if (!e.is_object()) continue;
        auto calls = e.find("calls");
        if (calls == e.end() || !calls->is_array()) continue;
        for (const json& call : *calls)
            if (call.is_object() && ComponentWalker::Text(call, "method") == kFiringPoint) return true;
    }
    return false;
}

void CheckVehicleFile(const IncludeResolver& resolver, const engine::Template& file,
                      const VehicleContentChecker::Sink& error) {
    ComponentWalker::ForEachObject(file, [&](const json& object, const std::string& at) {
        const IncludeResolver::Components comps = resolver.ComponentsOf(object);
        const IncludeResolver::Component* mover = IncludeResolver::Find(comps, kMoverType);
        // All three must hold for the rule to apply: a vehicle, a mover and a path. Testing mover
        // before MoverHasPath matters, as the call reads through the pointer.
        if (!IncludeResolver::Find(comps, kVehicleType) || !mover || !MoverHasPath(mover->fields)) return;
        auto events = mover->fields.find("events");
        // A mover without an events field falls through to the error, just like one whose events
        // call other methods.
        if (events != mover->fields.end() && CallsFiringPoint(*events)) return;
        // The object's own mover is named when it has one; else the object itself.
        const std::string moverAt = mover->own >= 0 ? "/components/" + std::to_string(mover->own) : std::string();
        error(file.file() + ": " + at + moverAt + ": the vehicle \"" + ComponentWalker::Text(object, "name") +
              "\" drives a path without its firing-point event (a waypoint event calling " + kFiringPoint +
              "): it would never fire");
    });
}

} // namespace

void VehicleContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources, const Sink& error) {
    const IncludeResolver resolver(content);
    ComponentWalker::ForEachFile(content, scenes, resources, [&](const engine::Template& t, const std::string&) {
        CheckVehicleFile(resolver, t, error);
    });
}

} // namespace app
