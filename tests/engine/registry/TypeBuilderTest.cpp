// Process-wide fields, lists of booleans and queries callable by name, on a probe
// component read from a one-object scene as content is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/TypeBuilder.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "tests/support/TestFiles.h"

using namespace engine;

namespace {

// Its queries are const but record their calls in a mutable counter. Count adds 1 and Has adds 10,
// so the total tells which of them ran and how often.
class RegistryProbe : public Component {
public:
    // std::vector<bool> packs its elements into bits and hands out proxies, so code that reads
    // list elements through a bool reference or pointer cannot handle it.
    std::vector<bool> flags;
    static inline Static<int> shared{7};
    mutable int asked = 0;  // how often the queries ran
    int Count() const {
        asked += 1;
        return static_cast<int>(flags.size());
    }
    bool Has(const std::string& name) const {
        asked += 10;
        return !name.empty();
    }
    // The names given here are the ones that scene content, FindField and FindMethod use.
    static void Reflect(TypeBuilder<RegistryProbe>& t) {
        t.Field("flags", &RegistryProbe::flags)
            .StaticField("shared", shared)
            .Method("Count", &RegistryProbe::Count)
            .Method("Has", &RegistryProbe::Has);
    }
};

// Both outcomes come back as text: the error message, or the printed flags. The out pointer is set
// only on success, and the engine is gone by the time this returns, so callers must not
// dereference it.
std::optional<std::string> Load(const std::string& fields, RegistryProbe** out) {
    test::TempDir dir("fps_type_builder");
    std::filesystem::create_directories(dir.path / "scenes");
    // The extra fields follow the type entry directly, so a non-empty argument has to begin with a
    // comma.
    std::ofstream(dir.path / "scenes" / "T.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "RegistryProbe")" + fields + "}]}]}";
    EngineConfig config;
    config.contentDir = dir.path.string();
    Engine engine(config);
    try {
        engine.services().scenes.LoadNow("T");
    } catch (const ContentError& e) {
        return std::string(e.what());
    }
    *out = GameObject::Find("A")->GetComponent<RegistryProbe>();
    const FieldInfo* flags = (*out)->type().FindField("flags");
    return "flags = " + flags->print(static_cast<Component*>(*out));
}

// A fixture is constructed anew for each test, so both registrations are repeated within one
// process.
struct TypeBuilderTest : ::testing::Test {
    TypeBuilderTest() {
        RegisterEngineTypes();
        TypeRegistry::Get().Register<RegistryProbe>("RegistryProbe");
    }
};

} // namespace

TEST_F(TypeBuilderTest, BoolListsAreReadAndPrinted) {
    RegistryProbe* probe = nullptr;
    EXPECT_EQ(Load(R"(, "flags": [false, true, true])", &probe), "flags = [false, true, true]");
    // A number is not converted to a boolean, and the path names the offending element by index.
    auto error = Load(R"(, "flags": [false, 1])", &probe);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/flags/1: expected true or false"), std::string::npos) << *error;
}

TEST_F(TypeBuilderTest, ProcessWideFieldsPrintWithoutAnObjectAndAreNotContent) {
    const FieldInfo* shared = TypeInfo::Of<RegistryProbe>().FindField("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->isStatic);
    {
        // The inner scope ends this engine before Load creates its own.
        Engine engine{EngineConfig{}};
        // A process-wide field does not live in an object, so a null object is enough to print it.
        EXPECT_EQ(shared->print(nullptr), "7");
        // The next print must show 12, so the field reads the live variable and not a value copied
        // at registration.
        RegistryProbe::shared = 12;
        EXPECT_EQ(shared->print(nullptr), "12");
    }
    RegistryProbe* probe = nullptr;
    auto error = Load(R"(, "shared": 3)", &probe);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/shared: is process-wide state, not a content field"), std::string::npos) << *error;
}

TEST_F(TypeBuilderTest, QueriesAreCallableByName) {
    Engine engine{EngineConfig{}};
    GameObject* a = GameObject::Create("A");
    auto* probe = a->AddComponent<RegistryProbe>();
    const MethodInfo* count = probe->type().FindMethod("Count");
    const MethodInfo* has = probe->type().FindMethod("Has");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(has, nullptr);
    EXPECT_EQ(has->arg, ArgKind::String);
    // The list is empty, so Count itself returns 0; the true result here means that the call went
    // through.
    EXPECT_TRUE(count->Invoke(*probe, MethodArg()));
    EXPECT_TRUE(has->Invoke(*probe, MethodArg(std::string("x"))));
    // 1 from Count plus 10 from Has: each ran exactly once.
    EXPECT_EQ(probe->asked, 11);
}
