// Frame-loop overhead of the engine with idle components, with pooled copies mostly switched
// off, with running routines, and of the screen UI's layout and pointer routing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEventSystem.h"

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
    // The untimed step lets every Start launch its routine; the timed steps then measure resuming
    // them, not creating them.
    world.Step();
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameRunningRoutines)->Arg(200)->Unit(benchmark::kMicrosecond);

// A screen canvas the size of the game's: a HUD of panels with buttons and labels, a grid of
// cells, and hidden screens; the pointer rests. What the UI costs a frame in which nothing
// about it changed (the scene elsewhere may change: every fourth frame a pooled object is
// switched, which moves the scene generation as the game's balls do).
void BM_FrameScreenCanvas(benchmark::State& state) {
    World world;
    world.AddSystem<Input>();
    world.AddSystem<Renderer>(1080, 1920)->SetDrawOnDemand(true);
    world.AddSystem<UIEventSystem>();
    GameObject* root = world.CreateGameObject("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    auto node = [&](const char* name, Transform* parent) {
        return world.CreateGameObject(name, parent)->AddComponent<RectTransform>();
    };
    for (int p = 0; p < 8; ++p) {
        RectTransform* panel = node("Panel", root->transform);
        panel->Place({0.5f, 1.0f}, {1000.0f, 120.0f}, {0.0f, -130.0f * p});
        panel->gameObject->AddComponent<Image>();
        for (int b = 0; b < 3; ++b) {
            RectTransform* button = node("Button", panel->transform);
            button->Place({0.2f + 0.3f * b, 0.5f}, {200.0f, 100.0f});
            button->gameObject->AddComponent<Image>();
            button->gameObject->AddComponent<Button>();
            node("Label", button->transform)->gameObject->AddComponent<Image>()->raycastTarget =
                false;
        }
    }
    RectTransform* grid = node("Grid", root->transform);
    grid->Stretch(0, 0, 0, 1100);
    grid->gameObject->AddComponent<GridLayoutGroup>()->cellSize = {200.0f, 200.0f};
    for (int c = 0; c < 40; ++c)
        node("Cell", grid->transform)->gameObject->AddComponent<Image>();
    for (int h = 0; h < 4; ++h) {
        RectTransform* hidden = node("Hidden", root->transform);
        hidden->Stretch();
        for (int e = 0; e < 50; ++e)
            node("Element", hidden->transform)->gameObject->AddComponent<Image>();
        hidden->gameObject->SetActive(false);
    }
    GameObject* pooled = world.CreateGameObject("pooled");
    pooled->AddComponent<Idle>();
    world.Step();
    uint64_t frame = 0;
    for (auto _ : state) {
        if (state.range(0) && ++frame % 4 == 0) pooled->SetActive(!pooled->activeSelf());
        world.Step();
    }
}
BENCHMARK(BM_FrameScreenCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the program, so a second one linked in would clash.
BENCHMARK_MAIN();
