/*
 * Records the input a running world takes, saves it, loads it and plays it into a second world,
 * where the same events must land on the same frames. A Recording attached to an Input notes
 * events as the frames run, Save and Load carry them through a file with the seed and the
 * settings, and ScheduleOn hands them to another Input. Attaching and scheduling both come before
 * the frames they concern. Broken files must be refused with a message that names the fault.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../GameTestSupport.h"
#include "game/tools/Recording.h"

namespace beadline {
namespace {

TEST(RecordingTest, WhatTheInputTookIsScheduledAgainOnTheSameFrames) {
    test::GameWorld w;
    auto* input = w->AddSystem<engine::Input>();
    Recording rec;
    rec.seed = 77;
    rec.sets = {"GameManager.speedUp=2"};
    rec.Attach(*input);
    // The coordinates are exact in binary, so they can be compared with plain equality after the
    // trip through the file.
    input->Schedule(2, engine::PointerAction::Press, {100.25f, 200.5f});
    input->Schedule(3, engine::PointerAction::Move, {110.125f, 210.0f});
    input->Schedule(5, engine::PointerAction::Release, {110.125f, 210.0f});
    input->ScheduleBack(6);
    input->ScheduleAlt(6);
    w->RunFrames(7);
    // Called away twice within a frame: one pause, recorded on its frame.
    w->app().RequestPause();
    w->app().RequestPause();
    // Frames count from 0: the first seven were 0 to 6, so this one is frame 7 and the pause
    // becomes the sixth event.
    w->RunFrames(1);
    ASSERT_EQ(rec.events.size(), 6u);
    EXPECT_EQ(rec.events[5].action, engine::PointerAction::Pause);
    EXPECT_EQ(rec.events[5].frame, 7u);
    std::string error;
    ASSERT_TRUE(rec.Save(w.dir.File("run.rec"), error)) << error;

    Recording back;
    ASSERT_TRUE(Recording::Load(w.dir.File("run.rec"), back, error)) << error;
    EXPECT_EQ(back.seed, 77u);
    EXPECT_EQ(back.sets, rec.sets);
    ASSERT_EQ(back.events.size(), rec.events.size());
    for (size_t i = 0; i < rec.events.size(); ++i) {
        EXPECT_EQ(back.events[i].frame, rec.events[i].frame);
        EXPECT_EQ(back.events[i].action, rec.events[i].action);
        EXPECT_EQ(back.events[i].x, rec.events[i].x);
        EXPECT_EQ(back.events[i].y, rec.events[i].y);
    }

    // Played into a fresh world, the events land on their frames.
    test::GameWorld w2;
    auto* input2 = w2->AddSystem<engine::Input>();
    back.ScheduleOn(*input2);
    Recording again;
    again.Attach(*input2);
    // Eight frames run 0 to 7. One fewer would stop before the recorded pause.
    w2->RunFrames(8);
    ASSERT_EQ(again.events.size(), 6u);
    EXPECT_EQ(again.events[0].frame, 2u);
    EXPECT_EQ(again.events[3].action, engine::PointerAction::Back);
    EXPECT_EQ(again.events[4].action, engine::PointerAction::Alt);
    EXPECT_EQ(again.events[5].frame, 7u);
    EXPECT_EQ(w2->app().pauseRequests(), 1u) << "the replay asks the game to pause";
}

// Each text fails at a different stage: parsing, a missing key, an unknown action, and an event
// with three entries where four are needed. The last message gives the event's index.
TEST(RecordingTest, ABrokenFileIsRefusedWithTheReason) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"not json", "not a recording"},
        {R"({"events":[]})", "seed"},
        {R"({"seed":1})", "events"},
        {R"({"seed":1,"events":[[1,"jump",0,0]]})", "unknown action 'jump'"},
        {R"({"seed":1,"events":[[1,"press",0]]})", "events[0]"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.File("bad.rec")) << c.text;
        Recording r;
        std::string error;
        EXPECT_FALSE(Recording::Load(dir.File("bad.rec"), r, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace beadline
