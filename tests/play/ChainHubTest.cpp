// The chain event hub seen from the shooter: the hit cycle and its guards, waiting pull-backs,
// the floating score text, the loss of a run, and the resume of a hit that can never end.
#include <gtest/gtest.h>

#include "ShooterRig.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

using namespace beadline;
using beadline::test::ShooterRig;
using engine::Vector3;

namespace {

// Waits for its pull-back turn, as a ball queued behind another pull-back does.
struct WaitingTurn : engine::Component {
    int turns = 0;
    void Wait() { PlayerController::BeginNextMoveBack.Subscribe(this, &WaitingTurn::Turn); }
    void Turn() {
        ++turns;
        PlayerController::BeginNextMoveBack.Unsubscribe(this, &WaitingTurn::Turn);
    }
};

test::ShooterRigOptions NoContacts() {
    test::ShooterRigOptions o;
    o.ballColliders = false;
    return o;
}

struct HubTest : ::testing::Test {
    ShooterRig rig{NoContacts()};
    PlayerController* pc = nullptr;
    void SetUp() override {
        rig.SetLongPath();
        pc = rig.pc();
        rig.StartAndWaitForPlay();
        rig.trace.clear();
        rig.HoldHit(true);
    }
    engine::Text* ScoreLabel() const {
        return pc->scoreCanvas ? pc->scoreCanvas->GetComponentInChildren<engine::Text>(true)
                               : nullptr;
    }
};

}  // namespace

TEST_F(HubTest, HitPausesEverythingAndEndCollisionFollowsTheResumeBy10ms) {
    pc->trail->SetActive(true);
    pc->collision();
    EXPECT_FALSE(pc->canShoot);
    EXPECT_TRUE(pc->hasStop);
    EXPECT_FALSE(pc->trail->activeSelf());
    EXPECT_EQ(pc->trail->transform->parent(), nullptr);
    EXPECT_EQ(rig.Events(), std::vector<std::string>{"Collision"});
    EXPECT_EQ(pc->runningRoutineCount(), 0u);
    EXPECT_FALSE(pc->ReadyToShoot());

    rig.w.RunSeconds(0.5);
    rig.HoldHit(false);
    const double resumed = rig.w->time().now();
    pc->onEndCollision();
    EXPECT_TRUE(pc->canShoot);
    while (rig.Count("EndCollision") == 0)
        rig.w->Step();
    // The first frame at or after 10 ms: the next frame at 30 per second.
    EXPECT_NEAR(rig.Times("EndCollision")[0] - resumed, 1.0 / 30, 1e-6);

    // A catch-up join only schedules EndCollision.
    rig.trace.clear();
    pc->EndTrigger();
    rig.w->Step();
    EXPECT_EQ(rig.Count("EndCollision"), 1);
    EXPECT_TRUE(pc->canShoot);
}

TEST_F(HubTest, ANewHitCancelsAPendingEndCollision) {
    pc->collision();
    pc->onEndCollision();
    pc->collision();
    rig.w.RunSeconds(0.2);
    EXPECT_EQ(rig.Count("EndCollision"), 0);
}

TEST_F(HubTest, EndMoveBackHandsTheTurnToAWaitingPullBackBeforeResuming) {
    auto* a = rig.w->CreateGameObject("waiting a")->AddComponent<WaitingTurn>();
    auto* b = rig.w->CreateGameObject("waiting b")->AddComponent<WaitingTurn>();
    a->Wait();
    b->Wait();
    pc->collision();
    pc->EndMoveBack();
    EXPECT_EQ(a->turns, 1);
    EXPECT_EQ(b->turns, 1);
    EXPECT_FALSE(pc->canShoot);  // no resume yet
    EXPECT_EQ(rig.Count("BeginNextMoveBack"), 1);
    pc->EndMoveBack();  // nobody waits any more
    EXPECT_TRUE(pc->canShoot);
    EXPECT_EQ(rig.Count("BeginNextMoveBack"), 1);
}

TEST_F(HubTest, ChainEventRaisersAreTraced) {
    pc->BeginMoveBack();
    pc->StopMoveBack();
    pc->StartMoveForward();
    EXPECT_EQ(rig.Events(),
              (std::vector<std::string>{"StartMoveback", "FinishMoveBack", "StartMoveToward"}));
}

TEST_F(HubTest, ScoreTextRisesOneUnitWhileFadingThenGoes) {
    const Vector3 at{1, 2, 0};
    pc->AddScore(at, 30);
    engine::Ref<engine::GameObject> text = pc->scoreCanvas;
    ASSERT_TRUE(text);
    ASSERT_TRUE(ScoreLabel());
    EXPECT_EQ(ScoreLabel()->text, "+30");
    auto* group = text->GetComponent<engine::CanvasGroup>();
    // Fully there for the first half of its rise, so it can be read; then it fades.
    rig.w.RunSeconds(0.75);
    EXPECT_NEAR(text->transform->position().y, at.y + 0.5f, 0.05f);
    EXPECT_GT(group->alpha, 0.9f);
    rig.w.RunSeconds(0.375);
    EXPECT_NEAR(group->alpha, 0.5f, 0.12f);
    rig.w.RunSeconds(0.45);
    EXPECT_FALSE(text);
}

TEST_F(HubTest, AComboNamesItsCountUnderThePointsAndAPlainMatchDoesNot) {
    auto comboLine = [&] {
        return pc->scoreCanvas->transform->Find("Combo")->gameObject->GetComponent<engine::Text>();
    };
    pc->comboScore = 1;
    pc->AddScore({0, 0, 0}, 10);
    EXPECT_EQ(ScoreLabel()->text, "+10");
    EXPECT_EQ(comboLine()->text, "");
    pc->comboScore = 3;
    pc->AddScore({0, 0, 0}, 30);
    EXPECT_EQ(comboLine()->text, "COMBO x3");
}

TEST_F(HubTest, OneScoreTextAtATimeAndAHitClearsIt) {
    pc->AddScore({0, 0, 0}, 10);
    engine::Ref<engine::GameObject> first = pc->scoreCanvas;
    pc->AddScore({0, 1, 0}, 20);
    engine::Ref<engine::GameObject> second = pc->scoreCanvas;
    rig.w->Step();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(ScoreLabel()->text, "+20");
    pc->collision();
    rig.w->Step();
    EXPECT_FALSE(second);
    EXPECT_FALSE(pc->scoreCanvas);
}

TEST_F(HubTest, LosingTheRunStopsEverythingAndPlayerDiedFollowsAfterHalfTheSpeedUp) {
    engine::Ref<engine::GameObject> loaded = pc->shootBall;
    ASSERT_TRUE(loaded);
    pc->collision();  // the run is lost while a hit is resolved
    pc->AddScore({0, 0, 0}, 10);
    rig.trace.clear();
    pc->Die();
    EXPECT_TRUE(pc->isDie);
    EXPECT_FALSE(pc->isPlay);
    EXPECT_FALSE(loaded->activeSelf());
    EXPECT_EQ(pc->shootBall, loaded);
    EXPECT_FALSE(pc->line->enabled());
    EXPECT_FALSE(pc->hitPoint->activeSelf());
    EXPECT_EQ(pc->runningRoutineCount(), 0u);
    EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Die", "MoveWhenDie", "SpeedUp"}));

    pc->Die();
    pc->onEndCollision();
    pc->EndTrigger();
    pc->collision();
    EXPECT_FALSE(pc->canShoot);
    EXPECT_EQ(pc->runningRoutineCount(), 0u);
    const double died = rig.Times("MoveWhenDie")[0];
    while (rig.gm()->GameState() != GameState::GameOver)
        rig.w->Step();
    EXPECT_NEAR(rig.Times("PlayerDied")[0] - died, 0.25, 1.0 / 30 + 1e-6);
    EXPECT_EQ(rig.Count("Die"), 1);
    EXPECT_EQ(rig.Count("Collision"), 0);
    EXPECT_EQ(rig.Count("EndCollision"), 0);
    EXPECT_EQ(rig.Count("Spawn"), 0);
}

TEST_F(HubTest, AHitThatCanNeverEndIsResumedWithAWarning) {
    // While something is still resolving (an EndCollision pending, a ball gliding) the hub
    // keeps waiting.
    pc->collision();
    pc->EndTrigger();
    rig.w.RunSeconds(0.5);
    EXPECT_FALSE(pc->canShoot);
    EXPECT_EQ(rig.Warnings("hit"), 0);

    // Nothing left that could ever resume: within a frame or two play resumes.
    rig.HoldHit(false);
    rig.w->Step();
    rig.w->Step();
    rig.w->Step();
    EXPECT_TRUE(pc->canShoot);
    EXPECT_EQ(rig.Warnings("hit"), 1);
}
