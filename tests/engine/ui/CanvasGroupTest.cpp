/*
 * Checks how nested CanvasGroups combine their alpha, interactable and raycast settings, and how
 * the resulting alpha reaches the draw list. Alphas multiply and the flags are and-ed from parent
 * to child, until a group that ignores its parents starts afresh. The result can be computed by
 * climbing from an object or by applying one step to its parent's result, and the two must agree.
 */
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct CanvasGroupTest : uitest::UiFixture {
    // The defaults for the flags change nothing, so a caller that passes an alpha alone tests the
    // alpha alone.
    CanvasGroup* Group(GameObject* o, float alpha, bool interactable = true, bool blocks = true, bool ignoreParents = false) {
        auto* g = o->AddComponent<CanvasGroup>();
        g->SetAlpha(alpha);
        g->SetInteractable(interactable);
        g->SetBlocksRaycasts(blocks);
        g->SetIgnoreParentGroups(ignoreParents);
        return g;
    }
};
} // namespace

TEST_F(CanvasGroupTest, EffectiveValuesCombineUpToAGroupThatIgnoresParents) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* a = Box("A", &canvas->gameObject(), 0, 0, 10, 10);
    GameObject* b = Box("B", a, 0, 0, 10, 10);
    GameObject* c = Box("C", b, 0, 0, 10, 10);
    GameObject* d = Box("D", c, 0, 0, 10, 10);
    GameObject* e = Box("E", a, 0, 0, 10, 10);
    // B shows the combining: 0.5 * 0.5 = 0.25, not interactable because of its own group, and not
    // blocking because of A's.
    Group(a, 0.5f, true, false);
    Group(b, 0.5f, false, true);
    Group(c, 0.8f, true, true, true);
    // Alpha 0 and both flags off would show at once if a disabled group still counted.
    CanvasGroup* disabled = Group(e, 0.0f, false, false);
    disabled->SetEnabled(false);

    struct Case {
        GameObject* object;
        float alpha;
        bool interactable, blocks;
    };
    const Case cases[] = {
        {&canvas->gameObject(), 1.0f, true, true},
        {a, 0.5f, true, false},
        {b, 0.25f, false, false},
        {c, 0.8f, true, true},   // ignores A and B
        {d, 0.8f, true, true},   // inherits from C only
        {e, 0.5f, true, false},  // its own group is disabled
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.object->name());
        const CanvasGroup::Effect up = CanvasGroup::Resolve(*k.object);
        EXPECT_FLOAT_EQ(up.alpha, k.alpha);
        EXPECT_EQ(up.interactable, k.interactable);
        EXPECT_EQ(up.blocksRaycasts, k.blocks);
        // Walking down from the parent's effect gives the same answer.
        const Transform* parent = k.object->transform().parent();
        // An object with no parent starts from a default Effect, which has to be neutral: alpha 1
        // and both flags true.
        const CanvasGroup::Effect down =
            CanvasGroup::Apply(*k.object, parent ? CanvasGroup::Resolve(parent->gameObject()) : CanvasGroup::Effect{});
        EXPECT_FLOAT_EQ(down.alpha, up.alpha);
        EXPECT_EQ(down.interactable, up.interactable);
        EXPECT_EQ(down.blocksRaycasts, up.blocksRaycasts);
    }
}

TEST_F(CanvasGroupTest, AlphaIsClampedAndMultipliedIntoDrawnColours) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* panel = Box("Panel", &canvas->gameObject(), 0, 0, 100, 100);
    Group(panel, 0.5f);
    GameObject* icon = Box("Icon", panel, 0, 0, 10, 10);
    icon->AddComponent<Image>()->SetColor({1, 0, 0, 0.5f});
    CanvasGroup* over = Group(icon, 3.0f);  // read as 1
    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    ASSERT_EQ(items.size(), 1u);
    // Image alpha 0.5 times Panel 0.5 times Icon 1 gives 0.25. Taking the 3.0 literally would give
    // 0.75. Red is not scaled.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(items[0].color.r, 1.0f);
    over->SetAlpha(0.0f);  // fully transparent: nothing to draw
    ui.CollectDrawList(items);
    EXPECT_TRUE(items.empty());
}
