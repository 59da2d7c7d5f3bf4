// The vertical scroll view of the selection screens: dragging and the wheel move the content
// within its bounds, and the scroll bar's value follows it with 1 at the top and 0 at the
// bottom, never leaving 0..1 even while the content is stretched past an edge.
#include <gtest/gtest.h>

#include "../PresentTestKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace beadline {
namespace {

using namespace engine;

// On the reference screen (one canvas unit per pixel): a 400 x 400 view centred at (540, 960),
// so x 340..740 and y 760..1160, over content 1200 tall (800 hidden); a bar 20 wide down its
// right edge; a button near the top of the content.
class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World& w = *sw.world;
        Canvas* canvas = test::AddScreenCanvas(w);
        RectTransform* view = test::AddNode(w, "Scroll", canvas->transform);
        view->Place({0.5f, 0.5f}, {400, 400});
        view->gameObject->AddComponent<Image>();
        view->gameObject->AddComponent<RectMask2D>();
        scroll = view->gameObject->AddComponent<ScrollRect>();

        content = test::AddNode(w, "Content", view->transform);
        content->SetAnchors({0, 1}, {1, 1});
        content->pivot = {0.5f, 1.0f};
        content->sizeDelta = {0, 1200};
        RectTransform* buttonRt = test::AddNode(w, "Button", content->transform);
        buttonRt->Place({0.5f, 1.0f}, {300, 150}, {0, -150});  // y 860..1010 at the top
        buttonRt->gameObject->AddComponent<Image>();
        button = buttonRt->gameObject->AddComponent<Button>();

        RectTransform* barRt = test::AddNode(w, "Bar", view->transform);
        barRt->SetAnchors({1, 0}, {1, 1});
        barRt->pivot = {1.0f, 0.5f};
        barRt->sizeDelta = {20, 0};
        barRt->gameObject->AddComponent<Image>();
        bar = barRt->gameObject->AddComponent<Scrollbar>();
        RectTransform* handle = test::AddNode(w, "Handle", barRt->transform);
        handle->gameObject->AddComponent<Image>();
        bar->handleRect = handle;

        scroll->content = content;
        scroll->verticalScrollbar = bar;
        scroll->inertia = false;
        sw.Steps(1);
    }

    // Press at `from`, move in steps to `to`, hold there a frame and release.
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        sw.input->Inject(PointerAction::Press, from);
        sw.Steps(1);
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            sw.input->Inject(PointerAction::Move, from + (to - from) * t);
            sw.Steps(1);
        }
        sw.input->Inject(PointerAction::Release, to);
        sw.Steps(1);
    }

    void Wheel(float notches, Vector2 at = {540, 960}) {
        sw.input->Inject(PointerAction::Move, at);
        sw.input->InjectScroll(notches);
        sw.Steps(1);
    }

    test::ScreenWorld sw;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* button = nullptr;
    Scrollbar* bar = nullptr;
};

TEST_F(ScrollViewTest, StartsAtTheTopWithTheVisibleFraction) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    EXPECT_NEAR(bar->size, 400.0f / 1200.0f, 1e-5f);
}

TEST_F(ScrollViewTest, WheelMovesByNotchesWithinTheContent) {
    struct Step {
        float notches;
        Vector2 at;
        float value;
    };
    // 60 units a notch over 800 hidden; negative notches go down the content.
    const Step steps[] = {
        {-2, {540, 960}, 1.0f - 120.0f / 800.0f},
        {-1, {100, 960}, 1.0f - 120.0f / 800.0f},  // outside the view: nothing moves
        {5, {540, 960}, 1.0f},                     // stops at the top
        {-100, {540, 960}, 0.0f},                  // stops at the bottom
        {1, {540, 800}, 60.0f / 800.0f},
    };
    for (const Step& s : steps) {
        Wheel(s.notches, s.at);
        SCOPED_TRACE(::testing::Message() << s.notches << " notches");
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), s.value, 1e-4f);
        EXPECT_NEAR(bar->value, s.value, 1e-4f);
    }
}

TEST_F(ScrollViewTest, DragFollowsThePointerAndIsNoClick) {
    int clicks = 0;
    struct Counter : Component {
        int* n = nullptr;
        void Count() { ++*n; }
    };
    auto* counter = sw.world->CreateGameObject("Counter")->AddComponent<Counter>();
    counter->n = &clicks;
    button->onClick.Subscribe(counter, &Counter::Count);

    // The press lands on the button; the drag that follows takes it over.
    Drag({540, 900}, {540, 1100});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 200.0f / 800.0f, 1e-3f);
    EXPECT_NEAR(bar->value, 0.75f, 1e-3f);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sw.ui->clickCount(), 0u);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ScrollViewTest, StretchPastTheTopSpringsBackAndTheBarStaysInRange) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    sw.input->Inject(PointerAction::Press, {540, 1000});
    sw.Steps(1);
    sw.input->Inject(PointerAction::Move, {540, 850});
    sw.Steps(1);
    EXPECT_GT(scroll->verticalNormalizedPosition(), 1.0f) << "stretched past the top";
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    sw.input->Inject(PointerAction::Release, {540, 850});
    sw.Steps(45);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
}

TEST_F(ScrollViewTest, DraggingTheBarDrivesTheContent) {
    // The handle covers the top third of the bar (x 720..740, y 1026..1160).
    sw.input->Inject(PointerAction::Press, {730, 1100});
    sw.Steps(1);
    sw.input->Inject(PointerAction::Move, {730, 700});
    sw.Steps(1);
    EXPECT_TRUE(bar->dragging());
    EXPECT_FLOAT_EQ(bar->value, 0.0f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    sw.input->Inject(PointerAction::Release, {730, 700});
    sw.Steps(2);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    EXPECT_NEAR(bar->value, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace beadline
