// The next ball beside the shooter, the swap option and fair colours.
#include <gtest/gtest.h>

#include <set>

#include "ShooterRig.h"
#include "engine/render/Camera.h"
#include "play/GameManager.h"
#include "state/PlayOptions.h"

namespace beadline {
namespace {

struct OptionsRig {
    test::ShooterRig rig{test::ShooterRigOptions{.more = [](engine::World& w) {
        w.CreateGameObject("Options")->AddComponent<PlayOptions>();
    }}};
    PlayerController* pc() const { return rig.pc(); }
    PlayOptions* options() const { return PlayOptions::Instance(); }

    // A shot used up: the loaded ball leaves play and the shooter loads again.
    void UseUpShot() {
        engine::GameObject* old = pc()->shootBall.get();
        ASSERT_NE(old, nullptr);
        old->GetComponent<BallController>()->ResetBall();
        old->SetActive(false);
        pc()->shootBall = nullptr;
        pc()->CreateShootBall();
    }
    std::string Loaded() const { return pc()->shootBall ? pc()->shootBall->tag() : ""; }
    // Leaves only chain balls of one colour on the path (none for -1).
    void KeepOnlyColour(int colour) {
        for (BallController* b : rig.w->FindObjectsOfType<BallController>())
            if (!b->isShootBall &&
                (colour < 0 || !b->gameObject->CompareTag(PlayerController::ColorTag(colour))))
                b->gameObject->SetActive(false);
    }
    engine::Vector2 ScreenOf(engine::Vector3 world) {
        engine::Camera* cam = engine::Camera::main(*rig.w);
        const engine::Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

TEST(NextBallTest, TheBallShownAsNextIsTheOneThatLoadsAndItIsDrawnInItsLook) {
    OptionsRig r;
    r.rig.StartAndWaitForPlay();
    std::set<std::string> seen;
    for (int k = 0; k < 30; ++k) {
        const int next = r.pc()->NextColor();
        ASSERT_GE(next, 0);
        r.rig.w->Step();
        // Beside the shooter, smaller, with the picture of that colour's ball.
        engine::GameObject* view = r.pc()->nextBallView.get();
        ASSERT_TRUE(view && view->activeSelf());
        EXPECT_EQ(view->GetComponent<engine::SpriteRenderer>()->sprite, r.rig.ballSprites[next]);
        EXPECT_LT(view->transform->localScale().x, 1.0f);
        r.UseUpShot();
        EXPECT_EQ(r.Loaded(), PlayerController::ColorTag(next));
        seen.insert(r.Loaded());
    }
    EXPECT_EQ(seen.size(), 3u) << "every colour comes up";
    // Each load's trace names the next ball, and the next load is that colour.
    std::string announced;
    for (const auto& line : r.rig.trace) {
        if (line.ev != "Load") continue;
        if (!announced.empty()) {
            EXPECT_EQ(line.fields.at("color"), announced);
        }
        announced = line.fields.at("next").get<std::string>();
    }
}

TEST(SwapTest, TapOnTheShooterRightClickOrSpaceSwapOnlyWithTheOptionOn) {
    enum class How { Call, Alt, Tap };
    struct Case {
        bool on;
        How how;
        bool swaps;
        bool shoots;  // the tap fires when swapping is off, as a tap always has
    } cases[] = {
        {true, How::Call, true, false}, {true, How::Alt, true, false},
        {true, How::Tap, true, false},  {false, How::Alt, false, false},
        {false, How::Tap, false, true},
    };
    for (const Case& c : cases) {
        OptionsRig r;
        r.options()->SetSwapOn(c.on);
        r.rig.StartAndWaitForPlay();
        // Loads until the loaded and the next ball differ, so a swap shows.
        for (int k = 0; k < 50 && r.Loaded() == PlayerController::ColorTag(r.pc()->NextColor());
             ++k)
            r.UseUpShot();
        for (int k = 0; k < 10 && r.pc()->isScaleUp; ++k)
            r.rig.w->Step();
        const std::string loaded = r.Loaded();
        const std::string next = PlayerController::ColorTag(r.pc()->NextColor());
        ASSERT_NE(loaded, next);
        engine::GameObject* before = r.pc()->shootBall.get();
        const int shots = r.rig.Count("Shot");
        if (c.how == How::Call) {
            EXPECT_EQ(r.pc()->SwapBalls(), c.swaps);
        } else if (c.how == How::Alt) {
            r.rig.input->InjectAlt();
            r.rig.w->Step();
        } else {
            const engine::Vector2 at = r.ScreenOf(before->transform->position());
            r.rig.input->Inject(engine::PointerAction::Press, at);
            r.rig.w->Step();
            r.rig.input->Inject(engine::PointerAction::Release, at);
            r.rig.w->Step();
        }
        const bool swapped = r.Loaded() == next;
        EXPECT_EQ(swapped, c.swaps) << c.on << " " << static_cast<int>(c.how);
        EXPECT_EQ(r.rig.Count("Shot") > shots, c.shoots) << c.on << " " << static_cast<int>(c.how);
        if (swapped) {
            EXPECT_EQ(PlayerController::ColorTag(r.pc()->NextColor()), loaded);
            EXPECT_FALSE(before->activeSelf()) << "the swapped-out ball is back in the pool";
            EXPECT_EQ(r.pc()->shootBall->transform->localScale(), engine::Vector3::one());
        }
    }
}

TEST(SwapTest, NothingSwapsWhileABallFliesOrABombIsLoaded) {
    OptionsRig r;
    r.options()->SetSwapOn(true);
    r.rig.StartAndWaitForPlay();
    r.pc()->shoot = true;
    EXPECT_FALSE(r.pc()->SwapBalls());
    r.pc()->shoot = false;
    r.pc()->CreateBoomBall();
    EXPECT_FALSE(r.pc()->SwapBalls());
    EXPECT_TRUE(r.pc()->LoadedBall()->isBoomBall);
}

TEST(FairColorsTest, TheNextBallIsNeverOfAColourThePathNoLongerHas) {
    OptionsRig r;
    r.options()->SetFairColorsOn(true);
    r.rig.StartAndWaitForPlay();
    r.KeepOnlyColour(1);
    for (int k = 0; k < 200; ++k)
        ASSERT_EQ(r.pc()->DrawShotColor(3), 1);
    // The loaded ball too, though it was drawn while other colours were still there.
    for (int k = 0; k < 10; ++k) {
        r.UseUpShot();
        EXPECT_EQ(r.Loaded(), PlayerController::ColorTag(1));
        EXPECT_EQ(r.pc()->NextColor(), 1);
    }
    // An empty path leaves every colour fair; with the option off every colour comes.
    r.KeepOnlyColour(-1);
    std::set<int> drawn;
    for (int k = 0; k < 200; ++k)
        drawn.insert(r.pc()->DrawShotColor(3));
    EXPECT_EQ(drawn.size(), 3u);
}

TEST(FairColorsTest, OffByDefaultEveryColourIsDrawnWhateverThePathHolds) {
    OptionsRig r;
    EXPECT_FALSE(r.options()->IsFairColorsOn());
    EXPECT_FALSE(r.options()->IsSwapOn());
    r.rig.StartAndWaitForPlay();
    r.KeepOnlyColour(1);
    std::set<int> drawn;
    for (int k = 0; k < 200; ++k)
        drawn.insert(r.pc()->DrawShotColor(3));
    EXPECT_EQ(drawn.size(), 3u);
}

TEST(FairColorsTest, AMetGoalDrawsOnlyTheColoursLeftWithTheOptionOff) {
    OptionsRig r;
    r.rig.StartAndWaitForPlay();
    r.KeepOnlyColour(1);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    gm->goal = 4;
    r.pc()->ballsCleared = 3;
    std::set<int> drawn;
    for (int k = 0; k < 200; ++k)
        drawn.insert(r.pc()->DrawShotColor(3));
    EXPECT_EQ(drawn.size(), 3u) << "before the goal every colour comes";
    // Met: nothing spawns any more, so only what the path holds can ever be cleared.
    r.pc()->ballsCleared = 4;
    for (int k = 0; k < 200; ++k)
        ASSERT_EQ(r.pc()->DrawShotColor(3), 1);
}

TEST(ShotHintTest, ShownOverTheShooterUntilTheFirstShotAndNeverAgain) {
    OptionsRig r;
    r.rig.StartAndWaitForPlay();
    r.rig.w->Step();
    engine::GameObject* hint = r.pc()->hint.get();
    ASSERT_TRUE(hint && hint->activeSelf());
    EXPECT_GT(hint->transform->position().y, r.pc()->ShootOrigin().y);
    for (int k = 0; k < 10 && !r.pc()->ReadyToShoot(); ++k)
        r.rig.w->Step();
    r.pc()->ShootTheBall();
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(r.options()->HintShown());
    // A new run (the scene loaded again) shows no hint.
    GameManager::isRestart = true;
    r.rig.w->LoadScene("Game");
    for (int k = 0; k < 60; ++k)
        r.rig.w->Step();
    ASSERT_TRUE(r.pc()->isPlay);
    EXPECT_FALSE(r.pc()->hint->activeSelf());
}

}  // namespace
}  // namespace beadline
