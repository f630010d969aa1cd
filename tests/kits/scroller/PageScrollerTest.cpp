/*
 * Runs a PageScroller inside a real engine and checks where its content stands, which page is
 * current, what its listeners and the log receive, and how items off the page fade. The fixture
 * loads a small scene from JSON, and each test then calls the scroller or feeds it pointer states,
 * stepping frames in between so that glides and drags can advance. Build has to come first in a
 * fixture test, since the scroller and content pointers are null until then. Expected positions
 * follow from a page width of 400 and a start at x = 30.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "kits/scroller/PageScroller.h"
#include "tests/kits/KitTestSupport.h"

using kits::PageScroller;
using nlohmann::json;

namespace {

// Seconds per frame. Five such frames add up to the fixture's glideTime of 0.25.
constexpr double kStep = 0.05;

// The page is the index divided by the page size, rounded down: 7 / 4 gives 1 and 8 / 4 gives 2. A
// negative index and a page size of 0 must both give page 0, the latter without dividing by zero.
TEST(PageScrollerPages, PageForItem) {
    struct Case {
        int index, perPage, page;
    };
    const Case cases[] = {
        {0, 4, 0}, {3, 4, 0}, {4, 4, 1}, {5, 4, 1}, {7, 4, 1}, {8, 4, 2}, {11, 4, 2},
        {-1, 4, 0},  // no item before the first page
        {5, 0, 0},   // no page size: everything on the first page
        {5, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageScroller::PageForItem(c.index, c.perPage), c.page) << c.index << " / " << c.perPage;
}

// A 1280x720 canvas with a 400x200 view in the middle (x 440..840, y 260..460 in
// pixels at scale 1) and a 1200-wide content of three pages; the content starts at x = 30.
struct PageScrollerTest : ::testing::Test {
    kittest::KitEngine kit;
    // Both pointers refer to objects the scene owns. They are valid from Build until the canvas is
    // destroyed, and a second Build points them at the new scene.
    PageScroller* scroller = nullptr;
    engine::RectTransform* content = nullptr;

    // The screen size is written to the config before the scene loads, so the canvas starts out
    // with the scale the test expects.
    void Build(int screenW, int screenH, bool debug) {
        kit.engine->services().config.screenWidth = screenW;
        kit.engine->services().config.screenHeight = screenH;
        json doc = json::parse(R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
           "children": [
             {"name": "Screen", "components": [{"type": "KitReceiver"}]},
             {"name": "Levels", "components": [
                {"type": "RectTransform", "sizeDelta": [400, 200]},
                {"type": "PageScroller", "content": "Canvas/Levels/Content", "pageCount": 3, "glideTime": 0.25,
                 "onEnabled": [{"target": "Canvas/Screen", "method": "Ping"}],
                 "onPageChanged": [{"target": "Canvas/Screen", "method": "Amount"}]}],
              "children": [{"name": "Content", "components": [
                {"type": "RectTransform", "anchoredPosition": [30, 0], "sizeDelta": [1200, 200]}]}]}]}]})");
        // The indexes lead to the Canvas, its second child Levels and that object's second
        // component, the PageScroller. Reordering the JSON above would put the flag on something
        // else.
        doc["objects"][0]["children"][1]["components"][1]["debug"] = debug;
        kit.Load(doc);
        scroller = engine::GameObject::Find("Canvas/Levels")->GetComponent<PageScroller>();
        content = engine::GameObject::Find("Canvas/Levels/Content")->GetComponent<engine::RectTransform>();
    }
    // The receiver's record in call order: "Ping" comes from onEnabled and "Amount n" from
    // onPageChanged with the new page.
    std::vector<std::string>& Calls() { return engine::GameObject::Find("Canvas/Screen")->GetComponent<kittest::Receiver>()->calls; }
    float X() const { return content->anchoredPosition().x; }

    // Each call sets the pointer in screen pixels and runs exactly one frame, so a press, a move
    // and a release need separate calls to be seen as separate states.
    void Pointer(glm::vec2 p, bool held) {
        kit.engine->services().input.SetPointer(p);
        kit.engine->services().input.SetPointerButton(0, held);
        kit.engine->Frame(kStep);
    }
};

TEST_F(PageScrollerTest, GlidesInRealTimeToClampedPagesAndLogsEachChange) {
    Build(1280, 720, true);
    EXPECT_EQ(scroller->PageWidth(), 400.0f);  // the view's width
    EXPECT_EQ(scroller->CurrentPage(), 0);
    EXPECT_EQ(X(), 30.0f);
    // With a time scale of 0, a glide fed by scaled time would stay at x = 30 for good.
    engine::Time::SetTimeScale(0.0f);  // menus page while the game is paused

    scroller->GoToPage(1);
    // The current page changes at the call itself; only the content's position lags behind.
    EXPECT_EQ(scroller->CurrentPage(), 1);
    kit.engine->Frame(kStep);
    // One frame covers 0.05 of the 0.25 seconds, so the content must lie strictly between page 0
    // at 30 and page 1 at 30 - 400 = -370.
    EXPECT_LT(X(), 30.0f);
    EXPECT_GT(X(), -370.0f);
    EXPECT_TRUE(scroller->IsGliding());
    kit.Frames(4, kStep);  // 0.25 s in all
    // An exact comparison: the glide has to end on the page's position, not merely close to it.
    EXPECT_EQ(X(), -370.0f);
    EXPECT_FALSE(scroller->IsGliding());

    scroller->GoToPage(9);  // past the last page
    kit.Frames(5, kStep);
    EXPECT_EQ(scroller->CurrentPage(), 2);
    EXPECT_EQ(X(), -770.0f);
    scroller->NextPage();  // already on the last page: no change, no line
    // From page 2 the three steps back give 1, 0 and 0. The last is held at the first page and
    // reports nothing, so the lists below have only two entries for them.
    scroller->PreviousPage();
    scroller->PreviousPage();
    scroller->PreviousPage();
    kit.Frames(5, kStep);
    EXPECT_EQ(scroller->CurrentPage(), 0);
    EXPECT_EQ(X(), 30.0f);

    EXPECT_EQ(kit.LogLines(), (std::vector<std::string>{
                                  "PageScroller \"Canvas/Levels\": enabled on page 0",
                                  "PageScroller \"Canvas/Levels\": page 1",
                                  "PageScroller \"Canvas/Levels\": page 2",
                                  "PageScroller \"Canvas/Levels\": page 1",
                                  "PageScroller \"Canvas/Levels\": page 0",
                              }));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Amount 1", "Amount 2", "Amount 1", "Amount 0"}));
}

TEST_F(PageScrollerTest, EnablingRunsItsCallsAndWithoutDebugWritesNothing) {
    Build(1280, 720, false);
    // The listener is added after loading has already enabled the scroller once, so it first runs
    // on the reactivation below. Item 5 with 4 per page lies on page 1.
    scroller->AddEnableListener([](PageScroller& s) { s.JumpToPage(PageScroller::PageForItem(5, 4)); });
    scroller->gameObject().SetActive(false);
    scroller->gameObject().SetActive(true);
    EXPECT_EQ(scroller->CurrentPage(), 1);
    // No frame has run since the jump, so JumpToPage must place the content at once instead of
    // gliding.
    EXPECT_EQ(X(), -370.0f);
    // The first Ping is from loading, the second from reactivation. "Amount 1" comes last because
    // the configured calls run before the added listener jumps.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Ping", "Amount 1"}));
    EXPECT_TRUE(kit.LogLines().empty());
}

TEST_F(PageScrollerTest, DragMovesTheContentAndReleaseSnapsToTheNearestPage) {
    struct Case {
        int screenW, screenH;
        float dragPixels;  // leftwards
        int page;
    };
    const Case cases[] = {
        {1280, 720, 150.0f, 0},  // under half a page: back to where it was
        {1280, 720, 250.0f, 1},
        {1280, 720, 650.0f, 2},
        {1280, 720, 2000.0f, 2},   // held at the last page
        {2560, 1440, 300.0f, 0},   // twice the pixels per unit: 150 units
        {2560, 1440, 500.0f, 1},   // 250 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + " px, drag " + std::to_string(c.dragPixels));
        Build(c.screenW, c.screenH, false);
        const glm::vec2 centre(c.screenW / 2.0f, c.screenH / 2.0f);
        // Pixels per canvas unit: 1 on the 1280 screen, 2 on the 2560 one.
        const float perUnit = c.screenW / 1280.0f;
        // The centre lies inside the view at both screen sizes, so the press can start a drag.
        Pointer(centre, true);
        Pointer(centre - glm::vec2(c.dragPixels / 2, 0), true);
        Pointer(centre - glm::vec2(c.dragPixels, 0), true);
        EXPECT_TRUE(scroller->IsDragging());
        // The content follows the whole distance from the press, in canvas units. A drag of 250
        // gives 30 - 250 = -220, while 2000 would give -1970 and is held at the last page's -770.
        EXPECT_FLOAT_EQ(X(), std::max(30.0f - c.dragPixels / perUnit, -770.0f));
        Pointer(centre - glm::vec2(c.dragPixels, 0), false);
        // Six frames are 0.3 seconds, enough for the 0.25 second glide to finish. From -220 page 1
        // at -370 is nearer (150 away) than page 0 at 30 (250 away).
        kit.Frames(6, kStep);
        EXPECT_EQ(scroller->CurrentPage(), c.page);
        EXPECT_EQ(X(), scroller->PagePosition(c.page));
        // The next case loads objects with the same paths, so this canvas has to be gone before
        // Build looks them up again.
        engine::Destroy(engine::GameObject::Find("Canvas"));
        kit.engine->Frame(kStep);
    }
}

TEST_F(PageScrollerTest, PressesOutsideTheViewOrBelowTheThresholdDoNotDrag) {
    Build(1280, 720, false);
    Pointer({100, 360}, true);  // left of the view
    // A 400 pixel move is far past the threshold, so only the starting point outside the view can
    // keep the content still.
    Pointer({-300, 360}, true);
    Pointer({-300, 360}, false);
    EXPECT_EQ(X(), 30.0f);
    // This press is inside the view, so here only the short move of 6 pixels prevents a drag.
    Pointer({640, 360}, true);
    Pointer({634, 360}, true);  // a tap that wobbles less than the threshold
    EXPECT_FALSE(scroller->IsDragging());
    Pointer({634, 360}, false);
    EXPECT_EQ(X(), 30.0f);
    EXPECT_EQ(scroller->CurrentPage(), 0);
}

// Items on three pages of a view that does not clip: only the page in view shows and
// takes clicks; while gliding the two pages cross-fade.
TEST(PageScrollerFade, ItemsOffThePageInViewFadeOutAndTakeNoClicks) {
    kittest::KitEngine kit;
    json items = json::array();
    // The items land at x = -500, -400, -100, 0, 300 and 400, which puts two on each 400-wide
    // page.
    for (int i = 0; i < 6; ++i)
        items.push_back({{"name", "Item" + std::to_string(i)},
                         {"components", json::array({{{"type", "RectTransform"},
                                                      {"anchoredPosition", {-500 + 100 * (i % 2) + 400 * (i / 2), 0}},
                                                      {"sizeDelta", {80, 80}}}})}});
    json doc = json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
       "children": [{"name": "Levels", "components": [
            {"type": "RectTransform", "sizeDelta": [400, 200]},
            {"type": "PageScroller", "content": "Canvas/Levels/Content", "pageCount": 3, "glideTime": 0.2,
             "fadeOffPages": true}],
          "children": [{"name": "Content", "components": [
            {"type": "RectTransform", "sizeDelta": [1200, 200]}]}]}]}]})");
    doc["objects"][0]["children"][0]["children"][0]["children"] = items;
    kit.Load(doc);
    auto* scroller = engine::GameObject::Find("Canvas/Levels")->GetComponent<PageScroller>();
    auto alpha = [](int i) {
        auto* item = engine::GameObject::Find(("Canvas/Levels/Content/Item" + std::to_string(i)).c_str());
        return engine::CanvasGroup::Resolve(*item).alpha;
    };
    auto clickable = [](int i) {
        auto* item = engine::GameObject::Find(("Canvas/Levels/Content/Item" + std::to_string(i)).c_str());
        return engine::CanvasGroup::Resolve(*item).interactable;
    };
    const float page0[] = {1, 1, 0, 0, 0, 0};
    // Checked with no frame stepped here after loading: the other pages must not wait for a first
    // glide to be hidden.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(alpha(i), page0[i]) << i;
    EXPECT_FALSE(clickable(2));

    scroller->GoToPage(1);
    kit.engine->Frame(0.05);
    // A quarter of the way through the 0.2 second glide, the page being left and the page arriving
    // are both partly visible.
    EXPECT_GT(alpha(0), 0.0f);
    EXPECT_LT(alpha(0), 1.0f);
    EXPECT_GT(alpha(2), 0.0f);
    // Together with the frame above this is 0.3 seconds, past the end of the glide.
    kit.Frames(5, 0.05);
    const float page1[] = {0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(alpha(i), page1[i]) << i;
    // Item 3 is on the new page, item 0 on the page before it and item 4 on the page after it.
    EXPECT_TRUE(clickable(3));
    EXPECT_FALSE(clickable(0));
    EXPECT_FALSE(clickable(4));
}

} // namespace
