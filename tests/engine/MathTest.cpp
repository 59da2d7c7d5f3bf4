// Numeric conventions the game's rules rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

using namespace engine;

namespace {

// Checks the numeric rules of Mathf, Vector3, Quaternion and Random, one group to a test, with no
// state shared between tests. Most vector and integer results are compared exactly, rotations
// within a small tolerance. The random checks use seeded generators, so a run repeats.
TEST(MathTest, RoundingAndConversions) {
    struct Case {
        double in;
        int32_t out;
    };
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4), values beyond int32 stop at its
    // limits, and NaN becomes 0.
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{0.49, 0}, Case{1e12, INT32_MAX},
                   Case{-1e12, INT32_MIN}, Case{std::nan(""), 0},
                   Case{std::numeric_limits<double>::infinity(), INT32_MAX}})
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::ClampToInt32(int64_t(INT32_MAX) + 5), INT32_MAX);
}

TEST(MathTest, VectorConventions) {
    // A vector this short gives zero instead of being scaled up to unit length.
    EXPECT_EQ((Vector3{1e-6f, 0, 0}.normalized()), Vector3::zero());
    Vector3 p = Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 5.0f);
    EXPECT_EQ(p, (Vector3{1, 0, 0}));  // never overshoots
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 0, 0}, 3.0f), (Vector3{2, 0, 0}));
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-4f);
    Vector3 r = Vector3::Reflect({1, -1, 0}, {0, 1, 0});
    EXPECT_EQ(r, (Vector3{1, 1, 0}));
}

TEST(MathTest, EulerAnglesRoundTripInZeroTo360) {
    for (Vector3 e :
         {Vector3{0, 0, 90}, Vector3{30, 45, 60}, Vector3{0, 270, 0}, Vector3{350, 10, 200}}) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        // Different angle triples can describe one rotation, so the rotations are compared, not
        // the angles.
        Quaternion q2 = Quaternion::Euler(back);
        EXPECT_LT(Quaternion::Angle(q, q2), 0.01f) << e.x << "," << e.y << "," << e.z;
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
    // z is applied first, then x, then y.
    Vector3 v = Quaternion::Euler(90, 90, 0) * Vector3{0, 0, 1};
    // The x turn takes forward to (0, -1, 0), which the y turn leaves alone; the opposite order
    // would end with y at 0.
    EXPECT_NEAR(v.y, -1.0f, 1e-5f);
    // Up parallel to forward keeps the fallback.
    Quaternion keep = Quaternion::Euler(0, 0, 33);
    EXPECT_EQ(Quaternion::LookRotation({0, 1, 0}, {0, 1, 0}, keep), keep);
}

TEST(MathTest, RandomIsSeededAndRangesHoldTheirEnds) {
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Range(0, 3), b.Range(0, 3));
    bool seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = a.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v] = true;
        float f = a.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty integer range returns its bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
