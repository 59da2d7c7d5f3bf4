// Chain movement per frame: one leader places its whole stretch along the waypoints, so the
// cost should grow linearly with the number of balls and stay far below a frame's budget.
#include <benchmark/benchmark.h>

#include "ChainScene.h"

using namespace engine;
using bench::BallController;
using bench::ChainScene;

namespace {

void BM_ChainMovePerFrame(benchmark::State& state) {
    ChainScene scene(static_cast<int>(state.range(0)));
    BallController* leader = scene.balls.front();
    int frames = 0;
    for (auto _ : state) {
        leader->Move();
        // The leader rolls 0.05 units a frame; start over well before the end of the path.
        if (++frames == 20000) {
            state.PauseTiming();
            scene.Place();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainMovePerFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The same through the frame loop: every ball's frame step, with only the leader working.
void BM_ChainFrameStep(benchmark::State& state) {
    ChainScene scene(static_cast<int>(state.range(0)));
    int frames = 0;
    for (auto _ : state) {
        scene.world.Step();
        if (++frames == 20000) {
            state.PauseTiming();
            scene.Place();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainFrameStep)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A frame of play through the real frame loop at 100, 300 and 1,000 balls: every ball a
// kinematic trigger sphere, the chain rolling, four physics steps a frame. Budget: a frame at
// 1,000 balls costs at most 8 times a frame at 100 (compare the medians).
void BM_ChainFrameWithPhysics(benchmark::State& state) {
    ChainScene scene(static_cast<int>(state.range(0)), true);
    int frames = 0;
    for (auto _ : state) {
        scene.world.Step();
        if (++frames == 20000) {
            state.PauseTiming();
            scene.Place();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainFrameWithPhysics)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
