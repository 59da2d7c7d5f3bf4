// The bot's choice of target: whatever it leaves out of casting, it chooses as if it had cast
// toward every chain ball, and draws one tie-break number per ball in sight, as it always did.
#include "game/tools/Autoplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "../play/ShooterRig.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"

namespace beadline::test {
namespace {

using engine::Vector3;

struct Choice {
    bool found = false;
    Vector3 target;
    uint64_t nextDraw = 0;  // the generator's next number: it tells how many were drawn
};

// The choice made the plain way: one aim cast toward every chain ball, and the first thing
// each meets decides whether that ball is in sight.
Choice CastAtEveryBall(engine::World& world, PlayerController& player, engine::Random random) {
    Choice c;
    const Vector3 from = player.shootBall->transform->position();
    int bestScore = -1;
    float bestTie = 0.0f;
    for (BallController* b : world.FindObjectsOfType<BallController>()) {
        if (b->isShootBall || b->isBoomBall || b->die || !b->gameObject->activeInHierarchy())
            continue;
        const Vector3 at = b->transform->position();
        Vector3 d = at - from;
        d.z = 0.0f;
        const float dist = d.magnitude();
        if (dist < 1.0f) continue;
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(world, {from.x, from.y, at.z}, 0.25f, d / dist, hit, 30.0f,
                                         player.layer) ||
            hit.gameObject != b->gameObject)
            continue;
        const auto same = [&](const engine::Ref<BallController>& n) {
            return n && n->gameObject->tag() == b->gameObject->tag();
        };
        const int score = b->gameObject->tag() == player.shootBall->tag()
                              ? 2 + (same(b->previousBall) ? 2 : 0) + (same(b->oldBall) ? 2 : 0)
                              : 0;
        const float tie = random.Range(0.0f, 1.0f);
        if (score > bestScore || (score == bestScore && tie > bestTie)) {
            bestScore = score;
            bestTie = tie;
            c.target = at;
            c.found = true;
        }
    }
    if (c.found && bestScore == 0 && player.GoalReached()) c.found = false;
    c.nextDraw = random.NextU64();
    return c;
}

TEST(AutoplayTest, TheChoiceIsTheOneCastingTowardEveryBallGives) {
    ShooterRig rig;
    rig.StartAndWaitForPlay();
    PlayerController& pc = *rig.pc();
    ASSERT_TRUE(pc.shootBall);
    // Standing chain balls, laid out afresh for every scene: crowds that hide one another,
    // balls behind the walls, beside and behind the shooter, off the play-field plane, and
    // beyond the aim's reach, and a turned wall in the middle.
    std::vector<BallController*> balls;
    for (int k = 0; k < 40; ++k) {
        engine::GameObject* go = rig.StandingBall({100.0f + k, 0, 0}, k % 3);
        balls.push_back(go->AddComponent<BallController>());
    }
    engine::Random layout(7);
    int inSight = 0, scenes = 0;
    for (int scene = 0; scene < 60; ++scene, ++scenes) {
        SCOPED_TRACE(scene);
        const bool crowd = scene % 3 == 0;  // packed in a band across the field
        const float reach = scene % 5 == 0 ? 40.0f : 12.0f;
        for (BallController* b : balls) {
            const float x = layout.Range(-11.0f, 11.0f);
            const float y = crowd ? layout.Range(-1.0f, 2.0f) : layout.Range(-8.0f, reach);
            const float z = scene % 4 == 1 ? layout.Range(-0.6f, 0.6f) : 0.0f;
            b->transform->SetPosition({x, y, z});
        }
        if (scene == 30) {
            // From here on a wall stands turned across the field, in the way of many casts.
            engine::GameObject* wall = rig.w->FindGameObjectsWithTag("Plane").front();
            wall->transform->SetPosition({1.0f, 3.0f, 0.0f});
            wall->transform->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, 35.0f));
        }
        engine::Random random(1000 + scene);
        const Choice expected = CastAtEveryBall(*rig.w.world, pc, random);
        Choice got;
        got.found = Autoplay::ChooseTarget(*rig.w.world, pc, random, got.target);
        got.nextDraw = random.NextU64();
        EXPECT_EQ(got.found, expected.found);
        if (expected.found) {
            EXPECT_EQ(got.target, expected.target);
        }
        EXPECT_EQ(got.nextDraw, expected.nextDraw) << "a different number of balls in sight";
        inSight += expected.found;
    }
    // The scenes are not all empty of targets.
    EXPECT_GT(inSight, scenes / 2);
}

}  // namespace
}  // namespace beadline::test
