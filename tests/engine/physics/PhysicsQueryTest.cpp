// Scene queries: sphere casts and ray casts (hit point, normal, distance, what was hit, what is
// ignored) and overlap queries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestKit.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {

// Checks sphere casts, ray casts and sphere overlaps by placing a few colliders, working out the
// expected answer with plain geometry and comparing the two. The fixture gives each test its own
// world, filled through two helpers: one makes kinematic trigger balls, the other solid boxes
// without a body, so queries are tried against both kinds. Queries take the world as an argument
// and mostly run without a physics step, so their answers have to follow the current transforms.
// Only the last test steps the simulation, to watch a collider drop out of it and come back.
class PhysicsQueryTest : public ::testing::Test {
  protected:
    World world;
    // Initialised from world, so it has to stay declared after it: members are initialised in
    // declaration order.
    PhysicsWorld& physics = PhysicsWorld::Of(world);

    // The `true` makes the ball a trigger, so a test that expects to hit one also relies on
    // queries not skipping triggers.
    GameObject* Ball(const std::string& name, Vector3 at, float radius = 0.5f) {
        return MakeSphere(world, name, at, radius, true, Body::Kinematic);
    }
    // The size is the full edge length: a wall at x = 5 with size.x = 1 has its faces at x = 4.5
    // and x = 5.5.
    GameObject* Wall(const std::string& name, Vector3 at, Vector3 size) {
        GameObject* go = MakeBox(world, name, at, size, false, Body::None);
        go->SetTag("Plane");
        return go;
    }
};

// The tolerance applies to each axis separately, not to the length of the difference. Failures are
// reported at the lines in here, so loops that call this use SCOPED_TRACE to show which case was
// running.
void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(PhysicsQueryTest, SphereCastAgainstASphereGivesContactPointNormalAndTravel) {
    GameObject* target = Ball("target", {5, 0, 0}, 0.5f);
    struct Case {
        float offsetY;  // the cast runs along +x at this height
    };
    // A head-on hit, an off-centre one and a near graze from the other side. The centre stops at x
    // = 4.25, then 5 - sqrt(0.5625 - 0.25) = 4.441, then 5 - sqrt(0.5625 - 0.49) = 4.731.
    for (Case c : {Case{0.0f}, Case{0.5f}, Case{-0.7f}}) {
        SCOPED_TRACE(c.offsetY);
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast(world, {0, c.offsetY, 0}, 0.25f, {1, 0, 0}, hit, 30.0f,
                                        Layers::AllMask));
        // The cast sphere stops where its centre is 0.75 from the target's centre.
        float along = 5.0f - std::sqrt(0.75f * 0.75f - c.offsetY * c.offsetY);
        Vector3 centre{along, c.offsetY, 0};
        // The normal points from the target towards the cast sphere. At height 0.5 it is (-0.559,
        // 0.5) / 0.75 = (-0.745, 0.667), which puts the contact point at about (4.627, 0.333).
        Vector3 normal = (centre - Vector3(5, 0, 0)).normalized();
        EXPECT_NEAR(hit.distance, along, 1e-3f);
        ExpectNear(hit.normal, normal);
        ExpectNear(hit.point, Vector3(5, 0, 0) + normal * 0.5f);
        EXPECT_EQ(hit.gameObject, target);
        EXPECT_EQ(hit.collider, target->GetComponent<Collider>());
        // Mirroring the direction about the normal keeps the tangential part and flips the
        // normal part.
        Vector3 dir{1, 0, 0};
        Vector3 mirrored = Vector3::Reflect(dir, hit.normal);
        float dn = Vector3::Dot(dir, normal);
        ExpectNear(mirrored, dir - normal * (2.0f * dn));
        EXPECT_NEAR(Vector3::Dot(mirrored, normal), -dn, 1e-3f);
    }
    RaycastHit miss;
    // The radii add up to 0.75, so a path 0.76 above the target's centre just clears it. A miss
    // has to leave the fresh hit without an object.
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0.76f, 0}, 0.25f, {1, 0, 0}, miss, 30.0f));
    EXPECT_EQ(miss.gameObject, nullptr);
    // On this line contact needs a travel of 4.25, so a reach of 4.0 ends 0.25 short.
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, miss, 4.0f))
        << "out of reach";
}

TEST_F(PhysicsQueryTest, SphereCastAgainstAWallGivesItsFaceAndAMirroredBounce) {
    // A wall whose left face is the plane x = 4.5.
    GameObject* wall = Wall("wall", {5, 0, 0}, {1, 20, 1});
    Vector3 dir = Vector3(1, 1, 0).normalized();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, dir, hit, 30.0f));
    EXPECT_EQ(hit.gameObject, wall);
    ExpectNear(hit.normal, {-1, 0, 0});
    ExpectNear(hit.point, {4.5f, 4.25f, 0});  // the centre stops at x = 4.25
    // The path climbs at 45 degrees, so the centre stops at (4.25, 4.25) after 4.25 * 1.414 =
    // 6.01. That height is well within the wall's half height of 10, so the face is met and not an
    // edge.
    EXPECT_NEAR(hit.distance, 4.25f * std::sqrt(2.0f), 1e-3f);
    ExpectNear(Vector3::Reflect(dir, hit.normal), Vector3(-1, 1, 0).normalized());

    // A box turned 45 degrees: its face normal is turned too.
    GameObject* turned = Wall("turned", {0, -10, 0}, {4, 4, 1});
    turned->transform->SetEulerAngles({0, 0, 45});
    // The turned box has its top corner at x = 0, y = -10 + 2.83 = -7.17. Starting at x = -1
    // brings the sphere down on the upper left face instead of that corner, whose normal would not
    // be the face's.
    ASSERT_TRUE(Physics::SphereCast(world, {-1, -4, 0}, 0.25f, {0, -1, 0}, hit, 30.0f));
    EXPECT_EQ(hit.gameObject, turned);
    ExpectNear(hit.normal, Vector3(-1, 1, 0).normalized());
    ExpectNear(Vector3::Reflect({0, -1, 0}, hit.normal), {-1, 0, 0});
}

TEST_F(PhysicsQueryTest, CastsMeetingSeveralCollidersAtOneDistanceHitTheFirstCreated) {
    // A pile of balls on one spot: every cast meets them all at the same distance. Leaving and
    // rejoining the world reshuffles Bullet's tree, which must not change the answer.
    std::vector<GameObject*> pile;
    for (int i = 0; i < 6; ++i)
        pile.push_back(Ball("ball " + std::to_string(i), {5, 0, 0}));
    // Ball 0 rejoins too, so a rule based on the order of joining the world would no longer pick
    // it first; the order of creation still does.
    for (int i : {0, 3, 1}) {
        pile[i]->SetActive(false);
        pile[i]->SetActive(true);
    }
    // Each round ends by deactivating the ball that was just hit, so in round `gone` the balls
    // before that index are out and pile[gone] is the oldest one left.
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        RaycastHit sweep, ray;
        ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, sweep, 30.0f));
        ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, ray, 30.0f));
        EXPECT_EQ(sweep.gameObject, pile[gone]);
        EXPECT_EQ(ray.gameObject, pile[gone]);
        // The sweep stops a cast radius earlier than the ray: 5 - 0.5 - 0.25 = 4.25 against 5 -
        // 0.5 = 4.5.
        EXPECT_NEAR(sweep.distance, 4.25f, 1e-3f);
        EXPECT_NEAR(ray.distance, 4.5f, 1e-3f);
        pile[gone]->SetActive(false);
    }
}

// A cast through a crowd of balls, in every direction, hits the ball the cast sphere meets
// first (worked out exactly here), at that distance, however many balls lie beyond it, and
// the wall behind them when it passes between them all.
TEST_F(PhysicsQueryTest, SphereCastsThroughACrowdHitTheNearestBallEveryWay) {
    struct Placed {
        GameObject* go;
        Vector3 at;
        float radius;
    };
    std::vector<Placed> balls;
    // Rings of 6, 12, 18 and 24 balls, 60 in all, at radii 2.3 to 9.2. The 0.37 * ring term turns
    // each ring by a different angle so the balls do not line up in spokes. No ball overlaps the
    // cast sphere at the origin, since the nearest centres are 2.3 away and the largest reach is
    // 0.45 + 0.25 = 0.7.
    for (int ring = 1; ring <= 4; ++ring)
        for (int k = 0; k < 6 * ring; ++k) {
            const float angle = 6.2831853f * (k + 0.37f * ring) / (6.0f * ring);
            const Vector3 at{2.3f * ring * std::cos(angle), 2.3f * ring * std::sin(angle), 0};
            const float radius = 0.3f + 0.05f * ((k + ring) % 4);
            balls.push_back({Ball("ball", at, radius), at, radius});
        }
    GameObject* wall = Wall("wall", {0, 0, 0}, {60, 60, 1});
    wall->transform->SetPosition({0, 0, 4});  // behind the field, facing the casts from z = 0
    const float castRadius = 0.25f;
    for (int step = 0; step < 72; ++step) {
        // A flat cast runs parallel to the wall, so only a ball can answer it. A lifted one climbs
        // at a sine of 0.41 and passes 2.3 * 0.41 = 0.94 from the nearest ring's centres, more
        // than the 0.7 reach, so it ends on the wall.
        for (float lift : {0.0f, 0.45f}) {
            SCOPED_TRACE(std::to_string(step) + " " + std::to_string(lift));
            const float a = 6.2831853f * step / 72.0f;
            Vector3 dir = Vector3(std::cos(a), std::sin(a), lift).normalized();
            // The nearest centre distance along dir at which the cast sphere touches a ball.
            float best = std::numeric_limits<float>::infinity();
            GameObject* want = wall;
            for (const Placed& b : balls) {
                const float reach = b.radius + castRadius;
                const float along = Vector3::Dot(b.at, dir);
                // Squared distance from the ball's centre to the line of the cast, by Pythagoras:
                // the centre's squared distance from the origin less the squared projection on
                // dir.
                const float off2 = b.at.sqrMagnitude() - along * along;
                // Skips balls behind the start and balls whose centre is too far off the line to
                // be touched. It also keeps the square root below from getting a negative
                // argument.
                if (along <= 0.0f || off2 >= reach * reach) continue;
                // Steps back from the closest point on the line to the first touch. A ball of
                // radius 0.3 straight ahead at 2.3 gives 2.3 - 0.55 = 1.75.
                const float t = along - std::sqrt(reach * reach - off2);
                if (t < best) {
                    best = t;
                    want = b.go;
                }
            }
            RaycastHit hit;
            ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, castRadius, dir, hit, 100.0f));
            EXPECT_EQ(hit.gameObject, want);
            // When the wall is expected, best is still infinity and there is no distance to
            // compare.
            if (want != wall) {
                EXPECT_NEAR(hit.distance, best, 2e-3f);
            }
        }
    }
}

TEST_F(PhysicsQueryTest, RayCastHitsSurfacesAndIgnoresTheIgnoreRaycastLayer) {
    GameObject* near = Ball("near", {3, 0, 0}, 0.5f);
    GameObject* far = Wall("far", {10, 0, 0}, {1, 10, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {0, 0.3f, 0}, {1, 0, 0}, hit, 50.0f));
    EXPECT_EQ(hit.gameObject, near);
    // At height 0.3 the ray enters the ball at x = 3 - sqrt(0.16) = 2.6. The normal is the offset
    // from the centre divided by the radius 0.5, hence the factor 2 below: (-0.4, 0.3) * 2 =
    // (-0.8, 0.6).
    float x = 3.0f - std::sqrt(0.25f - 0.09f);
    ExpectNear(hit.point, {x, 0.3f, 0});
    ExpectNear(hit.normal, Vector3(x - 3.0f, 0.3f, 0) * 2.0f);
    EXPECT_NEAR(hit.distance, x, 1e-3f);

    near->SetLayer(Layers::IgnoreRaycast);
    for (uint32_t mask : {Physics::DefaultRaycastLayers, Layers::AllMask}) {
        ASSERT_TRUE(Physics::Raycast(world, {0, 0.3f, 0}, {1, 0, 0}, hit, 50.0f, mask));
        EXPECT_EQ(hit.gameObject, far) << "layer 2 is never hit by a ray, whatever the mask";
        ExpectNear(hit.point, {9.5f, 0.3f, 0});
        ExpectNear(hit.normal, {-1, 0, 0});
    }
    // Sphere casts keep to the mask they are given, layer 2 included.
    ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, 50.0f));
    EXPECT_EQ(hit.gameObject, near);
    ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, 50.0f,
                                    Layers::AllMask & ~Layers::Mask(Layers::IgnoreRaycast)));
    EXPECT_EQ(hit.gameObject, far);
    // Neither object is on layer 7, so nothing is left to hit.
    EXPECT_FALSE(
        Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, 50.0f, Layers::Mask(7)));
}

TEST_F(PhysicsQueryTest, CastsIgnoreCollidersThatOverlapTheCastShapeAtItsStart) {
    // The aim cast starts inside the loaded ball; the bounce cast starts on the wall.
    GameObject* loaded = Ball("loaded", {0, 0, 0}, 0.48f);
    GameObject* wall = Wall("wall", {5, 0, 0}, {1, 20, 1});
    GameObject* chain = Ball("chain", {0, 6, 0}, 0.48f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, 30.0f));
    EXPECT_EQ(hit.gameObject, wall) << "the loaded ball is ignored";
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 30.0f));
    EXPECT_EQ(hit.gameObject, wall) << "a ray from inside a collider ignores it";

    // From the wall's face back out along the mirrored direction.
    Vector3 start = hit.point;
    Vector3 back = Vector3(-1, 1.2f, 0).normalized();
    // The start lies on the wall's face, so the cast sphere is half inside the wall. The path
    // passes about 0.38 from the chain ball's centre, within the reach of 0.48 + 0.25 = 0.73.
    ASSERT_TRUE(Physics::SphereCast(world, start, 0.25f, back, hit, 30.0f));
    EXPECT_EQ(hit.gameObject, chain) << "the wall the cast starts on is ignored";
    (void)loaded;

    // A sphere that only grazes (does not overlap) a collider at the start still hits it.
    ASSERT_TRUE(Physics::SphereCast(world, {4.5f - 0.251f, 0, 0}, 0.25f, {1, 0, 0}, hit, 30.0f));
    // The start at x = 4.249 is 0.001 short of the contact position 4.25, so the wall must not be
    // taken for one that is already overlapped.
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_NEAR(hit.distance, 0.001f, 1e-3f);
}

TEST_F(PhysicsQueryTest, QueriesSeeTriggersAndTheCurrentTransformsWithoutAStep) {
    GameObject* trigger = Ball("trigger", {3, 0, 0});  // a kinematic trigger
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject, trigger);
    trigger->transform->SetPosition({6, 0, 0});
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.point.x, 5.5f, 1e-3f) << "moved since the last query, no step between";
    trigger->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 10.0f));
    // The sphere is centred on the ball's last position, so an empty result shows that an inactive
    // object is left out of overlaps as well as casts.
    EXPECT_TRUE(Physics::OverlapSphere(world, {6, 0, 0}, 1.0f).empty());
}

TEST_F(PhysicsQueryTest, OverlapSphereReturnsEveryIntersectingColliderInCreationOrder) {
    GameObject* self = Ball("self", {0, 0, 0});
    GameObject* neighbour = Ball("neighbour", {1.4f, 0, 0});
    GameObject* wall = Wall("wall", {0, 1.4f, 0}, {10, 1, 1});  // lower face at y = 0.9
    Ball("far", {5, 0, 0});
    GameObject* other = Ball("other layer", {0, -1.4f, 0});
    other->SetLayer(9);

    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found)
            out.push_back(c->gameObject->name());
        return out;
    };
    using Names = std::vector<std::string>;
    // The neighbour's near side, the wall's lower face and the other ball's top are all 0.9 from
    // the origin, inside the radius of 1. The ball at x = 5 is out of reach.
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 1.0f)),
              (Names{"self", "neighbour", "wall", "other layer"}))
        << "the caller's own collider, triggers and solids";
    EXPECT_EQ(
        names(Physics::OverlapSphere(world, {0, 0, 0}, 1.0f, Layers::AllMask & ~Layers::Mask(9))),
        (Names{"self", "neighbour", "wall"}));
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 0.899f)), (Names{"self"}))
        << "0.001 short of the neighbour and below the wall's reach";
    // A zero radius is a valid point query, unlike a negative or NaN size. The point is 0.4 from
    // the centre of a ball of radius 0.5.
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0.4f, 0}, 0.0f)), (Names{"self"}))
        << "a point inside one collider";
    // Only the collider is switched off while its object stays active, which is enough to drop it
    // from the result.
    neighbour->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 1.0f, Layers::Mask(0))),
              (Names{"self", "wall"}));
    (void)self;
    (void)wall;
}

// The ball lies on the path of the casts along +x, so a false result comes from the bad argument
// and not from an empty scene. An infinite reach is the exception: it is accepted and finds the
// ball.
TEST_F(PhysicsQueryTest, BadInputsHitNothing) {
    Ball("ball", {3, 0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 0}, hit, 10.0f)) << "no direction";
    EXPECT_FALSE(Physics::Raycast(world, {nan, 0, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, nan, {1, 0, 0}, hit, 10.0f));
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, -1.0f, {1, 0, 0}, hit, 10.0f));
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, nan));
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, -1.0f));
    EXPECT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.25f, {1, 0, 0}, hit, inf))
        << "an endless reach is cut to the longest searched distance";
    EXPECT_TRUE(Physics::OverlapSphere(world, {0, 0, 0}, nan).empty());

    World empty;  // no collider ever: nothing to hit, and no physics world made by asking
    EXPECT_FALSE(Physics::Raycast(empty, {0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(empty.GetSystem<PhysicsWorld>(), nullptr);
}

TEST_F(PhysicsQueryTest, ColliderWithANonFinitePoseIsLeftOutUntilItIsFiniteAgain) {
    LogCapture capture;
    GameObject* lost = Ball("lost", {3, 0, 0});
    // Overlaps the first ball, with centres 0.5 apart and radii adding up to 1, so the pair count
    // shows whether the first ball is taking part.
    GameObject* ball = Ball("ball", {3.5f, 0, 0});
    lost->transform->SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    physics.Step();
    physics.Step();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << "warned once, not every step";
    EXPECT_EQ(physics.contactPairCount(), 0u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject, ball);

    lost->transform->SetPosition({3, 0, 0});
    physics.Step();
    EXPECT_EQ(physics.contactPairCount(), 1u);
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, hit, 10.0f));
    // Back at x = 3 its surface is 2.5 from the origin, ahead of the other ball's at 3.0, so it is
    // the nearest hit again.
    EXPECT_EQ(hit.gameObject, lost);
}

}  // namespace
