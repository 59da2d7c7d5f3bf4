// A canvas lays out, draws and hit-tests the tree as it is at that moment: after any change
// between two frames, or within one, its visits, its pointer answer and its layout follow.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "../PresentTestKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"

namespace beadline {
namespace {

using namespace engine;

// A panel holding three images A, B and C on the same spot at the centre of the reference
// screen, drawn in that order (C on top), and a second panel, Side, at the top-left corner.
struct Tree {
    test::ScreenWorld sw;
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* side = nullptr;
    RectTransform* a = nullptr;
    RectTransform* b = nullptr;
    RectTransform* c = nullptr;

    Tree() {
        World& w = *sw.world;
        canvas = test::AddScreenCanvas(w);
        panel = test::AddNode(w, "Panel", canvas->transform);
        panel->Stretch();
        side = test::AddNode(w, "Side", canvas->transform);
        side->Place({0.0f, 1.0f}, {200.0f, 200.0f});
        RectTransform** slots[] = {&a, &b, &c};
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            *slots[i] = test::AddNode(w, names[i], panel->transform);
            (*slots[i])->sizeDelta = {300.0f, 300.0f};
            (*slots[i])->gameObject->AddComponent<Image>();
        }
    }
    std::vector<std::string> Visits() const {
        std::vector<std::string> names;
        canvas->ForEachGraphic(
            [&](const Canvas::Visit& v) { names.push_back(v.graphic->gameObject->name()); });
        return names;
    }
    std::string Topmost(Vector2 at = {540.0f, 960.0f}) const {
        Graphic* g = sw.ui->Raycast(*sw.world, at);
        return g ? g->gameObject->name() : "none";
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Tree&)> change;
    bool stepAfter;  // a frame runs between the change and the questions
    std::vector<std::string> visits;
    std::string topmost;
};

class CanvasTreeChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CanvasTreeChange, VisitsAndPointerFollowTheTree) {
    const ChangeCase& k = GetParam();
    Tree t;
    t.sw.Steps(2);
    ASSERT_EQ(t.Visits(), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(t.Topmost(), "C");
    k.change(t);
    if (k.stepAfter) t.sw.Steps(1);
    EXPECT_EQ(t.Visits(), k.visits);
    EXPECT_EQ(t.Topmost(), k.topmost);
}

const ChangeCase kChanges[] = {
    {"sibling moved first",
     [](Tree& t) { t.c->transform->SetAsFirstSibling(); },
     false,
     {"C", "A", "B"},
     "B"},
    {"sibling moved last",
     [](Tree& t) { t.a->transform->SetSiblingIndex(2); },
     true,
     {"B", "C", "A"},
     "A"},
    {"top one switched off",
     [](Tree& t) { t.c->gameObject->SetActive(false); },
     false,
     {"A", "B"},
     "B"},
    {"top one off and on",
     [](Tree& t) {
         t.c->gameObject->SetActive(false);
         t.sw.Steps(1);
         t.c->gameObject->SetActive(true);
     },
     true,
     {"A", "B", "C"},
     "C"},
    {"graphic disabled",
     [](Tree& t) { t.c->GetComponent<Image>()->SetEnabled(false); },
     false,
     {"A", "B"},
     "B"},
    {"graphic removed now",
     [](Tree& t) { t.sw.world->DestroyImmediate(t.c->GetComponent<Image>()); },
     false,
     {"A", "B"},
     "B"},
    {"group lets the pointer through",
     [](Tree& t) { t.c->gameObject->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
     false,
     {"A", "B", "C"},
     "B"},
    {"top one moved to the side panel",
     [](Tree& t) { t.c->transform->SetParent(t.side->transform, false); },
     true,
     {"A", "B", "C"},
     "B"},
    {"new element on top",
     [](Tree& t) {
         RectTransform* d = test::AddNode(*t.sw.world, "D", t.panel->transform);
         d->sizeDelta = {300.0f, 300.0f};
         d->gameObject->AddComponent<Image>();
     },
     true,
     {"A", "B", "C", "D"},
     "D"},
    {"graphic added while switched off, then switched on",
     [](Tree& t) {
         RectTransform* d = test::AddNode(*t.sw.world, "D", t.panel->transform);
         d->sizeDelta = {300.0f, 300.0f};
         d->gameObject->SetActive(false);
         t.sw.Steps(1);
         d->gameObject->AddComponent<Image>();
         t.sw.Steps(1);
         d->gameObject->SetActive(true);
     },
     false,
     {"A", "B", "C", "D"},
     "D"},
    {"graphic added to an object on its way out",
     [](Tree& t) {
         t.sw.world->Destroy(t.b->gameObject);
         t.b->gameObject->AddComponent<Image>();
     },
     false,
     {"A", "B", "B", "C"},
     "C"},
    {"top one moved off the spot by its fields",
     [](Tree& t) {
         t.c->anchoredPosition = {400.0f, 0.0f};
     },
     true,
     {"A", "B", "C"},
     "B"},
};

INSTANTIATE_TEST_SUITE_P(Changes, CanvasTreeChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The layout places a moved element under its new parent, and a grid's cells follow a
// reordering of its children, from the next frame on.
TEST(CanvasTreeLayout, MovedAndReorderedElementsAreLaidOutWhereTheyNowBelong) {
    Tree t;
    t.sw.Steps(1);
    Vector3 corners[4];
    t.c->transform->SetParent(t.side->transform, false);
    t.sw.Steps(1);
    t.c->GetWorldCorners(corners);
    // Side is 200 x 200 at the top-left corner: C (300 x 300) is centred on it.
    EXPECT_NEAR(corners[0].x, -50.0f, 0.01f);
    EXPECT_NEAR(corners[2].y, 1920.0f + 50.0f, 0.01f);

    auto* grid = t.panel->gameObject->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100.0f, 100.0f};
    t.sw.Steps(1);
    t.b->transform->SetAsFirstSibling();
    t.sw.Steps(1);
    // B now fills the first cell (top-left) and A the second.
    t.b->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 0.0f, 0.01f);
    EXPECT_NEAR(corners[2].y, 1920.0f, 0.01f);
    t.a->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 100.0f, 0.01f);
}

// A copy of a canvas walks and lays out its own tree, never the one it was copied from.
TEST(CanvasTreeLayout, ACopiedCanvasAnswersForItsOwnTree) {
    Tree t;
    t.sw.Steps(1);
    GameObject* copy = t.sw.world->Instantiate(t.canvas->gameObject);
    auto* copied = copy->GetComponent<Canvas>();
    copy->transform->Find("Panel/C")->GetComponent<RectTransform>()->anchoredPosition = {400, 0};
    t.sw.Steps(1);
    std::vector<GameObject*> visited;
    copied->ForEachGraphic(
        [&](const Canvas::Visit& v) { visited.push_back(v.graphic->gameObject); });
    ASSERT_EQ(visited.size(), 3u);
    for (GameObject* go : visited)
        EXPECT_TRUE(go->transform->IsChildOf(copy->transform)) << go->name();
    Vector3 corners[4];
    copy->transform->Find("Panel/C")->GetComponent<RectTransform>()->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 540.0f + 400.0f - 150.0f, 0.01f);
    t.c->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 540.0f - 150.0f, 0.01f);
}

}  // namespace
}  // namespace beadline
