// Contact reporting: which pairs report what, when enters and exits happen, and what holds when
// handlers change the scene while the calls of one step are being delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "PhysicsTestKit.h"
#include "engine/math/Vector3.h"
#include "engine/scene/World.h"

using namespace engine;
using namespace physics_test;
using Log_ = std::vector<std::string>;

namespace {

class PhysicsContactTest : public ::testing::Test {
  protected:
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    Log_ log;

    GameObject* Sphere(const std::string& name, Vector3 at, float radius = 0.5f,
                       bool trigger = true, Body body = Body::Kinematic) {
        return MakeSphere(world, name, at, radius, trigger, body, &log);
    }
    Log_ StepLog() {
        log.clear();
        physics.Step();
        return log;
    }
};

// --- which pairs report -------------------------------------------------------------------

enum class Reports { Nothing, Trigger, Collision };

struct PairRow {
    bool triggerA;
    Body bodyA;
    bool triggerB;
    Body bodyB;
    Reports reports;
};

constexpr bool T = true;   // trigger
constexpr bool S = false;  // solid
constexpr Body N = Body::None, K = Body::Kinematic, D = Body::Dynamic;

// Every unordered combination of trigger/solid and no body/kinematic/dynamic.
const PairRow kPairRows[] = {
    {T, N, T, N, Reports::Nothing},   {T, N, T, K, Reports::Trigger},
    {T, N, T, D, Reports::Trigger},   {T, N, S, N, Reports::Nothing},
    {T, N, S, K, Reports::Trigger},   {T, N, S, D, Reports::Trigger},
    {T, K, T, K, Reports::Trigger},   {T, K, T, D, Reports::Trigger},
    {T, K, S, N, Reports::Trigger},   {T, K, S, K, Reports::Trigger},
    {T, K, S, D, Reports::Trigger},   {T, D, T, D, Reports::Trigger},
    {T, D, S, N, Reports::Trigger},   {T, D, S, K, Reports::Trigger},
    {T, D, S, D, Reports::Trigger},   {S, N, S, N, Reports::Nothing},
    {S, N, S, K, Reports::Nothing},   {S, N, S, D, Reports::Collision},
    {S, K, S, K, Reports::Nothing},   {S, K, S, D, Reports::Collision},
    {S, D, S, D, Reports::Collision},
};

std::string Describe(const PairRow& r) {
    auto one = [](bool trigger, Body b) {
        return std::string(trigger ? "trigger" : "solid") + (b == N   ? "/no body"
                                                             : b == K ? "/kinematic"
                                                                      : "/dynamic");
    };
    return one(r.triggerA, r.bodyA) + " vs " + one(r.triggerB, r.bodyB);
}

TEST_F(PhysicsContactTest, PairRulesDecideWhichCallbacksBothObjectsGet) {
    for (const PairRow& row : kPairRows) {
        SCOPED_TRACE(Describe(row));
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        GameObject* a = MakeSphere(w, "a", {0, 0, 0}, 0.5f, row.triggerA, row.bodyA, &got);
        GameObject* b = MakeSphere(w, "b", {0.9f, 0, 0}, 0.5f, row.triggerB, row.bodyB, &got);
        p.Step();
        Log_ enter, exit;
        if (row.reports == Reports::Trigger) {
            enter = {"a.TriggerEnter(b)", "b.TriggerEnter(a)"};
            exit = {"a.TriggerExit(b)", "b.TriggerExit(a)"};
        } else if (row.reports == Reports::Collision) {
            enter = {"a.CollisionEnter(b)", "b.CollisionEnter(a)"};
            exit = {"a.CollisionExit(b)", "b.CollisionExit(a)"};
        }
        EXPECT_EQ(got, enter);
        got.clear();
        p.Step();
        EXPECT_EQ(got, Log_{}) << "a touching pair reports once";
        b->transform->SetPosition({3, 0, 0});
        p.Step();
        EXPECT_EQ(got, exit);
        (void)a;
    }
}

TEST_F(PhysicsContactTest, BodyOnAnAncestorCountsAndCollidersOfOneBodyIgnoreEachOther) {
    // A kinematic body on the parent; two trigger colliders on children that overlap each other.
    GameObject* parent = world.CreateGameObject("parent");
    AddBody(parent, Body::Kinematic);
    parent->AddComponent<ContactLog>()->log = &log;
    GameObject* left = world.CreateGameObject("left", parent->transform);
    AddSphere(left, 0.5f, true);
    left->AddComponent<ContactLog>()->log = &log;
    GameObject* right = world.CreateGameObject("right", parent->transform);
    right->transform->SetLocalPosition({0.5f, 0, 0});
    AddSphere(right, 0.5f, true);
    right->AddComponent<ContactLog>()->log = &log;
    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(),
              parent->GetComponent<Rigidbody>());

    EXPECT_EQ(StepLog(), Log_{}) << "parts of one body";

    // A static trigger (no body of its own) touched by the child: the parent's body counts, and
    // the call goes to the child that owns the collider, not to the parent.
    GameObject* zone = MakeSphere(world, "zone", {-0.8f, 0, 0}, 0.5f, true, Body::None, &log);
    EXPECT_EQ(StepLog(), (Log_{"left.TriggerEnter(zone)", "zone.TriggerEnter(left)"}));
    (void)zone;
}

TEST_F(PhysicsContactTest, ABodyThatComesGoesOrIsReparentedCountsFromTheNextStep) {
    // Two static triggers overlapping: nothing, until one of them gets a body.
    GameObject* a = Sphere("a", {0, 0, 0}, 0.5f, true, Body::None);
    GameObject* b = Sphere("b", {0.5f, 0, 0}, 0.5f, true, Body::None);
    EXPECT_EQ(StepLog(), Log_{});
    AddBody(a, Body::Kinematic);
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
    EXPECT_EQ(StepLog(), Log_{});
    world.DestroyImmediate(a->GetComponent<Rigidbody>());
    EXPECT_EQ(a->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));

    // Moved under an object with a body, b's collider belongs to that body.
    GameObject* holder = world.CreateGameObject("holder");
    AddBody(holder, Body::Kinematic);
    b->transform->SetParent(holder->transform, true);
    EXPECT_EQ(b->GetComponent<Collider>()->attachedRigidbody(), holder->GetComponent<Rigidbody>());
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
    b->transform->SetParent(nullptr, true);
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));
}

// --- when pairs begin and end -------------------------------------------------------------

TEST_F(PhysicsContactTest, TouchingMeansOverlappingNotWithinMargins) {
    GameObject* a = Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {1.001f, 0, 0});
    EXPECT_EQ(StepLog(), Log_{}) << "0.001 apart";
    b->transform->SetPosition({0.999f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"})) << "0.001 deep";
    b->transform->SetPosition({1.001f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));

    // Boxes are exact too (their Bullet margin lies inside the box).
    GameObject* wall = MakeBox(world, "wall", {0, 3, 0}, {4, 1, 1}, false, Body::None, &log);
    a->transform->SetPosition({0, 2.0f - 0.001f, 0});
    EXPECT_EQ(StepLog(), Log_{}) << "0.001 below the wall";
    a->transform->SetPosition({0, 2.0f + 0.001f, 0});
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(wall)", "wall.TriggerEnter(a)"}));
    (void)wall;
}

TEST_F(PhysicsContactTest, EnterAndExitHappenAtTheStepsWhereTheShapesMeetAndPart) {
    Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {2, 0, 0});
    std::vector<int> enterSteps, exitSteps;
    // b walks through a in steps of 0.25: it overlaps a while |x| < 1.
    for (int i = 0; i <= 16; ++i) {
        b->transform->SetPosition({2.0f - 0.25f * static_cast<float>(i), 0, 0});
        Log_ got = StepLog();
        for (const std::string& line : got) {
            if (line == "a.TriggerEnter(b)") enterSteps.push_back(i);
            if (line == "a.TriggerExit(b)") exitSteps.push_back(i);
        }
    }
    EXPECT_EQ(enterSteps, std::vector<int>{5});  // x = 0.75
    EXPECT_EQ(exitSteps, std::vector<int>{12});  // x = -1: touching only, no longer overlapping
}

TEST_F(PhysicsContactTest, ABallRollingPastARowMeetsAndLeavesEachInTurn) {
    // Static triggers at x = 0, 2, ..., 18; a ball of radius 0.61 rolls from -2 in steps of 0.05,
    // so it touches the one at 2k from step 40k + 18 (x = 2k - 1.1) to step 40k + 62 (x = 2k +
    // 1.1). Its broadphase leaf moves every few steps and must meet each new neighbour; rolled
    // twice, the second time after a jump back to the start.
    for (int k = 0; k < 10; ++k)
        MakeSphere(world, "row" + std::to_string(k), {2.0f * static_cast<float>(k), 0, 0}, 0.5f,
                   true, Body::None, &log);
    GameObject* ball = Sphere("ball", {-2, 0, 0}, 0.61f);
    std::vector<int> expected, got;
    for (int k = 0; k < 10; ++k) {
        expected.push_back(40 * k + 18);
        expected.push_back(-(40 * k + 63));
    }
    // Each one is met before the one before it is left: step order, exits negative.
    std::sort(expected.begin(), expected.end(),
              [](int x, int y) { return std::abs(x) < std::abs(y); });
    for (int lap = 0; lap < 2; ++lap) {
        SCOPED_TRACE(lap);
        got.clear();
        for (int i = 0; i <= 440; ++i) {
            ball->transform->SetPosition({-2.0f + 0.05f * static_cast<float>(i), 0, 0});
            for (const std::string& line : StepLog()) {
                if (line.rfind("ball.TriggerEnter", 0) == 0) got.push_back(i);
                if (line.rfind("ball.TriggerExit", 0) == 0) got.push_back(-i);
            }
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(PhysicsContactTest, JumpAcrossAnotherColliderEndsThePair) {
    // Positions are set, never integrated: a ball can jump through a wall in one step. Where
    // it lands decides, not where it was (Bullet would keep the old contact point and carry it
    // along).
    GameObject* ball = Sphere("ball", {0, 7.6f, 0});
    MakeBox(world, "wall", {0, 10, 0}, {1, 4, 1}, false, Body::None, &log);  // y from 8 to 12
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerEnter(wall)", "wall.TriggerEnter(ball)"}));
    for (float y : {9.0f, 12.45f}) {
        ball->transform->SetPosition({0, y, 0});
        EXPECT_EQ(StepLog(), Log_{}) << "still inside at " << y;
    }
    ball->transform->SetPosition({0, 12.55f, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerExit(wall)", "wall.TriggerExit(ball)"}));
    ball->transform->SetPosition({0, 7.6f, 0});
    physics.Step();
    ball->transform->SetPosition({0, 7.45f, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerExit(wall)", "wall.TriggerExit(ball)"}));
}

// Moves its object during FixedUpdate, so the physics step of the same fixed step must see the
// new pose.
struct Mover : Component {
    Vector3 target;
    bool move = false;
    void FixedUpdate() override {
        if (move) transform->SetPosition(target);
    }
};

TEST_F(PhysicsContactTest, FixedStepSeesPosesSetInFixedUpdateOfTheSameStep) {
    Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {5, 0, 0});
    auto* mover = b->AddComponent<Mover>();
    world.Step();
    log.clear();
    mover->target = {0.5f, 0, 0};
    mover->move = true;
    uint64_t steps = world.time().fixedStepCount();
    while (world.time().fixedStepCount() == steps)
        world.Step();
    ASSERT_EQ(log, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
}

TEST_F(PhysicsContactTest, OneStepCollectsEverythingThenDispatchesExitsThenEntersInCreationOrder) {
    // Made in the order a, b, c. b touches c now; then b jumps to a.
    GameObject* a = Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {3, 0, 0});
    Sphere("c", {3.9f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"b.TriggerEnter(c)", "c.TriggerEnter(b)"}));

    b->transform->SetPosition({0.9f, 0, 0});
    // a's enter handler moves b away: the pair was collected before any call, so b is still
    // told of the contact, and it sees where a's handler put it.
    Vector3 seenByB;
    LogOf(a)->onTriggerEnter = [&](ContactLog&, Collider& other) {
        other.transform->SetPosition({10, 0, 0});
    };
    LogOf(b)->onTriggerEnter = [&](ContactLog& self, Collider&) {
        seenByB = self.transform->position();
    };
    // The exit of the later pair b-c comes before the enter of the earlier pair a-b.
    EXPECT_EQ(StepLog(), (Log_{"b.TriggerExit(c)", "c.TriggerExit(b)", "a.TriggerEnter(b)",
                               "b.TriggerEnter(a)"}));
    EXPECT_EQ(seenByB, Vector3(10, 0, 0));
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));
}

TEST_F(PhysicsContactTest, DispatchFollowsCreationOrderNotTheOrderOfJoiningTheWorld) {
    // d is made first but joins the world last (it starts inactive); e and f are in between.
    GameObject* d = world.CreateGameObject("d");
    d->SetActive(false);
    AddBody(d, Body::Kinematic);
    AddSphere(d, 0.5f, true);
    d->AddComponent<ContactLog>()->log = &log;
    Sphere("e", {0.9f, 0, 0});
    Sphere("f", {-0.9f, 0, 0});
    d->SetActive(true);
    EXPECT_EQ(StepLog(), (Log_{"d.TriggerEnter(e)", "e.TriggerEnter(d)", "d.TriggerEnter(f)",
                               "f.TriggerEnter(d)"}));
}

TEST_F(PhysicsContactTest, CallsGoToEveryComponentOfTheObjectIncludingDisabledOnes) {
    GameObject* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    auto* second = a->AddComponent<ContactLog>();
    second->log = &log;
    second->SetEnabled(false);
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
}

// --- leaving and rejoining the world --------------------------------------------------------

TEST_F(PhysicsContactTest, LeavingTheWorldEndsPairsSilentlyAndComingBackEntersAgain) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> leave, rejoin;
    };
    const Case cases[] = {
        {"deactivate the object", [](GameObject* g) { g->SetActive(false); },
         [](GameObject* g) { g->SetActive(true); }},
        {"disable the collider",
         [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<Collider>()->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        MakeSphere(w, "a", {0, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        GameObject* b = MakeSphere(w, "b", {0.5f, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        p.Step();
        got.clear();
        c.leave(b);
        EXPECT_EQ(p.colliderCount(), 1u);
        p.Step();
        EXPECT_EQ(got, Log_{}) << "no exit for a collider that left";
        c.rejoin(b);
        p.Step();
        EXPECT_EQ(got, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
        got.clear();
        // Leaving and coming back between two steps is a new life too.
        c.leave(b);
        c.rejoin(b);
        p.Step();
        EXPECT_EQ(got, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
    }
}

TEST_F(PhysicsContactTest, DestroyedColliderLeavesWithoutExit) {
    Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {0.5f, 0, 0});
    physics.Step();
    world.DestroyImmediate(b);
    EXPECT_EQ(physics.colliderCount(), 1u);
    EXPECT_EQ(StepLog(), Log_{});
    EXPECT_EQ(physics.contactPairCount(), 0u);
}

TEST_F(PhysicsContactTest, TemplatesAreNeverInTheWorldAndCopiesJoinWithTheirSettings) {
    GameObject* tpl = world.CreateTemplate("ball");
    AddBody(tpl, Body::Kinematic);
    AddSphere(tpl, 0.48f, true);
    tpl->AddComponent<ContactLog>()->log = &log;
    EXPECT_EQ(physics.colliderCount(), 0u);

    GameObject* first = world.Instantiate(tpl, {0, 0, 0}, Quaternion::identity());
    GameObject* second = world.Instantiate(first, {0.9f, 0, 0}, Quaternion::identity());
    first->SetName("first");
    second->SetName("second");
    EXPECT_EQ(physics.colliderCount(), 2u);
    auto* copy = second->GetComponent<SphereCollider>();
    EXPECT_TRUE(copy->isTrigger);
    EXPECT_FLOAT_EQ(copy->radius, 0.48f);
    EXPECT_NE(copy, first->GetComponent<SphereCollider>());
    EXPECT_EQ(StepLog(), (Log_{"first.TriggerEnter(second)", "second.TriggerEnter(first)"}));
}

// --- handlers that change the scene during dispatch -----------------------------------------

TEST_F(PhysicsContactTest, CallQueuedForAColliderThatWasRecycledInTheSameDispatchIsDropped) {
    // The pooled-ball case: a's handler deactivates b and reuses it at once.
    struct Case {
        const char* name;
        Vector3 reusedAt;
        Log_ nextStep;
    };
    const Case cases[] = {
        {"reused in place", {0.5f, 0, 0}, {"a.TriggerEnter(b)", "b.TriggerEnter(a)"}},
        {"reused elsewhere", {10, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        GameObject* a = MakeSphere(w, "a", {0, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        MakeSphere(w, "b", {0.5f, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        Vector3 at = c.reusedAt;
        bool reused = false;
        LogOf(a)->onTriggerEnter = [at, &reused](ContactLog&, Collider& other) {
            if (reused) return;
            reused = true;
            other.gameObject->SetActive(false);
            other.transform->SetPosition(at);
            other.gameObject->SetActive(true);
        };
        p.Step();
        EXPECT_EQ(got, Log_{"a.TriggerEnter(b)"}) << "b must not get the old ball's contact";
        got.clear();
        p.Step();
        EXPECT_EQ(got, c.nextStep) << "a new life that overlaps enters again; none: no exit";
    }
}

// A handler that brings more colliders into the world than it ever held, while the step is
// delivering its calls: the rest of the step's calls arrive as they would have, and the new
// colliders join from the next step.
TEST_F(PhysicsContactTest, HandlerThatBringsManyNewCollidersInLetsTheStepFinishItsCalls) {
    auto play = [](bool bringIn) {
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        GameObject* a = MakeSphere(w, "a", {0, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        MakeSphere(w, "b", {0.5f, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        MakeSphere(w, "c", {0, 0.5f, 0}, 0.5f, true, Body::Kinematic, &got);
        LogOf(a)->onTriggerEnter = [&w, &got, bringIn](ContactLog&, Collider&) {
            if (!bringIn || w.objectCount() > 3) return;
            for (int i = 0; i < 200; ++i)
                MakeSphere(w, "n" + std::to_string(i), {20.0f + 2.0f * i, 0, 0}, 0.5f, true,
                           Body::Kinematic, &got);
        };
        p.Step();
        const size_t colliders = p.colliderCount();
        p.Step();
        return std::make_pair(got, colliders);
    };
    const auto [quiet, quietCount] = play(false);
    const auto [busy, busyCount] = play(true);
    EXPECT_EQ(busy, quiet);
    EXPECT_FALSE(quiet.empty());
    EXPECT_EQ(quietCount, 3u);
    EXPECT_EQ(busyCount, 203u);
}

TEST_F(PhysicsContactTest, HandlerThatDestroysTheOtherObjectStopsCallsToIt) {
    GameObject* a = Sphere("a", {0, 0, 0});
    GameObject* b = Sphere("b", {0.5f, 0, 0});
    Sphere("c", {0, 0.5f, 0});  // touches a and b
    a->AddComponent<ContactLog>()->log = &log;
    // a's first component destroys b at once when told of b.
    LogOf(a)->onTriggerEnter = [this, b](ContactLog&, Collider& other) {
        if (other.gameObject == b) world.DestroyImmediate(b);
    };
    // Then nothing more about b: not a's second component, not b, not the pair b-c.
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "a.TriggerEnter(c)", "a.TriggerEnter(c)",
                               "c.TriggerEnter(a)"}));
    EXPECT_EQ(StepLog(), Log_{});
    EXPECT_EQ(physics.colliderCount(), 2u);
}

TEST_F(PhysicsContactTest, HandlerThatDestroysItsOwnObjectStopsCallsFromAndToIt) {
    GameObject* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    a->AddComponent<ContactLog>()->log = &log;
    LogOf(a)->onTriggerEnter = [this](ContactLog& self, Collider&) {
        world.DestroyImmediate(self.gameObject);
    };
    EXPECT_EQ(StepLog(), Log_{"a.TriggerEnter(b)"});
    EXPECT_EQ(StepLog(), Log_{});
}

TEST_F(PhysicsContactTest, DeferredDestroyKeepsTheContactUntilTheEndOfTheFrame) {
    GameObject* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    LogOf(a)->onTriggerEnter = [this](ContactLog&, Collider& other) {
        world.Destroy(other.gameObject);
    };
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
}

TEST_F(PhysicsContactTest, HandlerThatDeactivatesItsOwnObjectStopsTheRestOfItsComponents) {
    GameObject* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    a->AddComponent<ContactLog>()->log = &log;
    LogOf(a)->onTriggerEnter = [](ContactLog& self, Collider&) {
        self.gameObject->SetActive(false);
    };
    EXPECT_EQ(StepLog(), Log_{"a.TriggerEnter(b)"});
}

// --- collisions ---------------------------------------------------------------------------

TEST_F(PhysicsContactTest, CollisionReportsContactPointsAndNormalsSeenFromEachSide) {
    // A dynamic solid ball sinks 0.1 into the left face (x = 4.5) of a static wall.
    GameObject* ball = MakeSphere(world, "ball", {4.1f, 1, 0}, 0.5f, false, Body::Dynamic, &log);
    GameObject* wall = MakeBox(world, "wall", {5, 0, 0}, {1, 10, 1}, false, Body::None, &log);
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));

    const Collision& seenByBall = LogOf(ball)->collisions.at(0);
    EXPECT_EQ(seenByBall.gameObject, wall);
    EXPECT_EQ(seenByBall.collider, wall->GetComponent<Collider>());
    ASSERT_GE(seenByBall.contactCount(), 1);
    const ContactPoint& p = seenByBall.contacts[0];
    EXPECT_NEAR(p.point.x, 4.5f, 1e-4f) << "on the wall's surface";
    EXPECT_NEAR(p.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.normal.x, -1.0f, 1e-4f) << "from the wall toward the ball";
    EXPECT_NEAR(p.separation, -0.1f, 1e-4f);

    // The ball's flight direction mirrored about the normal turns back from the wall.
    Vector3 flight = Vector3(1, 1, 0).normalized();
    Vector3 mirrored = Vector3::Reflect(flight, p.normal);
    EXPECT_NEAR(mirrored.x, -flight.x, 1e-4f);
    EXPECT_NEAR(mirrored.y, flight.y, 1e-4f);

    const Collision& seenByWall = LogOf(wall)->collisions.at(0);
    EXPECT_EQ(seenByWall.gameObject, ball);
    ASSERT_GE(seenByWall.contactCount(), 1);
    EXPECT_NEAR(seenByWall.contacts[0].normal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(seenByWall.contacts[0].point.x, 4.6f, 1e-4f) << "on the ball's surface";
}

TEST_F(PhysicsContactTest, ShotBallBouncesAsASolidBodyThenTouchesTheWallAsATrigger) {
    // The shot-ball cycle: solid and dynamic, when the collision ends it becomes a kinematic
    // trigger, so its next wall contact is a trigger contact.
    GameObject* ball = MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, Body::Dynamic, &log);
    MakeBox(world, "wall", {5, 0, 0}, {1, 10, 1}, false, Body::None, &log);
    LogOf(ball)->onCollisionExit = [](ContactLog& self, const Collision&) {
        self.GetComponent<Rigidbody>()->isKinematic = true;
        self.GetComponent<Collider>()->isTrigger = true;
    };
    ball->transform->SetPosition({4.2f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));
    ball->transform->SetPosition({3, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionExit(wall)", "wall.CollisionExit(ball)"}));
    ball->transform->SetPosition({4.2f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerEnter(wall)", "wall.TriggerEnter(ball)"}));
}

TEST_F(PhysicsContactTest, FlagChangedWhileTouchingEndsTheOldKindAndBeginsTheNewAtTheNextStep) {
    GameObject* ball = MakeSphere(world, "ball", {4.2f, 0, 0}, 0.5f, false, Body::Dynamic, &log);
    MakeBox(world, "wall", {5, 0, 0}, {1, 10, 1}, false, Body::None, &log);
    physics.Step();
    ball->GetComponent<Collider>()->isTrigger = true;
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionExit(wall)", "wall.CollisionExit(ball)",
                               "ball.TriggerEnter(wall)", "wall.TriggerEnter(ball)"}));
    // Solid again but kinematic against a static wall: no contact kind at all.
    ball->GetComponent<Collider>()->isTrigger = false;
    ball->GetComponent<Rigidbody>()->isKinematic = true;
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerExit(wall)", "wall.TriggerExit(ball)"}));
    ball->GetComponent<Rigidbody>()->isKinematic = false;
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));
}

TEST_F(PhysicsContactTest, FlagChangesAreSeenWhenNothingMovesAtTheStepOfTheChange) {
    // Steps where nothing moved do no detection: a flag change must still reach the pair,
    // whether it came with a move, from a handler, or back to a value the pair had before.
    GameObject* ball = MakeSphere(world, "ball", {4.2f, 0, 0}, 0.5f, false, Body::Dynamic, &log);
    MakeBox(world, "wall", {5, 0, 0}, {1, 10, 1}, false, Body::None, &log);
    Collider* collider = ball->GetComponent<Collider>();
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));
    EXPECT_EQ(StepLog(), Log_{});

    // Changed together with a move (still touching), then back with nothing moving.
    ball->transform->SetPosition({4.3f, 0, 0});
    collider->isTrigger = true;
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionExit(wall)", "wall.CollisionExit(ball)",
                               "ball.TriggerEnter(wall)", "wall.TriggerEnter(ball)"}));
    collider->isTrigger = false;
    EXPECT_EQ(StepLog(), (Log_{"ball.TriggerExit(wall)", "wall.TriggerExit(ball)",
                               "ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));

    // Changed by a handler after the step's detection, and read at the next step.
    LogOf(ball)->onCollisionEnter = [](ContactLog& self, const Collision&) {
        self.GetComponent<Rigidbody>()->isKinematic = true;
    };
    ball->transform->SetPosition({2, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionExit(wall)", "wall.CollisionExit(ball)"}));
    ball->transform->SetPosition({4.2f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionExit(wall)", "wall.CollisionExit(ball)"}))
        << "kinematic against a static wall reports nothing";
    LogOf(ball)->onCollisionEnter = nullptr;
    ball->GetComponent<Rigidbody>()->isKinematic = false;
    EXPECT_EQ(StepLog(), (Log_{"ball.CollisionEnter(wall)", "wall.CollisionEnter(ball)"}));
}

TEST_F(PhysicsContactTest, SpheresJustApartOrJustOverlappingAnywhereInTheWorld) {
    // Two spheres 0.002 short of or past touching, near the origin and far from it (where
    // single precision has less to spare), as triggers and as solids.
    struct Case {
        float at;
        float gap;  // distance between the surfaces
        bool trigger;
    };
    const Case cases[] = {{0, 0.002f, true},    {0, -0.002f, true},    {0, -0.002f, false},
                          {60, 0.002f, true},   {60, -0.002f, true},   {60, -0.002f, false},
                          {1000, 0.002f, true}, {1000, -0.002f, true}, {1000, -0.002f, false},
                          {1000, 0.002f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << ", gap " << c.gap
                                        << (c.trigger ? ", triggers" : ", solids"));
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        GameObject* a = MakeSphere(w, "a", {c.at, c.at, 0}, 0.5f, c.trigger, Body::Dynamic, &got);
        // b starts well away, so that the pair exists before the test that matters.
        GameObject* b =
            MakeSphere(w, "b", {c.at + 1.05f, c.at, 0}, 0.5f, c.trigger, Body::Kinematic, &got);
        p.Step();
        ASSERT_EQ(got, Log_{});
        b->transform->SetPosition({c.at + 1.0f + c.gap, c.at, 0});
        p.Step();
        if (c.gap > 0) {
            EXPECT_EQ(got, Log_{});
        } else if (c.trigger) {
            EXPECT_EQ(got, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
        } else {
            EXPECT_EQ(got, (Log_{"a.CollisionEnter(b)", "b.CollisionEnter(a)"}));
            ASSERT_EQ(LogOf(a)->collisions.size(), 1u);
            ASSERT_GE(LogOf(a)->collisions[0].contactCount(), 1);
            EXPECT_NEAR(LogOf(a)->collisions[0].contacts[0].separation, c.gap, 2e-4f);
        }
    }
}

TEST_F(PhysicsContactTest, ATriggerPairTurnedSolidReportsTheContactsOfAFreshTest) {
    // Two spheres come to overlap as triggers; then a's flag goes, with nothing moving. The
    // collision that begins carries the same points as a pair that was solid from the start.
    auto contactsOf = [](bool startAsTrigger) {
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        GameObject* a = MakeSphere(w, "a", {0, 0, 0}, 0.5f, startAsTrigger, Body::Dynamic, &got);
        // b first just out of reach, then moved in: a pair tested before, as a chain's are.
        GameObject* b = MakeSphere(w, "b", {0.61f, 0.8f, 0}, 0.5f, false, Body::Kinematic, &got);
        p.Step();
        EXPECT_EQ(got, Log_{});
        b->transform->SetPosition({0.6f, 0.5f, 0});
        p.Step();
        if (startAsTrigger) {
            EXPECT_EQ(got, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
            a->GetComponent<Collider>()->isTrigger = false;
            got.clear();
            p.Step();
            EXPECT_EQ(got, (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)", "a.CollisionEnter(b)",
                                 "b.CollisionEnter(a)"}));
        }
        return LogOf(a)->collisions;
    };
    const std::vector<Collision> fresh = contactsOf(false);
    const std::vector<Collision> turned = contactsOf(true);
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_EQ(turned[0].contactCount(), fresh[0].contactCount());
    ASSERT_GE(fresh[0].contactCount(), 1);
    for (int i = 0; i < fresh[0].contactCount(); ++i) {
        EXPECT_EQ(turned[0].contacts[i].point, fresh[0].contacts[i].point);
        EXPECT_EQ(turned[0].contacts[i].normal, fresh[0].contacts[i].normal);
        EXPECT_EQ(turned[0].contacts[i].separation, fresh[0].contacts[i].separation);
    }
    EXPECT_NEAR(fresh[0].contacts[0].separation, std::sqrt(0.61f) - 1.0f, 1e-5f);
}

TEST_F(PhysicsContactTest, SizeFieldsChangedWithoutAMoveAreSeenAtTheNextStep) {
    // The collider's own fields change silently (no transform moves): the next step reads them.
    struct Case {
        const char* name;
        std::function<void(GameObject*)> grow, shrink;
    };
    const Case cases[] = {
        {"sphere radius", [](GameObject* g) { g->GetComponent<SphereCollider>()->radius = 0.6f; },
         [](GameObject* g) { g->GetComponent<SphereCollider>()->radius = 0.4f; }},
        {"sphere centre",
         [](GameObject* g) {
             g->GetComponent<SphereCollider>()->center = {0.1f, 0, 0};
         },
         [](GameObject* g) {
             g->GetComponent<SphereCollider>()->center = {-0.1f, 0, 0};
         }},
        {"box size",
         [](GameObject* g) {
             g->GetComponent<BoxCollider>()->size = {1.2f, 1, 1};
         },
         [](GameObject* g) {
             g->GetComponent<BoxCollider>()->size = {0.8f, 1, 1};
         }},
        {"box centre",
         [](GameObject* g) {
             g->GetComponent<BoxCollider>()->center = {0.1f, 0, 0};
         },
         [](GameObject* g) {
             g->GetComponent<BoxCollider>()->center = {-0.1f, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        const bool box = std::string(c.name).rfind("box", 0) == 0;
        // Neighbours 1.02 apart, as a chain's balls: broadphase pairs that do not touch.
        GameObject* a = box ? MakeBox(w, "a", {0, 0, 0}, {1, 1, 1}, true, Body::Kinematic, &got)
                            : MakeSphere(w, "a", {0, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        MakeSphere(w, "b", {1.02f, 0, 0}, 0.5f, true, Body::Kinematic, &got);
        for (int i = 0; i < 3; ++i)
            p.Step();
        EXPECT_EQ(got, Log_{});
        c.grow(a);
        p.Step();
        EXPECT_EQ(got, (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
        got.clear();
        p.Step();
        c.shrink(a);
        p.Step();
        EXPECT_EQ(got, (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));
    }
}

TEST_F(PhysicsContactTest, WorldScaleAndRotationShapeTheColliders) {
    // Radius 0.5 under a parent scaled (1, -3, 2): the largest absolute component makes it 1.5.
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform->SetLocalScale({1, -3, 2});
    GameObject* big = world.CreateGameObject("big", parent->transform);
    AddBody(big, Body::Kinematic);
    AddSphere(big, 0.5f, true);
    big->AddComponent<ContactLog>()->log = &log;
    GameObject* probe = Sphere("probe", {1.99f, 0, 0}, 0.5f);
    EXPECT_EQ(StepLog(), (Log_{"big.TriggerEnter(probe)", "probe.TriggerEnter(big)"}));
    probe->transform->SetPosition({2.01f, 0, 0});
    EXPECT_EQ(StepLog(), (Log_{"big.TriggerExit(probe)", "probe.TriggerExit(big)"}));

    // A 4 x 1 box turned 90 degrees about z and scaled 0.5 along its own x: 2 tall, 1 wide.
    GameObject* post = MakeBox(world, "post", {10, 0, 0}, {4, 1, 1}, true, Body::None, &log);
    post->transform->SetLocalScale({0.5f, 1, 1});
    post->transform->SetEulerAngles({0, 0, 90});
    probe->transform->SetPosition({10, 1.49f, 0});
    EXPECT_EQ(StepLog(), (Log_{"probe.TriggerEnter(post)", "post.TriggerEnter(probe)"}));
    probe->transform->SetPosition({10, 1.51f, 0});
    EXPECT_EQ(StepLog(), (Log_{"probe.TriggerExit(post)", "post.TriggerExit(probe)"}));
    probe->transform->SetPosition({11.01f, 0, 0});
    EXPECT_EQ(StepLog(), Log_{}) << "only 1 wide after the turn";
}

// A sphere whose world size also depends on a field of its own: the physics world must read
// it through the collider's virtual calls, as it would any collider class of the game's.
struct PulsingSphere : SphereCollider {
    float pulse = 1.0f;
    WorldShape worldShape() const override {
        WorldShape s = SphereCollider::worldShape();
        s.radius *= pulse;
        return s;
    }
    ShapeInputs shapeInputs() const override {
        ShapeInputs inputs = SphereCollider::shapeInputs();
        inputs.size.y = pulse;
        return inputs;
    }
};

TEST_F(PhysicsContactTest, ACollidersOwnSizeFieldsAreReadThroughItsClass) {
    GameObject* a = world.CreateGameObject("a");
    AddBody(a, Body::Kinematic);
    auto* pulsing = a->AddComponent<PulsingSphere>();
    pulsing->isTrigger = true;
    a->AddComponent<ContactLog>()->log = &log;
    Sphere("b", {1.02f, 0, 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StepLog(), Log_{});
    pulsing->pulse = 1.2f;  // radius 0.6, nothing moves
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerEnter(b)", "b.TriggerEnter(a)"}));
    EXPECT_EQ(StepLog(), Log_{});
    pulsing->pulse = 1.0f;
    EXPECT_EQ(StepLog(), (Log_{"a.TriggerExit(b)", "b.TriggerExit(a)"}));
}

TEST_F(PhysicsContactTest, AMovingStretchOfAChainMeetsWhatIsAheadOfItWhateverItsLength) {
    // A chain of 200 balls a unit apart (broadphase pairs that never touch) ending at a post.
    // A stretch of it moves forward a tenth at a time and back: only its front ball meets and
    // leaves what is ahead of it, a ball or the post. Stretches from one ball to the whole
    // chain: the step may test the pairs of the moved balls alone or walk every pair.
    constexpr int kBalls = 200;
    struct Case {
        int first;  // the stretch's rearmost ball
        int length;
    };
    const Case cases[] = {{100, 1}, {60, 16}, {60, 17}, {20, 40}, {100, 100}, {0, 200}, {150, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "balls " << c.first << " to " << c.first + c.length - 1);
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        Log_ got;
        std::vector<GameObject*> balls;
        for (int i = 0; i < kBalls; ++i)
            balls.push_back(MakeSphere(w, "ball" + std::to_string(i), {static_cast<float>(i), 0, 0},
                                       0.48f, true, Body::Kinematic, &got));
        MakeSphere(w, "post", {static_cast<float>(kBalls), 0, 0}, 0.48f, true, Body::None, &got);
        p.Step();
        ASSERT_EQ(got, Log_{});
        const int front = c.first + c.length - 1;
        const std::string self = "ball" + std::to_string(front);
        const std::string ahead = front + 1 < kBalls ? "ball" + std::to_string(front + 1) : "post";
        auto place = [&](float shift) {
            for (int i = c.first; i <= front; ++i)
                balls[static_cast<size_t>(i)]->transform->SetPosition(
                    {static_cast<float>(i) + shift, 0, 0});
        };
        const Log_ enter{self + ".TriggerEnter(" + ahead + ")",
                         ahead + ".TriggerEnter(" + self + ")"};
        const Log_ exit{self + ".TriggerExit(" + ahead + ")", ahead + ".TriggerExit(" + self + ")"};
        // Touching once the gap of 0.04 between the surfaces is gone.
        const float shifts[] = {0.02f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.02f, 0.0f};
        const Log_* expected[] = {nullptr, &enter,  nullptr, nullptr,
                                  nullptr, nullptr, &exit,   nullptr};
        for (size_t i = 0; i < std::size(shifts); ++i) {
            SCOPED_TRACE(testing::Message() << "shift " << shifts[i]);
            got.clear();
            place(shifts[i]);
            p.Step();
            EXPECT_EQ(got, expected[i] ? *expected[i] : Log_{});
            got.clear();
            p.Step();  // nothing moved
            EXPECT_EQ(got, Log_{});
        }
    }
}

}  // namespace
