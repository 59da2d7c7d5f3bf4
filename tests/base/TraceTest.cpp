// The trace belongs to its world: two worlds of one process (tests side by side, a tool
// beside the game) never see each other's lines, and a world closing never reaches a trace
// it has already torn down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "base/Trace.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"

namespace beadline {
namespace {

TEST(TraceTest, EachWorldKeepsItsOwnTrace) {
    engine::World a, b, silent;
    test::TraceCapture inA(a);
    test::TraceCapture inB(b);
    b.Step();
    b.Step();

    Trace::Emit(a, "Die");
    Trace::EmitWith(b, "Bomb", [] { return Trace::Fields{{"colliders", 2}}; });
    bool made = false;
    Trace::EmitWith(silent, "Bomb", [&] {
        made = true;
        return Trace::Fields::object();
    });

    ASSERT_EQ(inA.lines.size(), 1u);
    EXPECT_EQ(inA.lines[0].ev, "Die");
    ASSERT_EQ(inB.lines.size(), 1u);
    EXPECT_EQ(inB.lines[0].ev, "Bomb");
    EXPECT_EQ(inB.lines[0].fields.dump(), R"({"colliders":2})");
    // Each line is stamped by its own world's clock.
    EXPECT_EQ(inB.lines[0].frame, b.time().frameCount());
    EXPECT_NE(inB.lines[0].frame, inA.lines[0].frame);
    // A world without a sink never builds the fields.
    EXPECT_FALSE(made);
    EXPECT_FALSE(Trace::Enabled(silent));
}

TEST(TraceTest, TheServicesOfAWorldReportToThatWorldOnly) {
    engine::World a, b;
    test::TraceCapture inA(a);
    a.AddSystem<services::ServicesSystem>(std::make_unique<services::ScriptedServices>());
    b.AddSystem<services::ServicesSystem>(std::make_unique<services::ScriptedServices>());
    services::ServicesSystem::Find(b)->RequestRating();
    EXPECT_EQ(inA.Count("Service"), 0);
    services::ServicesSystem::Find(a)->RequestRating();
    EXPECT_GE(inA.Count("Service"), 1);
}

TEST(TraceTest, ASystemReportingWhileTheWorldClosesFindsTheTraceGone) {
    // The trace is added before the services, so it is torn down first; the services then
    // report their shut-down on the way out, which must find no trace rather than freed memory.
    auto lines = std::make_shared<std::vector<std::string>>();
    {
        engine::World world;
        Trace::SetSink(world, [lines](std::string_view ev, const Trace::Fields&) {
            lines->push_back(std::string(ev));
        });
        world.AddSystem<services::ServicesSystem>(std::make_unique<services::ScriptedServices>());
    }
    EXPECT_TRUE(lines->empty());
}

}  // namespace
}  // namespace beadline
