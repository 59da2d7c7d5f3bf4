// Whole-game runs of the real executable, headless, read back through their traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "main/RunGame.h"

namespace beadline {
namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> events;
    std::string traceText;
};

RunResult Play(const test::TempDir& dir, const std::string& name, const std::string& args) {
    RunResult r;
    std::string trace = dir.File(name + ".jsonl");
    std::string data = dir.File(name + "-data");
    std::string out = dir.File(name + ".out");
    std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                      BEADLINE_BINARY + "' --headless --data-dir '" + data + "' --trace '" + trace +
                      "' " + args + " > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out);
    std::stringstream os;
    os << o.rdbuf();
    r.output = os.str();
    std::ifstream t(trace);
    std::stringstream ts;
    ts << t.rdbuf();
    r.traceText = ts.str();
    std::istringstream lines(r.traceText);
    for (std::string line; std::getline(lines, line);)
        r.events.push_back(nlohmann::json::parse(line));
    return r;
}

// A fast chain, so the bot loses within a minute of game time.
const char* const kQuickLoss = "--autoplay --seed 7 --set GameManager.moveBallSpeed=6";

TEST(HeadlessRunTest, TheBotPlaysARunToItsEndAndEveryHitSettles) {
    test::TempDir dir;
    RunResult run =
        Play(dir, "bot", std::string(kQuickLoss) + " --record '" + dir.File("bot.rec") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("summary frames="), std::string::npos);

    int score = 0, shots = 0, openHits = 0, gameOvers = 0;
    std::string lastState;
    for (const auto& e : run.events) {
        const std::string ev = e["ev"];
        if (ev == "ScoreUpdated") score = e["value"];
        if (ev == "Shot") ++shots;
        if (ev == "Collision") {
            EXPECT_EQ(openHits, 0) << "a hit began before the last one settled, frame " << e["f"];
            openHits = 1;
        }
        if (ev == "EndCollision" || ev == "Die") openHits = 0;
        if (ev == "GameStateChanged") {
            lastState = e["new"];
            if (lastState == "GameOver") ++gameOvers;
        }
        EXPECT_NE(ev, "Warning") << e.dump();
    }
    EXPECT_EQ(lastState, "GameOver");
    EXPECT_EQ(gameOvers, 1);
    EXPECT_GT(score, 0);
    EXPECT_GT(shots, 5);
    EXPECT_EQ(openHits, 0) << "a hit never settled";

    // The same seed and inputs give the same run; so does the replay of its recording.
    RunResult again = Play(dir, "again", kQuickLoss);
    EXPECT_EQ(again.traceText, run.traceText);
    RunResult replay = Play(dir, "replay", "--replay '" + dir.File("bot.rec") + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(replay.traceText, run.traceText);
}

// Runs the executable with a home, data and temporary folder of the test's own.
RunResult PlayAsUser(const test::TempDir& dir, const std::string& name, const std::string& args) {
    RunResult r;
    std::string out = dir.File(name + ".out");
    std::string cmd = "mkdir -p '" + dir.File("home") + "' '" + dir.File("tmp") + "' && HOME='" +
                      dir.File("home") + "' XDG_DATA_HOME='" + dir.File("home") + "' TMPDIR='" +
                      dir.File("tmp") + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                      BEADLINE_BINARY + "' " + args + " > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out);
    std::stringstream os;
    os << o.rdbuf();
    r.output = os.str();
    return r;
}

size_t FilesUnder(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) ++n;
    return n;
}

TEST(HeadlessRunTest, WithoutADataFolderTheBotLeavesThePlayersSaveAlone) {
    test::TempDir dir;
    RunResult run = PlayAsUser(dir, "bot", std::string(kQuickLoss) + " --headless");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("runs=1 scores="), std::string::npos) << run.output;
    // Nothing in the user's data folder, and the throw-away store is gone.
    EXPECT_EQ(FilesUnder(dir.File("home")), 0u);
    EXPECT_EQ(FilesUnder(dir.File("tmp")), 0u);

    // With a folder named, the store is kept there.
    RunResult kept = PlayAsUser(
        dir, "kept", std::string(kQuickLoss) + " --headless --data-dir '" + dir.File("kept") + "'");
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_TRUE(std::filesystem::exists(dir.File("kept") + "/prefs.sqlite"));
}

TEST(HeadlessRunTest, TheBotsCapAndAPictureEndTheRunAndTheSummarySaysSo) {
    test::TempDir dir;
    RunResult capped = PlayAsUser(dir, "capped", "--headless --autoplay --runs 5 --max-seconds 4");
    ASSERT_EQ(capped.exitCode, 0) << capped.output;
    EXPECT_NE(capped.output.find("game_seconds=4.000"), std::string::npos) << capped.output;
    EXPECT_NE(capped.output.find("runs=0 scores= total=0 best=0 cut_run_score="), std::string::npos)
        << capped.output;
    EXPECT_NE(capped.output.find("0 of 5 runs finished"), std::string::npos) << capped.output;

    RunResult shot = PlayAsUser(
        dir, "shot", "--headless --autoplay --screenshot '" + dir.File("at3.png") + "' --at 3");
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    EXPECT_TRUE(std::filesystem::exists(dir.File("at3.png")));
    EXPECT_NE(shot.output.find("game_seconds=3.000"), std::string::npos) << shot.output;
}

// The chain keeps its promise on every level, at the shipped speed and at faster ones: no
// destruction of fewer than three balls, no pull-back that gives up, no two balls overlapping
// by more than a hair.
TEST(HeadlessRunTest, TheChainStaysWholeOnEveryLevelAtEverySpeed) {
    test::TempDir dir;
    struct Case {
        std::string name, args;
    };
    std::vector<Case> cases;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(BEADLINE_SOURCE_DIR) + "/assets/levels")) {
        for (const char* speed : {"", "2", "3", "5"}) {
            for (int seed : {1, 2, 3}) {
                Case c;
                c.name = entry.path().stem().string() + "-" + (*speed ? speed : "shipped") + "-" +
                         std::to_string(seed);
                c.args = "--autoplay --runs 50 --seconds 15 --seed " + std::to_string(seed) +
                         " --level-file '" + entry.path().string() + "'";
                if (*speed) c.args += std::string(" --set GameManager.moveBallSpeed=") + speed;
                cases.push_back(c);
            }
        }
    }
    ASSERT_GE(cases.size(), 36u);
    // A bot that aims like a person sends shots along the walls: one that brushed the wall
    // while gliding into the chain once loaded a second ball and broke the chain here.
    cases.push_back({"endless-casual-20",
                     "--autostart --autoplay --runs 1 --seed 20 --skill casual --max-seconds 100 "
                     "--level-file '" +
                         std::string(BEADLINE_SOURCE_DIR) + "/assets/levels/07-endless.json'"});
    // A few runs at a time: each is a process of its own, and the sanitizer build is slow.
    std::vector<RunResult> runs(cases.size());
    constexpr size_t kAtOnce = 4;
    for (size_t from = 0; from < cases.size(); from += kAtOnce) {
        std::vector<std::future<RunResult>> batch;
        for (size_t k = from; k < std::min(cases.size(), from + kAtOnce); ++k)
            batch.push_back(std::async(
                std::launch::async, [&dir, &c = cases[k]] { return Play(dir, c.name, c.args); }));
        for (size_t k = 0; k < batch.size(); ++k)
            runs[from + k] = batch[k].get();
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const RunResult& run = runs[k];
        ASSERT_EQ(run.exitCode, 0) << run.output;
        int checks = 0;
        for (const auto& e : run.events) {
            if (e["ev"] == "Warning") {
                EXPECT_EQ(e["text"].get<std::string>().find("pull-back ended"), std::string::npos)
                    << e.dump();
            }
            if (e["ev"] == "Destroy") {
                EXPECT_GE(e["count"].get<int>(), 3) << e.dump();
            }
            if (e["ev"] != "ChainIntegrity") continue;
            ++checks;
            EXPECT_EQ(e["underThree"], 0) << e.dump();
            // Never more than a hair: the colliders touch at 0.04 of a diameter.
            EXPECT_LE(e["overlap"].get<double>(), 0.05) << e.dump();
        }
        EXPECT_GE(checks, 1) << "every run reports its chain check";
    }
}

TEST(HeadlessRunTest, BadDataOrArgumentsStopTheGameWithAMessage) {
    test::TempDir dir;
    RunResult bad = Play(dir, "bad", "--set GameManager.noSuchField=1");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("noSuchField"), std::string::npos) << bad.output;
    RunResult usage = Play(dir, "usage", "--frames");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.output.find("missing value for --frames"), std::string::npos) << usage.output;
}

TEST(HeadlessRunTest, ATraceThatCannotBeWrittenWholeFailsTheRun) {
    // /dev/full takes the file open and refuses every byte, as a full disk does.
    test::TempDir dir;
    std::string out = dir.File("full.out");
    std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                      BEADLINE_BINARY + "' --headless --data-dir '" + dir.File("data") +
                      "' --trace /dev/full --autostart --seconds 5 > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream o(out);
    std::stringstream os;
    os << o.rdbuf();
    EXPECT_EQ(WEXITSTATUS(status), 1) << os.str();
    EXPECT_NE(os.str().find("the trace /dev/full could not be written whole"), std::string::npos)
        << os.str();
}

// Object ids run on across the worlds of one process: a run after other tests in the same
// process names the same balls with other numbers. They are renumbered by first appearance.
std::string RenumberObjects(const std::string& trace) {
    static const std::regex field(R"re("(ball|at|node)":(\d+)|"balls":\[([\d,]*)\])re");
    static const std::regex number(R"(\d+)");
    std::map<std::string, size_t> ids;
    auto renumber = [&](const std::string& n) {
        return "#" + std::to_string(ids.emplace(n, ids.size()).first->second);
    };
    std::string out;
    auto last = trace.cbegin();
    for (std::sregex_iterator it(trace.begin(), trace.end(), field), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        if (m[1].matched) {
            out += "\"" + m[1].str() + "\":" + renumber(m[2].str());
        } else {
            out += "\"balls\":[";
            const std::string list = m[3].str();
            bool first = true;
            for (std::sregex_iterator n(list.begin(), list.end(), number); n != end; ++n) {
                out += (first ? "" : ",") + renumber(n->str());
                first = false;
            }
            out += "]";
        }
        last = m[0].second;
    }
    out.append(last, trace.cend());
    return out;
}

// The program is a thin call of RunGame: the same command line run in the test's own process
// plays the same run, writes the same trace and reports on the stream it is given.
TEST(HeadlessRunTest, RunGameInProcessPlaysTheProgramsRun) {
    test::TempDir dir;
    RunResult program = Play(dir, "program", kQuickLoss);
    ASSERT_EQ(program.exitCode, 0) << program.output;

    const std::string outFile = dir.File("inproc.out"), traceFile = dir.File("inproc.jsonl");
    std::FILE* out = std::fopen(outFile.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> args = {"--headless", "--data-dir", dir.File("inproc-data"), "--trace",
                                     traceFile};
    std::istringstream quick(kQuickLoss);
    for (std::string a; quick >> a;)
        args.push_back(a);
    int code = RunGame(args, GameIo{out, out});
    std::fclose(out);
    EXPECT_EQ(code, 0);
    std::ifstream t(traceFile), o(outFile);
    std::stringstream trace, output;
    trace << t.rdbuf();
    output << o.rdbuf();
    EXPECT_EQ(RenumberObjects(trace.str()), RenumberObjects(program.traceText));
    EXPECT_NE(output.str().find("summary frames="), std::string::npos) << output.str();
}

}  // namespace
}  // namespace beadline
