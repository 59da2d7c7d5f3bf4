// The app loop as a platform drives it: Start hands the run's end to a callback that owns
// the run, and what the loop measures of its frames.
#include <gtest/gtest.h>

#include "../PresentTestKit.h"

namespace beadline {
namespace {

using namespace engine;

// The browser's page calls the callback from its last frame and the callback frees the run;
// the loop must not touch itself after the call (the sanitizer build sees it if it does).
TEST(AppLoopStart, EndsOnceThroughTheCallbackWhichMayFreeTheRun) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    AppLoop::Stop stop;
    stop.frames = 5;
    stop.measureFrom = 2.0 / 30.0;  // the frames at 2/30, 3/30 and 4/30 s
    int calls = 0;
    AppLoop::Result seen;
    frame.loop->Start(*frame.world, stop, [&](const AppLoop::Result& r) {
        ++calls;
        seen = r;
        frame.world.reset();
        frame.loop.reset();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(frame.loop);
    EXPECT_EQ(seen.frames, 5u);
    // The world's steps are part of the wall time, never more.
    EXPECT_GT(seen.stepSeconds, 0.0);
    EXPECT_LE(seen.stepSeconds, seen.wallSeconds);
    EXPECT_EQ(seen.measuredFrames, 3u);
    EXPECT_GT(seen.stepMedianSeconds, 0.0);
    EXPECT_LE(seen.stepMedianSeconds, seen.stepSeconds);
}

}  // namespace
}  // namespace beadline
