#include "main/RunGame.h"

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/Demo.h"
#include "engine/app/AppLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/GameScene.h"
#include "game/data/GameData.h"
#include "game/tools/Autoplay.h"
#include "game/tools/Balance.h"
#include "game/tools/ChainIntegrity.h"
#include "game/tools/CommandLine.h"
#include "game/tools/LevelTool.h"
#include "game/tools/LevelWatcher.h"
#include "game/tools/Recording.h"
#include "game/tools/TraceWriter.h"
#include "play/BallController.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "screens/AchievementUnlocker.h"
#include "services/PlatformServices.h"
#include "services/ServicesSystem.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"

namespace beadline {

namespace {

// Samples how many balls are on the path, for the summary's peak.
class BallCounter : public engine::WorldSystem {
  public:
    explicit BallCounter(TraceWriter& trace) : trace_(trace) {}
    void EndFrame(engine::World& world) override {
        if (world.time().frameCount() % 10 != 0) return;
        int n = 0;
        for (BallController* b : world.FindObjectsOfType<BallController>())
            if (!b->isShootBall && !b->die && b->pathFollow) ++n;
        auto& peak = trace_.stats().peakBallsOnPath;
        peak = std::max(peak, n);
    }

  private:
    TraceWriter& trace_;
};

double PeakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A preference folder of its own for a run that must not touch the player's save, removed
// with everything in it when the run ends.
class ThrowAwayFolder {
  public:
    bool Make(std::string& error) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "beadline-run-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            error = "cannot make a throw-away data folder under " +
                    std::filesystem::temp_directory_path().string();
            return false;
        }
        path_ = buf.data();
        return true;
    }
    ~ThrowAwayFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

int FailOn(const GameIo& io, const std::string& message) {
    std::fprintf(io.err, "beadline: %s\n", message.c_str());
    return 1;
}

// What one run holds, from the command line to its report, in the order it is made (and
// undone in reverse: the store's throw-away folder goes after the world that closed it).
struct GameRun {
    explicit GameRun(const GameIo& io) : io(io) {}
    // The summary, the bot's scores and the faults of the run's end; the exit code.
    int Report(const engine::AppLoop::Result& r);

    GameIo io;
    CommandLine cl;
    std::unique_ptr<engine::AppLoop> loop;
    Recording replay;
    std::shared_ptr<GameData> data;
    ThrowAwayFolder throwAway;
    std::unique_ptr<engine::World> world;
    Recording record;
    Autoplay* bot = nullptr;
    TraceWriter trace;
    ChainIntegrity* integrity = nullptr;
    long long startCoins = 0;  // for the coins the run earned
    engine::AppLoop::Stop stop;
};

}  // namespace

int RunGame(const std::vector<std::string>& args, const GameIo& io) {
    auto Fail = [&io](const std::string& message) { return FailOn(io, message); };
    // Everything the run holds lives on the heap, owned by the end-of-run callback below: in
    // the browser the frames go on after this function has returned.
    auto run = std::make_shared<GameRun>(io);
    // The level tool runs on its own: no window, no world, no preference store.
    if (!args.empty() && args[0] == "level")
        return RunLevelTool(std::vector<std::string>(args.begin() + 1, args.end()), io.out, io.err);
    if (!args.empty() && args[0] == "balance")
        return RunBalanceTool(std::vector<std::string>(args.begin() + 1, args.end()), io.out,
                              io.err);
    CommandLine& cl = run->cl;
    std::string error;
    if (!CommandLine::Parse(args, cl, error)) {
        std::fprintf(io.err, "beadline: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::Usage().c_str(), io.out);
        return 0;
    }
    if (cl.version) {
        std::fprintf(io.out, "beadline %s\n", engine::App::Version());
        return 0;
    }

    engine::AppLoop::Options options;
    options.window.width = cl.width;
    options.window.height = cl.height;
    options.headless = cl.headless;
    options.assetRoot = cl.assetsDir;
    std::string notice;
    run->loop = engine::AppLoop::Create(options, notice, error);
    if (!run->loop) return Fail(error);
    engine::AppLoop* loop = run->loop.get();
    // A windowed run on a machine without a screen shows what it can: the headless demo,
    // with a screenshot and a summary.
    bool fellBack = !cl.headless && loop->headless();
    if (fellBack) {
        std::fprintf(io.err, "beadline: %s\n", notice.c_str());
        if (!cl.demo) cl.autoplay = cl.autostart = true;
    }

    // A replay takes the recorded seed and overrides and plays the inputs instead of a person.
    Recording& replay = run->replay;
    if (!cl.replay.empty()) {
        if (!Recording::Load(cl.replay, replay, error)) return Fail(error);
        cl.seed = replay.seed;
        cl.sets = replay.sets;
        if (cl.levelFile.empty()) cl.levelFile = replay.levelFile;
        cl.autostart = true;
        cl.autoplay = false;
    }

    // The game data: checked whole before anything is built.
    const std::string dataFolder =
        cl.gameData.empty() ? (cl.assetsDir.empty() ? engine::Assets::DefaultRoot() : cl.assetsDir)
                            : cl.gameData;
    run->data = std::make_shared<GameData>();
    std::shared_ptr<GameData>& data = run->data;
    std::vector<std::string> errors;
    if (!GameData::Load(dataFolder, *data, errors)) {
        for (const auto& e : errors)
            std::fprintf(io.err, "beadline: %s\n", e.c_str());
        return Fail("the game data in " + dataFolder + " has faults; nothing was started");
    }
    // A replay's overrides are the recording's own: a refused one names the recording.
    const std::string setOrigin = cl.replay.empty() ? "--set" : "the recording " + cl.replay;
    for (const std::string& set : cl.sets)
        if (!data->tuning.Override(set, error, setOrigin)) return Fail(error);
    if (!data->LoadLevels(cl.levelFile, errors)) {
        for (const auto& e : errors)
            std::fprintf(io.err, "beadline: %s\n", e.c_str());
        return Fail("the levels have faults; nothing was started");
    }

    // A headless run, a bot or a replay is not the player playing: without --data-dir it
    // keeps its preferences in a throw-away folder, so the best score, the coins and the
    // purchases of the player's own save are never touched. Made before the world, so that
    // it is removed after the world has closed its store.
    ThrowAwayFolder& throwAway = run->throwAway;
    const bool ownStore =
        cl.dataDir.empty() && (loop->headless() || cl.autoplay || !cl.replay.empty());
    if (ownStore && !throwAway.Make(error)) return Fail(error);
    run->world = std::make_unique<engine::World>(loop->clockMode(), cl.seed);
    engine::World& world = *run->world;
    world.time().SetTargetFrameRate(30);
    // Asked only when needed: finding the user's data folder makes it.
    auto userFolder = [&] {
        std::string f = engine::PrefsStore::DataFolder(cl.dataDir);
        while (f.size() > 1 && f.back() == '/')
            f.pop_back();
        return f;
    };
    const std::string prefsFolder = ownStore ? throwAway.path() : userFolder();
    world.SetPrefs(engine::PrefsStore::Open(prefsFolder + "/" + engine::PrefsStore::kFileName));
    if (loop->headless()) world.app().SetFixedUtc(cl.clockStart * 1000000);
    loop->Attach(world);
    // Nobody watches a headless run: frames are drawn only when a picture is asked for.
    if (loop->headless()) loop->renderer()->SetDrawOnDemand(true);
    engine::AudioSystem::Settings audio;
    if (loop->headless()) audio.driver = engine::AudioSystem::kDummyDriver;
    world.AddSystem<engine::AudioSystem>(audio);
    // The platform's achievements screen lists the game's achievements, locked until earned.
    services::PlatformSettings platform;
    {
        AchievementUnlocker names;
        data->tuning.ApplyTo(&names);
        for (const ScoreAchievement& a : names.achievements)
            platform.achievements.push_back(a.achievementName);
    }
    auto* servicesSystem =
        world.AddSystem<services::ServicesSystem>(services::MakePlatformServices(world, platform));
    servicesSystem->SetFeedRecorder(!loop->headless() || cl.clips);

    Recording& record = run->record;
    record.seed = cl.seed;
    record.sets = cl.sets;
    record.levelFile = cl.levelFile;
    if (!cl.record.empty()) record.Attach(*loop->input());
    if (!cl.replay.empty()) replay.ScheduleOn(*loop->input());
    Autoplay*& bot = run->bot;
    if (cl.autoplay) {
        Autoplay::Settings botSettings;
        botSettings.runs = cl.runs;
        botSettings.seed = cl.seed;
        if (!cl.skill.empty()) {
            Autoplay::Skill skill;
            if (!Autoplay::ParseSkill(cl.skill, skill, error)) return Fail(error);
            botSettings.skill = skill;
        }
        bot = world.AddSystem<Autoplay>(botSettings);
    }

    TraceWriter& trace = run->trace;
    if (!trace.Open(cl.trace, world, error)) return Fail(error);

    world.AddSystem<BallCounter>(trace);
    run->integrity = world.AddSystem<ChainIntegrity>(trace);
    if (cl.watch)
        world.AddSystem<LevelWatcher>(cl.levelFile, LevelLimits::FromTuning(data->tuning));
    auto content = GameContent::Make(*data);
    GameSceneOptions sceneOptions;
    sceneOptions.autostart = cl.autostart;
    GameScene::Register(world, data, content, sceneOptions);
    world.RegisterScene(kDemoSceneName, BuildDemoScene);
    world.LoadSceneNow(cl.demo ? kDemoSceneName : GameScene::kName);
    // Coins the runs earned, for the summary: the store may start with some.
    const CoinManager* coinsAtStart = CoinManager::Instance();
    run->startCoins = coinsAtStart ? coinsAtStart->Coins() : 0;

    engine::AppLoop::Stop& stop = run->stop;
    stop.frames = cl.frames;
    stop.seconds = cl.seconds;
    stop.screenshotPath = cl.screenshot;
    stop.screenshotAt = cl.screenshotAt.value_or(0.0);
    stop.measureFrom = cl.measureFrom;
    if (fellBack && stop.screenshotPath.empty()) {
        // The picture outlives the run, so it goes where the player finds it; the save there
        // is not opened.
        stop.screenshotPath = userFolder() + "/headless-demo.png";
        stop.screenshotAt = 20.0;
    }
    if (bot) stop.until = [bot] { return bot->done(); };
    if (!cl.replay.empty() && !stop.frames && !stop.seconds && replay.frames)
        stop.frames = replay.frames;
    // A picture asked for is where the run ends, unless a length was asked for too.
    if (!cl.screenshot.empty() && !stop.frames && !stop.seconds) {
        stop.seconds = stop.screenshotAt;
        stop.until = nullptr;
    }
    // A headless run has no window to close: it ends after a while of game time by default.
    // The bot's runs end it sooner; the cap bounds a bot that cannot lose.
    if (bot && !stop.frames && !stop.seconds) {
        if (cl.maxSeconds)
            stop.seconds = *cl.maxSeconds;
        else if (loop->headless())
            stop.seconds = CommandLine::kDefaultMaxSeconds;
    }
    if (loop->headless() && !stop.frames && !stop.seconds) stop.seconds = 10.0;
    if (fellBack && bot && cl.runs == 1) stop.seconds = 40.0;

    // On a desktop the run ends before Start returns; in the browser it returns at once and
    // main with it (0), and the run's report comes when its last frame is done.
    auto exitCode = std::make_shared<int>(0);
    loop->Start(world, stop, [run, exitCode](const engine::AppLoop::Result& r) mutable {
        *exitCode = run->Report(r);
        run.reset();
    });
    return *exitCode;
}

int GameRun::Report(const engine::AppLoop::Result& r) {
    auto Fail = [this](const std::string& message) { return FailOn(io, message); };
    std::string error;
    integrity->Finish();
    const TraceWriter::Stats& st = trace.stats();
    char median[64] = "";
    if (r.measuredFrames)
        std::snprintf(median, sizeof median, " step_median_ms=%.4f measured_frames=%llu",
                      r.stepMedianSeconds * 1000.0,
                      static_cast<unsigned long long>(r.measuredFrames));
    std::fprintf(io.out,
                 "summary frames=%llu game_seconds=%.3f wall_seconds=%.3f speed=%.1fx score=%d "
                 "spawned=%llu shots=%llu matches=%llu longest_combo=%d peak_balls=%d games=%d "
                 "overlap=%.4f under_three=%llu peak_memory_mb=%.1f coins=%lld won=%d "
                 "step_seconds=%.3f%s\n",
                 static_cast<unsigned long long>(r.frames), r.gameSeconds, r.wallSeconds,
                 r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0.0, st.lastScore,
                 static_cast<unsigned long long>(st.spawned),
                 static_cast<unsigned long long>(st.shots),
                 static_cast<unsigned long long>(st.matches), st.longestCombo, st.peakBallsOnPath,
                 GameManager::GameCount(), integrity->worstEver().overlap,
                 static_cast<unsigned long long>(st.destroysUnderThree), PeakMemoryMb(),
                 (CoinManager::Instance() ? CoinManager::Instance()->Coins() : 0) - startCoins,
                 GameManager::Instance() && GameManager::Instance()->levelWon() ? 1 : 0,
                 r.stepSeconds, median);
    // The bot's runs, each with its score, and the run a stop cut short (the cap, --seconds,
    // a screenshot) with the score it had then.
    const bool cut = bot && !bot->done() && !r.closed;
    if (bot || st.runScores.size() > 1) {
        long long total = 0;
        std::string list;
        for (int score : st.runScores) {
            total += score;
            list += (list.empty() ? "" : ",") + std::to_string(score);
        }
        int best =
            st.runScores.empty() ? 0 : *std::max_element(st.runScores.begin(), st.runScores.end());
        std::string cutText;
        if (cut) {
            const ScoreManager* sm = ScoreManager::Instance();
            cutText = " cut_run_score=" + std::to_string(sm ? sm->Score() : 0) +
                      " cut_at_seconds=" + std::to_string(static_cast<long long>(r.gameSeconds));
        }
        std::fprintf(io.out, "runs=%zu scores=%s total=%lld best=%d%s\n", st.runScores.size(),
                     list.c_str(), total, best, cutText.c_str());
    }
    if (cut && !cl.seconds && !cl.frames && cl.screenshot.empty())
        std::fprintf(io.err,
                     "beadline: the bot's play was cut at %.0f s of game time with %llu of %llu "
                     "runs finished (--max-seconds sets the cap)\n",
                     r.gameSeconds, static_cast<unsigned long long>(st.runScores.size()),
                     static_cast<unsigned long long>(cl.runs));
    if (!trace.Close()) return Fail(trace.writeError());
    record.frames = r.frames;
    if (!cl.record.empty() && !record.Save(cl.record, error)) return Fail(error);
    if (!stop.screenshotPath.empty()) {
        if (!r.screenshotWritten)
            return Fail("the screenshot " + stop.screenshotPath + " was not written");
        std::fprintf(io.err, "beadline: screenshot written to %s\n", stop.screenshotPath.c_str());
    }
    return 0;
}

}  // namespace beadline
