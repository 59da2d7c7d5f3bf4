// Building a level's path: the Bezier sampling and thinning that runs once per level start
// (and on every save while a designer watches a level file). The chain reads only the result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Assets.h"
#include "engine/scene/World.h"
#include "game/data/LevelData.h"
#include "play/EditorPathScript.h"

using namespace beadline;

namespace {

// A level start must not be noticed: far below one frame at 30 frames per second.
constexpr double kBudgetMs = 5.0;

void BM_PathBuild(benchmark::State& state, std::string file) {
    LevelDef def;
    std::vector<std::string> errors;
    if (!LevelData::LoadFile(file, def, errors)) {
        state.SkipWithError(errors.empty() ? "cannot read the level" : errors[0].c_str());
        return;
    }
    engine::World world(engine::ClockMode::Virtual, 1);
    engine::GameObject* level = LevelData::Build(world, def, 0, false);
    double worstMs = 0.0;
    size_t waypoints = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        EditorPathScript* path = LevelData::BuildPathNow(level);
        auto t1 = std::chrono::steady_clock::now();
        waypoints = path ? path->pathPoints.size() : 0;
        benchmark::DoNotOptimize(waypoints);
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    state.counters["waypoints"] = static_cast<double>(waypoints);
    state.counters["worst_ms"] = worstMs;
    if (worstMs > kBudgetMs) state.SkipWithError("a path build took longer than its 5 ms budget");
}

// One benchmark per shipped level, named after its file.
const bool kRegistered = [] {
    std::vector<std::string> files;
    std::error_code ec;
    // The build copies the game data next to the program.
    for (const auto& e :
         std::filesystem::directory_iterator(engine::Assets::DefaultRoot() + "levels", ec))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
        benchmark::RegisterBenchmark(
            ("BM_PathBuild/" + std::filesystem::path(f).stem().string()).c_str(), BM_PathBuild, f)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
