// Every request to and answer from the services layer is a "Service" line of the game's trace,
// and no line carries a credential.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "base/Trace.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"

using namespace beadline;

namespace {

TEST(ServiceTrace, RequestsAndAnswersReachTheGameTraceWithoutCredentials) {
    // Declared outside the block so that the copied text outlives the world and its capture, which
    // are both destroyed at the closing brace.
    std::vector<std::string> lines;
    {
        engine::World world;
        test::TraceCapture capture(world);
        world.AddSystem<services::ServicesSystem>(std::make_unique<services::ScriptedServices>());
        services::MobileServices* s = services::ServicesSystem::Find(world);
        s->ShowBannerAd(services::BannerAdPosition::Top);
        s->UploadToGiphy("channel-user-77", "api-KEY-secret-99", {"clip.gif", "", "beadline", ""},
                         {});
        world.Step();
        for (const test::TraceLine& l : capture.lines)
            lines.push_back(l.ev + " " + l.fields.dump());
    }
    // ASSERT stops the test here, because the indexing below would read past the end of a shorter
    // vector. Two requests and at least one answer make three.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"(Service {"call":"ShowBannerAd","position":"Top"})");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with this prefix.
    EXPECT_EQ(lines[1].rfind(R"(Service {"call":"UploadToGiphy",)", 0), 0u) << lines[1];
    bool answered = false;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("Service ", 0), 0u) << l;
        EXPECT_EQ(l.find("api-KEY-secret-99"), std::string::npos) << l;
        EXPECT_EQ(l.find("channel-user-77"), std::string::npos) << l;
        // The answer may stand on any line, so the flag gathers over the whole loop.
        answered |= l.find("\"call\":\"GiphyUploadCompleted\"") != std::string::npos;
    }
    EXPECT_TRUE(answered);
}

}  // namespace
