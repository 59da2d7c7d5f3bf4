// Routines and delayed calls against the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// Drives routines and delayed calls by stepping a World by hand and comparing a log of what ran
// and when. Runner supplies small coroutines that record a mark at each stage, and each mark
// carries the frame number, so one list comparison checks both order and timing. StartRoutine runs
// a routine up to its first wait before returning; later stages run inside World::Step. The first
// Step is frame 0, which is why marks made before it and during it both end in @0.
struct Runner : Component {
    std::vector<std::string> log;
    RoutineHandle handle;
    void Mark(const std::string& s) {
        log.push_back(s + "@" + std::to_string(time().frameCount()));
    }

    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Mark("f" + std::to_string(i));
            co_await WaitNextFrame();
        }
        Mark("done");
    }
    Routine Seconds(double s) {
        Mark("before");
        co_await WaitSeconds(s);
        Mark("after");
    }
    Routine EndOfFrame() {
        co_await WaitEndOfFrame();
        Mark("eof");
    }
    Routine Child() {
        Mark("child-start");
        co_await WaitNextFrame();
        Mark("child-end");
    }
    Routine Parent() {
        Mark("parent-start");
        // The child's first step runs at once, in the parent's frame, and the parent goes on in
        // the frame in which the child ends.
        co_await Child();
        Mark("parent-end");
    }
    Routine StopsItself() {
        Mark("a");
        StopAllRoutines();
        Mark("b");  // the current step finishes
        co_await WaitNextFrame();
        Mark("never");
    }
    // A routine that starts its successor from inside the routine pass (as a spawn chain does).
    Routine Chain(int left) {
        Mark("chain" + std::to_string(left));
        co_await WaitNextFrame();
        // The successor logs its first mark in this same frame, then waits, so the chain moves one
        // link a frame.
        if (left > 0) StartRoutine(Chain(left - 1));
    }
    void Ping() { Mark("ping"); }
};

struct RoutineTest : ::testing::Test {
    World world;  // 60 frames per second on the virtual clock
    Runner* r = world.CreateGameObject("runner")->AddComponent<Runner>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNextFrameMeansLater) {
    r->StartRoutine(r->Frames(2));
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0@0"}));
    world.Step();  // frame 0: the wait was registered in frame 0, so no resume
    world.Step();
    world.Step();
    // Two waits cost two frames: f0 before any step, f1 in frame 1, done in frame 2.
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0@0", "f1@1", "done@2"}));
    EXPECT_EQ(r->runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, TimedWaitFiresOnFirstFrameAtOrPastDue) {
    world.Step();                       // frame 0, t = 0
    r->StartRoutine(r->Seconds(0.05));  // due at 0.05; frames are 1/60 s
    for (int i = 0; i < 5; ++i)
        world.Step();
    // Frame 3 is at t = 0.05 exactly.
    EXPECT_EQ(r->log, (std::vector<std::string>{"before@0", "after@3"}));
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
    world.Step();
    r->StartRoutine(r->EndOfFrame());
    world.Step();
    // Started after frame 0 was over, so the next end of frame is that of frame 1.
    EXPECT_EQ(r->log, (std::vector<std::string>{"eof@1"}));
}

TEST_F(RoutineTest, ChildRoutineIsAwaited) {
    r->StartRoutine(r->Parent());
    world.Step();
    world.Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@1",
                                                "parent-end@1"}));
}

TEST_F(RoutineTest, StopFromInsideFinishesCurrentStep) {
    r->StartRoutine(r->StopsItself());
    world.Step();
    world.Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"a@0", "b@0"}));
    // A stopped routine is no longer counted, although its current step was allowed to finish.
    EXPECT_EQ(r->runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, SuccessorStartedInRoutinePassRunsFirstStepAtOnceThenWaits) {
    r->StartRoutine(r->Chain(2));
    for (int i = 0; i < 4; ++i)
        world.Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"chain2@0", "chain1@1", "chain0@2"}));
}

TEST_F(RoutineTest, DeactivationAndDestroyEndRoutinesButNotDelayedCalls) {
    r->StartRoutine(r->Frames(10));
    // Due at 0.03 s: frame 1 is at about 0.017 and frame 2 at about 0.033, so the call comes in
    // frame 2.
    r->Invoke(&Runner::Ping, 0.03);
    world.Step();
    r->gameObject->SetActive(false);
    EXPECT_EQ(r->runningRoutineCount(), 0u);
    for (int i = 0; i < 3; ++i)
        world.Step();
    // Deactivation came before f1 could run, yet the ping still arrived while the object was
    // inactive.
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0@0", "ping@2"}));

    // Disabling only the component keeps its routines.
    r->gameObject->SetActive(true);
    r->StartRoutine(r->Frames(10));
    r->SetEnabled(false);
    EXPECT_EQ(r->runningRoutineCount(), 1u);

    r->Invoke(&Runner::Ping, 0.5);
    // From here r points to a destroyed component and must not be used. The 40 steps cover about
    // 0.67 s, past the 0.5 s at which the ping was due.
    world.DestroyImmediate(r->gameObject);
    for (int i = 0; i < 40; ++i)
        world.Step();  // neither resumed nor called on a dead owner
}

TEST_F(RoutineTest, StopOneByHandleAndCancelInvoke) {
    RoutineHandle a = r->StartRoutine(r->Frames(5));
    RoutineHandle b = r->StartRoutine(r->Frames(5));
    r->StopRoutine(a);
    EXPECT_FALSE(r->IsRoutineRunning(a));
    EXPECT_TRUE(r->IsRoutineRunning(b));
    r->Invoke(&Runner::Ping, 0.0);
    EXPECT_TRUE(r->IsInvoking(&Runner::Ping));
    // Cancelled before any step, while the call is still pending.
    r->CancelInvoke(&Runner::Ping);
    world.Step();
    world.Step();
    EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "ping@1"), 0);
}

// The owner's list of the routines it runs, as routines leave it from any place: the ones
// left are still found by handle, counted, and stopped all at once; a routine started after
// that is listed alone.
TEST_F(RoutineTest, AnOwnersRoutinesStayListedAsOthersLeaveFromAnyPlace) {
    const std::vector<std::vector<int>> stops = {{0}, {1}, {3}, {0, 3}, {1, 2}, {3, 2, 1, 0}};
    for (const std::vector<int>& stop : stops) {
        std::vector<RoutineHandle> handles;
        for (int i = 0; i < 4; ++i)
            handles.push_back(r->StartRoutine(r->Frames(100)));
        for (int i : stop)
            r->StopRoutine(handles[static_cast<size_t>(i)]);
        for (int i = 0; i < 4; ++i) {
            const bool stopped = std::count(stop.begin(), stop.end(), i) > 0;
            EXPECT_EQ(r->IsRoutineRunning(handles[static_cast<size_t>(i)]), !stopped) << i;
        }
        EXPECT_EQ(r->runningRoutineCount(), 4 - stop.size());
        world.Step();
        r->StopAllRoutines();
        EXPECT_EQ(r->runningRoutineCount(), 0u);
        for (RoutineHandle h : handles)
            EXPECT_FALSE(r->IsRoutineRunning(h));
        RoutineHandle next = r->StartRoutine(r->Frames(1));
        EXPECT_TRUE(r->IsRoutineRunning(next));
        EXPECT_EQ(r->runningRoutineCount(), 1u);
        world.Step();
        world.Step();
        EXPECT_EQ(r->runningRoutineCount(), 0u);  // it ended by itself
    }
}

// Delayed calls due in the same pass run by due time, and those due at one and the same time
// in the order they were asked for.
TEST(DelayedCallTest, CallsDueTogetherRunByTimeThenInTheOrderMade) {
    struct Caller : Component {
        std::string order;
        void A() { order += 'a'; }
        void B() { order += 'b'; }
        void C() { order += 'c'; }
        void D() { order += 'd'; }
    };
    World world;
    Caller* c = world.CreateGameObject("caller")->AddComponent<Caller>();
    c->Invoke(&Caller::A, 0.01);
    c->Invoke(&Caller::B, 0.0);
    c->Invoke(&Caller::C, 0.01);
    c->Invoke(&Caller::D, 0.0);
    world.Step();  // one frame is longer than every delay
    world.Step();
    EXPECT_EQ(c->order, "bdac");
}

TEST(TimeTest, VirtualClockIsExactAndFixedStepsCatchUp) {
    World world;
    world.time().SetTargetFrameRate(30);
    world.time().SetFixedDeltaTime(1.0f / 120.0f);
    for (int i = 0; i < 3001; ++i)
        world.Step();
    // The first step is frame 0 at time 0, so 3001 steps end at 3000 / 30 = 100 s. The comparison
    // is exact, so adding up rounded frame times would not pass.
    EXPECT_EQ(world.time().now(), 3000.0 / 30.0);
    // Four physics steps per 1/30 s frame, none lost to rounding over 100 s.
    EXPECT_NEAR(static_cast<double>(world.time().fixedStepCount()), 12000.0, 1.0);
    world.time().SetTimeScale(0.0f);
    double t = world.time().now();
    world.Step();
    // With a time scale of 0 frames still step, but the clock stands still.
    EXPECT_EQ(world.time().now(), t);
}

}  // namespace
