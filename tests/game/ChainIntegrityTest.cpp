// The chain check's measure: the deepest overlap among the settled chain balls, and which pair
// it is, the same however the balls came to stand where they do.
#include "game/tools/ChainIntegrity.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace beadline::test::chain
