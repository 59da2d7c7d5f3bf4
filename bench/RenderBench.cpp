// Drawing cost of a busy play frame on the headless software renderer at 540 x 960: 200 balls
// (turned every which way, three colours, drawn upright as the game's own round balls are),
// the 500-point path strip (standing still, as the game's path does) and 10 labels over them.
// Every frame is drawn and presented (presenting runs SDL's queued drawing), so the time is
// the whole picture's. Budget: a median frame of at most 4 ms.
// BM_RenderPlayFrame/0 draws the balls turned, as a picture that may not be round is drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/AppLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"

using namespace engine;

namespace {

constexpr double kBudgetMs = 4.0;

void Build(World& world, bool upright) {
    GameObject* camGo = world.CreateGameObject("Camera");
    camGo->transform->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 9.6f;

    using beadline::BuiltinArt;
    const BuiltinArt::BallColor colors[] = {
        BuiltinArt::BallColor::Red, BuiltinArt::BallColor::Green, BuiltinArt::BallColor::Yellow};
    std::vector<std::shared_ptr<Sprite>> balls;
    for (BuiltinArt::BallColor c : colors) {
        balls.push_back(Sprite::Create(BuiltinArt::Ball(BuiltinArt::BallStyle::Glossy, c),
                                       static_cast<float>(BuiltinArt::kBallSize)));
        balls.back()->upright = upright;
    }

    // The path: a spiral in from the edge of the screen, sampled at 500 points.
    std::vector<Vector3> path;
    for (int i = 0; i < 500; ++i) {
        float t = static_cast<float>(i) / 499.0f;
        float angle = t * 5.0f * 3.14159265f;
        float radius = 8.0f - 6.5f * t;
        path.push_back({radius * 0.6f * std::cos(angle), radius * std::sin(angle), 0.0f});
    }
    auto* line = world.CreateGameObject("Path")->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = 0.9f;
    line->startColor = Color::FromHex(0x3A2E5C);
    line->endColor = Color::FromHex(0x201838);
    line->SetPositions(path);

    // The chain: 200 balls along the path, each turned its own way.
    for (int i = 0; i < 200; ++i) {
        GameObject* go = world.CreateGameObject("Ball");
        go->transform->SetPosition(path[static_cast<size_t>(i * 2 + 50)] + Vector3{0, 0, -0.1f});
        go->transform->SetEulerAngles({0, 0, static_cast<float>(i * 37 % 360)});
        go->transform->SetLocalScale({0.8f, 0.8f, 1.0f});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = balls[static_cast<size_t>(i % 3)];
        sr->sortingOrder = 1;
    }

    GameObject* canvasGo = world.CreateGameObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<RectTransform>();
    for (int i = 0; i < 10; ++i) {
        GameObject* go = world.CreateGameObject("Label", canvasGo->transform);
        auto* rt = go->AddComponent<RectTransform>();
        rt->Place({0.5f, 1.0f}, {900, 90}, {0, -40.0f - 150.0f * static_cast<float>(i)});
        auto* text = go->AddComponent<Text>();
        text->text = "Score " + std::to_string(1250 * (i + 1));
        text->fontSize = 56;
        text->bold = i % 2 == 0;
        text->alignment = TextAnchor::MiddleCenter;
    }
}

void BM_RenderPlayFrame(benchmark::State& state) {
    AppLoop::Options options;
    options.headless = true;
    std::string notice, error;
    auto loop = AppLoop::Create(options, notice, error);
    if (!loop) {
        state.SkipWithError(("no headless renderer: " + error).c_str());
        return;
    }
    {
        World world(loop->clockMode(), 1);
        world.time().SetTargetFrameRate(30);
        loop->Attach(world);
        Build(world, state.range(0) != 0);
        Renderer* renderer = loop->renderer();
        renderer->SetDrawOnDemand(true);
        world.Step();
        // A first frame uploads the textures and rasterises the labels.
        renderer->DrawFrame();
        loop->window().Present();

        std::vector<double> frameMs;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            renderer->DrawFrame();
            loop->window().Present();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
        double median = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["budget_ms"] = kBudgetMs;
        // Over budget is reported beside the figures (a skipped run would hide them).
        if (state.range(0) != 0 && median > kBudgetMs) state.SetLabel("OVER BUDGET");
    }
}
BENCHMARK(BM_RenderPlayFrame)
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// Painting one level background at the size the game paints it (540 x 960): the first frame
// that shows a level, or the picture taken when a run is lost, pays for it once.
void BM_PaintBackground(benchmark::State& state) {
    const auto style = static_cast<beadline::BuiltinArt::BackgroundStyle>(state.range(0));
    for (auto _ : state) {
        auto tex = beadline::BuiltinArt::Background(style, Color::FromHex(0x2B3A67),
                                                    Color::FromHex(0x0E1428), 540, 960);
        benchmark::DoNotOptimize(tex->data());
    }
}
BENCHMARK(BM_PaintBackground)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
