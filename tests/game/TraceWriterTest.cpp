/*
 * Checks how a run's trace becomes one JSON object per line, first through the static formatter
 * alone and then through a writer opened on a test world. Raised game events, preference writes
 * and emitted trace events all end up in the same file, and the writer keeps running statistics
 * from them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../GameTestSupport.h"
#include "game/tools/TraceWriter.h"
#include "play/GameManager.h"
#include "state/ScoreManager.h"

namespace beadline {
namespace {

TEST(TraceWriterTest, LinesKeepTheirKeyOrderAndSixDecimals) {
    // Only the time is padded to six decimals, so 0.4 becomes 0.400000 while the field value 0.5
    // stays as it is.
    EXPECT_EQ(TraceWriter::Line(12, 0.4, "Shot", Trace::Fields{{"ball", 7}, {"dir", {0.5, -1.0}}}),
              R"({"f":12,"t":0.400000,"ev":"Shot","ball":7,"dir":[0.5,-1.0]})");
    EXPECT_EQ(TraceWriter::Line(0, 0.0, "Die", Trace::Fields::object()),
              R"({"f":0,"t":0.000000,"ev":"Die"})");
    // A text that is not valid UTF-8 must not end the run.
    EXPECT_NO_THROW(TraceWriter::Line(1, 1.0, "Warning", Trace::Fields{{"text", "bad \xff"}}));
}

TEST(TraceWriterTest, WritesGameEventsPreferenceWritesAndCountsTheRun) {
    test::GameWorld w;
    std::string path = w.dir.File("run.jsonl");
    {
        // The writer lives only in this block, so its destructor has run before the file is read
        // back.
        TraceWriter trace;
        std::string error;
        ASSERT_TRUE(trace.Open(path, *w, error)) << error;
        GameManager::GameStateChanged.Raise(GameState::Playing, GameState::Prepare);
        ScoreManager::ScoreUpdated.Raise(30);
        w->prefs().SetInt("HIGHSCORE", 30);
        Trace::Emit(*w, "Spawn", Trace::Fields{{"ball", 3}, {"color", "RedBall"}, {"speed", 1.0}});
        Trace::Emit(*w, "Combo", Trace::Fields{{"combo", 3}, {"points", 60}, {"coins", 1}});
        EXPECT_EQ(trace.stats().spawned, 1u);
        EXPECT_EQ(trace.stats().longestCombo, 3);
        EXPECT_EQ(trace.stats().lastScore, 30);
    }
    // Once closed nothing listens any more.
    ScoreManager::ScoreUpdated.Raise(99);
    EXPECT_FALSE(Trace::Enabled(*w));

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Two raised events, one preference write and two emitted events make five; the score of 99
    // raised after closing adds none.
    ASSERT_EQ(lines.size(), 5u);
    // The world is never stepped, so frame and time stay 0.
    EXPECT_EQ(lines[0],
              R"({"f":0,"t":0.000000,"ev":"GameStateChanged","new":"Playing","old":"Prepare"})");
    EXPECT_EQ(lines[1], R"({"f":0,"t":0.000000,"ev":"ScoreUpdated","value":30})");
    EXPECT_EQ(lines[2], R"({"f":0,"t":0.000000,"ev":"Pref","key":"HIGHSCORE","value":30})");
}

TEST(TraceWriterTest, AnUnwritableFileIsAClearError) {
    test::GameWorld w;
    TraceWriter trace;
    std::string error;
    EXPECT_FALSE(trace.Open(w.dir.File("no/such/folder/run.jsonl"), *w, error));
    EXPECT_NE(error.find("run.jsonl"), std::string::npos);
    EXPECT_FALSE(Trace::Enabled(*w));
}

}  // namespace
}  // namespace beadline
