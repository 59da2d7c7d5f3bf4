// A level's own run (speed, colours, goal), the bot's skill and the balance tool, played by
// the real executable headless and read back through traces and the tool's results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "game/tools/Autoplay.h"
#include "game/tools/Balance.h"

namespace beadline {
namespace {

using nlohmann::json;

// What one headless run leaves behind. The exit code starts at -1, which no normal exit gives, so
// a run that was never made can't pass for a good one.
struct Played {
    int exitCode = -1;
    std::string output;
    std::vector<json> events;
};

// A file that can't be opened gives empty text and no error. In Play a missing trace therefore
// means no events, while json::parse throws on the empty text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status from std::system is a wait status, so the exit code has to be unpacked and holds a
// value only after a normal exit. Other endings give -1, outside the 0 to 255 of real codes.
int Shell(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game to its end, then reads its files. The name keys the trace, the output and the data
// directory, so runs sharing one TempDir must have different names or they would share saved data.
// The args go into the shell command as they are, so callers put their own quotes round paths.
Played Play(const test::TempDir& dir, const std::string& name, const std::string& args) {
    Played r;
    const std::string trace = dir.File(name + ".jsonl"), out = dir.File(name + ".out");
    // The dummy SDL drivers let the game run without a display or sound device. The redirect sends
    // stderr after stdout into one file, so a failed assertion can print both.
    r.exitCode =
        Shell(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + BEADLINE_BINARY +
              "' --headless --autostart --data-dir '" + dir.File(name + "-data") + "' --trace '" +
              trace + "' " + args + " > '" + out + "' 2>&1");
    r.output = ReadText(out);
    std::istringstream lines(ReadText(trace));
    // The trace holds one JSON document per line. A line that doesn't parse throws, which fails
    // the test instead of dropping the event.
    for (std::string line; std::getline(lines, line);)
        r.events.push_back(json::parse(line));
    return r;
}

// The first shipped level with the run values given, written where the test can play it.
std::string LevelWith(const test::TempDir& dir, const std::string& name, const json& values) {
    json level = json::parse(ReadText(BEADLINE_SOURCE_DIR "/assets/levels/01-spiral.json"));
    // The shipped values go first, so a key the caller leaves out is absent from the written level
    // and doesn't keep the shipped number. Erasing a key that isn't there does nothing.
    for (const char* key : {"moveBallSpeed", "colorCount", "goal"})
        level.erase(key);
    for (const auto& [key, value] : values.items())
        level[key] = value;
    const std::string file = dir.File(name + ".json");
    // The unnamed stream closes at the end of this statement, so the level is fully on disk before
    // the path goes to the game.
    std::ofstream(file) << level.dump(1);
    return file;
}

// Plays the same seed with 3, 4 and 5 colours. The chain must show exactly the allowed set, while
// the shooter need only stay within it, as its loads may not reach every colour.
TEST(LevelRunTest, TheColourCountSetsWhichColoursTheChainAndTheShooterDraw) {
    test::TempDir dir;
    for (int colours : {3, 4, 5}) {
        SCOPED_TRACE(colours);
        const std::string file =
            LevelWith(dir, "c" + std::to_string(colours), json{{"colorCount", colours}});
        Played run = Play(dir, "c" + std::to_string(colours),
                          "--autoplay --seconds 40 --seed 3 --level-file '" + file + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::set<std::string> spawned, loaded;
        for (const json& e : run.events) {
            if (e["ev"] == "Spawn") spawned.insert(e["color"].get<std::string>());
            // The event name is tested first because "bomb" is read from Load events only, and a
            // const json must not be indexed by a key it lacks. Bombs are left out of the colour
            // check.
            if (e["ev"] == "Load" && !e["bomb"].get<bool>())
                loaded.insert(e["color"].get<std::string>());
            EXPECT_NE(e["ev"], "Warning") << e.dump();
        }
        // The order matters, as a count takes colours from the front: 3 gives red, green and
        // yellow, 4 adds blue and 5 adds purple.
        const std::vector<std::string> all{"RedBall", "GreenBall", "YellowBall", "BlueBall",
                                           "PurpleBall"};
        const std::set<std::string> expected(all.begin(), all.begin() + colours);
        EXPECT_EQ(spawned, expected);
        for (const std::string& c : loaded)
            EXPECT_TRUE(expected.count(c)) << c;
    }
}

// The level asks for 1.5. With no override the balls roll at 1.5, and with --set at 1.25 the
// command line wins over the level file.
TEST(LevelRunTest, ALevelsSpeedPlaysUnlessTheCommandLineSetsOne) {
    test::TempDir dir;
    const std::string file = LevelWith(dir, "fast", json{{"moveBallSpeed", 1.5}});
    struct Case {
        const char* name;
        std::string args;
        double speed;
    } cases[] = {
        {"own", "", 1.5},
        {"set", " --set GameManager.moveBallSpeed=1.25", 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played run = Play(dir, c.name, "--seconds 8 --level-file '" + file + "'" + c.args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Balls spawned after the opening roll at the run's speed.
        double last = -1;
        for (const json& e : run.events)
            if (e["ev"] == "Spawn") last = e["speed"].get<double>();
        EXPECT_NEAR(last, c.speed, 1e-6);
    }
}

// Follows the trace in order with a running count of cleared balls. With a goal of 12, clears of
// 5, 4 and 3 bring the count to 12, and a Spawn after that point is a failure.
TEST(LevelRunTest, MeetingTheGoalStopsTheSpawnsAndClearingTheRestWinsTheLevel) {
    test::TempDir dir;
    const std::string file = LevelWith(dir, "goal", json{{"goal", 12}, {"moveBallSpeed", 0.8}});
    Played run =
        Play(dir, "goal", "--autoplay --seed 5 --max-seconds 600 --level-file '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int cleared = 0, spawnsAfterGoal = 0, wins = 0, deaths = 0;
    std::string lastState;
    for (const json& e : run.events) {
        const std::string ev = e["ev"];
        if (ev == "Spawn" && cleared >= 12) ++spawnsAfterGoal;
        if (ev == "Destroy") cleared += e["count"].get<int>();
        // The count is checked at the moment of the event, so the Destroy that meets the goal has
        // to come before LevelComplete in the trace. Counting the wins also catches a level
        // completed twice.
        if (ev == "LevelComplete") {
            ++wins;
            EXPECT_EQ(e["goal"], 12);
            EXPECT_GE(cleared, 12);
        }
        if (ev == "Die") ++deaths;
        if (ev == "GameStateChanged") lastState = e["new"];
    }
    EXPECT_EQ(spawnsAfterGoal, 0) << "no ball spawns once the goal is met";
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(deaths, 0);
    // A win ends in the same GameOver state as a loss, so the state alone can't tell them apart.
    // The won field in the output does.
    EXPECT_EQ(lastState, "GameOver");
    EXPECT_NE(run.output.find(" won=1"), std::string::npos) << run.output;
}

// The speed of 6 is there to bring the loss about, as the command passes no time limit. The level
// file is the shipped one, not a copy from LevelWith.
TEST(LevelRunTest, ALevelWithoutAGoalIsEndlessAndALostRunIsNoWin) {
    test::TempDir dir;
    Played run = Play(dir, "lost",
                      "--autoplay --seed 7 --set GameManager.moveBallSpeed=6 --level-file '" +
                          std::string(BEADLINE_SOURCE_DIR) + "/assets/levels/07-endless.json'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const json& e : run.events)
        EXPECT_NE(e["ev"], "LevelComplete");
    EXPECT_NE(run.output.find(" won=0"), std::string::npos) << run.output;
}

// Covers both forms ParseSkill takes: a preset name, or four numbers parted by slashes. The same
// Skill is parsed into again and again, so each success must overwrite what the last one left.
TEST(LevelRunTest, SkillsAreThePresetsOrFourNumbersInRange) {
    Autoplay::Skill s;
    std::string error;
    for (const char* name : {"novice", "casual", "expert"}) {
        ASSERT_TRUE(Autoplay::ParseSkill(name, s, error)) << error;
        EXPECT_EQ(s.name, name);
    }
    // Worse players aim worse, react slower and slip more often.
    Autoplay::Skill novice, casual, expert;
    // Each preset fills its own Skill, and the comparisons below are strict, so two presets with
    // an equal value fail as well as two in the wrong order.
    Autoplay::Preset("novice", novice);
    Autoplay::Preset("casual", casual);
    Autoplay::Preset("expert", expert);
    EXPECT_GT(novice.aimErrorDegrees, casual.aimErrorDegrees);
    EXPECT_GT(casual.aimErrorDegrees, expert.aimErrorDegrees);
    EXPECT_GT(novice.reactionSeconds, casual.reactionSeconds);
    EXPECT_GT(casual.reactionSeconds, expert.reactionSeconds);
    EXPECT_GT(novice.mistakeChance, casual.mistakeChance);
    EXPECT_GT(casual.mistakeChance, expert.mistakeChance);

    // The numbers stand for aim error, reaction, reaction spread and mistake chance, in that
    // order. Four different values make a swapped pair show up.
    ASSERT_TRUE(Autoplay::ParseSkill("3/0.6/0.1/0.2", s, error)) << error;
    EXPECT_EQ(s.aimErrorDegrees, 3.0);
    EXPECT_EQ(s.reactionSeconds, 0.6);
    EXPECT_EQ(s.reactionSpread, 0.1);
    EXPECT_EQ(s.mistakeChance, 0.2);
    // These break the name, the count of parts, the number format or the range: 1.5 is too large
    // for a chance and -1 too small for an aim error. The nan case matters because comparisons
    // such as nan < 0 are false, so a plain range check can let it through.
    for (const char* bad : {"pro", "1/2/3", "1/2/3/4/5", "1/x/0/0", "1/0.5/0/1.5", "-1/0.5/0/0",
                            "nan/0.5/0/0", "1//0/0", "1,0.5,0,0"})
        EXPECT_FALSE(Autoplay::ParseSkill(bad, s, error)) << bad;
}

// The two plain runs share a seed and must give the same shots, which holds the bot to repeatable
// play. The novice run uses that seed too, so the skill is the only option that differs.
TEST(LevelRunTest, AnUnskilledBotPlaysAsItAlwaysDidAndASkilledOneOtherwise) {
    test::TempDir dir;
    Played plain = Play(dir, "plain", "--autoplay --seed 4 --seconds 30");
    Played again = Play(dir, "again", "--autoplay --seed 4 --seconds 30");
    Played novice = Play(dir, "novice", "--autoplay --seed 4 --seconds 30 --skill novice");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(novice.exitCode, 0) << novice.output;
    // Whole events are compared as text, so a change in any traced field of a shot counts, not
    // just the number of shots.
    auto shots = [](const Played& p) {
        std::vector<std::string> s;
        for (const json& e : p.events)
            if (e["ev"] == "Shot") s.push_back(e.dump());
        return s;
    };
    EXPECT_EQ(shots(plain), shots(again));
    // Without this, a novice that never fired would pass the next check, since an empty list also
    // differs from the plain one.
    EXPECT_FALSE(shots(novice).empty());
    EXPECT_NE(shots(plain), shots(novice));
}

TEST(LevelRunTest, TheBalanceToolWritesOneRecordPerRunAndTheFiguresPerLevelAndSkill) {
    test::TempDir dir;
    const std::string level = LevelWith(dir, "quick", json{{"moveBallSpeed", 6}});
    // The tool draws with the system's python3 when there is one.
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The exit code of a bare import tells whether matplotlib is there. If it isn't, the tool gets
    // --no-plots and the pictures aren't checked, so the rest of the test still runs.
    const bool plots = Shell(python + " -c 'import matplotlib' > /dev/null 2>&1") == 0;
    const std::string out = dir.File("report");
    const std::string log = dir.File("balance.log");
    const int rc = Shell(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                         BEADLINE_BINARY + "' balance --levels '" + level +
                         "' --skill casual,expert --runs 2 --jobs 2 --max-seconds 120 --out '" +
                         out + "'" + (plots ? "" : " --no-plots") + " > '" + log + "' 2>&1");
    ASSERT_EQ(rc, 0) << ReadText(log);
    const json doc = json::parse(ReadText(out + "/results.json"));
    // One level, two skills and two runs each make 1 x 2 x 2 = 4 records.
    ASSERT_EQ(doc["runs"].size(), 4u);
    std::set<std::pair<std::string, unsigned>> seen;
    for (const json& r : doc["runs"]) {
        // The name comes from inside the level, not from the file name quick.json, and LevelWith
        // leaves it as shipped.
        EXPECT_EQ(r["level"], "SPIRAL");
        EXPECT_TRUE(r["outcome"] == "loss" || r["outcome"] == "win" || r["outcome"] == "cut")
            << r.dump();
        // A chain at six times the speed ends every run well inside the cap.
        EXPECT_EQ(r["outcome"], "loss") << r.dump();
        EXPECT_EQ(r["won"], false);
        EXPECT_GT(r["survivalSeconds"].get<double>(), 1.0);
        EXPECT_LT(r["survivalSeconds"].get<double>(), 120.0);
        EXPECT_GE(r["score"].get<int>(), 0);
        EXPECT_GE(r["coins"].get<int>(), 0);
        EXPECT_GE(r["longestCombo"].get<int>(), 0);
        // A set drops repeats, so four entries at the end prove that no skill played the same seed
        // twice, even with two jobs at once.
        seen.insert({r["skill"].get<std::string>(), r["seed"].get<unsigned>()});
    }
    EXPECT_EQ(seen.size(), 4u) << "each skill over seeds 1 and 2";
    // Runs are grouped by level and skill, so one level with two skills gives two rows, each over
    // two runs. Both runs are losses, which makes the win rate exactly 0.
    ASSERT_EQ(doc["summary"].size(), 2u);
    for (const json& s : doc["summary"]) {
        EXPECT_EQ(s["runs"], 2);
        EXPECT_EQ(s["losses"], 2);
        EXPECT_EQ(s["winRate"], 0.0);
        EXPECT_GT(s["lossPointSeconds"].get<double>(), 1.0);
    }
    if (plots) {
        for (const char* f : {"index.html", "survival.png", "score.png", "winrate.png"})
            EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
        EXPECT_NE(ReadText(out + "/index.html").find("winrate.png"), std::string::npos);
    }
}

// Calls the tool inside the test process, with one temporary file for both its streams. A refused
// command line returns 2.
TEST(LevelRunTest, TheBalanceToolRefusesABadCommandLine) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--runs", "2"},                        // no --out
             {"--out", "x", "--skill", "pro"},       // no such skill
             {"--out", "x", "--runs", "0"},          // no runs
             {"--out", "x", "--jobs", "many"},       // not a number
             {"--out", "x", "--max-seconds", "-1"},  // no cap
             {"--out", "x", "--levels"},             // a value missing
             {"--out", "x", "--colour", "red"}}) {   // no such option
        std::FILE* sink = std::tmpfile();
        EXPECT_EQ(RunBalanceTool(args, sink, sink), 2) << args[0] << " " << args.back();
        std::fclose(sink);
    }
}

// The outcome rests on more than one field: won=1 is a win, won=0 with a finished run is a loss,
// and won=0 with the cut entries on the second line is a cut. The same record is reused, so each
// parse has to replace the outcome before it.
TEST(LevelRunTest, ARunsOutputGivesItsOutcome) {
    BalanceRun r;
    EXPECT_FALSE(ParseRunOutput("nothing here\n", r));
    ASSERT_TRUE(ParseRunOutput(
        "summary frames=10 game_seconds=51.250 wall_seconds=1 speed=1x score=340 spawned=1 "
        "shots=1 matches=1 longest_combo=3 peak_balls=1 games=1 overlap=0 under_three=0 "
        "peak_memory_mb=1 coins=4 won=0\nruns=1 scores=340 total=340 best=340\n",
        r));
    EXPECT_EQ(r.outcome, "loss");
    // 51.25 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(r.survivalSeconds, 51.25);
    EXPECT_EQ(r.score, 340);
    EXPECT_EQ(r.coins, 4);
    EXPECT_EQ(r.longestCombo, 3);
    ASSERT_TRUE(
        ParseRunOutput("summary game_seconds=9 score=1 longest_combo=0 coins=0 won=1\n", r));
    EXPECT_EQ(r.outcome, "win");
    ASSERT_TRUE(
        ParseRunOutput("summary game_seconds=600 score=1 longest_combo=0 coins=0 won=0\n"
                       "runs=0 scores= total=0 best=0 cut_run_score=1 cut_at_seconds=600\n",
                       r));
    EXPECT_EQ(r.outcome, "cut");
}

}  // namespace
}  // namespace beadline
