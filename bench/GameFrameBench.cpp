// The whole game, headless, through the real frame loop: the bot plays a level while every
// frame's heap allocations are counted (this program replaces the global operator new).
//
// A steady frame is a frame of play in which nothing the game reports happened: no ball was
// spawned, shot, landed or matched, no sound started, nothing was stored, no screen changed
// (the trace wrote no line in it). Budget: none of them allocates. Frames with news may
// allocate a handful (their median is reported; a run's end, with its picture for sharing and
// the next run's start, allocates more). The first seconds of a run are left out: pools and
// lists grow there to their working size.
//
// Each level plays twice with the same seed: once with the trace, which says which frames
// had news (and what they allocate with the trace's own lines), and once without it, as a
// player's game runs, whose allocations are read frame for frame against the first run
// (`*_untraced`); the budgets are judged on the run without the trace. Allocations are counted
// on every thread; `*_untraced_own` counts only the frame loop's thread, since the pictures a
// headless run paints ahead on other threads allocate there in whatever frames they fall. The
// runs since start-up are counted by the process, as in the game; each run here starts them
// afresh, so that both runs of a level show the same ads.
//
// Run: beadline_bench --benchmark_filter=GameFrame
// With BEADLINE_ALLOC_WHERE=1 the program also prints where the allocations of steady frames
// come from (the most frequent call stacks), for each of the two runs.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/AppLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/GameScene.h"
#include "game/data/GameData.h"
#include "game/tools/Autoplay.h"
#include "game/tools/TraceWriter.h"
#include "play/GameManager.h"
#include "screens/AdDisplayer.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline;

namespace {

// Frames before this time count neither as steady nor as news. At 30 frames a second a run of 120
// seconds has about 3600 frames, of which about 3300 are counted.
constexpr double kWarmUpSeconds = 10.0;
constexpr double kRunSeconds = 120.0;

const char* const kLevels[] = {"01-spiral", "02-serpent", "03-zigzag",
                               "04-maze",   "05-waves",   "06-rainbow"};

// Call stacks of allocations, collected while a frame runs; kept only when the frame turns
// out to be steady. Fixed storage: the hook must not allocate. Only the frame loop's own
// thread writes here (the others would race for the places).
struct Where {
    static constexpr int kDepth = 12;
    static constexpr int kMax = 4096;
    struct Stack {
        void* frames[kDepth];
        int depth;
    };
    static inline Stack stacks[kMax];
    static inline int count = 0;
    static inline bool on = false;
    static inline thread_local bool loopThread = false;
    static void Hook(std::size_t) {
        if (!on || !loopThread || count >= kMax) return;
        Stack& s = stacks[count++];
        s.depth = backtrace(s.frames, kDepth);
    }
};

struct FrameCounts {
    std::vector<uint64_t> steady;  // allocations of each steady frame
    std::vector<uint64_t> news;    // and of each frame with news
    uint64_t newsFrames = 0, newsAllocations = 0;
    // Per frame of the traced run (from the first one): whether it had news. The run again
    // without a trace, as a player's game runs, then reads its own allocations against it:
    // a trace line costs allocations the game without it never makes.
    std::vector<uint8_t> newsByFrame;
    std::vector<uint64_t> untracedNews;     // allocations of each news frame, without the trace
    uint64_t untracedSteadyMost = 0;        // the most in a steady frame, without the trace
    uint64_t untracedSteadyAllocating = 0;  // steady frames that allocate, without the trace
    // The same for the frame loop's own thread: the pictures a headless run paints ahead on
    // other threads (see ScreenshotSharer) allocate there, in whatever frame they fall.
    uint64_t untracedSteadyMostOwn = 0;
    uint64_t untracedSteadyAllocatingOwn = 0;
    bool untracedSameLength = true;
};

// Takes a copy because sorting reorders the values. An empty list gives 0; an even count averages
// the middle two, so {0, 0, 2, 4} gives (0 + 2) / 2 = 1.
double Median(std::vector<uint64_t> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? static_cast<double>(v[n / 2])
                 : (static_cast<double>(v[n / 2 - 1]) + static_cast<double>(v[n / 2])) / 2.0;
}

// Plays `level` for kRunSeconds of game time with the given overrides.
bool Play(const std::string& level, const std::vector<std::string>& sets, bool traced,
          FrameCounts& out, std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::AppLoop::Options options;
    options.headless = true;
    std::string notice;
    auto loop = engine::AppLoop::Create(options, notice, error);
    if (!loop) return false;

    auto data = std::make_shared<GameData>();
    std::vector<std::string> errors;
    if (!GameData::Load(engine::Assets::DefaultRoot(), *data, errors)) {
        error = errors.empty() ? "bad game data" : errors.front();
        return false;
    }
    for (const std::string& set : sets)
        if (!data->tuning.Override(set, error)) return false;
    if (!data->LoadLevels(engine::Assets::DefaultRoot() + "/levels/" + level + ".json", errors)) {
        error = errors.empty() ? "bad level" : errors.front();
        return false;
    }

    char folder[] = "/tmp/beadline-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        error = "no temporary folder";
        return false;
    }
    const std::string dataDir = folder;
    // The runs counted since start-up decide when an interstitial comes (see the top).
    AdDisplayer::gameCount = 0;
    GameManager::SetGameCount(0);
    GameManager::isRestart = false;
    {
        engine::World world(loop->clockMode(), 1);
        world.time().SetTargetFrameRate(30);
        world.SetPrefs(engine::PrefsStore::Open(dataDir + "/" + engine::PrefsStore::kFileName));
        world.app().SetFixedUtc(0);
        loop->Attach(world);
        loop->renderer()->SetDrawOnDemand(true);
        engine::AudioSystem::Settings audio;
        audio.driver = engine::AudioSystem::kDummyDriver;
        world.AddSystem<engine::AudioSystem>(audio);
        auto* servicesSystem = world.AddSystem<services::ServicesSystem>(
            std::make_unique<services::DesktopServices>(world, services::DesktopSettings{}));
        servicesSystem->SetFeedRecorder(false);
        Autoplay::Settings botSettings;
        botSettings.seed = 1;
        world.AddSystem<Autoplay>(botSettings);
        TraceWriter trace;
        if (traced && !trace.Open("", world, error)) return false;
        auto content = GameContent::Make(*data);
        GameSceneOptions sceneOptions;
        sceneOptions.autostart = true;
        GameScene::Register(world, data, content, sceneOptions);
        world.LoadSceneNow(GameScene::kName);

        const size_t frames = static_cast<size_t>(kRunSeconds * 30) + 16;
        out.steady.reserve(frames);
        out.news.reserve(frames);
        out.untracedNews.reserve(frames);
        if (traced) out.newsByFrame.reserve(frames);
        size_t frameIndex = 0;
        uint64_t last = bench::AllocationCount();
        uint64_t lastOwn = bench::ThreadAllocationCount();
        uint64_t lastNews = 0;
        Where::loopThread = true;
        const bool where = std::getenv("BEADLINE_ALLOC_WHERE") != nullptr;
        if (where) {
            void* warm[2];
            backtrace(warm, 2);  // loads the unwinder before the hook may run
            bench::SetAllocationHook(&Where::Hook);
        }
        std::vector<Where::Stack> kept;
        kept.reserve(Where::kMax);
        engine::AppLoop::Stop stop;
        stop.seconds = kRunSeconds;
        stop.until = [&] {
            const uint64_t now = bench::AllocationCount();
            const uint64_t frame = now - last;
            const uint64_t own = bench::ThreadAllocationCount() - lastOwn;
            const size_t index = frameIndex++;
            if (!traced) {
                // Judged by the traced run of the same seed, frame for frame.
                const bool news = index < out.newsByFrame.size() ? out.newsByFrame[index] != 0
                                                                 : (out.untracedSameLength = false);
                if (world.time().unscaledTime() >= kWarmUpSeconds) {
                    if (news) {
                        out.untracedNews.push_back(frame);
                    } else {
                        if (frame > 0) {
                            out.untracedSteadyMost = std::max(out.untracedSteadyMost, frame);
                            ++out.untracedSteadyAllocating;
                        }
                        if (own > 0) {
                            out.untracedSteadyMostOwn = std::max(out.untracedSteadyMostOwn, own);
                            ++out.untracedSteadyAllocatingOwn;
                        }
                        if (where)
                            for (int i = 0; i < Where::count && kept.size() < kept.capacity(); ++i)
                                kept.push_back(Where::stacks[i]);
                    }
                }
                Where::count = 0;
                Where::on = where;
                last = bench::AllocationCount();
                lastOwn = bench::ThreadAllocationCount();
                return false;
            }
            const TraceWriter::Stats& st = trace.stats();
            const uint64_t news = st.events;
            out.newsByFrame.push_back(news != lastNews);
            if (world.time().unscaledTime() >= kWarmUpSeconds) {
                if (news == lastNews) {
                    out.steady.push_back(frame);
                    if (where)
                        for (int i = 0; i < Where::count && kept.size() < kept.capacity(); ++i)
                            kept.push_back(Where::stacks[i]);
                } else {
                    ++out.newsFrames;
                    out.newsAllocations += frame;
                    out.news.push_back(frame);
                }
            }
            lastNews = news;
            Where::count = 0;
            Where::on = where;
            last = bench::AllocationCount();
            return false;
        };
        loop->Run(world, stop);
        Where::on = false;
        bench::SetAllocationHook(nullptr);
        if (traced) trace.Close();
        if (!traced && frameIndex != out.newsByFrame.size()) out.untracedSameLength = false;

        if (where && !kept.empty()) {
            std::map<std::vector<void*>, int> byStack;
            for (const Where::Stack& s : kept)
                ++byStack[std::vector<void*>(s.frames + 2, s.frames + s.depth)];
            std::vector<std::pair<int, std::vector<void*>>> top;
            for (auto& [stack, n] : byStack)
                top.emplace_back(n, stack);
            std::sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.first > b.first; });
            std::printf("allocations in steady frames on %s%s, by call stack:\n", level.c_str(),
                        traced ? "" : " (without the trace)");
            for (size_t i = 0; i < std::min<size_t>(top.size(), 8); ++i) {
                std::printf("  %d allocations:\n", top[i].first);
                char** names =
                    backtrace_symbols(top[i].second.data(), static_cast<int>(top[i].second.size()));
                for (size_t j = 0; j < top[i].second.size(); ++j)
                    std::printf("    %s\n", names ? names[j] : "?");
                std::free(names);
            }
        }
    }
    std::string rm = "rm -rf '" + dataDir + "'";
    if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
    return true;
}

void BM_GameFrameAllocations(benchmark::State& state) {
    const std::string level = kLevels[state.range(0)];
    std::vector<std::string> sets;
    if (state.range(1)) sets.push_back("GameManager.moveBallSpeed=3");
    FrameCounts counts;
    for (auto _ : state) {
        std::string error;
        if (!Play(level, sets, true, counts, error) || !Play(level, sets, false, counts, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const double median = Median(counts.steady);
    const uint64_t most =
        counts.steady.empty() ? 0 : *std::max_element(counts.steady.begin(), counts.steady.end());
    const uint64_t allocating = static_cast<uint64_t>(
        std::count_if(counts.steady.begin(), counts.steady.end(), [](uint64_t n) { return n; }));
    state.counters["steady_frames"] = static_cast<double>(counts.steady.size());
    state.counters["steady_median"] = median;
    state.counters["steady_max"] = static_cast<double>(most);
    state.counters["steady_allocating"] = static_cast<double>(allocating);
    state.counters["news_median"] = Median(counts.news);
    state.counters["news_median_untraced"] = Median(counts.untracedNews);
    state.counters["steady_max_untraced"] = static_cast<double>(counts.untracedSteadyMost);
    state.counters["steady_allocating_untraced"] =
        static_cast<double>(counts.untracedSteadyAllocating);
    state.counters["steady_max_untraced_own"] = static_cast<double>(counts.untracedSteadyMostOwn);
    state.counters["steady_allocating_untraced_own"] =
        static_cast<double>(counts.untracedSteadyAllocatingOwn);
    if (!counts.untracedSameLength)
        state.SkipWithError("the run without a trace went another way than the traced one");
    state.counters["news_mean"] = counts.newsFrames ? static_cast<double>(counts.newsAllocations) /
                                                          static_cast<double>(counts.newsFrames)
                                                    : 0.0;
    state.SetLabel(level + (state.range(1) ? " moveBallSpeed=3" : "") +
                   (counts.untracedSteadyMost == 0 ? " budget met: no allocation in a steady frame"
                    : counts.untracedSteadyMostOwn == 0
                        ? " budget missed: only other threads allocate in steady frames"
                        : " budget missed: steady frames allocate"));
}
BENCHMARK(BM_GameFrameAllocations)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
