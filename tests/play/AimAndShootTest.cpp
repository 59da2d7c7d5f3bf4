// Loading, aiming and firing: the predicted path with and without a bounce, the marker, the
// flight, the grow-in of later balls and the bomb that replaces a loaded ball.
#include <gtest/gtest.h>

#include "ShooterRig.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"

using namespace beadline;
using beadline::test::ShooterRig;
using engine::Vector3;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct AimTest : ::testing::Test {
    ShooterRig rig;
    PlayerController* pc = nullptr;
    void SetUp() override {
        rig.SetLongPath();
        pc = rig.pc();
        // A run in which no chain exists: the aim sees only what a test places.
        pc->isPlay = true;
        pc->speed = rig.gm()->shootBallSpeed;
        pc->CreateShootBall();
        ASSERT_TRUE(pc->shootBall);
    }
    Vector3 Shooter() const { return pc->shootPosition->position(); }
};

}  // namespace

TEST_F(AimTest, FirstBallLoadsAtFullSizeAsASolidBodyWithTrailAndMarkerPicture) {
    engine::GameObject* ball = pc->shootBall.get();
    auto* record = ball->GetComponent<BallController>();
    EXPECT_EQ(ball->transform->localScale(), Vector3::one());
    EXPECT_FALSE(pc->isScaleUp);
    EXPECT_EQ(ball->transform->position(), Shooter());
    EXPECT_EQ(ball->transform->up(), Vector3::up());
    EXPECT_TRUE(record->isShootBall);
    EXPECT_TRUE(record->isInterrupted);
    EXPECT_EQ(record->sameColorRange, 1);
    EXPECT_EQ(record->orderOfBall, 1);
    EXPECT_FALSE(ball->GetComponent<engine::Collider>()->isTrigger);
    EXPECT_FALSE(ball->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(pc->trail->transform->parent(), ball->transform);
    EXPECT_FALSE(pc->trail->activeSelf());
    EXPECT_EQ(pc->hitPoint->GetComponent<engine::SpriteRenderer>()->sprite,
              ball->GetComponent<engine::SpriteRenderer>()->sprite);
    EXPECT_EQ(rig.Count("Load"), 1);
    EXPECT_EQ(pc->LoadedBall(), record);
    EXPECT_TRUE(pc->ReadyToShoot());
}

TEST_F(AimTest, AimAtAChainBallDrawsOneSegmentEndingShortOfIt) {
    rig.StandingBall({0, 2, 0});
    rig.HoldAt({0, 8, 0}, true);
    rig.HoldAt({0, 8, 0});
    ASSERT_TRUE(pc->line->enabled());
    ASSERT_EQ(pc->line->positionCount(), 2);
    // The aim sphere meets the ball's surface; the hit point lies on that surface.
    const Vector3 hit{0, 2 - 0.48f, 0};
    Vector3 end = pc->line->GetPosition(1);
    ExpectNear(pc->line->GetPosition(0), Shooter() + Vector3(0, 0.75f, 1));
    EXPECT_NEAR(end.x, 0, 1e-3);
    EXPECT_NEAR(end.z, 1, 1e-3);
    EXPECT_NEAR(end.y, hit.y - 0.8f, 0.05f);
    ASSERT_TRUE(pc->hitPoint->activeSelf());
    EXPECT_NEAR(pc->hitPoint->transform->position().y, hit.y - 0.5f, 0.05f);
    EXPECT_EQ(pc->i, 0);
}

TEST_F(AimTest, AimAtAWallDrawsTheBounceAndTheReflectedLeg) {
    // Toward the right wall at 45 degrees: the ray meets it at x = 8.5 and bounces left.
    const Vector3 target = Shooter() + Vector3(4, 4, 0);
    rig.HoldAt(target, true);
    ASSERT_EQ(pc->line->positionCount(), 3);
    const Vector3 facing = pc->shootBall->transform->up();
    ExpectNear(facing, Vector3(1, 1, 0).normalized());
    const Vector3 start = Shooter() + facing * 0.75f;
    ExpectNear(pc->line->GetPosition(0), start + Vector3(0, 0, 1));
    // The bounce point: where the centre line meets the wall face.
    const float toWall = ShooterRig::kWallX - start.x;
    const Vector3 bounce = start + Vector3(toWall, toWall, 0);
    ExpectNear(pc->line->GetPosition(1), bounce + Vector3(0, 0, 1), 2e-3f);
    // The second leg is traced with the sphere along the reflected direction and ends short
    // of where it meets the top wall.
    const float rise = ShooterRig::kWallY - 0.25f - bounce.y;
    const Vector3 top{bounce.x - rise, ShooterRig::kWallY, 0};
    const Vector3 toward = (Shooter() - top).normalized();
    ExpectNear(pc->line->GetPosition(2), top + toward * 0.8f + Vector3(0, 0, 1), 5e-3f);
    ExpectNear(pc->hitPoint->transform->position(), top + toward * 0.5f, 5e-3f);
}

TEST_F(AimTest, NothingInReachLeavesTheLineAsItWas) {
    rig.StandingBall({0, 2, 0});
    rig.HoldAt({0, 8, 0}, true);
    const Vector3 before = pc->line->GetPosition(1);
    // Move the only obstacles out of reach: aim straight down past a wall removed.
    for (engine::GameObject* wall : rig.w->FindGameObjectsWithTag("Plane"))
        wall->SetActive(false);
    rig.HoldAt(Shooter() + Vector3(0, -3, 0));
    EXPECT_EQ(pc->line->GetPosition(1), before);
    EXPECT_TRUE(pc->line->enabled());
    ExpectNear(pc->shootBall->transform->up(), Vector3(0, -1, 0));
}

TEST_F(AimTest, ATapFiresTowardWhereTheFingerWasLiftedAndTheFlightMovesEveryPhysicsStep) {
    // Pressed and released within one frame: no aim was drawn, yet the ball flies toward the
    // tap, not along its first facing (straight up).
    const Vector3 tap{5, 0, 0};
    rig.input->Inject(engine::PointerAction::Press, rig.ScreenPoint(tap));
    rig.input->Inject(engine::PointerAction::Release, rig.ScreenPoint(tap));
    rig.w->Step();
    EXPECT_TRUE(pc->shoot);
    EXPECT_FALSE(pc->line->enabled());
    EXPECT_FALSE(pc->hitPoint->activeSelf());
    EXPECT_TRUE(pc->trail->activeSelf());
    ASSERT_EQ(rig.Count("Shot"), 1);
    const Vector3 dir = (tap - Shooter()).normalized();
    const auto& shot = rig.trace.back().fields["dir"];
    EXPECT_NEAR(shot[0].get<float>(), dir.x, 1e-3);
    EXPECT_NEAR(shot[1].get<float>(), dir.y, 1e-3);

    const Vector3 p0 = pc->shootBall->transform->position();
    const uint64_t steps0 = rig.w->time().fixedStepCount();
    rig.w->Step();
    const uint64_t steps = rig.w->time().fixedStepCount() - steps0;
    const Vector3 p1 = pc->shootBall->transform->position();
    ExpectNear(p1 - p0, dir * (steps * 30.0f * rig.w->time().fixedDeltaTime()), 1e-4f);
    // Holding while in flight draws nothing; a second release changes nothing of the flight.
    rig.HoldAt({-5, 0, 0}, true);
    EXPECT_FALSE(pc->line->enabled());
    rig.ReleaseAt({-5, 0, 0});
    EXPECT_EQ(rig.Count("Shot"), 1);
    ExpectNear(pc->shootBall->transform->up(), dir);
}

TEST_F(AimTest, LaterBallsGrowInAndIgnoreThePointerMeanwhile) {
    engine::Ref<engine::GameObject> first = pc->shootBall;
    first->GetComponent<BallController>()->LeavePlay();
    pc->shootBall = nullptr;
    pc->CreateShootBall();
    engine::GameObject* ball = pc->shootBall.get();
    ASSERT_TRUE(ball);
    EXPECT_TRUE(pc->isScaleUp);
    EXPECT_LT(ball->transform->localScale().x, 1.0f);
    EXPECT_FALSE(pc->ReadyToShoot());
    rig.input->Inject(engine::PointerAction::Press, rig.ScreenPoint({5, 0, 0}));
    rig.input->Inject(engine::PointerAction::Release, rig.ScreenPoint({5, 0, 0}));
    rig.w->Step();
    EXPECT_FALSE(pc->shoot);
    rig.w.RunSeconds(0.2);
    EXPECT_FALSE(pc->isScaleUp);
    EXPECT_EQ(ball->transform->localScale(), Vector3::one());
    EXPECT_NEAR(ball->GetComponent<BallController>()->scaleMagnitude, 1.0f, 1e-5);
}

TEST_F(AimTest, APressHeldThroughTheGrowInFiresWhereItIsReleased) {
    engine::Ref<engine::GameObject> first = pc->shootBall;
    first->GetComponent<BallController>()->LeavePlay();
    pc->shootBall = nullptr;
    pc->CreateShootBall();
    ASSERT_TRUE(pc->isScaleUp);
    // Pressed while the ball grows: nothing is aimed yet.
    const Vector3 finger = Shooter() + Vector3(-4, 3, 0);
    rig.HoldAt(finger, true);
    EXPECT_FALSE(pc->line->enabled());
    // Released on the first frame the ball is ready, before any aim could turn it.
    for (int i = 0; i < 30 && pc->isScaleUp; ++i)
        rig.w->Step();
    ASSERT_TRUE(pc->ReadyToShoot());
    EXPECT_FALSE(pc->line->enabled());
    rig.ReleaseAt(finger);
    ASSERT_EQ(rig.Count("Shot"), 1);
    const Vector3 dir = (finger - Shooter()).normalized();
    const auto& shot = rig.trace.back().fields["dir"];
    EXPECT_NEAR(shot[0].get<float>(), dir.x, 1e-3);
    EXPECT_NEAR(shot[1].get<float>(), dir.y, 1e-3);
}

TEST_F(AimTest, HitDuringAGrowInFinishesItSoTheShooterIsNotLocked) {
    pc->shootBall->GetComponent<BallController>()->LeavePlay();
    pc->shootBall = nullptr;
    pc->CreateShootBall();
    ASSERT_TRUE(pc->isScaleUp);
    pc->collision();
    EXPECT_FALSE(pc->isScaleUp);
    EXPECT_EQ(pc->shootBall->transform->localScale(), Vector3::one());
}

TEST_F(AimTest, BombReplacesTheLoadedBallWhichGoesBackToThePoolWhole) {
    engine::Ref<engine::GameObject> loaded = pc->shootBall;
    loaded->GetComponent<BallController>()->LeavePlay();
    pc->shootBall = nullptr;
    pc->CreateShootBall();  // growing in
    loaded = pc->shootBall;
    pc->CreateBoomBall();

    EXPECT_FALSE(loaded->activeSelf());
    EXPECT_EQ(loaded->transform->localScale(), Vector3::one());
    EXPECT_FALSE(loaded->GetComponent<BallController>()->isShootBall);
    ASSERT_TRUE(pc->shootBall);
    EXPECT_NE(pc->shootBall, loaded);
    auto* bomb = pc->shootBall->GetComponent<BallController>();
    EXPECT_TRUE(bomb->isBoomBall);
    EXPECT_TRUE(bomb->isShootBall);
    EXPECT_EQ(bomb->orderOfBall, 1);
    EXPECT_FALSE(pc->shootBall->GetComponent<engine::Collider>()->isTrigger);
    EXPECT_FALSE(pc->shootBall->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(pc->shootBall->transform->position(), Shooter());
    EXPECT_EQ(pc->trail->transform->parent(), pc->shootBall->transform);
    EXPECT_FALSE(pc->isScaleUp);
    EXPECT_TRUE(pc->ReadyToShoot());
    EXPECT_EQ(rig.trace.back().ev, "Load");
    EXPECT_EQ(rig.trace.back().fields["bomb"], true);
}

TEST(ShooterLoad, EmptyPoolRetriesTheLoadEveryFrame) {
    test::ShooterRigOptions o;
    o.ballsPerColour = 1;
    ShooterRig rig(o);
    PlayerController* pc = rig.pc();
    pc->isPlay = true;
    // Take every ball out of the pool.
    std::vector<engine::GameObject*> taken;
    for (const auto& ref : rig.pool()->pooledObjects) {
        ref->SetActive(true);
        taken.push_back(ref.get());
    }
    pc->CreateShootBall();
    EXPECT_FALSE(pc->shootBall);
    rig.w->Step();
    EXPECT_FALSE(pc->shootBall);
    taken[1]->GetComponent<BallController>()->LeavePlay();
    taken[0]->GetComponent<BallController>()->LeavePlay();
    taken[2]->GetComponent<BallController>()->LeavePlay();
    rig.w->Step();
    EXPECT_TRUE(pc->shootBall);
}

TEST_F(AimTest, ShotTrailFollowsTheFlightAndStartsAfreshForTheNextShot) {
    auto* tail = pc->trail->GetComponent<engine::LineRenderer>();
    ASSERT_NE(tail, nullptr);
    pc->ShootTheBall();
    rig.w.RunSeconds(0.2);
    const Vector3 head = pc->shootBall->transform->position();
    ASSERT_GE(tail->positionCount(), 2);
    ExpectNear(tail->GetPosition(0), head + Vector3(0, 0, 0.05f));
    // The tail spans about 0.09 s of flight behind the ball, never more than one frame beyond.
    const float span = head.y - tail->GetPosition(tail->positionCount() - 1).y;
    EXPECT_GT(span, 30.0f * 0.08f);
    EXPECT_LT(span, 30.0f * (0.09f + 1.0f / 30 + 0.01f));

    // The shot is used up; the next one is loaded at the shooter and fired.
    pc->trail->transform->SetParent(nullptr);
    pc->trail->SetActive(false);
    pc->shoot = false;
    pc->shootBall->GetComponent<BallController>()->LeavePlay();
    pc->shootBall = nullptr;
    pc->CreateShootBall();
    rig.w.RunSeconds(0.2);  // grown in
    pc->ShootTheBall();
    rig.w->Step();
    for (int k = 0; k < tail->positionCount(); ++k)
        EXPECT_LT(tail->GetPosition(k).y, Shooter().y + 2.0f);
}
