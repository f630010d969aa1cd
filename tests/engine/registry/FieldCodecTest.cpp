// Enum fields by name or number, and the refusal of non-finite numbers in every
// kind of number field, read from a one-object scene as content is.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Services.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "tests/engine/content/Linker.h"
#include "tests/support/TestFiles.h"

using namespace engine;

namespace {

// Loads a scene whose one object "A" has `object` as its fields (after the name);
// returns the error message, or calls `check` on the loaded object.
template <class Check>
std::optional<std::string> LoadObject(const std::string& object, Check check) {
    // Runs on each load, so registration has to tolerate being repeated within one process.
    test::RegisterContentTestTypes();
    test::TempDir dir("fps_field_codec");
    std::filesystem::create_directories(dir.path / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is read.
    std::ofstream(dir.path / "scenes" / "T.json") << R"({"objects": [{"name": "A", )" + object + "}]}";
    EngineConfig config;
    config.contentDir = dir.path.string();
    // Declared after dir and so destroyed before it: the content folder outlives the engine that
    // reads from it.
    Engine engine(config);
    try {
        // Only a ContentError becomes a return value; another exception type would leave this
        // function and fail the test.
        engine.services().scenes.LoadNow("T");
    } catch (const ContentError& e) {
        return std::string(e.what());
    }
    // The engine is local and ends with this function, so check has to copy out what the test
    // compares later instead of keeping pointers to the object or its components.
    check(*GameObject::Find("A"));
    return std::nullopt;
}

// Wraps one component in a one-element list, which is why the expected error paths contain
// /components/0.
std::string Components(const std::string& component) { return R"("components": [)" + component + "]"; }

// Shared tail of the expected messages, compared as exact text: adding or renaming a primitive
// changes it.
const std::string kPrimitives = "(expected Box (0), Sphere (1), Capsule (2), Cylinder (3) or Plane (4))";

} // namespace

TEST(EnumFieldTest, ReadByNameOrNumberAndRefusedOutOfRange) {
    struct Case {
        const char* primitive;
        std::optional<PrimitiveType> read;  // none: refused with `error`
        std::string error;
    };
    // The number 18446744073709551615 is 2^64 - 1: read as a signed 64-bit value it would turn
    // into -1, so the message must still show it as written. 1.0 is refused although it equals a
    // valid number, because an enum number has to be written as an integer.
    const Case cases[] = {
        {"\"Sphere\"", PrimitiveType::Sphere, ""},
        {"\"cylinder\"", PrimitiveType::Cylinder, ""},  // any letter case
        {"2", PrimitiveType::Capsule, ""},
        {"\"Cone\"", std::nullopt, "/primitive: unknown name \"Cone\" " + kPrimitives},
        {"5", std::nullopt, "/primitive: 5 is out of range " + kPrimitives},
        {"-1", std::nullopt, "/primitive: -1 is out of range " + kPrimitives},
        {"18446744073709551615", std::nullopt, "/primitive: 18446744073709551615 is out of range"},
        {"1.0", std::nullopt, "/primitive: expected a name or number of Box (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primitive);
        // Stays empty unless the load succeeds and the callback runs.
        std::optional<PrimitiveType> got;
        std::string printed;
        auto error = LoadObject(Components(std::string(R"({"type": "MeshRenderer", "primitive": )") + c.primitive + "}"),
                                [&](GameObject& a) {
                                    auto* m = a.GetComponent<MeshRenderer>();
                                    got = m->primitive;
                                    // Printed inside the callback, while the engine that holds the
                                    // component still exists.
                                    printed = m->type().FindField("primitive")->print(static_cast<Component*>(m));
                                });
        if (c.read) {
            // The streamed *error is evaluated only when the assertion fails, which is exactly
            // when error holds a message.
            ASSERT_FALSE(error) << *error;
            EXPECT_EQ(got, c.read);
            EXPECT_EQ(printed, EnumToString(*c.read));  // printed by name
        } else {
            // ASSERT leaves the test on failure, so the dereference below does not meet an empty
            // optional.
            ASSERT_TRUE(error);
            // The expected error begins with the field name, so the joined text reads T.json:
            // /objects/0/components/0/primitive: 5 is out of range, and so on. A substring search
            // leaves room for other text around it.
            EXPECT_NE(error->find("T.json: /objects/0/components/0" + c.error), std::string::npos) << *error;
        }
    }
}

TEST(EnumFieldTest, FlagsCombineAndIntegerMembersTakeNames) {
    struct Case {
        const char* constraints;
        int read;  // -1: refused
    };
    // FreezeRotation is 112 = 16 + 32 + 64, and adding FreezePositionY (4) gives 116. A bare
    // number is accepted when its bits belong to flags, as 6 = 2 + 4 does. One unknown name
    // refuses the whole list, even beside a valid one.
    const Case cases[] = {
        {"\"FreezeRotation\"", 112},
        {"[\"FreezePositionY\", \"FreezeRotation\"]", 116},
        {"6", 6},    // FreezePositionX | FreezePositionY
        {"1", -1},   // no flag has bit 0
        {"[\"FreezePositionY\", \"Spin\"]", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constraints);
        // On a refused load the callback does not run and this stays -1, the same value the table
        // uses for a refusal, so one comparison serves both outcomes.
        int got = -1;
        auto error = LoadObject(
            Components(std::string(R"({"type": "Rigidbody", "constraints": )") + c.constraints + "}"),
            [&](GameObject& a) { got = static_cast<int>(a.GetComponent<Rigidbody>()->constraints()); });
        EXPECT_EQ(got, c.read);
        EXPECT_EQ(error.has_value(), c.read < 0);
        if (error) {
            EXPECT_NE(error->find("/components/0/constraints"), std::string::npos) << *error;
        }
    }

    // Text keeps its alignment as an integer; content names it like any enum.
    TextAnchor alignment{};
    // The style given by name has to load as well, though only the alignment is compared.
    auto error = LoadObject(Components(R"({"type": "Text", "alignment": "MiddleCenter", "fontStyle": "Bold"})"),
                            [&](GameObject& a) { alignment = a.GetComponent<Text>()->alignment(); });
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(alignment, TextAnchor::MiddleCenter);
    // 4 is one past the last member. The style is a plain enum, not a set of flags: the
    // combination of bold and italic is a member of its own, 3.
    error = LoadObject(Components(R"({"type": "Text", "fontStyle": 4})"), [](GameObject&) {});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/fontStyle: 4 is out of range (expected Normal (0), Bold (1), Italic (2) or BoldAndItalic (3))"),
              std::string::npos)
        << *error;
}

TEST(FiniteNumberTest, VectorsRotationsAndColoursRefuseWhatScalarsRefuse) {
    struct Case {
        const char* fields;  // of object A
        const char* error;   // empty: loads
    };
    // Fields are floats, whose largest value is about 3.4028e38. 1e39 is a valid double but
    // becomes infinite as a float, so a finiteness check on the parsed double alone would let it
    // through. The last part of a path is the element's index: color/3 is the fourth component.
    // The quoted "1" fails earlier, as the wrong kind of value, and so has a different message.
    const Case cases[] = {
        {R"("transform": {"position": [3.4e38, -3.4e38, 0]})", ""},  // the largest floats are fine
        {R"("transform": {"position": [0, 1e39, 0]})", "/objects/0/transform/position/1: expected a finite number"},
        {R"("transform": {"rotation": [0, 0, -1e300]})", "/objects/0/transform/rotation/2: expected a finite number"},
        {R"("transform": {"scale": [1, 1, 1e39]})", "/objects/0/transform/scale/2: expected a finite number"},
        {R"("components": [{"type": "Linker", "offset": [1e39, 0, 0]}])", "/objects/0/components/0/offset/0: expected a finite number"},
        {R"("components": [{"type": "Linker", "color": [1, 1e300, 1]}])", "/objects/0/components/0/color/1: expected a finite number"},
        {R"("components": [{"type": "Linker", "color": [1, 1, 1, -1e39]}])", "/objects/0/components/0/color/3: expected a finite number"},
        {R"("components": [{"type": "Linker", "speed": 1e39}])", "/objects/0/components/0/speed: expected a finite number"},
        {R"("components": [{"type": "Linker", "offset": [0, "1", 0]}])", "/objects/0/components/0/offset/1: expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The callback is empty because these cases only ask whether the load is accepted.
        auto error = LoadObject(c.fields, [](GameObject&) {});
        if (*c.error == '\0') {
            EXPECT_FALSE(error) << *error;
        } else {
            ASSERT_TRUE(error);
            // Unlike the enum cases, the table holds the full path, since the failing fields sit
            // in the transform as well as in components.
            EXPECT_NE(error->find(std::string("T.json: ") + c.error), std::string::npos) << *error;
        }
    }
}
