/*
 * Checks how a RectTransform's anchors, pivot, position, size delta and scale become a rect in
 * canvas units and in screen pixels. Each rect is worked out inside its parent's, starting from a
 * canvas that covers the screen, and the canvas scale factor turns units into pixels. Here y grows
 * upward, so an anchor of 1 means the top edge. Several tests also follow the scale factor itself,
 * including nested canvases and unusable reference sizes.
 */
#include <cmath>

#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {

// Allows a thousandth of a unit, since scaled rects go through float division and multiplication
// and need not come out exact.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

struct RectLayoutTest : uitest::UiFixture {};

} // namespace

TEST_F(RectLayoutTest, AnchorsPivotAndSizeInsideTheCanvas) {
    // 1280x720 screen at the reference resolution: one canvas unit is one pixel.
    Canvas* canvas = MakeCanvas("Canvas");
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, position, sizeDelta, pivot;
        Rect expected;
    };
    // The size is the anchored share of the parent plus sizeDelta, and the position says where the
    // pivot lies relative to the anchors. "offset from the centre" gives x = 640 + 30 - 50 = 620
    // and y = 360 - 20 - 25 = 315. "stretched, moved" is 1280 - 20 = 1260 wide with its pivot at
    // 640 + 5, so x = 645 - 630 = 15.
    const Case cases[] = {
        {"centred point anchor", {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {.5f, .5f}, {590, 310, 100, 100}},
        {"offset from the centre", {.5f, .5f}, {.5f, .5f}, {30, -20}, {100, 50}, {.5f, .5f}, {620, 315, 100, 50}},
        {"pivot at the right bottom", {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {1, 0}, {540, 360, 100, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {10, 20}, {200, 50}, {0, 0}, {10, 20, 200, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1, 1}, {1170, 670, 100, 40}},
        {"stretched over the canvas", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {.5f, .5f}, {0, 0, 1280, 720}},
        {"stretched with an inset", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {.5f, .5f}, {10, 20, 1260, 680}},
        {"stretched, moved", {0, 0}, {1, 1}, {5, 5}, {-20, -40}, {.5f, .5f}, {15, 25, 1260, 680}},
        {"top bar", {0, 1}, {1, 1}, {0, 0}, {0, 60}, {.5f, 1}, {0, 660, 1280, 60}},
        {"right half", {.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {640, 0, 640, 720}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = MakeRect(c.what, &canvas->gameObject(), c.anchorMin, c.anchorMax, c.position, c.sizeDelta, c.pivot);
        ExpectRect(rt->CanvasRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
        // Equal to the canvas rect because the scale factor is 1 here.
        ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }
}

TEST_F(RectLayoutTest, NestedElementsLayOutInTheirParentsRect) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* panel = Box("Panel", &canvas->gameObject(), 100, 100, 400, 200);
    // An object without a RectTransform in between shares its parent's rect.
    GameObject* group = GameObject::Create("Group");
    group->transform().SetParent(&panel->transform());
    RectTransform* right = MakeRect("Right", group, {.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* corner = MakeRect("Corner", &right->gameObject(), {1, 1}, {1, 1}, {-5, -5}, {20, 10}, {1, 1});
    // Half of the panel's 400 is 200, so the rect starts at 100 + 200 = 300.
    ExpectRect(right->CanvasRect(), 300, 100, 200, 200, "right half of the panel");
    // The parent's top right is (500, 300). Moving by -5 puts the pivot at (495, 295), and taking
    // off the 20 by 10 size gives (475, 285).
    ExpectRect(corner->CanvasRect(), 475, 285, 20, 10, "corner of the right half");
    // The canvas's own RectTransform is ignored: it always covers the screen.
    canvas->gameObject().AddComponent<RectTransform>()->SetSizeDelta({10, 10});
    ExpectRect(corner->CanvasRect(), 475, 285, 20, 10, "canvas rect is driven");
}

TEST_F(RectLayoutTest, ScaleAppliesAroundThePivotAndToChildren) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* panel = MakeRect("Panel", &canvas->gameObject(), {0, 0}, {0, 0}, {200, 100}, {100, 50}, {0, 0});
    RectTransform* child = MakeRect("Child", &panel->gameObject(), {1, 1}, {1, 1}, {0, 0}, {10, 10}, {1, 1});
    panel->SetLocalScale({2, 2});
    ExpectRect(panel->CanvasRect(), 200, 100, 200, 100, "pivot at the corner stays put");
    // The doubled panel ends at (400, 200). The child hangs from that corner by its own top-right
    // pivot and is doubled to 20 by 20, which gives (380, 180).
    ExpectRect(child->CanvasRect(), 380, 180, 20, 20, "child scaled with its parent");
    EXPECT_EQ(panel->rect().width, 100);  // layout rect itself is unscaled

    panel->SetPivot({.5f, .5f});  // the rect moves so the pivot keeps the anchored position
    panel->SetLocalScale({.5f, .5f});
    // The centre now lies at the anchored position (200, 100). Half size is 50 by 25, so the
    // corner is 200 - 25 = 175 and 100 - 12.5 = 87.5.
    ExpectRect(panel->CanvasRect(), 175, 87.5f, 50, 25, "shrunk around the centre");
    child->SetLocalScale({0, 0});
    // A zero scale is valid input and collapses the rect.
    EXPECT_EQ(child->ScreenRect().width, 0);
}

TEST_F(RectLayoutTest, CanvasScaleFactorFollowsTheScreenAndTheMatchSetting) {
    // 1280x1440 against a 1280x720 reference: width says x1, height says x2.
    SetScreen(1280, 1440);
    struct Case {
        float match;
        float scale;
    };
    // The midpoint is the square root of 1 * 2, not the average 1.5, so the two ratios are blended
    // geometrically. A match of 7 acts as 1.
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, std::sqrt(2.0f)}, {1.0f, 2.0f}, {7.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        Canvas* canvas = MakeCanvas("Canvas");
        canvas->SetMatchWidthOrHeight(c.match);
        RectTransform* box = MakeRect("Box", &canvas->gameObject(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
        RectTransform* full = MakeRect("Full", &canvas->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // Whatever the scale, a stretched rect must come back to exactly the screen size in
        // pixels; its size in canvas units shrinks to make up for it.
        ExpectRect(full->ScreenRect(), 0, 0, 1280, 1440, "stretched covers the screen");
        ExpectRect(full->CanvasRect(), 0, 0, 1280 / c.scale, 1440 / c.scale, "canvas units");
        const Rect r = box->ScreenRect();
        EXPECT_NEAR(r.width, 100 * c.scale, 1e-3f);
        // Anchored to the middle, the box grows around 1280 / 2 = 640 and 1440 / 2 = 720 and does
        // not drift with the scale.
        EXPECT_NEAR(r.x + r.width / 2, 640, 1e-3f);
        EXPECT_NEAR(r.y + r.height / 2, 720, 1e-3f);
        // Each row builds its own canvas, so this one is removed before the next is made.
        Destroy(&canvas->gameObject());
        engine.Frame(0);
    }
}

TEST_F(RectLayoutTest, NestedCanvasTakesTheTopCanvasScale) {
    SetScreen(1920, 1080);  // x1.5 whatever the match
    Canvas* top = MakeCanvas("Top");
    RectTransform* holder = MakeRect("Holder", &top->gameObject(), {0, 0}, {0, 0}, {100, 100}, {200, 200}, {0, 0});
    Canvas* nested = holder->gameObject().AddComponent<Canvas>();
    // Would give ratios of 19.2 and 10.8 if it were used; the 1.5 expected below shows that a
    // nested canvas ignores it.
    nested->SetReferenceResolution({100, 100});
    RectTransform* inner = MakeRect("Inner", &holder->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 1.5f);
    EXPECT_FALSE(nested->isRootCanvas());
    // The holder's 100, 100, 200, 200 times 1.5, filled completely by the stretched inner rect.
    ExpectRect(inner->ScreenRect(), 150, 150, 300, 300, "nested canvas lays out like an element");
}

TEST_F(RectLayoutTest, DegenerateReferenceResolutionFallsBackToOne) {
    Canvas* canvas = MakeCanvas("Canvas");
    // One unusable side is enough to fall back to 1, whether it is zero or negative.
    for (glm::vec2 ref : {glm::vec2(0, 720), glm::vec2(1280, -1)}) {
        canvas->SetReferenceResolution(ref);
        EXPECT_EQ(canvas->ScaleFactorFor(1920, 1080), 1.0f);
    }
    canvas->SetReferenceResolution({1280, 720});
    // The screen size gets the same treatment: with a zero width the factor is 1, not 0, which
    // would collapse the whole layout.
    EXPECT_EQ(canvas->ScaleFactorFor(0, 1080), 1.0f);
}
