// The chain check's measure: the deepest overlap among the settled chain balls, and which pair
// it is, the same however the balls came to stand where they do.
#include "game/tools/ChainIntegrity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../play/ChainTestKit.h"

namespace beadline::test::chain {
namespace {

using engine::Vector3;

class ChainIntegrityTest : public ChainField {};

TEST_F(ChainIntegrityTest, TheDeepestOverlapIsFoundAndNamedByItsPairInOrderAlongX) {
    // Four balls of one spacing; those a case does not place stand far apart. Every case is
    // measured after the one before, so the balls are often met in another order than the
    // last time they were measured.
    auto balls = Chain({R, G, Y, R}, 10.0f);
    struct Case {
        const char* what;
        std::vector<Vector3> at;      // balls 0.. in turn; the rest stay far off
        std::vector<float> size;      // scale per ball (1 when not given)
        std::vector<bool> unsettled;  // gliding into a slot: not measured
        double overlap;
        int a, b;  // the pair, lower in x (then in instance id) first; -1 for none
    };
    const Case cases[] = {
        {"a chain of touching balls",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {},
         {},
         0.0,
         -1,
         -1},
        {"one pair too close",
         {{0, 0, 0}, {1, 0, 0}, {1.75f, 0, 0}, {3, 0, 0}},
         {},
         {},
         0.25,
         1,
         2},
        {"the deeper of two pairs, right of the other",
         {{0, 0, 0}, {0.75f, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}},
         {},
         {},
         0.5,
         2,
         3},
        {"the order along x reversed",
         {{5.5f, 0, 0}, {5, 0, 0}, {0.75f, 0, 0}, {0, 0, 0}},
         {},
         {},
         0.5,
         1,
         0},
        {"equal overlaps: the pair met first along x",
         {{5, 0, 0}, {5.75f, 0, 0}, {0, 0, 0}, {0.75f, 0, 0}},
         {},
         {},
         0.25,
         2,
         3},
        {"the same x: the older ball first",
         {{0, 0.5f, 0}, {0, 0, 0}, {9, 0, 0}, {20, 0, 0}},
         {},
         {},
         0.5,
         0,
         1},
        {"close in x, far in y",
         {{0, 0, 0}, {0.5f, 3, 0}, {0.25f, -3, 0}, {20, 0, 0}},
         {},
         {},
         0.0,
         -1,
         -1},
        {"across the plane too",
         {{0, 0, 0}, {0.3f, 0.4f, 0}, {9, 0, 0}, {9, 0, 0.75f}},
         {},
         {},
         0.5,
         0,
         1},
        {"the larger ball's size counts",
         {{0, 0, 0}, {1.5f, 0, 0}, {9, 0, 0}, {20, 0, 0}},
         {2, 1, 1, 1},
         {},
         0.25,
         0,
         1},
        {"a larger ball beyond one just out of reach in x",
         {{0, 0, 0}, {1, 5, 0}, {1.25f, 0, 0}, {20, 0, 0}},
         {1, 1, 2, 1},
         {},
         0.375,
         0,
         2},
        {"a ball at no finite place is passed over",
         {{std::nanf(""), 0, 0}, {1, 0, 0}, {1.75f, 0, 0}, {3, 0, 0}},
         {},
         {},
         0.25,
         1,
         2},
        {"a gliding ball is left out",
         {{0, 0, 0}, {0.25f, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}},
         {},
         {true, false, false, false},
         0.5,
         2,
         3},
        {"and counted again once it has settled",
         {{0, 0, 0}, {0.25f, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}},
         {},
         {},
         0.75,
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < balls.size(); ++i) {
            balls[i]->transform->SetPosition(
                i < c.at.size() ? c.at[i] : Vector3(100.0f + 10.0f * i, 50.0f, 0.0f));
            balls[i]->scaleMagnitude = i < c.size.size() ? c.size[i] : 1.0f;
            balls[i]->isMovingToPosition = i < c.unsettled.size() && c.unsettled[i];
        }
        const ChainIntegrity::Worst worst = ChainIntegrity::Measure(w);
        EXPECT_NEAR(worst.overlap, c.overlap, 1e-6);
        const auto id = [&](int k) { return k < 0 ? 0 : balls[k]->gameObject->GetInstanceID(); };
        EXPECT_EQ(worst.ballA, id(c.a));
        EXPECT_EQ(worst.ballB, id(c.b));
    }
}

// Enough balls for the grid: rows of balls one above another, as on a track of many rows,
// with pairs pushed together here and there (some equally deep, in rows far apart). The
// measure must name what the plain definition names: the first of the deepest pairs in order
// along x, then instance id.
TEST_F(ChainIntegrityTest, CrowdedRowsGiveWhatEveryPairInOrderGives) {
    // Columns of many balls at one x: the sweep along x alone would look at most of a column.
    constexpr int kRows = 24, kPerRow = 5;
    auto balls = Chain(std::vector<std::string>(kRows * kPerRow, R), 200.0f);
    const auto k = [](int row, int col) { return row * kPerRow + col; };
    struct Push {
        int ball;
        Vector3 by;
    };
    struct Case {
        const char* what;
        float rowGap;  // between rows, in spacings
        std::vector<Push> pushes;
    };
    const Case cases[] = {
        {"rows apart, nothing pushed", 1.36f, {}},
        {"one pair in a row", 1.36f, {{k(6, 0), {0.3f, 0, 0}}}},
        {"equal pairs in rows far apart: the lower in x",
         1.36f,
         {{k(18, 0), {0.25f, 0, 0}}, {k(2, 3), {0.25f, 0, 0}}, {k(10, 0), {0.25f, 0, 0}}}},
        {"equal pairs at the same x, in different rows",
         1.36f,
         {{k(2, 3), {0.25f, 0, 0}}, {k(17, 3), {0.25f, 0, 0}}}},
        {"across rows", 1.36f, {{k(8, 0), {0, -0.5f, 0}}, {k(14, 0), {0, 0.45f, 0}}}},
        {"across rows, up and to the left", 3.0f, {{k(2, 0), {0.6f, -2.3f, 0}}}},
        {"rows touching, a ball between cells", 1.0f, {{k(5, 2), {0.5f, 0.5f, 0}}}},
        // Both of k(3, 4)'s pairs in its own column of cells, the nearer along x in the row
        // above.
        {"one ball, two equal pairs: the nearer along x, though in the row above",
         2.0f,
         {{k(4, 4), {0.25f, -1.5f, 0}}, {k(2, 4), {0.5f, 1.75f, 0}}}},
        {"far out of the field", 1.36f, {{k(1, 0), {1.0e7f, 0, 0}}, {k(1, 1), {1.0e7f, 0.2f, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kRows * kPerRow; ++i) {
            Vector3 at(static_cast<float>(i % kPerRow) - 3.5f,
                       static_cast<float>(i / kPerRow) * c.rowGap - 2.25f, 0.0f);
            for (const Push& push : c.pushes)
                if (push.ball == i) at = at + push.by;
            balls[i]->transform->SetPosition(at);
            balls[i]->scaleMagnitude = 1.0f;
            balls[i]->isMovingToPosition = false;
        }
        // Every pair, in order along x then instance id; the first of the deepest wins.
        std::vector<BallController*> order(balls.begin(), balls.end());
        std::sort(order.begin(), order.end(), [](BallController* l, BallController* r) {
            const float lx = l->transform->position().x, rx = r->transform->position().x;
            return lx < rx ||
                   (lx == rx && l->gameObject->GetInstanceID() < r->gameObject->GetInstanceID());
        });
        double deepest = 0.0;
        uint64_t a = 0, b = 0;
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = i + 1; j < order.size(); ++j) {
                const Vector3 d = order[j]->transform->position() - order[i]->transform->position();
                const double gap =
                    std::sqrt(double{d.x} * d.x + double{d.y} * d.y + double{d.z} * d.z);
                if (1.0 - gap > deepest) {
                    deepest = 1.0 - gap;
                    a = order[i]->gameObject->GetInstanceID();
                    b = order[j]->gameObject->GetInstanceID();
                }
            }
        const ChainIntegrity::Worst worst = ChainIntegrity::Measure(w);
        EXPECT_NEAR(worst.overlap, deepest, 1e-6);
        EXPECT_EQ(worst.ballA, a);
        EXPECT_EQ(worst.ballB, b);
    }
}

// Balls that move a little every frame, as a rolling chain does: two of them close in on each
// other from well apart, frame by frame, while the rest stand still. Every frame's measure is
// that frame's overlap, from the first frame the two overlap.
TEST_F(ChainIntegrityTest, APairClosingInLittleByLittleIsSeenTheFrameItOverlaps) {
    auto balls = Chain({R, G, Y, R, G}, 10.0f);
    const std::vector<Vector3> still = {{-6, 0, 0}, {-5, 0, 0}, {6, 3, 0}};
    for (size_t i = 0; i < still.size(); ++i)
        balls[2 + i]->transform->SetPosition(still[i]);
    for (BallController* b : balls) {
        b->scaleMagnitude = 1.0f;
        b->isMovingToPosition = false;
    }
    // From 2 apart to 0.4 apart, 0.05 closer every frame, each ball a half of it.
    for (int frame = 0; frame <= 32; ++frame) {
        SCOPED_TRACE(frame);
        const float half = 1.0f - 0.025f * static_cast<float>(frame);
        balls[0]->transform->SetPosition({-half, 0.5f, 0});
        balls[1]->transform->SetPosition({half, 0.5f, 0});
        const ChainIntegrity::Worst worst = ChainIntegrity::Measure(w);
        const double gap = 2.0 * double{half};
        const double expected = gap < 1.0 ? 1.0 - gap : 0.0;
        EXPECT_NEAR(worst.overlap, expected, 1e-6);
        EXPECT_EQ(worst.ballA, expected > 0 ? balls[0]->gameObject->GetInstanceID() : 0u);
    }
}

}  // namespace
}  // namespace beadline::test::chain
