/*
 * Checks which control a click reaches when elements overlap, are switched off, scaled or
 * destroyed. Positions go into the engine's input service and a frame is run, so the presses come
 * from the engine's own pointer routing. Click spends one frame on the press and another on the
 * release, and the counters captured by the button listeners show who received it.
 */
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct UiPointerTest : uitest::UiFixture {};
} // namespace

TEST_F(UiPointerTest, ClickGoesToTheTopMostButton) {
    Canvas* canvas = MakeCanvas("Canvas");
    int under = 0, over = 0;
    // Under spans x 100 to 300 and Over 250 to 450, both y 100 to 200, so they share only the
    // strip from 250 to 300.
    MakeButton("Under", &canvas->gameObject(), 100, 100, 200, 100, &under);
    MakeButton("Over", &canvas->gameObject(), 250, 100, 200, 100, &over);  // later sibling: on top
    Click({275, 150});  // both rects
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
    Click({150, 150});  // only the first
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);
    Click({600, 600});  // nothing
    EXPECT_EQ(under + over, 2);
}

TEST_F(UiPointerTest, CanvasSortingOrderBeatsHierarchyOrder) {
    int front = 0, back = 0;
    Canvas* high = MakeCanvas("High", 5);
    Canvas* low = MakeCanvas("Low", 0);  // later in the hierarchy, but sorted below
    // Both buttons cover the same square, which leaves the order of the canvases as the only thing
    // that can decide the winner.
    MakeButton("Front", &high->gameObject(), 0, 0, 100, 100, &front);
    MakeButton("Back", &low->gameObject(), 0, 0, 100, 100, &back);
    Click({50, 50});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    low->SetSortingOrder(5);  // a tie: hierarchy order decides
    Click({50, 50});
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);
    low->SetEnabled(false);  // a disabled canvas is neither drawn nor hit
    Click({50, 50});
    EXPECT_EQ(front, 2);
}

TEST_F(UiPointerTest, LabelInsideAButtonPressesTheButton) {
    Canvas* canvas = MakeCanvas("Canvas");
    int presses = 0;
    Button* button = MakeButton("Play", &canvas->gameObject(), 100, 100, 200, 60, &presses);
    // The label covers the whole button, so the raycast stops at the label and ControlAt has to
    // get from there to the button that holds it.
    GameObject* label = Box("Label", &button->gameObject(), 0, 0, 200, 60);
    label->AddComponent<Text>()->SetText("Play");
    EXPECT_EQ(ui.RaycastAt({150, 130}), label);
    EXPECT_EQ(ui.ControlAt({150, 130}), button);
    Click({150, 130});
    EXPECT_EQ(presses, 1);
}

TEST_F(UiPointerTest, OverlayBlocksTheButtonUnderItUnlessItLetsRaysThrough) {
    struct Case {
        const char* what;
        bool raycastTarget, groupBlocks, imageEnabled, overlayActive;
        bool pressed;
    };
    // The first row is the blocking baseline; each other row turns off exactly one flag, so a
    // failure points at that flag alone.
    const Case cases[] = {
        {"blocking overlay", true, true, true, true, false},
        {"raycastTarget off", false, true, true, true, true},
        {"group lets rays through", true, false, true, true, true},
        {"image disabled", true, true, false, true, true},
        {"overlay inactive", true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas* canvas = MakeCanvas("Canvas");
        int presses = 0;
        MakeButton("Button", &canvas->gameObject(), 100, 100, 100, 100, &presses);
        // Anchors from (0, 0) to (1, 1) with no size delta stretch the overlay over the whole
        // canvas, and as the later sibling it lies above the button.
        GameObject* overlay = &MakeRect("Overlay", &canvas->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
        auto* image = overlay->AddComponent<Image>();
        image->SetColor({0, 0, 0, 0.5f});
        image->SetRaycastTarget(c.raycastTarget);
        image->SetEnabled(c.imageEnabled);
        overlay->AddComponent<CanvasGroup>()->SetBlocksRaycasts(c.groupBlocks);
        overlay->SetActive(c.overlayActive);
        Click({150, 150});
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        // The listener holds a pointer to this pass's press counter, so the canvas must be gone
        // before the counter leaves scope. It would also stay in the way of the next row's clicks.
        Destroy(&canvas->gameObject());
        engine.Frame(0);
    }
}

TEST_F(UiPointerTest, NonInteractableTopButtonSwallowsTheClick) {
    Canvas* canvas = MakeCanvas("Canvas");
    int under = 0, over = 0;
    MakeButton("Under", &canvas->gameObject(), 100, 100, 100, 100, &under);
    Button* top = MakeButton("Over", &canvas->gameObject(), 100, 100, 100, 100, &over);
    // Takes the top button away in steps: first not interactable, then without a working Button,
    // then without its image. Only the last step lets the click through to the button below.
    top->SetInteractable(false);
    Click({150, 150});
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 0);
    EXPECT_EQ(ui.ControlAt({150, 150}), top);
    top->SetEnabled(false);  // no control any more, but its image still blocks
    Click({150, 150});
    EXPECT_EQ(under + over, 0);
    top->GetComponent<Image>()->SetEnabled(false);  // nothing left to hit: the one under gets it
    Click({150, 150});
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 0);
}

TEST_F(UiPointerTest, ButtonInANonInteractableGroupIsNotPressed) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* panel = Box("Panel", &canvas->gameObject(), 0, 0, 400, 400);
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    // The group sits on the parent panel, yet it decides whether the button inside it is
    // interactable.
    group->SetInteractable(false);
    int presses = 0;
    Button* button = MakeButton("Button", panel, 100, 100, 100, 100, &presses);
    EXPECT_FALSE(button->IsInteractable());
    Click({150, 150});
    button->Press();  // direct presses are refused too
    EXPECT_EQ(presses, 0);
    // Disabling the group component lifts its effect, although its interactable flag is still
    // false.
    group->SetEnabled(false);
    EXPECT_TRUE(button->IsInteractable());
    Click({150, 150});
    EXPECT_EQ(presses, 1);
}

TEST_F(UiPointerTest, ReleaseMustBeOverThePressedControl) {
    Canvas* canvas = MakeCanvas("Canvas");
    int a = 0, b = 0;
    Button* first = MakeButton("A", &canvas->gameObject(), 0, 0, 100, 100, &a);
    MakeButton("B", &canvas->gameObject(), 200, 0, 100, 100, &b);
    PointerDown({50, 50});
    EXPECT_EQ(ui.pressed(), first);
    PointerUp({250, 50});  // released over another button: no click anywhere
    EXPECT_EQ(a + b, 0);
    EXPECT_EQ(ui.pressed(), nullptr);
    PointerDown({50, 50});
    // Leaving the control while the button is held does not cancel the press; what counts is where
    // the release happens.
    PointerMove({300, 300});
    PointerMove({60, 60});  // back over it before release
    PointerUp({60, 60});
    EXPECT_EQ(a, 1);
    // Down and up within one frame (the headless runner's tap) is a click too.
    engine.services().input.SetPointer({250, 50});
    // Both changes arrive before the one frame, at whose start the button is already up again. The
    // input has to remember the press, or no click would be seen.
    engine.services().input.SetPointerButton(0, true);
    engine.services().input.SetPointerButton(0, false);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(b, 1);
}

TEST_F(UiPointerTest, ButtonDestroyedWhilePressedIsForgotten) {
    Canvas* canvas = MakeCanvas("Canvas");
    int presses = 0;
    Button* button = MakeButton("A", &canvas->gameObject(), 0, 0, 100, 100, &presses);
    PointerDown({50, 50});
    // The button goes away between press and release, so the UI system must drop its pressed
    // pointer instead of using it on release.
    Destroy(&button->gameObject());
    engine.Frame(0);
    PointerUp({50, 50});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(ui.pressed(), nullptr);
}

TEST_F(UiPointerTest, ScaledButtonIsHitWhereItIsDrawn) {
    Canvas* canvas = MakeCanvas("Canvas");
    int presses = 0;
    Button* button = MakeButton("A", &canvas->gameObject(), 100, 100, 100, 100, &presses);
    // With the pivot at its centre the 100 wide button spans 50 to 150, and half scale shrinks
    // that to 75 to 125. A click at 80 hits; one at 60 would hit only the unscaled rect.
    button->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});  // centre at (100, 100) now
    button->transform().SetLocalScale({0.5f, 0.5f, 1});               // covers 75..125
    Click({80, 80});
    EXPECT_EQ(presses, 1);
    Click({60, 60});
    EXPECT_EQ(presses, 1);
}
