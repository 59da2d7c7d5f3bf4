// Cost of one physics step for a chain of balls: kinematic trigger spheres of radius 0.48 one
// unit apart, so neighbours do not touch. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true; the complexity line shows how a step grows with the
// number of balls.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Counts trigger enters, so that the benchmark pays for delivering them like the game does.
struct EnterCounter : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

std::vector<Transform*> BuildChain(World& world, int count) {
    std::vector<Transform*> balls;
    for (int i = 0; i < count; ++i) {
        GameObject* ball = world.CreateGameObject("ball");
        ball->transform->SetPosition({static_cast<float>(i), 0, 0});
        ball->AddComponent<Rigidbody>()->isKinematic = true;
        auto* collider = ball->AddComponent<SphereCollider>();
        collider->radius = 0.48f;
        collider->isTrigger = true;
        ball->AddComponent<EnterCounter>();
        balls.push_back(ball->transform);
    }
    return balls;
}

// A still chain: every step syncs and tests every ball and finds nothing new.
void BM_PhysicsStepStillChain(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    BuildChain(world, count);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    physics.Step();
    for (auto _ : state)
        physics.Step();
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PhysicsStepStillChain)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// A gap closing: the rear half starts one unit further back and moves 0.05 toward the front
// half every step until the two stretches overlap by 0.06, then jumps back; so every cycle of
// 22 steps has a begin and an end at the joint, as when a pulled-back stretch catches up.
void BM_PhysicsStepClosingGap(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    std::vector<Transform*> balls = BuildChain(world, count);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    const int half = count / 2;
    int phase = 0;
    auto place = [&] {
        float offset = 1.0f - 0.05f * static_cast<float>(phase);
        for (int i = half; i < count; ++i)
            balls[static_cast<size_t>(i)]->SetPosition({static_cast<float>(i) + offset, 0, 0});
        phase = (phase + 1) % 22;
    };
    place();
    physics.Step();
    for (auto _ : state) {
        place();
        physics.Step();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PhysicsStepClosingGap)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
