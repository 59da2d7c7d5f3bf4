// Canvas-group opacity multiplies down the hierarchy (screens fade in and out as a whole,
// with their own faded parts inside), unless a group starts its own chain; a disabled group
// does not count. Checked on the visits the pointer routing uses and on drawn pixels.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../PresentTestKit.h"
#include "engine/ui/CanvasGroup.h"

namespace beadline {
namespace {

using namespace engine;

struct Branch {
    const char* name;
    Vector2 anchor;  // where its white square sits on the screen
    float groupAlpha;
    bool ignoreParent;
    bool groupEnabled;
    float expectedAlpha;  // below a parent group of 0.5 that lets the pointer through
    bool expectedBlocks;
};

const Branch kBranches[] = {
    {"Nested", {0.25f, 0.75f}, 0.5f, false, true, 0.25f, false},
    {"OwnChain", {0.75f, 0.75f}, 0.8f, true, true, 0.8f, true},
    {"DisabledGroup", {0.25f, 0.25f}, 0.1f, false, false, 0.5f, false},
    {"NoGroup", {0.75f, 0.25f}, 1.0f, false, false, 0.5f, false},
};

// Under a screen canvas: a panel with a group of 0.5 (blocksRaycasts off), and one white
// square per branch, each on a child that may carry its own group.
void BuildBranches(World& w) {
    Canvas* canvas = test::AddScreenCanvas(w);
    RectTransform* panel = test::AddNode(w, "Panel", canvas->transform);
    panel->Stretch();
    auto* parent = panel->gameObject->AddComponent<CanvasGroup>();
    parent->alpha = 0.5f;
    parent->blocksRaycasts = false;
    for (const Branch& b : kBranches) {
        RectTransform* rt = test::AddNode(w, b.name, panel->transform);
        rt->Place(b.anchor, {400, 400});
        rt->gameObject->AddComponent<Image>()->color = Color::white();
        if (std::string(b.name) == "NoGroup") continue;
        auto* g = rt->gameObject->AddComponent<CanvasGroup>();
        g->alpha = b.groupAlpha;
        g->ignoreParentGroups = b.ignoreParent;
        g->SetEnabled(b.groupEnabled);
    }
}

TEST(CanvasGroupOpacity, InheritedAlongTheHierarchy) {
    test::ScreenWorld sw;
    BuildBranches(*sw.world);
    sw.Steps(1);
    Canvas* canvas = sw.world->FindObjectOfType<Canvas>();
    ASSERT_NE(canvas, nullptr);
    std::map<std::string, Canvas::Visit> visits;
    canvas->ForEachGraphic(
        [&](const Canvas::Visit& v) { visits.emplace(v.graphic->gameObject->name(), v); });
    for (const Branch& b : kBranches) {
        SCOPED_TRACE(b.name);
        ASSERT_EQ(visits.count(b.name), 1u);
        EXPECT_FLOAT_EQ(visits.at(b.name).alpha, b.expectedAlpha);
        EXPECT_EQ(visits.at(b.name).blocksRaycasts, b.expectedBlocks);
    }
}

TEST(CanvasGroupOpacity, DrawnWithTheInheritedAlpha) {
    test::HeadlessFrame frame;  // 270 x 480: a quarter of the reference canvas
    ASSERT_TRUE(frame.ok()) << frame.error;
    BuildBranches(*frame.world);
    frame.world->Step();
    auto pic = frame.renderer().CaptureScreen();
    ASSERT_NE(pic, nullptr);
    for (const Branch& b : kBranches) {
        SCOPED_TRACE(b.name);
        int x = static_cast<int>(270 * b.anchor.x), y = static_cast<int>(480 * b.anchor.y);
        // White over the black of a frame without cameras.
        float v = b.expectedAlpha;
        EXPECT_TRUE(test::NearColor(test::ScreenPixel(*pic, x, y), Color(v, v, v, 1.0f), 0.02f));
    }
}

}  // namespace
}  // namespace beadline
