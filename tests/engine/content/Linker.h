/*
 * Supplies content tests with a component whose reflected fields range from plain numbers to
 * object references and lists of structs. Content files select it by its registered type name and
 * set fields by the names given in Reflect, so registration has to come before such content is
 * loaded.
 */
#pragma once
// A test component with one field of each kind content can set.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/content/TemplateCodec.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeRegistry.h"
#include "tests/engine/core/Recorder.h"

namespace test {

// Element type of Linker::waves, with its own Reflect so that its members have names too.
struct Wave {
    int count = 0;
    std::string name;
    static void Reflect(engine::TypeBuilder<Wave>& t) { t.Name("Wave").Field("count", &Wave::count).Field("name", &Wave::name); }
};

class Linker : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<Recorder> recorder;
    engine::TemplateRef prefab;
    std::vector<int> nextWave;
    std::vector<Wave> waves;
    // Not owned; null until something sets it.
    const engine::AudioClip* clip = nullptr;
    engine::Color color;
    // Zeroed explicitly because a default glm::vec3 may be left uninitialised.
    glm::vec3 offset{0.0f};
    float speed = 1.0f;
    bool armed = false;

    // These strings are the keys used in the tests' JSON, such as "speed", so renaming one means
    // changing that text as well.
    static void Reflect(engine::TypeBuilder<Linker>& t) {
        t.Field("target", &Linker::target)
            .Field("recorder", &Linker::recorder)
            .Field("prefab", &Linker::prefab)
            .Field("nextWave", &Linker::nextWave)
            .Field("waves", &Linker::waves)
            .Field("clip", &Linker::clip)
            .Field("color", &Linker::color)
            .Field("offset", &Linker::offset)
            .Field("speed", &Linker::speed)
            .Field("armed", &Linker::armed);
    }
};

inline void RegisterContentTestTypes() {
    RegisterTestTypes();
    engine::TypeRegistry::Get().Register<Linker>("Linker");
}

} // namespace test
