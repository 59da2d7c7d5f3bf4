// Frame-loop overhead of the engine with idle components and with running routines.
#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

struct Idle : Component {
    int n = 0;
    void Update() override { ++n; }
};

// The routine's loop has no exit, so once Start has launched it, it waits again after each resume
// and the benchmark never runs out of work.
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
    // Run once before timing, so that first-frame work is not part of the measurement.
    world.Step();
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameRunningRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i)
        world.CreateGameObject("loop")->AddComponent<Looper>();
    // The untimed step lets every Start launch its routine; the timed steps then measure resuming
    // them, not creating them.
    world.Step();
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameRunningRoutines)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the program, so a second one linked in would clash.
BENCHMARK_MAIN();
