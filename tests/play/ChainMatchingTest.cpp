// Matching and its aftermath: destroying a run, pulling a gap closed, combos with their points
// and coins, and the bomb.
#include <gtest/gtest.h>

#include "ChainTestKit.h"
#include "engine/log/Log.h"

namespace beadline::test::chain {
namespace {

using engine::Vector3;

class ChainMatchingTest : public ChainField {
  protected:
    void SetUp() override {
        ChainField::SetUp();
        // One frame of pull-back stays under the ball's reach, as the game data requires.
        manager->moveBackSpeed = 15.0f;
        manager->createBombBallAtComboScore = 100;
    }

    void DestroyFrom(BallController* node) {
        shooter->collision();
        node->isNodeBall = true;
        node->DestroySameColorBall(false);
    }

    std::vector<int> ComboPoints() const {
        std::vector<int> out;
        for (const auto& t : trace)
            if (t.ev == "Combo") out.push_back(t.fields["points"].get<int>());
        return out;
    }
    std::vector<int> ComboCoins() const {
        std::vector<int> out;
        for (const auto& t : trace)
            if (t.ev == "Combo") out.push_back(t.fields["coins"].get<int>());
        return out;
    }
};

TEST_F(ChainMatchingTest, ARunOfThreeGoesFromItsMiddleAndStopsTheStretchAhead) {
    auto balls = Chain({Y, R, G, G, G, Y}, 10.0f, true);
    DestroyFrom(balls[3]);
    for (size_t i : {2u, 3u, 4u})
        EXPECT_FALSE(Active(balls[i])) << "ball " << i;
    for (size_t i : {0u, 1u}) {
        EXPECT_TRUE(balls[i]->isInterrupted) << "ball " << i;
        EXPECT_FALSE(balls[i]->move) << "ball " << i;
    }
    EXPECT_FALSE(balls[5]->isInterrupted);
    const TraceRecord* destroyed = LastTrace("Destroy");
    ASSERT_NE(destroyed, nullptr);
    EXPECT_EQ(destroyed->fields["count"], 3);
    EXPECT_EQ(destroyed->fields["node"], balls[3]->gameObject->GetInstanceID());
    // Other colours on the two sides: the colour links bridge the gap and the rear resumes.
    EXPECT_EQ(balls[1]->oldColorBall, balls[5]);
    EXPECT_EQ(balls[5]->previousColorBall, balls[1]);
    EXPECT_EQ(events->startMoveback, 0);
    gw.RunSeconds(0.1);
    EXPECT_EQ(events->endCollision, 1);
    EXPECT_TRUE(balls[5]->move);
    EXPECT_TRUE(balls[5]->isLeader);
    EXPECT_FALSE(balls[1]->move);
}

TEST_F(ChainMatchingTest, SameColourAcrossTheGapPullsTheStretchAheadBackAndRejoins) {
    auto balls = Chain({Y, R, G, G, G, R, Y}, 12.0f);
    DestroyFrom(balls[3]);
    EXPECT_TRUE(balls[1]->isMoveBack);
    EXPECT_TRUE(balls[0]->moveBack);
    EXPECT_TRUE(balls[0]->isMovingBack);
    EXPECT_EQ(events->startMoveback, 1);
    const float before = Arc(balls[1]);
    w.Step();
    EXPECT_NEAR(Arc(balls[1]), before - 0.5f, 1e-3f) << "one frame at the pull-back speed";
    EXPECT_NEAR(Arc(balls[0]) - Arc(balls[1]), 1.0f, 1e-3f) << "the pulled stretch keeps spacing";
    gw.RunSeconds(0.5);
    // A joined length of two: no match; the chain is re-spaced and resumes.
    EXPECT_EQ(events->finishMoveBack, 1);
    EXPECT_EQ(balls[1]->oldBall, balls[5]);
    EXPECT_EQ(balls[5]->previousBall, balls[1]);
    EXPECT_EQ(balls[1]->newRange, 2);
    EXPECT_EQ(shooter->comboScore, 0);
    EXPECT_EQ(CountTrace("Combo"), 0);
    EXPECT_EQ(events->endCollision, 1);
    EXPECT_FALSE(balls[0]->isMovingBack);
    EXPECT_FALSE(balls[1]->isInterrupted);
    EXPECT_TRUE(balls[0]->isLeader);
    std::vector<BallController*> order{balls[0], balls[1], balls[5], balls[6]};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NEAR(Arc(order[i - 1]) - Arc(order[i]), 1.0f, 0.05f) << "ball " << i;
    EXPECT_EQ(PlayerController::StartMoveback.SubscriberCount(), 1) << "only the counter";
}

TEST_F(ChainMatchingTest, AStretchAheadThatLiesBehindOnThePathIsNotPulledBack) {
    auto balls = Chain({Y, R, G, G, G, R, Y}, 12.0f);
    // As if the ball ahead of the run stood behind the one behind it: pulling it back would
    // take it away from the stretch it is meant to meet.
    int next = 0;
    balls[1]->transform->SetPosition(PointAt(path->pathPoints, Arc(balls[5]) - 0.5f, next));
    DestroyFrom(balls[3]);
    EXPECT_EQ(events->startMoveback, 0);
    EXPECT_FALSE(balls[1]->isMoveBack);
    gw.RunSeconds(0.1);
    EXPECT_EQ(events->endCollision, 1);
}

// Colour links are kept loosely: a reset ball clears only its nearest links, and pooled balls
// come back elsewhere. A destruction must not act on a link that no longer describes the chain.
TEST_F(ChainMatchingTest, StaleColourLinksNeverStartAPullBackThatCannotArrive) {
    struct Case {
        const char* what;
        bool staleIsShot;  // the link names the loaded shot ball, else a chain ball behind
    };
    for (const Case c : {Case{"link to the loaded shot ball", true},
                         Case{"link to a ball behind the run", false}}) {
        SCOPED_TRACE(c.what);
        events->endCollision = events->finishMoveBack = events->startMoveback = 0;
        auto balls = Chain({Y, R, G, G, G, R, Y}, 12.0f);
        BallController* stale = c.staleIsShot ? ShotBall(R, {0, -5, 0}) : balls[5];
        w.Step();
        for (size_t i : {2u, 3u, 4u})
            balls[i]->previousColorBall = stale;
        DestroyFrom(balls[3]);
        // The ball the destruction found ahead of the run is pulled back onto the red behind.
        EXPECT_TRUE(balls[1]->isMoveBack);
        EXPECT_FALSE(stale->isMoveBack);
        gw.RunSeconds(0.6);
        EXPECT_EQ(events->finishMoveBack, 1);
        EXPECT_EQ(balls[1]->oldBall, balls[5]);
        EXPECT_EQ(events->endCollision, 1);
        for (BallController* b : balls)
            if (Active(b)) b->LeavePlay();
        if (Active(stale)) stale->LeavePlay();
    }
}

// A second part of the same hit can take the ball a pull-back heads for. The pulled stretch
// then heads for the new front of the stretch behind when that is of its colour, and otherwise
// stops where it stands; either way the hit ends once, without the last guard's warning.
TEST_F(ChainMatchingTest, APullBackWhoseTargetLeftPlayHeadsForWhatFrontsTheStretchBehind) {
    struct Case {
        const char* what;
        std::vector<size_t> taken;  // balls of the stretch behind that leave play
        bool rejoins;
    };
    for (const Case& c : {Case{"the next red behind takes its place", {5}, true},
                          Case{"a yellow fronts the stretch behind", {5, 6}, false},
                          Case{"nothing is left behind", {5, 6, 7}, false}}) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        events->finishMoveBack = events->endCollision = 0;
        auto balls = Chain({Y, R, G, G, G, R, R, Y}, 10.0f);
        DestroyFrom(balls[3]);
        ASSERT_TRUE(balls[1]->isMoveBack);
        w.Step();
        for (size_t i : c.taken)
            balls[i]->LeavePlay();
        gw.RunSeconds(1.0);
        EXPECT_FALSE(balls[1]->isMoveBack);
        EXPECT_FALSE(balls[0]->isMovingBack);
        EXPECT_EQ(events->finishMoveBack, 1);
        EXPECT_EQ(events->endCollision, 1);
        if (c.rejoins) {
            EXPECT_EQ(balls[1]->oldBall, balls[6]);
            EXPECT_NEAR(Arc(balls[1]) - Arc(balls[6]), 1.0f, 0.06f);
        } else {
            EXPECT_EQ(balls[1]->oldBall, nullptr);
            EXPECT_TRUE(balls[1]->isInterrupted) << "the gap stays open";
            if (Active(balls[7])) {
                EXPECT_EQ(balls[1]->oldColorBall, balls[7]) << "the colour links bridge the gap";
                EXPECT_GT(Arc(balls[1]) - Arc(balls[7]), 1.5f);
            }
        }
        for (const auto& line : log.lines())
            EXPECT_EQ(line.text.find("pull-back ended"), std::string::npos) << line.text;
        for (BallController* b : balls)
            if (Active(b)) b->LeavePlay();
        gw.RunSeconds(0.1);
    }
}

TEST_F(ChainMatchingTest, APullBackArrivesOneSpacingAheadEvenWhenItAlreadyTouches) {
    for (float gap : {0.5f, 3.0f}) {
        SCOPED_TRACE(gap);
        events->finishMoveBack = events->endCollision = 0;
        auto balls = Chain({Y, R, G, R, Y}, 12.0f);
        // The stretch ahead of the run stands `gap` spacings short of the red behind it.
        int next = 0;
        for (size_t i : {0u, 1u})
            balls[i]->transform->SetPosition(
                PointAt(path->pathPoints, Arc(balls[3]) + gap + 1.0f - i, next));
        shooter->collision();
        balls[2]->isNodeBall = true;
        balls[2]->DestroySameColorBall(false);
        ASSERT_TRUE(balls[1]->isMoveBack);
        float closest = 1e9f;
        for (int f = 0; f < 20 && balls[1]->isMoveBack; ++f) {
            w.Step();
            closest = std::min(closest, Arc(balls[1]) - Arc(balls[3]));
        }
        EXPECT_EQ(events->finishMoveBack, 1);
        EXPECT_EQ(balls[1]->oldBall, balls[3]);
        EXPECT_NEAR(Arc(balls[1]) - Arc(balls[3]), 1.0f, 0.06f) << "re-spaced to one spacing";
        if (gap > 1.0f) {
            EXPECT_GE(closest, 0.95f) << "the pull-back never overshoots";
        }
        for (BallController* b : balls)
            if (Active(b)) b->LeavePlay();
        gw.RunSeconds(0.1);
    }
}

// A pull-back is driven by the rear of the pulled stretch. When that ball leaves play (a second
// destruction of the same hit took it), the balls it pulled are released at once: none keeps
// the pull-back flags, the lowered waypoint or the pull-back events, and a new pull-back takes
// them over as if they had never been registered.
TEST_F(ChainMatchingTest, AStretchWhoseDriverLeftPlayIsReleased) {
    auto balls = Chain({Y, G, R, G, G, G, R, Y}, 14.0f);
    const int forward = balls[1]->currentWayPointID;
    DestroyFrom(balls[4]);
    ASSERT_TRUE(balls[2]->isMoveBack);
    w.Step();
    ASSERT_TRUE(balls[1]->isMovingBack);
    balls[2]->LeavePlay();
    for (size_t i : {0u, 1u}) {
        EXPECT_FALSE(balls[i]->moveBack) << "ball " << i;
        EXPECT_FALSE(balls[i]->isMovingBack) << "ball " << i;
    }
    EXPECT_EQ(balls[1]->currentWayPointID, forward) << "heads forward again";
    EXPECT_EQ(PlayerController::StartMoveback.SubscriberCount(), 1) << "only the counter";
    EXPECT_EQ(PlayerController::FinishMoveBack.SubscriberCount(), 1) << "only the counter";

    // A new pull-back of what is left registers each ball once, one waypoint back.
    balls[1]->isMoveBack = true;
    balls[1]->MoveBack(true);
    EXPECT_EQ(PlayerController::StartMoveback.SubscriberCount(), 3);
    EXPECT_EQ(balls[1]->currentWayPointID, forward - 1);
    EXPECT_TRUE(balls[0]->isMovingBack);
}

// The ball a pull-back heads for can still be stepping forward to make room (the step that
// met the run is what destroyed it). The pulled stretch is met where that ball comes to rest,
// so the two never run into each other.
TEST_F(ChainMatchingTest, APullBackMeetsASteppingTargetWhereItComesToRest) {
    auto balls = Chain({Y, R, G, R, Y}, 12.0f);
    balls[3]->MoveFoward();
    ASSERT_TRUE(balls[3]->isMovingForward);
    shooter->collision();
    balls[2]->isNodeBall = true;
    balls[2]->DestroySameColorBall(false);
    ASSERT_TRUE(balls[1]->isMoveBack);
    float closest = 1e9f;
    for (int f = 0; f < 20 && (balls[1]->isMoveBack || balls[3]->isMovingForward); ++f) {
        w.Step();
        closest = std::min(closest, Vector3::Distance(balls[1]->transform->position(),
                                                      balls[3]->transform->position()));
    }
    EXPECT_GE(closest, 0.95f);
    EXPECT_EQ(balls[1]->oldBall, balls[3]);
    EXPECT_NEAR(Arc(balls[1]) - Arc(balls[3]), 1.0f, 0.06f);
}

TEST_F(ChainMatchingTest, StretchesThatTouchJoinWithoutAColourLinkOrAFreshTouch) {
    // Two standing stretches already inside each other, with no colour links between them
    // (as after a bomb took the tail): they join and are re-spaced.
    auto ahead = Chain({R, G}, 10.0f);
    auto behind = Chain({Y, Y}, 8.6f);
    for (BallController* b : ahead)
        b->isInterrupted = true;
    for (BallController* b : {ahead[1], behind[0]})
        b->oldColorBall = b->previousColorBall = nullptr;
    w.Step();
    w.Step();
    EXPECT_EQ(behind[0]->previousBall, ahead[1]);
    EXPECT_EQ(ahead[1]->oldBall, behind[0]);
    EXPECT_GE(Arc(ahead[1]) - Arc(behind[0]), 0.95f);
}

// Re-spacing a stretch from a shot that landed close can carry its front a little past a lone
// stopped ball just ahead. That ball was ahead before the push, so the two join.
TEST_F(ChainMatchingTest, AFrontPushedJustPastTheBallAheadJoinsIt) {
    auto ahead = Chain({R}, 10.0f);
    ahead[0]->isInterrupted = true;
    auto behind = Chain({G, Y}, 8.5f);
    for (BallController* b : {ahead[0], behind[0]})
        b->oldColorBall = b->previousColorBall = nullptr;
    int next = 0;
    const Vector3 from = PointAt(path->pathPoints, 10.0f - 0.99f, next);
    behind[0]->FixBeforeMove(from, next);
    EXPECT_EQ(behind[0]->previousBall, ahead[0]);
    EXPECT_EQ(ahead[0]->oldBall, behind[0]);
    EXPECT_NEAR(Arc(ahead[0]) - Arc(behind[0]), 1.0f, 0.06f);
}

TEST_F(ChainMatchingTest, ARunIsCountedInTheChainNotFromAStaleRecord) {
    // A run of one green that a stale record calls three: a green shot beside it makes two,
    // no match.
    auto balls = Chain({R, G, Y}, 8.0f);
    balls[1]->sameColorRange = 3;
    BallController* shot = ShotBall(G, balls[1]->transform->position() + Vector3(0, 0.9f, 0));
    shot->AddBallToPath(*balls[1], false);
    EXPECT_FALSE(shot->destroy);
    EXPECT_FALSE(shot->isShootBall) << "linked into the chain";
    gw.RunSeconds(0.3);
    EXPECT_EQ(CountTrace("Destroy"), 0);
}

TEST_F(ChainMatchingTest, AJoinWithinOneStretchIsRefused) {
    auto balls = Chain({R, G, Y}, 8.0f);
    balls[0]->MakeConnectBetweenBall(*balls[0], *balls[2], true, true);
    EXPECT_FALSE(balls[0]->previousBall);
    EXPECT_EQ(balls[2]->oldBall, nullptr);
    EXPECT_EQ(balls[1]->oldBall, balls[2]);
    gw.RunSeconds(0.1);
    EXPECT_EQ(events->endCollision, 1) << "the hit still resolves";
    // A front ball catching up with the rear of its own stretch (a chain curled onto itself).
    balls[0]->PushPreviousBall(*balls[2]);
    EXPECT_FALSE(balls[0]->previousBall);
    EXPECT_EQ(balls[2]->oldBall, nullptr);
    gw.RunSeconds(0.1);
    EXPECT_EQ(events->endCollision, 2);
}

// Front to rear: Y G | R R R | G G Y Y R. Destroying the reds pulls the G back onto G G (a
// combo), which pulls the Y back onto Y Y (a second combo).
std::vector<std::string> TwoComboChain() {
    return {Y, G, R, R, R, G, G, Y, Y, R};
}

TEST_F(ChainMatchingTest, PullBacksThatJoinThreeAreCombosWorthTenThenTwenty) {
    auto balls = Chain(TwoComboChain(), 15.0f);
    const int scoreBefore = score->Score();
    DestroyFrom(balls[3]);
    gw.RunSeconds(1.5);
    EXPECT_EQ(ComboPoints(), (std::vector<int>{10, 20}));
    EXPECT_EQ(score->Score() - scoreBefore, 30);
    EXPECT_EQ(shooter->comboScore, 2);
    EXPECT_EQ(CountTrace("Destroy"), 3);
    for (size_t i = 0; i + 1 < balls.size(); ++i)
        EXPECT_FALSE(Active(balls[i])) << "ball " << i;
    EXPECT_TRUE(Active(balls[9]));
    EXPECT_EQ(events->endCollision, 1);
}

TEST_F(ChainMatchingTest, CoinsPerComboByMode) {
    struct Case {
        CoinEarned mode;
        int earnAt;
        int increase;
        std::vector<int> coinsPerCombo;
    };
    const Case cases[] = {
        {CoinEarned::OnceCombo, 1, 0, {1, 0}},
        {CoinEarned::EachCombo, 1, 0, {1, 1}},
        {CoinEarned::EachCombo, 2, 0, {0, 1}},
        // From the first combo on: nothing for the first (m = 0), then the increase.
        {CoinEarned::IncreaseEachCombo, 1, 3, {0, 3}},
        {CoinEarned::IncreaseEachCombo, 2, 3, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.earnAt * 10 + c.increase);
        trace.clear();
        manager->monetizationOptions = c.mode;
        manager->earnCoinAtComboScore = c.earnAt;
        manager->amountCoinIncrease = c.increase;
        manager->coinEarned = 1;
        shooter->comboScore = 0;
        shooter->hasEarnCoin = false;
        const int coinsBefore = coins->Coins();
        auto balls = Chain(TwoComboChain(), 15.0f);
        DestroyFrom(balls[3]);
        gw.RunSeconds(1.5);
        EXPECT_EQ(ComboCoins(), c.coinsPerCombo);
        int total = 0;
        for (int n : c.coinsPerCombo)
            total += n;
        EXPECT_EQ(coins->Coins() - coinsBefore, total);
        for (BallController* b : balls)
            if (Active(b)) b->LeavePlay();
        gw.RunSeconds(0.1);
    }
}

TEST_F(ChainMatchingTest, ComboAwardsABombFromTheSetCount) {
    manager->createBombBallAtComboScore = 2;
    engine::GameObject* boom = w.CreateTemplate("Boom");
    boom->AddComponent<BallController>();
    shooter->boom = boom;
    auto balls = Chain(TwoComboChain(), 15.0f);
    DestroyFrom(balls[3]);
    gw.RunSeconds(1.5);
    // Only the second combo loads a bomb.
    int bombsLoaded = 0;
    for (const auto& t : trace)
        if (t.ev == "Load" && t.fields.value("bomb", false)) ++bombsLoaded;
    EXPECT_EQ(bombsLoaded, 1);
    ASSERT_TRUE(shooter->shootBall);
    auto* loaded = shooter->shootBall->GetComponent<BallController>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isBoomBall);
}

class ChainBombTest : public ChainMatchingTest {
  protected:
    // A hairpin: along y = 0, up to y = 2 and back, so one blast reaches two parts of the
    // chain far apart along the path.
    void SetUp() override {
        ChainMatchingTest::SetUp();
        path->pathPoints = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}, {-10, 2, 0}};
    }
};

TEST_F(ChainBombTest, ABombScoresItsCollidersAndClosesTheFartherGapFirst) {
    // Arc 19 (front) down to arc 1. The blast at (5, 1) takes x = 4, 5, 6 on both rows: arcs
    // 16-18 and 4-6. Both gaps have one colour on their two sides (G at 19 and 15, Y at 7 and
    // 3); no two neighbours share a colour.
    const std::vector<std::string> colours{G, R, Y, R, G, R, Y, R, Y, R, Y, R, Y, R, G, R, Y, R, G};
    auto balls = Chain(colours, 19.0f);
    auto at = [&](int arc) { return balls[static_cast<size_t>(19 - arc)]; };
    BallController* bomb = ShotBall(R, {5, 1, 0});
    bomb->isBoomBall = true;
    engine::Ref<BallController> bombRef = bomb;
    w.Step();
    const int scoreBefore = score->Score();
    bomb->BlowUp(bomb->transform->position(), 1.6f);

    const TraceRecord* blast = LastTrace("Bomb");
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->fields["colliders"], 7) << "six balls and the bomb itself";
    EXPECT_EQ(score->Score() - scoreBefore, 7);
    for (int arc : {4, 5, 6, 16, 17, 18})
        EXPECT_FALSE(Active(at(arc))) << "arc " << arc;
    EXPECT_EQ(at(19)->oldColorBall, at(15));
    EXPECT_EQ(at(7)->oldColorBall, at(3));
    EXPECT_TRUE(at(19)->isMoveBack) << "the gap farthest along the path closes first";
    EXPECT_FALSE(at(7)->isMoveBack);
    EXPECT_EQ(at(7)->orderMoveBack, 1);
    EXPECT_TRUE(at(8)->isInterrupted);

    gw.RunSeconds(2.0);
    EXPECT_EQ(CountTrace("BeginNextMoveBack"), 1);
    EXPECT_EQ(events->finishMoveBack, 2);
    EXPECT_EQ(events->endCollision, 1);
    EXPECT_EQ(at(19)->oldBall, at(15));
    EXPECT_EQ(at(7)->oldBall, at(3));
    EXPECT_FALSE(at(7)->isInterrupted);
    EXPECT_FALSE(bombRef) << "the bomb destroys itself";
}

// A narrow hairpin: the bomb's two gaps lie five balls apart along the path.
class ChainBombComboTest : public ChainMatchingTest {
  protected:
    void SetUp() override {
        ChainMatchingTest::SetUp();
        path->pathPoints = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {-10, 2, 0}, {-20, 2, 0}};
    }
};

TEST_F(ChainBombComboTest, AComboThatSwallowsTheWaitingStretchStillEndsTheHit) {
    // Arc 10 (front) down to arc 0. The blast takes arcs 1, 2 (lower row) and 8, 9 (upper).
    // The far gap's pull-back (G at 10 onto G G G G G at 3-7) is a combo that destroys the
    // whole stretch, the waiting ball at arc 3 with it; the hit must still come to an end.
    auto balls = Chain({G, Y, R, G, G, G, G, G, Y, R, G}, 10.0f);
    auto at = [&](int arc) { return balls[static_cast<size_t>(10 - arc)]; };
    BallController* bomb = ShotBall(R, {1.5f, 1.0f, 0});
    bomb->isBoomBall = true;
    w.Step();
    shooter->isPlay = true;
    bomb->BlowUp(bomb->transform->position(), 1.3f);
    ASSERT_TRUE(at(10)->isMoveBack);
    ASSERT_EQ(at(3)->orderMoveBack, 1);
    std::vector<std::string> warnings;
    engine::Log::Sink previous =
        engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
        });
    gw.RunSeconds(1.5);
    engine::Log::SetSink(previous);
    EXPECT_EQ(ComboPoints(), (std::vector<int>{10}));
    for (int arc = 1; arc <= 10; ++arc)
        EXPECT_FALSE(Active(at(arc))) << "arc " << arc;
    EXPECT_TRUE(Active(at(0)));
    // The balls that would resume play are gone with the combo; the shooter notices that
    // nothing is left to settle and resumes on its own, once.
    EXPECT_EQ(events->endCollision, 1) << "the hit resolves";
    EXPECT_TRUE(shooter->canShoot);
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace beadline::test::chain
