// Inserting shot balls through real contacts: where the ball goes, when it explodes instead,
// how colour runs split and join, and stretches that catch up with each other.
#include <gtest/gtest.h>

#include "ChainTestKit.h"
#include "engine/physics/BoxCollider.h"

namespace beadline::test::chain {
namespace {

using engine::Vector3;

class ChainInsertionTest : public ChainField {
  protected:
    // Lets a hit resolve: the glide, the resume and the delayed EndCollision.
    void Settle() { gw.RunSeconds(0.2); }
};

TEST_F(ChainInsertionTest, ShotAtTheFrontSideOfTheFrontBallBecomesTheNewFront) {
    auto balls = Chain({R, G, Y}, 8.0f);
    BallController* shot = ShotBall(G, {8.6f, -0.6f, 0});
    Settle();
    ASSERT_TRUE(Active(shot));
    EXPECT_FALSE(shot->isShootBall);
    EXPECT_FALSE(shot->previousBall);
    EXPECT_EQ(shot->oldBall, balls[0]);
    EXPECT_EQ(balls[0]->previousBall, shot);
    EXPECT_EQ(shot->oldColorBall, balls[0]);
    EXPECT_EQ(balls[0]->previousColorBall, shot);
    EXPECT_EQ(events->collision, 1);
    EXPECT_EQ(events->endCollision, 1);
    // It glided to one spacing ahead of the ball it hit, and leads the chain once it resumes.
    EXPECT_NEAR(Arc(shot) - Arc(balls[0]), 1.0f, 0.05f);
    EXPECT_TRUE(shot->isLeader);
    EXPECT_FALSE(balls[0]->isLeader);
    const TraceRecord* insert = LastTrace("Insert");
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->fields["front"], true);
    EXPECT_EQ(insert->fields["at"], balls[0]->gameObject->GetInstanceID());
}

TEST_F(ChainInsertionTest, ShotOfTheColourOfARunOfTwoIsNeverLinkedAndExplodesWithIt) {
    auto balls = Chain({R, G, G, Y}, 8.0f);
    BallController* shot = ShotBall(G, {6.0f, -0.6f, 0});
    for (int frame = 0; frame < 3; ++frame) {
        w.Step();
        // Gliding, but not part of the chain.
        EXPECT_FALSE(shot->previousBall);
        EXPECT_FALSE(shot->oldBall);
        EXPECT_EQ(balls[3]->previousBall, balls[2]);
    }
    Settle();
    EXPECT_FALSE(Active(shot));
    EXPECT_FALSE(Active(balls[1]));
    EXPECT_FALSE(Active(balls[2]));
    EXPECT_TRUE(Active(balls[0]));
    EXPECT_TRUE(Active(balls[3]));
    EXPECT_EQ(shooter->scoreRange, 3);
    EXPECT_EQ(score->Score(), 3);
    const TraceRecord* destroyed = LastTrace("Destroy");
    ASSERT_NE(destroyed, nullptr);
    EXPECT_EQ(destroyed->fields["count"], 3);
    // The stretch ahead of the gap stops; the colours across the gap differ, so the links
    // bridge it and the rear resumes.
    EXPECT_TRUE(balls[0]->isInterrupted);
    EXPECT_FALSE(balls[0]->move);
    EXPECT_EQ(balls[3]->previousColorBall, balls[0]);
    EXPECT_EQ(balls[0]->oldColorBall, balls[3]);
    EXPECT_TRUE(balls[3]->move);
    EXPECT_TRUE(balls[3]->isLeader);
}

TEST_F(ChainInsertionTest, ShotNextToASingleBallOfItsColourMakesARunOfTwo) {
    auto balls = Chain({R, G, Y}, 8.0f);
    BallController* shot = ShotBall(G, {7.0f, -0.6f, 0});
    Settle();
    ASSERT_TRUE(Active(shot));
    ASSERT_TRUE(Active(balls[1]));
    EXPECT_EQ(shot->previousBall, balls[1]);
    EXPECT_EQ(shot->oldBall, balls[2]);
    EXPECT_EQ(balls[1]->sameColorRange, 2);
    EXPECT_EQ(shot->sameColorRange, 2);
    EXPECT_EQ(balls[1]->orderOfBall, 1);
    EXPECT_EQ(shot->orderOfBall, 2);
    EXPECT_EQ(shot->previousColorBall, balls[0]);
    EXPECT_EQ(shot->oldColorBall, balls[2]);
    EXPECT_EQ(balls[2]->previousColorBall, shot);
    EXPECT_EQ(CountTrace("Destroy"), 0);
    // The balls ahead stepped forward a slot; the chain is evenly spaced again.
    std::vector<BallController*> order{balls[0], balls[1], shot, balls[2]};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NEAR(Arc(order[i - 1]) - Arc(order[i]), 1.0f, 0.05f) << "ball " << i;
}

TEST_F(ChainInsertionTest, ShotIntoTheMiddleOfARunOfFourSplitsItInTwo) {
    auto balls = Chain({R, G, G, G, G, Y}, 8.0f);
    ASSERT_EQ(balls[2]->orderOfBall, 2);
    BallController* shot = ShotBall(Y, {6.0f, -0.6f, 0});
    Settle();
    ASSERT_EQ(shot->previousBall, balls[2]);
    ASSERT_EQ(shot->oldBall, balls[3]);
    for (BallController* b : {balls[1], balls[2], balls[3], balls[4]})
        EXPECT_EQ(b->sameColorRange, 2);
    EXPECT_EQ(balls[1]->orderOfBall, 1);
    EXPECT_EQ(balls[2]->orderOfBall, 2);
    EXPECT_EQ(balls[3]->orderOfBall, 1);
    EXPECT_EQ(balls[4]->orderOfBall, 2);
    EXPECT_EQ(balls[2]->oldColorBall, shot);
    EXPECT_EQ(balls[3]->previousColorBall, shot);
    EXPECT_EQ(balls[4]->previousColorBall, shot);
    EXPECT_EQ(shot->previousColorBall, balls[2]);
    EXPECT_EQ(shot->oldColorBall, balls[3]);
}

TEST_F(ChainInsertionTest, CatchingUpNeverExplodesAndEndsTheCombo) {
    // A stopped stretch of two greens ahead, a moving stretch with a green front behind.
    auto ahead = Chain({G, G}, 12.0f);
    ahead[1]->SetInterrupted(true, false);
    ahead[0]->isLeader = false;
    auto behind = Chain({G, R}, 9.5f, /*moving=*/true, /*speed=*/1.0f);
    ahead[1]->oldColorBall = behind[1];
    behind[0]->previousColorBall = nullptr;
    shooter->comboScore = 2;
    shooter->hasEarnCoin = true;
    gw.RunSeconds(1.0);
    for (BallController* b : {ahead[0], ahead[1], behind[0], behind[1]})
        EXPECT_TRUE(Active(b));
    EXPECT_EQ(CountTrace("Destroy"), 0);
    EXPECT_EQ(shooter->comboScore, 0);
    EXPECT_FALSE(shooter->hasEarnCoin);
    EXPECT_EQ(behind[0]->previousBall, ahead[1]);
    EXPECT_EQ(ahead[1]->oldBall, behind[0]);
    EXPECT_EQ(events->endCollision, 1);
    // The joined chain moves on as one, led by its front ball.
    EXPECT_TRUE(ahead[0]->isLeader);
    EXPECT_FALSE(ahead[0]->isInterrupted);
    EXPECT_TRUE(ahead[0]->move);
    const float front = Arc(ahead[0]);
    gw.RunSeconds(0.5);
    EXPECT_GT(Arc(ahead[0]), front + 0.4f);
    std::vector<BallController*> order{ahead[0], ahead[1], behind[0], behind[1]};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NEAR(Arc(order[i - 1]) - Arc(order[i]), 1.0f, 0.05f) << "ball " << i;
}

// A hit can resolve in two places: here the stretch stepping forward to make room joins the
// red pair ahead and destroys the run, while the shot still glides into its slot. The chain
// moves on once, after the glide, so the shot lands in a chain that still stands.
TEST_F(ChainInsertionTest, AHitResolvedTwiceResumesOnceItsLastPartIsDone) {
    auto ahead = Chain({Y, R, R}, 9.0f);
    ahead[2]->SetInterrupted(true, false);
    ahead[0]->isLeader = false;
    auto behind = Chain({R, G, G, Y}, 5.9f);
    BallController* shot = ShotBall(Y, behind[1]->transform->position() + Vector3(0, 0.9f, 0));
    shot->AddBallToPath(*behind[1], false);
    bool destroyedWhileGliding = false;
    for (int f = 0; f < 10 && shot->isMovingToPosition; ++f) {
        w.Step();
        destroyedWhileGliding |= CountTrace("Destroy") > 0 && shot->isMovingToPosition;
        if (shot->isMovingToPosition) {
            EXPECT_EQ(events->endCollision, 0)
                << "frame " << f << ": resumed while the shot glides";
        }
    }
    EXPECT_TRUE(destroyedWhileGliding) << "the step's join resolved first";
    Settle();
    EXPECT_EQ(events->endCollision, 1);
    EXPECT_FALSE(Active(behind[0]));
    EXPECT_FALSE(Active(ahead[1]));
    EXPECT_EQ(shot->previousBall, behind[1]);
    EXPECT_EQ(shot->oldBall, behind[2]);
    // The rear stretch moves on as one, every neighbour a spacing apart.
    std::vector<BallController*> order{behind[1], shot, behind[2], behind[3]};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NEAR(Arc(order[i - 1]) - Arc(order[i]), 1.0f, 0.05f) << "ball " << i;
}

TEST_F(ChainInsertionTest, AFrontBallTouchingItsOwnNeighbourBehindIsNoCatchUp) {
    // A ball spawned behind the front can stand closer than a spacing and still carry the
    // stopped flag of its last time in play.
    auto balls = Chain({R, Y}, 8.0f, /*moving=*/true, /*speed=*/1.0f);
    balls[1]->transform->SetPosition({7.1f, 0, 0});
    balls[1]->isInterrupted = true;
    gw.RunSeconds(0.2);
    EXPECT_FALSE(balls[0]->previousBall);
    EXPECT_EQ(balls[1]->previousBall, balls[0]);
    EXPECT_EQ(balls[0]->oldBall, balls[1]);
    EXPECT_LT(Arc(balls[1]), Arc(balls[0]));
    EXPECT_EQ(events->endCollision, 0);
}

TEST_F(ChainInsertionTest, AShotBouncesOffOneWallAndEndsOnTheNext) {
    auto makeWall = [&](float y) {
        engine::GameObject* wall = w.CreateGameObject("Wall");
        wall->SetTag("Plane");
        wall->transform->SetPosition({0, y, 0});
        wall->AddComponent<engine::BoxCollider>()->size = {40, 1, 2};
    };
    makeWall(5.0f);
    makeWall(-5.0f);
    BallController* shot = ShotBall(R, {0, 0, 0});
    shot->GetComponent<engine::Rigidbody>()->isKinematic = false;
    shot->GetComponent<engine::SphereCollider>()->isTrigger = false;
    shooter->shootBall = shot->gameObject;
    shooter->shoot = true;
    shooter->speed = 12.0f;
    gw.RunSeconds(0.6);
    ASSERT_TRUE(Active(shot));
    EXPECT_LT(shot->transform->up().y, -0.99f) << "mirrored off the top wall";
    EXPECT_TRUE(shot->GetComponent<engine::SphereCollider>()->isTrigger);
    EXPECT_TRUE(shot->GetComponent<engine::Rigidbody>()->isKinematic);
    gw.RunSeconds(0.8);
    EXPECT_FALSE(Active(shot));
    EXPECT_FALSE(shooter->shoot);
    EXPECT_FALSE(shooter->shootBall);
}

TEST_F(ChainInsertionTest, OtherCollidersTakePartInNoBallRule) {
    auto balls = Chain({R, G, Y}, 8.0f);
    engine::GameObject* post = w.CreateGameObject("Post");
    post->transform->SetPosition({7.0f, -1.1f, 0});
    auto* c = post->AddComponent<engine::SphereCollider>();
    c->radius = 0.3f;
    c->isTrigger = true;
    BallController* shot = ShotBall(G, {7.0f, -1.5f, 0});
    w.Step();
    w.Step();
    EXPECT_TRUE(shot->isShootBall);
    EXPECT_FALSE(shot->hasCollision);
    EXPECT_EQ(events->collision, 0);
    EXPECT_EQ(balls[1]->oldBall, balls[2]);
}

}  // namespace
}  // namespace beadline::test::chain
