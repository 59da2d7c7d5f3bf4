// Colour-run bookkeeping: the walks and the counters they leave.
#include <gtest/gtest.h>

#include "ChainTestKit.h"

namespace beadline::test::chain {
namespace {

class ChainColorRunsTest : public ChainField {
  protected:
    static std::vector<int> Ranges(const std::vector<BallController*>& balls) {
        std::vector<int> out;
        for (auto* b : balls)
            out.push_back(b->sameColorRange);
        return out;
    }
    static std::vector<int> Orders(const std::vector<BallController*>& balls) {
        std::vector<int> out;
        for (auto* b : balls)
            out.push_back(b->orderOfBall);
        return out;
    }
};

TEST_F(ChainColorRunsTest, NoneChangesASingleBall) {
    auto balls = Chain({R, G, G, G, Y}, 10.0f);
    balls[3]->SetOldColorBall(nullptr);
    EXPECT_FALSE(balls[3]->oldColorBall);
    EXPECT_EQ(balls[1]->oldColorBall, balls[4]);
    EXPECT_EQ(balls[2]->oldColorBall, balls[4]);
    balls[1]->SetPreviousColorBall(nullptr);
    EXPECT_FALSE(balls[1]->previousColorBall);
    EXPECT_EQ(balls[2]->previousColorBall, balls[0]);
    // With a ball the whole run is walked: ahead for the old link, behind for the previous.
    balls[3]->SetOldColorBall(balls[0]);
    EXPECT_EQ(balls[1]->oldColorBall, balls[0]);
    EXPECT_EQ(balls[3]->oldColorBall, balls[0]);
    balls[1]->SetPreviousColorBall(balls[4]);
    EXPECT_EQ(balls[3]->previousColorBall, balls[4]);
    EXPECT_FALSE(balls[0]->previousColorBall) << "the walk stops at another colour";
}

TEST_F(ChainColorRunsTest, OrderAndRangeWalks) {
    auto balls = Chain({R, G, G, G, Y}, 10.0f);
    std::vector<BallController*> run(balls.begin() + 1, balls.begin() + 4);
    for (auto* b : run)
        b->orderOfBall = 0;
    run[0]->SetOrderOfBallBackward(3, 2);
    EXPECT_EQ(Orders(run), (std::vector<int>{1, 2, 3}));
    run[2]->SetOrderOfBallForward(3);
    EXPECT_EQ(Orders(run), (std::vector<int>{1, 2, 3}));
    run[1]->SetRangeColorBallForward(7);
    EXPECT_EQ(Ranges(balls), (std::vector<int>{1, 7, 7, 3, 1}));
    run[1]->SetRangeColorBallBackward(5);
    EXPECT_EQ(Ranges(balls), (std::vector<int>{1, 7, 5, 5, 1}));
}

TEST_F(ChainColorRunsTest, AWalkStopsAtAGapEvenWithTheSameColourAcross) {
    auto balls = Chain({G, G, G, G}, 10.0f);
    balls[1]->oldBall = nullptr;
    balls[2]->previousBall = nullptr;
    balls[0]->SetRangeColorBallBackward(9);
    EXPECT_EQ(Ranges(balls), (std::vector<int>{9, 9, 4, 4}));
    balls[3]->CountSameColorRangeForward(1);
    EXPECT_EQ(Ranges(balls), (std::vector<int>{9, 9, 2, 2}));
    EXPECT_EQ(Orders({balls[2], balls[3]}), (std::vector<int>{1, 2}));
    balls[0]->CountSameColorRangeBackWard(1);
    EXPECT_EQ(Ranges(balls), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(Orders({balls[0], balls[1]}), (std::vector<int>{1, 2}));
}

TEST_F(ChainColorRunsTest, ResetColorRangeJoinsOneBallToTheNeighbourRun) {
    struct Case {
        std::vector<std::string> colours;
        size_t joined;  // the ball that joins
        std::vector<int> ranges, orders;
    };
    const Case cases[] = {
        // Neighbours of other colours: nothing changes.
        {{R, G, Y}, 1, {1, 1, 1}, {1, 1, 1}},
        // A single ball behind a single ball of its colour: a run of two.
        {{G, G}, 1, {2, 2}, {1, 2}},
        // A single ball ahead of a single ball: it becomes the front.
        {{G, G}, 0, {2, 2}, {1, 2}},
        // Behind a run of two: only the joining ball and its neighbour count up, and the order
        // walk numbers down from the joining ball, so the recorded run is not renumbered whole.
        {{G, G, G}, 2, {2, 3, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        auto balls = Chain(c.colours, 10.0f);
        // Every ball starts as a run of its own, as a freshly linked ball sees it.
        for (size_t i = 0; i < balls.size(); ++i) {
            const bool inOldRun = c.colours.size() == 3 && c.colours[0] == G && i < 2;
            balls[i]->sameColorRange = inOldRun ? 2 : 1;
            balls[i]->orderOfBall = inOldRun ? static_cast<int>(i + 1) : 1;
        }
        balls[c.joined]->ResetColorRange();
        EXPECT_EQ(Ranges(balls), c.ranges) << "joining ball " << c.joined;
        EXPECT_EQ(Orders(balls), c.orders) << "joining ball " << c.joined;
        for (auto* b : balls)
            b->LeavePlay();
    }
}

}  // namespace
}  // namespace beadline::test::chain
