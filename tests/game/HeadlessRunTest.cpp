// Whole-game runs of the real executable, headless, read back through their traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"

namespace beadline {
namespace {

struct GameRun {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> events;
    std::string traceText;
};

GameRun Play(const test::TempDir& dir, const std::string& name, const std::string& args) {
    GameRun r;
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
    GameRun run =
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
    GameRun again = Play(dir, "again", kQuickLoss);
    EXPECT_EQ(again.traceText, run.traceText);
    GameRun replay = Play(dir, "replay", "--replay '" + dir.File("bot.rec") + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(replay.traceText, run.traceText);
}

TEST(HeadlessRunTest, BadDataOrArgumentsStopTheGameWithAMessage) {
    test::TempDir dir;
    GameRun bad = Play(dir, "bad", "--set GameManager.noSuchField=1");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("noSuchField"), std::string::npos) << bad.output;
    GameRun usage = Play(dir, "usage", "--frames");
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

}  // namespace
}  // namespace beadline
