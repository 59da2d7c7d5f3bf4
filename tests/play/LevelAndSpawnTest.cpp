// The play field of the current level, the camera over it, and the spawn chain: cadence in
// the opening speed-up and after it, resumed intervals, colour runs and links of spawned balls.
#include <gtest/gtest.h>

#include <limits>
#include "ShooterRig.h"

#include "engine/scene/World.h"

using namespace beadline;
using beadline::test::ShooterRig;
using beadline::test::ShooterRigOptions;
using engine::Vector3;

namespace {

ShooterRigOptions NoContacts() {
    ShooterRigOptions o;
    o.ballColliders = false;
    return o;
}

// The next `n` colour draws of the world's gameplay generator for `seed`.
std::vector<int> Draws(uint64_t seed, int n) {
    engine::Random r(seed);
    std::vector<int> out;
    for (int k = 0; k < n; ++k)
        out.push_back(r.Range(0, 3));
    return out;
}

// A seed whose next five colour draws follow the pattern A B B B C (three distinct colours).
uint64_t SeedForABBBC() {
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        std::vector<int> d = Draws(seed, 5);
        if (d[0] != d[1] && d[1] == d[2] && d[2] == d[3] && d[4] != d[3] && d[4] != d[0])
            return seed;
    }
    return 0;
}

// Takes every chain ball off the path at the end of each frame, so a test of the spawn
// cadence sees the intervals alone: the spawn point is always clear.
struct SpawnPointSweeper : engine::WorldSystem {
    void EndFrame(engine::World& /*world*/) override {
        ObjectPooling* pool = ObjectPooling::SharedInstance();
        if (!pool) return;
        for (const auto& go : pool->pooledObjects) {
            BallController* b = go ? go->GetComponent<BallController>() : nullptr;
            if (b && go->activeInHierarchy() && !b->isShootBall) go->SetActive(false);
        }
    }
};

}  // namespace

TEST(ShooterLevel, CopiesLevelFindsItsPiecesPaintsTheFieldAndPlacesTheCamera) {
    ShooterRig rig;
    PlayerController* pc = rig.pc();
    ASSERT_TRUE(pc->level);
    ASSERT_TRUE(pc->plane);
    ASSERT_TRUE(pc->path);
    ASSERT_TRUE(pc->spawnPosition);
    ASSERT_TRUE(pc->shootPosition);
    EXPECT_EQ(pc->shootPosition->gameObject->name(), "Shoot Position");
    EXPECT_EQ(pc->spawnPosition->gameObject->name(), "Spawn");
    EXPECT_NE(pc->level.get(), rig.levelTemplate.get());

    auto* field = pc->plane->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(field->sprite, rig.backgroundSprite);
    ASSERT_TRUE(field->material);
    EXPECT_FLOAT_EQ(field->material->color.g, 0.6f);

    const float distance = rig.gm()->distanceFromCamera;
    engine::Camera* cam = engine::Camera::main(*rig.w.world);
    EXPECT_EQ(cam->transform->position(), Vector3(0, 0, ShooterRig::kPlaneZ - distance));
    // Also on the start screen the camera follows the field.
    pc->plane->transform->SetPosition({2, 3, ShooterRig::kPlaneZ});
    rig.w->Step();
    EXPECT_EQ(cam->transform->position(), Vector3(2, 3, ShooterRig::kPlaneZ - distance));
    EXPECT_EQ(pc->centerPosition, cam->transform->position());
    // No ball exists and input is off before a run.
    EXPECT_FALSE(pc->shootBall);
    EXPECT_FALSE(pc->isPlay);
}

TEST(ShooterLevel, LaterPlaneWinsAndANewLevelReplacesTheOld) {
    ShooterRig rig;
    engine::GameObject* second = rig.w->CreateGameObject("Plane", rig.levelTemplate->transform);
    second->transform->SetLocalPosition({0, 1, 7});
    second->AddComponent<engine::SpriteRenderer>();
    engine::Ref<engine::GameObject> oldLevel = rig.pc()->level;

    rig.pc()->instantiateNewLevel(0);
    rig.w->Step();
    EXPECT_FALSE(oldLevel);  // destroyed at the end of the frame
    ASSERT_TRUE(rig.pc()->plane);
    EXPECT_EQ(rig.pc()->plane->transform->position(), Vector3(0, 1, 7));
    EXPECT_EQ(rig.pc()->plane->GetComponent<engine::SpriteRenderer>()->sprite,
              rig.backgroundSprite);
    // An index the tables do not hold still builds a level.
    rig.pc()->instantiateNewLevel(5);
    rig.pc()->SetBackGround(-3);
    rig.w->Step();
    EXPECT_TRUE(rig.pc()->level);
}

TEST(ShooterSpawn, OpeningSpeedUpSpawnsEverySecondFrameThenEveryThirtieth) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    rig.w->AddSystem<SpawnPointSweeper>();
    const uint64_t start = rig.w->time().frameCount();
    rig.gm()->StartGame();
    EXPECT_FLOAT_EQ(rig.w->time().fixedDeltaTime(), 0.008333334f);
    EXPECT_FLOAT_EQ(rig.pc()->speed, 30.0f);
    rig.w.RunSeconds(3.0);

    std::vector<uint64_t> frames = rig.Frames("Spawn");
    ASSERT_GE(frames.size(), 11u);
    // The first 0.6 s (18 frames): one ball every second frame.
    std::vector<uint64_t> fast, slow;
    for (size_t k = 1; k < frames.size(); ++k)
        (frames[k] - start <= 18 ? fast : slow).push_back(frames[k] - frames[k - 1]);
    ASSERT_GE(fast.size(), 7u);
    for (uint64_t gap : fast)
        EXPECT_EQ(gap, 2u);
    ASSERT_GE(slow.size(), 2u);
    for (uint64_t gap : slow)
        EXPECT_EQ(gap, 30u);
}

TEST(ShooterSpawn, ColourRunsAndLinksOfSpawnsABBBC) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    const uint64_t seed = SeedForABBBC();
    ASSERT_NE(seed, 0u);
    rig.w->random().SetSeed(seed);
    PlayerController* pc = rig.pc();
    pc->isFirstBall = true;
    std::vector<BallController*> balls;
    for (int k = 0; k < 5; ++k) {
        pc->CreateBall();
        ASSERT_TRUE(pc->currentBall);
        balls.push_back(pc->currentBall->GetComponent<BallController>());
    }
    BallController *a = balls[0], *b1 = balls[1], *b2 = balls[2], *b3 = balls[3], *c = balls[4];
    EXPECT_NE(a->gameObject->tag(), b1->gameObject->tag());
    EXPECT_EQ(b1->gameObject->tag(), b3->gameObject->tag());

    // The closed run of three learnt its length and order when C came; A's run of one did not.
    for (BallController* b : {b1, b2, b3})
        EXPECT_EQ(b->sameColorRange, 3);
    EXPECT_EQ(b3->orderOfBall, 3);
    EXPECT_EQ(b2->orderOfBall, 2);
    EXPECT_EQ(b1->orderOfBall, 1);
    EXPECT_EQ(a->sameColorRange, 1);
    EXPECT_EQ(c->sameColorRange, 1);

    // Colour neighbours across runs, and the chain links in spawn order.
    EXPECT_EQ(b1->previousColorBall.get(), a);
    EXPECT_EQ(b3->previousColorBall.get(), a);
    EXPECT_EQ(c->previousColorBall.get(), b3);
    EXPECT_EQ(a->oldColorBall.get(), b1);
    EXPECT_EQ(b1->oldColorBall.get(), c);
    EXPECT_TRUE(a->isLeader);
    for (size_t k = 1; k < balls.size(); ++k) {
        EXPECT_FALSE(balls[k]->isLeader);
        EXPECT_EQ(balls[k]->previousBall.get(), balls[k - 1]);
        EXPECT_EQ(balls[k - 1]->oldBall.get(), balls[k]);
        EXPECT_EQ(balls[k]->pathName, pc->path);
        EXPECT_TRUE(balls[k]->move);
    }
}

TEST(ShooterSpawn, RearBallThatLeftPlayIsNotLinkedTo) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    PlayerController* pc = rig.pc();
    pc->isFirstBall = true;
    pc->CreateBall();
    pc->CreateBall();
    auto* front = pc->currentBall->GetComponent<BallController>()->previousBall.get();
    auto* rear = pc->currentBall->GetComponent<BallController>();
    rear->LeavePlay();  // destroyed in a match: back in the pool

    for (int k = 0; k < 3; ++k) {
        pc->CreateBall();
        auto* fresh = pc->currentBall->GetComponent<BallController>();
        ASSERT_NE(fresh->previousBall.get(), fresh);
        EXPECT_TRUE(fresh->oldBall.get() == nullptr);
        if (k == 0) {
            // Nothing in play to follow: the ball leads its own stretch.
            EXPECT_TRUE(fresh->isLeader);
            EXPECT_FALSE(fresh->previousBall);
        }
    }
    EXPECT_FALSE(front->oldBall);
    EXPECT_TRUE(front->isLeader);
}

TEST(ShooterSpawn, HitPausesSpawningAndResumesWithTheRestOfTheInterval) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    rig.w->AddSystem<SpawnPointSweeper>();
    rig.StartAndWaitForPlay();
    rig.w.RunSeconds(0.2);  // the 0.97 s interval is in force
    ASSERT_FLOAT_EQ(rig.pc()->createBallSpeed, 0.97f);
    // Wait for a spawn, then 0.3 s into the next interval a shot hits the chain.
    const int before = rig.Count("Spawn");
    while (rig.Count("Spawn") == before)
        rig.w->Step();
    rig.w.RunSeconds(0.3);
    rig.HoldHit(true);
    rig.pc()->collision();
    EXPECT_TRUE(rig.pc()->hasStop);
    EXPECT_FALSE(rig.pc()->canShoot);
    const int paused = rig.Count("Spawn");
    rig.w.RunSeconds(2.0);
    EXPECT_EQ(rig.Count("Spawn"), paused);

    rig.HoldHit(false);
    const double resumed = rig.w->time().now();
    rig.pc()->onEndCollision();
    EXPECT_TRUE(rig.pc()->canShoot);
    while (rig.Count("Spawn") == paused)
        rig.w->Step();
    EXPECT_NEAR(rig.Times("Spawn").back() - resumed, 0.67, 1.0 / 30 + 1e-6);
    // Then the full interval again.
    while (rig.Count("Spawn") == paused + 1)
        rig.w->Step();
    const auto times = rig.Times("Spawn");
    EXPECT_NEAR(times.back() - times[times.size() - 2], 1.0, 1e-6);
}

TEST(ShooterSpawn, EmptyPoolSkipsASpawnWithoutHarm) {
    ShooterRigOptions o = NoContacts();
    o.ballsPerColour = 1;
    ShooterRig rig(o);
    rig.SetLongPath();
    rig.pc()->isFirstBall = true;
    for (int k = 0; k < 12; ++k)
        rig.pc()->CreateBall();
    EXPECT_LE(rig.Count("Spawn"), 3);
    EXPECT_GE(rig.Count("Spawn"), 1);
}

TEST(ShooterSpawn, AnIntervalTooShortForTheClockSpawnsAtMostOnceAFrame) {
    // Intervals below the clock's resolution, or none at all, must never spawn again within
    // the frame of the last spawn: that would hand over from spawn to spawn without end.
    for (float interval : {0.0f, 1e-30f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(interval);
        ShooterRig rig(NoContacts());
        rig.SetLongPath();
        rig.w->AddSystem<SpawnPointSweeper>();
        // Resumed before any run set an interval: the leftover is over at once.
        rig.pc()->createBallSpeed = interval;
        rig.pc()->onEndCollision();
        EXPECT_LE(rig.Count("Spawn"), 1);
        for (int k = 0; k < 5; ++k) {
            const int before = rig.Count("Spawn");
            rig.w->Step();
            EXPECT_LE(rig.Count("Spawn"), before + 1) << "frame " << k;
        }
        EXPECT_GE(rig.Count("Spawn"), 5) << "a spawn in every frame the spawn point is clear";
    }
}

TEST(ShooterSpawn, ASpawnWaitsUntilTheSpawnPointIsClear) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    PlayerController* pc = rig.pc();
    pc->isFirstBall = true;
    pc->CreateBall();
    BallController* first = pc->currentBall->GetComponent<BallController>();
    first->speed = 0.0f;  // the chain stands still
    pc->createBallSpeed = 0.1f;
    pc->onEndCollision();
    rig.w.RunSeconds(1.0);
    EXPECT_EQ(rig.Count("Spawn"), 1) << "nothing is placed onto the standing ball";
    // Once the ball has moved a spacing on, the waiting spawn comes in the same frame.
    first->transform->SetPosition(first->transform->position() + Vector3(0.5f, 0, 0));
    rig.w->Step();
    EXPECT_EQ(rig.Count("Spawn"), 1) << "half a spacing is not clear";
    first->transform->SetPosition(first->transform->position() + Vector3(0.5f, 0, 0));
    rig.w->Step();
    EXPECT_EQ(rig.Count("Spawn"), 2);
}

TEST(ShooterSpawn, ASecondResumeOfOneHitKeepsOneSpawnChain) {
    ShooterRig rig(NoContacts());
    rig.SetLongPath();
    rig.w->AddSystem<SpawnPointSweeper>();
    rig.StartAndWaitForPlay();
    rig.w.RunSeconds(0.2);
    rig.HoldHit(true);
    rig.pc()->collision();
    rig.HoldHit(false);
    rig.pc()->onEndCollision();
    rig.pc()->onEndCollision();
    rig.trace.clear();
    rig.w.RunSeconds(3.0);
    const auto times = rig.Times("Spawn");
    ASSERT_GE(times.size(), 3u);
    for (size_t k = 1; k < times.size(); ++k)
        EXPECT_NEAR(times[k] - times[k - 1], 1.0, 1e-6);
}

TEST(ShooterSpawn, RearBallBackInPlayElsewhereIsNotLinkedTo) {
    ShooterRig rig;  // balls with colliders: their lives are told apart
    rig.SetLongPath();
    PlayerController* pc = rig.pc();
    pc->isFirstBall = true;
    pc->CreateBall();
    pc->CreateBall();
    auto* rear = pc->currentBall->GetComponent<BallController>();
    rear->LeavePlay();
    // Back in play as another ball somewhere in the chain, again without a ball behind it.
    rear->gameObject->SetActive(true);
    rear->gameObject->transform->SetPosition({3, 3, 0});
    pc->CreateBall();
    auto* fresh = pc->currentBall->GetComponent<BallController>();
    EXPECT_NE(fresh, rear);
    EXPECT_FALSE(fresh->previousBall);
    EXPECT_FALSE(rear->oldBall);
    EXPECT_TRUE(fresh->isLeader);
}
