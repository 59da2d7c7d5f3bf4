// Chain movement per frame: one leader places its whole stretch along the waypoints, so the
// cost should grow linearly with the number of balls and stay far below a frame's budget.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/BallController.h"
#include "core/EditorPathScript.h"
#include "engine/scene/World.h"

using namespace engine;
using beadline::BallController;
using beadline::EditorPathScript;

namespace {

// A long spiral with waypoints a tenth of a unit apart, like a built path.
std::vector<Vector3> Spiral(float length) {
    std::vector<Vector3> pts;
    float arc = 0.0f, angle = 0.0f;
    while (arc < length) {
        float radius = 4.0f + angle * 0.4f;
        pts.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0f});
        angle += 0.1f / radius;
        arc += 0.1f;
    }
    return pts;
}

struct ChainScene {
    World world;
    EditorPathScript* path = nullptr;
    std::vector<BallController*> balls;

    explicit ChainScene(int count) {
        GameObject* p = world.CreateGameObject("Path");
        path = p->AddComponent<EditorPathScript>();
        p->SetActive(false);
        path->pathPoints = Spiral(static_cast<float>(count) * 1.0f + 2000.0f);
        for (int i = 0; i < count; ++i)
            balls.push_back(world.CreateGameObject("Ball")->AddComponent<BallController>());
        world.Step();  // the balls start; frame time is set
        Place();
    }

    // The chain from the front backward, one unit apart, led by the front ball.
    void Place() {
        const float front = static_cast<float>(balls.size()) + 1.0f;
        const auto& pts = path->pathPoints;
        for (size_t i = 0; i < balls.size(); ++i) {
            BallController* b = balls[i];
            size_t at = static_cast<size_t>((front - static_cast<float>(i)) * 10.0f);
            b->transform->SetPosition(pts[at]);
            b->currentWayPointID = static_cast<int>(at + 1);
            b->pathFollow = path;
            b->scaleMagnitude = 1.0f;
            b->speed = 3.0f;
            b->move = true;
            b->isLeader = i == 0;
            b->previousBall = i > 0 ? balls[i - 1] : nullptr;
            b->oldBall = i + 1 < balls.size() ? balls[i + 1] : nullptr;
        }
    }
};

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

}  // namespace
