/*
 * Turns the command line into one run of the game and reports how it ended. Arguments are parsed
 * first, so help, version and bad input finish before the engine loop is made. The world is then
 * built with the loop's clock mode, given its preferences and two scenes, and one scene is loaded
 * before the loop runs. The exit code is 2 for bad arguments, 1 for a loop that can't start or a
 * screenshot that wasn't written, and 0 otherwise.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/AppLoop.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "game/CommandLine.h"
#include "game/Demo.h"

using namespace beadline;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    if (!CommandLine::Parse(args, cl, error)) {
        std::fprintf(stderr, "beadline: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("beadline %s\n", engine::App::Version());
        return 0;
    }

    engine::AppLoop::Options options;
    options.headless = cl.headless;
    options.assetRoot = cl.assetsDir;
    std::string notice;
    auto loop = engine::AppLoop::Create(options, notice, error);
    if (!loop) {
        std::fprintf(stderr, "beadline: %s\n", error.c_str());
        return 1;
    }
    // A windowed run on a machine without a screen shows what it can: the headless demo,
    // with a screenshot and a summary.
    bool fellBack = !cl.headless && loop->headless();
    if (fellBack) std::fprintf(stderr, "beadline: %s\n", notice.c_str());

    engine::World world(loop->clockMode(), cl.seed);
    world.time().SetTargetFrameRate(30);
    std::string folder = engine::PrefsStore::DataFolder(cl.dataDir);
    world.SetPrefs(engine::PrefsStore::Open(folder + "/" + engine::PrefsStore::kFileName));
    loop->Attach(world);
    world.RegisterScene("Game", [](engine::World& w) {
        engine::GameObject* cam = w.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform->SetPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>();
    });
    world.RegisterScene(kDemoSceneName, BuildDemoScene);
    // The || is evaluated before the ?:, so either a demo request or the fallback picks the demo
    // scene; otherwise "Game", registered above, is loaded.
    world.LoadSceneNow(cl.demo || fellBack ? kDemoSceneName : "Game");

    engine::AppLoop::Stop stop;
    stop.frames = cl.frames;
    stop.seconds = cl.seconds;
    stop.screenshotPath = cl.screenshot;
    stop.screenshotAt = cl.screenshotAt.value_or(0.0);
    // A path given on the command line is kept along with its own time, 0.0 if none was given. The
    // default picture is taken at 2.0 instead.
    if (fellBack && stop.screenshotPath.empty()) {
        stop.screenshotPath = folder + "/headless-demo.png";
        stop.screenshotAt = 2.0;
    }
    // A headless run has no window to close: it ends after 10 s of game time by default.
    if (loop->headless() && !stop.frames && !stop.seconds) stop.seconds = 10.0;

    engine::AppLoop::Result r = loop->Run(world, stop);
    // The speed is game time over wall time: 10 s of game in 0.5 s gives 20.0x. A wall time of
    // zero prints 0.0x rather than dividing by it.
    std::printf("summary frames=%llu game_seconds=%.3f wall_seconds=%.3f speed=%.1fx\n",
                static_cast<unsigned long long>(r.frames), r.gameSeconds, r.wallSeconds,
                r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0.0);
    if (!stop.screenshotPath.empty()) {
        if (!r.screenshotWritten) {
            std::fprintf(stderr, "beadline: the screenshot %s was not written\n",
                         stop.screenshotPath.c_str());
            return 1;
        }
        std::fprintf(stderr, "beadline: screenshot written to %s\n", stop.screenshotPath.c_str());
    }
    return 0;
}
