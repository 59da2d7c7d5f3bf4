// Pointer routing between the UI and the game: a button has its click before any game
// component's Update of the same frame, and the shooter, which skips presses the UI owns
// (pointerOverInteractable), never fires a ball through a button.
#include <gtest/gtest.h>

#include <vector>

#include "../PresentTestKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace beadline {
namespace {

using namespace engine;

// Reads the pointer the way the shooter does, and notes when the button's click arrived.
struct GameReader : Component {
    std::vector<uint64_t> gamePresses;    // frames whose press the game took for itself
    std::vector<uint64_t> clickFrames;    // frames of onClick
    std::vector<bool> clickBeforeUpdate;  // per click: the Update of its frame had not run yet
    uint64_t lastUpdateFrame = ~uint64_t{0};

    void OnClicked() {
        uint64_t f = time().frameCount();
        clickFrames.push_back(f);
        clickBeforeUpdate.push_back(lastUpdateFrame != f);
    }
    void Update() override {
        lastUpdateFrame = time().frameCount();
        Input* in = world().GetSystem<Input>();
        UIEventSystem* ui = world().GetSystem<UIEventSystem>();
        if (in && ui && in->pointerPressed() && !ui->pointerOverInteractable())
            gamePresses.push_back(lastUpdateFrame);
    }
};

enum class Blocker { None, ButtonOff, GroupNotInteractable, GroupPassesThrough, Covered };

struct RouteCase {
    const char* name;
    Blocker blocker;
    Vector2 press, release;
    bool clicked;
    bool gameSawPress;
};

class ButtonRouting : public ::testing::TestWithParam<RouteCase> {};

// On the reference screen: a panel with a canvas group and, inside it, a button covering
// x 390..690, y 860..1060.
TEST_P(ButtonRouting, ClickComesFirstAndTheGameSkipsIt) {
    const RouteCase& c = GetParam();
    test::ScreenWorld sw;
    World& w = *sw.world;
    Canvas* canvas = test::AddScreenCanvas(w);
    RectTransform* panel = test::AddNode(w, "Panel", canvas->transform);
    panel->Stretch();
    auto* group = panel->gameObject->AddComponent<CanvasGroup>();
    RectTransform* rt = test::AddNode(w, "Play", panel->transform);
    rt->Place({0.5f, 0.5f}, {300, 200});
    rt->gameObject->AddComponent<Image>();
    auto* button = rt->gameObject->AddComponent<Button>();
    if (c.blocker == Blocker::Covered) {
        RectTransform* cover = test::AddNode(w, "Cover", canvas->transform);
        cover->Stretch();
        cover->gameObject->AddComponent<Image>();
    }
    if (c.blocker == Blocker::ButtonOff) button->interactable = false;
    if (c.blocker == Blocker::GroupNotInteractable) group->interactable = false;
    if (c.blocker == Blocker::GroupPassesThrough) group->blocksRaycasts = false;

    auto* reader = w.CreateGameObject("Shooter")->AddComponent<GameReader>();
    button->onClick.Subscribe(reader, &GameReader::OnClicked);

    sw.input->Schedule(2, PointerAction::Press, c.press);
    sw.input->Schedule(3, PointerAction::Move, c.release);
    sw.input->Schedule(4, PointerAction::Release, c.release);
    sw.Steps(6);

    if (c.clicked) {
        ASSERT_EQ(reader->clickFrames, std::vector<uint64_t>{4});
        EXPECT_TRUE(reader->clickBeforeUpdate[0]);
        EXPECT_EQ(sw.ui->clickCount(), 1u);
    } else {
        EXPECT_TRUE(reader->clickFrames.empty());
        EXPECT_EQ(sw.ui->clickCount(), 0u);
    }
    EXPECT_EQ(reader->gamePresses,
              c.gameSawPress ? std::vector<uint64_t>{2} : std::vector<uint64_t>{});
}

const Vector2 kOn{540, 960}, kOnEdge{680, 1050}, kOff{540, 400};

INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonRouting,
    ::testing::Values(
        RouteCase{"PressAndReleaseOnIt", Blocker::None, kOn, kOnEdge, true, false},
        RouteCase{"SlideOffBeforeRelease", Blocker::None, kOn, kOff, false, false},
        RouteCase{"SlideOnFromOutside", Blocker::None, kOff, kOn, false, true},
        RouteCase{"ButtonNotInteractable", Blocker::ButtonOff, kOn, kOn, false, true},
        RouteCase{"GroupNotInteractable", Blocker::GroupNotInteractable, kOn, kOn, false, true},
        RouteCase{"GroupLetsThePointerThrough", Blocker::GroupPassesThrough, kOn, kOn, false, true},
        RouteCase{"CoveredByAnotherPanel", Blocker::Covered, kOn, kOn, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

// A press and release within one frame (a quick tap between two frames) is still a click.
TEST(ButtonTap, PressAndReleaseInOneFrameClicks) {
    test::ScreenWorld sw;
    World& w = *sw.world;
    Canvas* canvas = test::AddScreenCanvas(w);
    RectTransform* rt = test::AddNode(w, "Play", canvas->transform);
    rt->Place({0.5f, 0.5f}, {300, 200});
    rt->gameObject->AddComponent<Image>();
    auto* button = rt->gameObject->AddComponent<Button>();
    auto* reader = w.CreateGameObject("Shooter")->AddComponent<GameReader>();
    button->onClick.Subscribe(reader, &GameReader::OnClicked);

    sw.input->Schedule(1, PointerAction::Press, kOn);
    sw.input->Schedule(1, PointerAction::Release, kOn);
    sw.Steps(3);
    EXPECT_EQ(reader->clickFrames, std::vector<uint64_t>{1});
    EXPECT_TRUE(reader->gamePresses.empty());
    EXPECT_FALSE(button->isPressed());
}

}  // namespace
}  // namespace beadline
