// Frame-loop overhead of the engine with idle components, with pooled copies mostly switched
// off, and with running routines.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/World.h"

using namespace engine;

namespace {

struct Idle : Component {
    int n = 0;
    void Update() override { ++n; }
};

struct Looper : Component {
    int steps = 0;
    Routine Loop() {
        for (;;) {
            ++steps;
            co_await WaitNextFrame();
        }
    }
    void Start() override { StartRoutine(Loop()); }
};

void BM_FrameIdleComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i)
        world.CreateGameObject("idle")->AddComponent<Idle>();
    world.Step();
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A pool's worth of copies of which only a few are out: the frame's passes should cost
// about what the active ones need, not what the pool holds.
void BM_FramePooledCopies(benchmark::State& state) {
    World world;
    std::vector<GameObject*> pool;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* go = world.CreateGameObject("pooled");
        go->AddComponent<Idle>();
        pool.push_back(go);
    }
    world.Step();
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i]->SetActive(i % 8 == 0);
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FramePooledCopies)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameRunningRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i)
        world.CreateGameObject("loop")->AddComponent<Looper>();
    world.Step();
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameRunningRoutines)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
