/*
 * Supplies components that write a line to one shared log whenever their lifecycle or message
 * methods run, so a test can compare call order as plain strings. Recorder appends to the list
 * behind Log, and TakeLog hands the entries over and empties it. RegisterTestTypes enters the
 * types, with the methods their Reflect functions name, in the type registry.
 */
#pragma once
// A component that logs its lifecycle calls into a shared list, for order tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeRegistry.h"

namespace test {

// One list serves the whole program, so entries outlive a test until TakeLog drains them.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public engine::Component {
public:
    std::string label = "?";
    // The hooks are optional and run after the log entry, so whatever a hook logs follows its
    // "Update", "Awake" or "Start" line.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    std::function<void(Recorder&)> onStart;
    int updates = 0;
    int calls = 0;
    float lastArg = 0;

    void Awake() override {
        Log().push_back("Awake " + label);
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Log().push_back("OnEnable " + label); }
    void Start() override {
        Log().push_back("Start " + label);
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Log().push_back("FixedUpdate " + label); }
    void Update() override {
        ++updates;
        Log().push_back("Update " + label);
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Log().push_back("LateUpdate " + label); }
    void OnDisable() override { Log().push_back("OnDisable " + label); }
    void OnDestroy() override { Log().push_back("OnDestroy " + label); }

    void Ping() {
        ++calls;
        Log().push_back("Ping " + label);
    }
    void ApplyDamage(float amount) {
        lastArg = amount;
        Log().push_back("ApplyDamage " + label);
    }

    static void Reflect(engine::TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label).Method("Ping", &Recorder::Ping).Method("ApplyDamage", &Recorder::ApplyDamage);
    }
};

// Only takes part in the lifecycle it overrides: no Update.
class Quiet : public engine::Component {
public:
    // Counts the call but writes nothing to the log.
    void Ping() { ++calls; }
    int calls = 0;
    static void Reflect(engine::TypeBuilder<Quiet>& t) { t.Method("Ping", &Quiet::Ping); }
};

inline void RegisterTestTypes() {
    engine::TypeRegistry::Get().Register<Recorder>("Recorder");
    engine::TypeRegistry::Get().Register<Quiet>("Quiet");
}

// Swapping with an empty vector moves the entries out without copying strings and leaves the
// shared list empty.
inline std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(Log());
    return out;
}

} // namespace test
