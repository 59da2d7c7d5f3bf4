// World points through a hierarchy come out bit for bit as the engine's rotation gives them:
// positions feed physics and traces, and a replayed run must see the very same floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// Equal bits, the sign of a zero included; a NaN matches any NaN (which of two NaN operands
// an operation passes on is the compiler's choice, not the game's).
bool SameBits(Vector3 a, Vector3 b) {
    const float as[] = {a.x, a.y, a.z}, bs[] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(as[i]) && std::isnan(bs[i])) continue;
        if (std::memcmp(&as[i], &bs[i], sizeof(float)) != 0) return false;
    }
    return true;
}

// The point `local` of `t` in the world, one level at a time through Quaternion's operator*.
Vector3 ThroughQuaternion(const Transform* t, Vector3 local) {
    for (; t; t = t->parent())
        local = t->localRotation() * Vector3::Scale(t->localScale(), local) + t->localPosition();
    return local;
}

struct Level {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

}  // namespace

TEST(TransformTest, WorldPointsMatchTheQuaternionRotationBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Hierarchies from the root down; the last level is the transform asked.
    const std::vector<std::vector<Level>> hierarchies = {
        {{{3.25f, -1.5f, 0.0f}, Quaternion::identity(), Vector3::one()}},
        // Negative zeros in the position keep the sign the point's zeros come out with.
        {{{-0.0f, -0.0f, -0.0f}, Quaternion::identity(), Vector3::one()}},
        {{{0.0f, 0.0f, 0.0f}, Quaternion::identity(), Vector3::one()},
         {{-0.0f, 2.0f, -0.0f}, Quaternion::identity(), Vector3::one()}},
        {{{10.0f, 0.0f, 0.0f}, Quaternion::Euler(0, 0, 90), {2, 2, 2}},
         {{1.0f, 0.1f, -0.3f}, Quaternion::Euler(12.5f, 0, 33), {0.5f, 1.5f, 1}}},
        // Unturned but scaled, and turned only by an axis of negative zeros.
        {{{1.0f, 2.0f, 3.0f}, Quaternion::identity(), {1, 1, -1}},
         {{0.5f, -0.25f, 0.0f}, Quaternion::identity(), {0.5f, 2, 1}}},
        {{{1.0f, 2.0f, 3.0f}, Quaternion(-0.0f, 0.0f, -0.0f, 1.0f), Vector3::one()}},
        {{{0.7f, 0.2f, 5.0f}, Quaternion::Euler(30, 45, 60), {1, -1, 3}},
         {{0.0f, 0.0f, 0.0f}, Quaternion::identity(), {1, 1, 1}},
         {{-4.0f, 1e-7f, 2.0f}, Quaternion::Euler(0, 180, 0), {0.3f, 0.3f, 0.3f}}},
    };
    // Signed zeros and values whose rounding an other order of the operations would change.
    const std::vector<Vector3> locals = {
        {0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, -0.0f},
        {1.0f, -0.0f, 0.0f},
        {0.1f, 0.2f, 0.3f},
        {-123.456f, 7e-8f, 1e6f},
        {0.333333f, -0.666667f, 0.0f},
        {inf, 0.0f, 1.0f},
        {nan, 1.0f, 2.0f},
        // A negative zero in each place, alone and with others, beside values of every sign.
        {-0.0f, 2.5f, 0.0f},
        {3.0f, -0.0f, -1.0f},
        {-4.0f, 0.0f, -0.0f},
        {-0.0f, -0.0f, 5.0f},
        {1e-45f, -1e-45f, -0.0f},
        {-1e-45f, 0.0f, 0.0f},
        {0.0f, -inf, 0.0f},
        {-0.0f, 0.0f, nan},
        {3.4e38f, -3.4e38f, 1e-38f},
    };
    // Each level is turned and scaled on the way to its pose, and the hierarchy is also read
    // through a copy, so a transform's pose counts however it was reached.
    for (size_t h = 0; h < hierarchies.size(); ++h) {
        World world;
        Transform* parent = nullptr;
        for (const Level& level : hierarchies[h]) {
            GameObject* go = world.CreateGameObject("level", parent);
            go->transform->SetLocalPosition(level.position);
            go->transform->SetLocalRotation(Quaternion::Euler(0, 0, 30));
            go->transform->SetLocalScale({2, 2, 2});
            go->transform->SetLocalRotation(level.rotation);
            go->transform->SetLocalScale(level.scale);
            parent = go->transform;
        }
        Transform* const original = parent;
        const Transform* copy = world.Instantiate(original->root()->gameObject)->transform;
        while (copy->childCount() > 0)
            copy = copy->GetChild(0);
        const Transform* const leaves[] = {original, copy};
        for (const Transform* leaf : leaves) {
            const Vector3 wantPosition =
                leaf->parent() ? ThroughQuaternion(leaf->parent(), leaf->localPosition())
                               : leaf->localPosition();
            EXPECT_TRUE(SameBits(leaf->position(), wantPosition)) << "hierarchy " << h;
            for (size_t i = 0; i < locals.size(); ++i) {
                const Vector3 got = leaf->TransformPoint(locals[i]);
                const Vector3 want = ThroughQuaternion(leaf, locals[i]);
                EXPECT_TRUE(SameBits(got, want))
                    << "hierarchy " << h << " point " << i << ": got " << got.x << ' ' << got.y
                    << ' ' << got.z << ", want " << want.x << ' ' << want.y << ' ' << want.z;
            }
        }
    }
}
