/*
 * Follows method calls stored in content, such as a button's onClick, from JSON to the methods
 * they run. Loading a scene resolves the target path, component type, method name and argument;
 * pressing the button or moving the slider then invokes the list, and the test receivers log what
 * reached them. Other tests cover the error text for malformed calls, and lists built or changed
 * in code while they run. Printing a list through its FieldCodec shows how each call was bound.
 */
#include "engine/core/CallListCodec.h"
#include "engine/registry/ContentError.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;
using uitest::OtherReceiver;
using uitest::Receiver;
using Lines = std::vector<std::string>;

namespace {

struct CallListTest : uitest::UiFixture {
    // Logic (inactive, with a disabled Receiver and an OtherReceiver) and a panel
    // whose `control` component has `field` set to `calls`.
    static nlohmann::json Scene(const char* control, const char* field, const nlohmann::json& calls) {
        // The layout fixes the error paths checked further down: Canvas is objects/1, Panel its
        // children/0, and the control components/1, behind the RectTransform. Adding anything
        // ahead of them changes those paths.
        return nlohmann::json{
            {"objects",
             {{{"name", "Logic"},
               {"active", false},
               {"components", {{{"type", "UiReceiver"}, {"enabled", false}}, {{"type", "UiOtherReceiver"}}}}},
              {{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "Panel"},
                  {"components", {{{"type", "RectTransform"}}, {{"type", control}, {field, calls}}}}}}}}}}};
    }

    // Returns the message of a ContentError so that a table can compare it as text. A load that
    // succeeds gives "(loaded)", which matches no expected error and so shows up plainly in the
    // failure. Other exception types pass through.
    std::string LoadError(const nlohmann::json& doc) {
        try {
            Load(doc);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

} // namespace

TEST_F(CallListTest, ContentBindsCallsThatReachEvenDisabledTargets) {
    // Ping exists on both components of Logic. Without "type" the call binds to the UiReceiver,
    // listed first; the last entry names UiOtherReceiver to reach the other one. SetScale is given
    // 2.5 and then 3 to show that a float parameter also takes an integer literal.
    Load(Scene("Button", "onClick",
               nlohmann::json::parse(R"([
                   {"target": "Logic", "method": "Ping"},
                   {"target": "Logic", "method": "SetScale", "arg": 2.5},
                   {"target": "Logic", "method": "SetScale", "arg": 3},
                   {"target": "Logic", "method": "SetCount", "arg": 4},
                   {"target": "Logic", "method": "SetFlag", "arg": true},
                   {"target": "Logic", "method": "SetLabel", "arg": "go \"on\""},
                   {"target": "Logic", "method": "Ping", "type": "UiOtherReceiver"}
               ])")));
    auto* button = GameObject::Find("Canvas/Panel")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // A call prints as object, component type, method and argument, with string arguments quoted
    // and escaped.
    EXPECT_EQ(FieldCodec<CallList>::Print(button->onClick),
              "[Logic.UiReceiver.Ping(), Logic.UiReceiver.SetScale(2.5), Logic.UiReceiver.SetScale(3), "
              "Logic.UiReceiver.SetCount(4), Logic.UiReceiver.SetFlag(true), "
              "Logic.UiReceiver.SetLabel(\"go \\\"on\\\"\"), Logic.UiOtherReceiver.Ping()]");

    button->Press();
    // Logic is inactive and the Receiver disabled: the calls still go to them.
    GameObject* logic = &button->onClick.calls[0].target->gameObject();
    auto* receiver = logic->GetComponent<Receiver>();
    // The order matches the order in the content. The integer 3 arrives as a float, so it is
    // logged as 3.000000.
    EXPECT_EQ(receiver->log, (Lines{"Ping", "SetScale 2.500000", "SetScale 3.000000", "SetCount 4", "SetFlag true",
                                    "SetLabel go \"on\""}));
    EXPECT_EQ(logic->GetComponent<OtherReceiver>()->pings, 1);

    // Calls to a destroyed target are skipped.
    logic->SetActive(true);
    // `logic` and `receiver` must not be used once the frame below has run; from there on the test
    // looks at the button alone.
    Destroy(logic);
    engine.Frame(0);
    button->Press();
    // The substring is 12 characters long, exactly the length of "[null.Ping()". The call stays in
    // the list, but with its target gone neither an object nor a component type is printed.
    EXPECT_EQ(FieldCodec<CallList>::Print(button->onClick).substr(0, 12), "[null.Ping()");
}

TEST_F(CallListTest, SliderPassesItsValueToCallsWithoutAFixedArgument) {
    // SetScale has no "arg", which a slider's list accepts because it has a float to pass on. The
    // same call under a button's onClick is an error, as the table of bad calls shows.
    Load(Scene("Slider", "onValueChanged",
               nlohmann::json::parse(R"([
                   {"target": "Logic", "method": "SetScale"},
                   {"target": "Logic", "method": "SetCount", "arg": 7}
               ])")));
    auto* slider = GameObject::Find("Canvas/Panel")->GetComponent<Slider>();
    auto* receiver = slider->onValueChanged.calls[0].target->gameObject().GetComponent<Receiver>();
    // The word value marks a call that receives whatever the list is invoked with, while SetCount
    // keeps its fixed 7.
    EXPECT_EQ(FieldCodec<CallList>::Print(slider->onValueChanged),
              "[Logic.UiReceiver.SetScale(value), Logic.UiReceiver.SetCount(7)]");
    slider->SetValue(0.25f);
    EXPECT_EQ(receiver->log, (Lines{"SetScale 0.250000", "SetCount 7"}));
    // Invoked by hand without a value, the call gets zero.
    receiver->log.clear();
    slider->onValueChanged.Invoke();
    EXPECT_EQ(receiver->log, (Lines{"SetScale 0.000000", "SetCount 7"}));
}

TEST_F(CallListTest, BadCallsNameTheFileThePlaceAndTheProblem) {
    struct Case {
        const char* control;
        const char* field;
        const char* calls;
        const char* error;
    };
    // The path names the narrowest place at fault: a wrong argument is reported at /0/arg, but a
    // missing one at /0, since there is no key to point to. SetFlag fails even on a slider,
    // because the slider's float does not stand in for a bool. 3000000000 is refused because a
    // 32-bit int ends at 2147483647.
    const Case cases[] = {
        {"Button", "onClick", R"([{"target": "Nope", "method": "Ping"}])",
         "/onClick/0/target: no object at path \"Nope\""},
        {"Button", "onClick", R"([{"target": "Logic", "method": "Jump"}])",
         "/onClick/0/method: no component on \"Logic\" has a method \"Jump\""},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount", "type": "UiOtherReceiver"}])",
         "/onClick/0/method: UiOtherReceiver has no method \"SetCount\""},
        {"Button", "onClick", R"([{"target": "Logic", "method": "Ping", "type": "Nope"}])",
         "/onClick/0/type: unknown component type \"Nope\""},
        {"Button", "onClick", R"([{"target": "Logic", "method": "Press", "type": "Button"}])",
         "/onClick/0/type: object \"Logic\" has no Button"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount"}])",
         "/onClick/0: UiReceiver.SetCount takes an int argument: \"arg\" is missing"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetScale"}])",
         "/onClick/0: UiReceiver.SetScale takes a float argument: \"arg\" is missing"},
        {"Slider", "onValueChanged", R"([{"target": "Logic", "method": "SetFlag"}])",
         "/onValueChanged/0: UiReceiver.SetFlag takes a bool argument: \"arg\" is missing"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount", "arg": "x"}])",
         "/onClick/0/arg: UiReceiver.SetCount takes an int argument, not a string"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount", "arg": 1.5}])",
         "/onClick/0/arg: UiReceiver.SetCount takes an int argument, not a float"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetLabel", "arg": 3}])",
         "/onClick/0/arg: UiReceiver.SetLabel takes a string argument, not an int"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "Ping", "arg": 1}])",
         "/onClick/0/arg: UiReceiver.Ping takes no argument"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount", "arg": [1]}])",
         "/onClick/0/arg: expected a number, true or false, or a string"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "SetCount", "arg": 3000000000}])",
         "/onClick/0/arg: integer out of range"},
        {"Button", "onClick", R"({"target": "Logic"})", "/onClick: expected an array of calls ({\"target\", \"method\", \"type\", \"arg\"})"},
        {"Button", "onClick", R"([3])", "/onClick/0: expected an object with \"target\" and \"method\""},
        {"Button", "onClick", R"([{"target": "Logic"}])", "/onClick/0/method: expected a method name"},
        {"Button", "onClick", R"([{"method": "Ping"}])", "/onClick/0/target: expected an object path"},
        {"Button", "onClick", R"([{"target": "Logic", "method": "Ping", "when": 1}])",
         "/onClick/0/when: unknown key (expected target, method, type or arg)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        const std::string error = LoadError(Scene(c.control, c.field, nlohmann::json::parse(c.calls)));
        // The table holds the part after this common prefix, which is the file name and the path
        // to the control in Scene.
        EXPECT_EQ(error, std::string("ui_test.json: /objects/1/children/0/components/1") + c.error);
    }
    // Checked once after the loop, since leftovers from any of the loads would still be counted
    // here.
    EXPECT_EQ(engine.RootTransforms().size(), 0u);  // nothing of a failed load is left
}

TEST_F(CallListTest, CallsAddedInCodeAndListsChangedWhileInvoking) {
    GameObject* o = GameObject::Create("Target");
    auto* receiver = o->AddComponent<Receiver>();
    const TypeInfo& type = receiver->type();
    CallList list;
    // The third argument fixes what the method receives, like "arg" in content; Ping takes
    // nothing, so it goes without one.
    list.Add(receiver, type.FindMethod("SetCount"), MethodArg(5));
    list.Add(receiver, type.FindMethod("Ping"));
    // An int value reaches a float method; a value that does not fit is not passed.
    CallList values(true);
    // This list was made with true and its call has no fixed argument, so the method gets the
    // invoked value. The 2 becomes 2.0, while "no" cannot become a float and leaves no line in the
    // log.
    values.Add(receiver, type.FindMethod("SetScale"));
    values.Invoke(MethodArg(2));
    values.Invoke(MethodArg("no"));
    // A null method is refused when the call is added, not later when the list runs.
    EXPECT_THROW(list.Add(receiver, nullptr), std::invalid_argument);

    // A callee that clears the list it is called from stops the rest safely.
    Button* button = GameObject::Create("B")->AddComponent<Button>();
    // The stored calls and the code listeners are separate: Clear empties onClick but leaves the
    // listeners in place. The first press runs SetCount and Ping and ends with onClick empty, so
    // the second press adds nothing to the log.
    button->onClick = list;
    button->AddListener([&] { button->onClick.Clear(); });
    button->AddListener([&] { button->AddListener([] {}); });  // grows the list being run
    button->Press();
    button->Press();
    EXPECT_EQ(receiver->log, (Lines{"SetScale 2.000000", "SetCount 5", "Ping"}));
    // Two listeners were added by hand, and each of the two presses added one more: 2 + 1 + 1.
    EXPECT_EQ(button->listenerCount(), 4u);
}
