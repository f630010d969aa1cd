// Names that code looks up (sounds, templates, scenes) are declared where they are
// used, and the lookups take the declaration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/DeclaredName.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/Services.h"

using namespace engine;

namespace {

// Scans the declarations and returns the first whose kind and name both match, or nullptr. When
// several places declare the same name, which one comes back depends on the order of All().
const DeclaredName* Declared(DeclaredName::Kind kind, std::string_view name) {
    for (const DeclaredName* d : DeclaredName::All())
        if (d->kind() == kind && d->name() == name) return d;
    return nullptr;
}

} // namespace

TEST(DeclaredNameTest, KitAndGameLookupsAreDeclaredWhereTheyAreUsed) {
    struct Case {
        DeclaredName::Kind kind;
        const char* name;
        // Start of the expected declaredAt() text. The closing colon makes the file name match in
        // full, while whatever follows it stays free to change.
        const char* file;
    };
    const Case cases[] = {
        {DeclaredName::Kind::Sound, "explosion", "kits/fps/ExplosionDamage.cpp:"},
        {DeclaredName::Kind::Sound, "grenade_pull", "kits/fps/PlayerWeapons.cpp:"},
        {DeclaredName::Kind::Sound, "shot", "kits/fps/WeaponBehavior.cpp:"},
        {DeclaredName::Kind::Template, "Kits/Grenade", "kits/fps/PlayerWeapons.cpp:"},
        {DeclaredName::Kind::Template, "Kits/Player", "kits/fps/FpsPlayerSpawner.cpp:"},
        {DeclaredName::Kind::Scene, "MainMenuUI", "game/shell/SceneNames.h:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeclaredName* d = Declared(c.kind, c.name);
        // Stops the test here on a missing declaration, since the next line dereferences d.
        ASSERT_NE(d, nullptr);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(d->declaredAt().rfind(c.file, 0), 0u) << d->declaredAt();
    }
}

TEST(DeclaredNameTest, SoundsFindsContentFilesAndClipsMadeInCode) {
    EngineConfig config;
    // Has to be set before the Engine is constructed from config.
    config.contentDir = std::string(FPS_TEST_FIXTURES) + "/content";
    Engine engine(config);
    // Declaring a name does not create a clip: "absent" is declared too, yet its lookup gives
    // nullptr.
    const Sounds::Name beep{"beep"}, made{"made_in_code"}, absent{"absent"};
    const AudioClip* clip = Sounds::Find(beep);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(Sounds::Find(absent), nullptr);
    const AudioClip* added = engine.services().content.AddClip(std::make_unique<AudioClip>("made_in_code", "", 0.5));
    // Compares pointers, so the lookup must return the very clip that was added, not an equal one.
    EXPECT_EQ(Sounds::Find(made), added);
}
