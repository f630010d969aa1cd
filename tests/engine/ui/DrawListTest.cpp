/*
 * Checks the flat list of quads and texts that the UI system builds from the live canvases on each
 * CollectDrawList call. Canvases are ordered first, then each hierarchy is walked parent before
 * child, leaving out what would not show. An item carries final screen pixels, font size and
 * colour, with the canvas scale, transform scale and group alpha already applied. The caller's
 * vector is reused between calls, so stale items or fields must not survive.
 */
#include "engine/assets/Sprite.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct DrawListTest : uitest::UiFixture {
    Image* MakeImage(const std::string& name, GameObject* parent, float x, float y, float w, float h, Color color) {
        auto* image = Box(name, parent, x, y, w, h)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // The anchors span the whole parent and the size delta is zero, so a text has the same rect as
    // the object it sits on.
    Text* MakeText(const std::string& name, GameObject* parent, const std::string& text, int size) {
        auto* t = MakeRect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject().AddComponent<Text>();
        t->SetText(text);
        t->SetFontSize(size);
        return t;
    }
    // "Q r" for a quad of red r, "T text" for a text: the drawing order at a glance.
    static std::vector<std::string> Summary(const std::vector<UiDrawItem>& items) {
        // Red is turned into a digit, so 0.2 reads "Q 2". Give each image in a test its own tenth
        // of red to tell them apart.
        std::vector<std::string> out;
        for (const UiDrawItem& i : items)
            out.push_back(i.kind == UiDrawItem::Kind::Quad ? "Q " + std::to_string(static_cast<int>(i.color.r * 10))
                                                           : "T " + i.text);
        return out;
    }
};
using Lines = std::vector<std::string>;
} // namespace

TEST_F(DrawListTest, CanvasesBySortingOrderThenDepthFirstHierarchy) {
    // Made first but sorted at 10, so creation order alone would put it in the wrong place.
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* back = MakeCanvas("Back", 0);
    GameObject* panel = &MakeImage("Panel", &back->gameObject(), 0, 0, 400, 400, {0.1f, 0, 0, 1})->gameObject();
    MakeText("Title", panel, "title", 20);
    MakeImage("Icon", panel, 10, 10, 20, 20, {0.2f, 0, 0, 1});
    MakeImage("After", &back->gameObject(), 0, 0, 10, 10, {0.3f, 0, 0, 1});
    MakeImage("Overlay", &top->gameObject(), 0, 0, 10, 10, {0.4f, 0, 0, 1});
    // Not drawn: inactive, disabled, empty, nothing left to fill, under a disabled canvas.
    MakeImage("Inactive", panel, 0, 0, 10, 10, {0.5f, 0, 0, 1})->gameObject().SetActive(false);
    MakeImage("Disabled", panel, 0, 0, 10, 10, {0.6f, 0, 0, 1})->SetEnabled(false);
    MakeText("Empty", panel, "", 20);
    MakeImage("Drained", panel, 0, 0, 10, 10, {0.7f, 0, 0, 1})->SetFillAmount(-3.0f);
    GameObject* nested = Box("Nested", panel, 0, 0, 50, 50);
    nested->AddComponent<Canvas>()->SetEnabled(false);
    MakeImage("InNested", nested, 0, 0, 10, 10, {0.8f, 0, 0, 1});

    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    // Back comes first with sorting order 0: Panel, its children Title and Icon, then After,
    // Panel's sibling. Top's Overlay closes the list.
    EXPECT_EQ(Summary(items), (Lines{"Q 1", "T title", "Q 2", "Q 3", "Q 4"}));

    nested->GetComponent<Canvas>()->SetEnabled(true);  // drawn inline, in hierarchy order
    back->SetSortingOrder(20);
    ui.CollectDrawList(items);
    // Back now sorts at 20, behind Top's 10, so "Q 4" moves to the front. Nested is Panel's last
    // child, which puts "Q 8" after Icon and before After.
    EXPECT_EQ(Summary(items), (Lines{"Q 4", "Q 1", "T title", "Q 2", "Q 8", "Q 3"}));

    Destroy(&back->gameObject());
    engine.Frame(0);
    ui.CollectDrawList(items);  // the reused vector shrinks to what is left
    EXPECT_EQ(Summary(items), (Lines{"Q 4"}));
}

TEST_F(DrawListTest, ItemsCarryPixelsScaledFontsAndFillSettings) {
    SetScreen(1920, 1080);  // canvas scale 1.5
    Canvas* canvas = MakeCanvas("Canvas");
    // The draw item points at this very sprite, so the sprite has to stay alive while the items
    // are checked.
    Sprite sprite("bar", "", Color::White());
    Image* bar = MakeImage("Bar", &canvas->gameObject(), 100, 50, 200, 20, {0, 1, 0, 0.5f});
    bar->SetSprite(&sprite);
    bar->SetFillAmount(0.25f);
    bar->SetFillMethod(Image::kVertical);
    bar->SetFillOrigin(1);
    bar->SetPreserveAspect(true);
    bar->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Text* label = MakeText("Label", &bar->gameObject(), "HP", 20);
    label->SetAlignment(TextAnchor::MiddleRight);
    label->SetColor({1, 1, 0, 1});
    label->SetHorizontalOverflow(Text::kOverflow);
    label->SetFontStyle(Text::kBold);

    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    ASSERT_EQ(items.size(), 2u);
    const UiDrawItem& q = items[0];
    EXPECT_EQ(q.kind, UiDrawItem::Kind::Quad);
    // All four numbers are multiplied by 1.5: 100, 50, 200, 20 become 150, 75, 300, 30. The rect
    // stays whole although a quarter is filled; fill and aspect travel as settings beside it.
    EXPECT_EQ(q.rect, (Rect{150, 75, 300, 30}));
    // The image's alpha 0.5 times the group's 0.5.
    EXPECT_EQ(q.color, (Color{0, 1, 0, 0.25f}));
    EXPECT_EQ(q.sprite, &sprite);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.25f);
    EXPECT_EQ(q.fillMethod, UiDrawItem::Fill::Vertical);
    // Fill origin 1 on the image comes out as filling from the far end.
    EXPECT_TRUE(q.fillFromEnd);
    EXPECT_TRUE(q.preserveAspect);
    const UiDrawItem& t = items[1];
    EXPECT_EQ(t.kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(t.rect, (Rect{150, 75, 300, 30}));
    EXPECT_EQ(t.text, "HP");
    // Font size 20 times the canvas scale 1.5.
    EXPECT_FLOAT_EQ(t.fontSize, 30.0f);
    // The label has no group of its own; the bar's group halves its alpha.
    EXPECT_EQ(t.color, (Color{1, 1, 0, 0.5f}));
    EXPECT_EQ(t.alignment, TextAnchor::MiddleRight);
    EXPECT_FALSE(t.wrap);
    EXPECT_EQ(t.fontStyle, Text::kBold);

    // A tween scaling the bar up grows its rect around the pivot and the label's font.
    bar->transform().SetLocalScale({2, 2, 1});
    label->SetText("a longer label than before");
    ui.CollectDrawList(items);
    ASSERT_EQ(items.size(), 2u);
    // Position stays at 150, 75 because the pivot is the corner, while the size doubles to 600 by
    // 60. The font below doubles as well, from 30 to 60.
    EXPECT_EQ(items[0].rect, (Rect{150, 75, 600, 60}));
    EXPECT_FLOAT_EQ(items[1].fontSize, 60.0f);
    EXPECT_EQ(items[1].text, "a longer label than before");
    EXPECT_EQ(items[0].text, "");  // a reused slot keeps nothing of an earlier item
}

TEST_F(DrawListTest, CanvasRegistryFollowsEnableDisableAndDestroy) {
    Canvas* a = MakeCanvas("A");
    Canvas* b = MakeCanvas("B");
    GameObject* holder = GameObject::Create("Holder");
    Canvas* child = MakeCanvas("Child", 0, holder);
    // All three have sorting order 0, and the tie leaves them in the order they were made.
    EXPECT_EQ(ui.CanvasesInDrawOrder(), (std::vector<Canvas*>{a, b, child}));
    // Deactivates Child through its parent, while `a` below is taken out by disabling the
    // component itself. Both ways must remove a canvas from the draw order.
    holder->SetActive(false);
    a->SetEnabled(false);
    EXPECT_EQ(ui.CanvasesInDrawOrder(), (std::vector<Canvas*>{b}));
    a->SetEnabled(true);
    holder->SetActive(true);
    Destroy(&b->gameObject());
    engine.Frame(0);
    // The destroyed canvas must leave the live list too, or a dangling pointer would stay in it.
    EXPECT_EQ(Canvas::Live().size(), 2u);
    EXPECT_EQ(ui.CanvasesInDrawOrder(), (std::vector<Canvas*>{a, child}));
}
