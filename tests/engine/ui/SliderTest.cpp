/*
 * Checks a slider's value rules and its handling by pointer. New values are clamped to the range,
 * rounded if the slider is whole-numbered, and announced to listeners when the stored value really
 * changes. Changing the range or the rounding puts the current value through the same steps.
 * Dragging turns the pointer's horizontal place in the rect into a value and moves the anchors of
 * the fill and handle.
 */
#include <limits>

#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct SliderTest : uitest::UiFixture {
    // The box spans x from 100 to 300 under a canvas of its own, and both the range and the
    // rounding are set before a test sets a value.
    Slider* MakeSlider(float min, float max, bool whole) {
        Canvas* canvas = MakeCanvas("Canvas");
        auto* s = Box("Slider", &canvas->gameObject(), 100, 100, 200, 20)->AddComponent<Slider>();
        s->SetWholeNumbers(whole);
        s->SetMaxValue(max);
        s->SetMinValue(min);
        return s;
    }
};
} // namespace

TEST_F(SliderTest, ValueIsClampedToTheRangeAndRoundedForWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float input, expected;
    };
    // The rows from 10 to 0 have their ends swapped and still clamp between 0 and 10. For 11.6 the
    // upper limit holds, although rounding alone would give 12.
    const Case cases[] = {
        {0, 1, false, 0.3f, 0.3f},  {0, 1, false, 1.7f, 1.0f},  {0, 1, false, -2, 0},
        {0, 10, true, 3.4f, 3},     {0, 10, true, 2.5f, 2},      {0, 10, true, 3.5f, 4},  // halves to even
        {10, 0, false, 12, 10},     {10, 0, false, -1, 0},       {-5, 5, true, -2.6f, -3},
        {0, 10, true, 11.6f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input);
        Slider* s = MakeSlider(c.min, c.max, c.whole);
        s->SetValue(c.input);
        EXPECT_FLOAT_EQ(s->value(), c.expected);
        s->SetValue(std::numeric_limits<float>::quiet_NaN());  // ignored
        EXPECT_FLOAT_EQ(s->value(), c.expected);
        // Destroys the canvas and not just the slider, since MakeSlider creates a new one for
        // every row.
        Destroy(&s->gameObject().transform().parent()->gameObject());
        engine.Frame(0);
    }
}

TEST_F(SliderTest, SetValueNotifiesOnlyRealChanges) {
    Slider* s = MakeSlider(0, 1, false);
    std::vector<float> seen;
    s->AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(0.5f);
    s->SetValue(0.5f);                // unchanged: no call
    s->SetValue(2.0f);                // clamped to 1
    s->SetValue(7.0f);                // still 1
    s->SetValueWithoutNotify(0.2f);   // silent
    EXPECT_FLOAT_EQ(s->value(), 0.2f);
    s->SetMaxValue(0.1f);             // the range moves under the value
    s->SetWholeNumbers(true);         // 0.1 rounds to 0
    s->SetMinValue(-1.0f);            // value stays 0: no call
    // The 0.2 is absent because it was set silently. Lowering the maximum to 0.1 reports 0.1, and
    // switching to whole numbers reports 0; raising no change, the new minimum reports nothing.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.1f, 0.0f}));
    s->SetNormalizedValue(1.0f);      // -1..0.1 whole: 0.1 rounds to 0 again
    EXPECT_EQ(seen.size(), 4u);
    // Normalized 0 is the lower end, -1, which is already whole and differs from 0, so listeners
    // hear of it.
    s->SetNormalizedValue(0.0f);
    EXPECT_FLOAT_EQ(s->value(), -1.0f);
    EXPECT_FLOAT_EQ(seen.back(), -1.0f);
}

TEST_F(SliderTest, DragAcrossTheRectSetsTheValueAndMovesFillAndHandle) {
    Load(nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume",
         "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                         "anchoredPosition": [100, 100], "sizeDelta": [200, 20]},
                        {"type": "Slider", "maxValue": 10, "value": 40,
                         "fillRect": "Canvas/Volume/Fill", "handleRect": "Canvas/Volume/Handle"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMax": [0.5, 1]}]},
                      {"name": "Handle", "components": [{"type": "RectTransform"}]}]}]}]})"));
    auto* s = GameObject::Find("Canvas/Volume")->GetComponent<Slider>();
    auto* fill = GameObject::Find("Canvas/Volume/Fill")->GetComponent<RectTransform>();
    auto* handle = GameObject::Find("Canvas/Volume/Handle")->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(s->value(), 10.0f);  // read as 40, clamped
    // The content asked for an anchor of 0.5; loading the slider replaced it with the full 1.0
    // that matches the clamped value.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f);
    std::vector<float> seen;
    s->AddListener([&](float v) { seen.push_back(v); });

    // A press alone sets the value: (150 - 100) / 200 = 0.25 of the range 0 to 10 is 2.5.
    PointerDown({150, 110});
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    PointerMove({250, 300});  // vertical position does not matter while dragging
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
    // The fill stretches from the left edge to the value's fraction and keeps its vertical anchor
    // from the content. The handle has both x anchors on that fraction, so it moves without
    // stretching.
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.75f);
    // Far beyond the right end at 300, so the drag goes on outside the rect and the value stops at
    // 10.
    PointerMove({900, 110});
    PointerUp({900, 110});
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    PointerMove({100, 110});  // released: no more drag
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    // Releasing at the same spot as the last move adds no fourth entry.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10.0f}));

    s->SetInteractable(false);
    // The same spot gave 2.5 earlier, so an unchanged 10 shows that the click was ignored.
    Click({150, 110});
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
}
