// Chain movement: leaders place their stretches along the waypoints, the make-room step, the
// end of the path, stopping and resuming.
#include <gtest/gtest.h>

#include <cmath>

#include "ChainTestKit.h"

namespace beadline::test::chain {
namespace {

using engine::Vector3;

class ChainMovementTest : public ChainField {};

TEST_F(ChainMovementTest, StretchKeepsOneDiameterBetweenNeighboursAroundACorner) {
    // Neighbours stay on the path and a full diameter apart, also when one of them has gone
    // round the corner: measured along the path they would cut into each other there.
    auto balls = Chain({R, R, G, Y, Y, G}, 17.0f, /*moving=*/true, /*speed=*/3.0f);
    for (int stage = 0; stage < 4; ++stage) {
        gw.RunSeconds(0.5);
        for (size_t i = 1; i < balls.size(); ++i) {
            EXPECT_NEAR(Vector3::Distance(balls[i - 1]->transform->position(),
                                          balls[i]->transform->position()),
                        1.0f, 1e-3f)
                << "stage " << stage << " ball " << i;
            EXPECT_GT(Arc(balls[i - 1]), Arc(balls[i]));
        }
    }
    // The leader went round the corner at arc 20; some followers did too, some not yet.
    EXPECT_NEAR(Arc(balls[0]), 23.0f, 0.15f);
    EXPECT_GT(balls[0]->transform->position().y, 0.0f);
    EXPECT_FLOAT_EQ(balls[5]->transform->position().y, 0.0f);
    for (BallController* b : balls)
        EXPECT_FLOAT_EQ(b->transform->position().z, 0.0f);
}

TEST_F(ChainMovementTest, ReachingTheLastWaypointLosesTheRunOnce) {
    auto balls = Chain({R, G, Y}, 38.5f, true, 3.0f);
    gw.RunSeconds(2.0);
    EXPECT_EQ(events->moveWhenDie, 1);
    EXPECT_TRUE(shooter->isDie);
    for (BallController* b : balls)
        EXPECT_TRUE(b->die || !Active(b));
}

TEST_F(ChainMovementTest, RunningPastTheEndDeactivatesAndFromTheFourthTimeResets) {
    BallController* b = MakeBall(R);
    w.Step();
    const int last = static_cast<int>(path->pathPoints.size()) - 1;
    for (int run = 1; run <= 5; ++run) {
        b->gameObject->SetActive(true);
        b->pathFollow = path;
        b->speed = 2.0f;
        b->transform->SetPosition(path->pathPoints.back());
        b->IncreaseWayPoint(b->transform, last);
        EXPECT_FALSE(Active(b)) << "run " << run;
        EXPECT_EQ(b->errorCount, run);
        const bool wasReset = b->speed == 0.0f && !b->pathFollow;
        EXPECT_EQ(wasReset, run >= 4) << "run " << run;
    }
}

TEST_F(ChainMovementTest, SpeedUpOnlyAtNormalTimeScale) {
    struct Case {
        float timeScale;
        float expected;
    };
    for (const Case c : {Case{1.0f, 10.0f}, Case{0.0f, 2.0f}, Case{0.5f, 2.0f}}) {
        BallController* b = MakeBall(G);
        b->speed = 2.0f;
        w.time().SetTimeScale(c.timeScale);
        b->SpeedUp();
        EXPECT_FLOAT_EQ(b->speed, c.expected) << "time scale " << c.timeScale;
    }
    w.time().SetTimeScale(1.0f);
}

TEST_F(ChainMovementTest, MakeRoomMovesEveryBallIntoTheSlotAheadIn90Milliseconds) {
    auto balls = Chain({R, G, G, Y}, 8.5f);
    std::vector<float> before;
    for (BallController* b : balls)
        before.push_back(Arc(b));
    balls.back()->MoveFoward();
    // 0.09 s is reached on the third frame at 30 frames a second.
    for (int frame = 0; frame < 3; ++frame) {
        for (BallController* b : balls)
            EXPECT_TRUE(b->isMoveToward);
        w.Step();
    }
    EXPECT_NEAR(Arc(balls[0]), before[0] + 1.0f, 1e-4f);
    for (size_t i = 1; i < balls.size(); ++i)
        EXPECT_NEAR(Arc(balls[i]), before[i - 1], 1e-4f) << "ball " << i;
    for (BallController* b : balls) {
        EXPECT_FALSE(b->isMovingForward);
        EXPECT_FALSE(b->isMoveToward);
    }
}

TEST_F(ChainMovementTest, MakeRoomAtTheCornerFollowsThePath) {
    // The front ball stands half a spacing before the corner; its new slot lies round it, a
    // diameter away from where it stood.
    auto balls = Chain({Y, R}, 19.5f);
    balls[1]->MoveFoward();
    gw.RunSeconds(0.1);
    EXPECT_NEAR(balls[0]->transform->position().x, 20.0f, 1e-4f);
    EXPECT_NEAR(balls[0]->transform->position().y, std::sqrt(0.75f), 1e-4f);
    EXPECT_EQ(balls[0]->currentWayPointID, 3);
    EXPECT_NEAR(Arc(balls[1]), 19.5f, 1e-4f);
}

TEST_F(ChainMovementTest, OneSpacingAheadAlongThePath) {
    struct Case {
        Vector3 from;
        int wayPoint;
        Vector3 result;
        int next;
    };
    const Case cases[] = {
        {{5, 0, 0}, 1, {6, 0, 0}, 1},                // the waypoint is farther than a spacing
        {{9.5f, 0, 0}, 1, {10.5f, 0, 0}, 2},         // past a straight waypoint
        {{19.5f, 0, 0}, 2, {20, 0.8660254f, 0}, 3},  // round the corner, a diameter away
        {{19, 0, 0}, 2, {20, 0, 0}, 3},              // exactly on a right-angle corner: head on
        {{9, 0, 0}, 1, {10, 0, 0}, 1},               // exactly on a straight waypoint: stay
        {{20, 19.5f, 0}, 4, {20, 20, 0}, 4},         // the path ends at its last waypoint
    };
    BallController* b = MakeBall(R);
    b->pathFollow = path;
    for (const Case& c : cases) {
        int next = -1;
        Vector3 p = b->CalculateDistanceAhead(c.from, c.wayPoint, next);
        EXPECT_NEAR(p.x, c.result.x, 1e-5f) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(p.y, c.result.y, 1e-5f) << c.from.x << "," << c.from.y;
        EXPECT_EQ(next, c.next) << c.from.x << "," << c.from.y;
    }
}

TEST_F(ChainMovementTest, OneSpacingBehindAChainBall) {
    auto balls = Chain({R}, 15.0f);  // heading for waypoint 2 at (20, 0)
    BallController* shot = MakeBall(G);
    Vector3 p = shot->CalculateDistanceBehind(*balls[0]);
    EXPECT_NEAR(p.x, 14.0f, 1e-5f);
    EXPECT_EQ(shot->currentWayPointID, 2);
    // Within half a spacing of the waypoint behind: one full spacing beyond that waypoint.
    balls[0]->transform->SetPosition({10.25f, 0, 0});
    p = shot->CalculateDistanceBehind(*balls[0]);
    EXPECT_NEAR(p.x, 9.0f, 1e-5f);
    EXPECT_EQ(shot->currentWayPointID, 1);
}

TEST_F(ChainMovementTest, EndCollisionResumesOnlyStretchesJoinedToThePushingRear) {
    // Front to rear: two interrupted balls directly ahead of two pushing ones, then an
    // interrupted stretch of two standing alone across a gap. Both orders of hearing the event.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "rear first" : "front first");
        std::vector<BallController*> joined = Chain({R, G, G, Y}, 8.0f, false, 1.0f, reversed);
        std::vector<BallController*> alone = Chain({Y, Y}, 30.0f, false, 1.0f, reversed);
        joined[0]->isLeader = false;
        joined[0]->SetInterrupted(false, false);
        joined[1]->SetInterrupted(true, false);
        alone[1]->SetInterrupted(true, false);
        PlayerController::EndCollision.Raise();
        for (BallController* b : joined) {
            EXPECT_TRUE(b->move);
            EXPECT_FALSE(b->isInterrupted);
            EXPECT_EQ(b->isLeader, b == joined[0]);
        }
        for (BallController* b : alone) {
            EXPECT_FALSE(b->move);
            EXPECT_FALSE(b->isLeader);
            EXPECT_TRUE(b->isInterrupted);
        }
        for (BallController* b : joined)
            b->LeavePlay();
        for (BallController* b : alone)
            b->LeavePlay();
    }
}

TEST_F(ChainMovementTest, EndCollisionOnADyingBallOnlyLetsItMove) {
    auto balls = Chain({R, G}, 8.0f);
    balls[1]->die = true;
    balls[1]->isInterrupted = true;
    balls[1]->HandleEndTrigger();
    EXPECT_TRUE(balls[1]->move);
    EXPECT_FALSE(balls[1]->isLeader);
    EXPECT_TRUE(balls[1]->isInterrupted);
}

TEST_F(ChainMovementTest, ResetHandsTheLeadBackAndCutsOnlyItsOwnLinks) {
    auto balls = Chain({R, R, G, Y}, 8.0f, true);
    balls[0]->errorCount = 2;
    balls[0]->ResetBall();
    EXPECT_TRUE(balls[1]->isLeader);
    EXPECT_FALSE(balls[1]->previousBall);
    EXPECT_EQ(balls[1]->oldBall, balls[2]);
    EXPECT_EQ(balls[0]->errorCount, 2);
    EXPECT_FLOAT_EQ(balls[0]->scaleMagnitude, 1.0f);
    EXPECT_EQ(balls[0]->currentWayPointID, 2);
    EXPECT_FALSE(balls[0]->move);
    // The run behind forgets a ball that was its nearest other colour ahead; farther runs keep
    // their own links.
    balls[1]->ResetBall();
    EXPECT_FALSE(balls[2]->previousColorBall);
    EXPECT_FALSE(balls[2]->previousBall);
    EXPECT_EQ(balls[3]->previousColorBall, balls[2]);
    EXPECT_TRUE(Active(balls[0])) << "the caller deactivates";
}

TEST_F(ChainMovementTest, LostRunRollsTheChainOffAndDropsAFlyingShot) {
    auto balls = Chain({R, G, Y}, 8.0f);
    BallController* shot = ShotBall(G, {0, -5, 0});
    w.Step();
    PlayerController::PlayerDied.Raise();
    EXPECT_FALSE(Active(shot));
    for (BallController* b : balls) {
        EXPECT_TRUE(b->die);
        EXPECT_TRUE(b->move);
        EXPECT_FLOAT_EQ(b->speed, manager->speedUp);
        EXPECT_EQ(b->isLeader, b == balls[0]);
    }
    // Behind the play-field plane every ball leads itself; one without neighbours in play
    // leaves play.
    balls[2]->Unlink();
    balls[2]->transform->SetPosition({0, 0, 1});
    w.Step();
    EXPECT_FALSE(Active(balls[2]));
    EXPECT_TRUE(Active(balls[1]));
}

}  // namespace
}  // namespace beadline::test::chain
