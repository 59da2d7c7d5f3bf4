#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "game/CommandLine.h"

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

    engine::World world(engine::ClockMode::Virtual, cl.seed);
    world.time().SetTargetFrameRate(30);
    std::string folder = engine::PrefsStore::DataFolder(cl.dataDir);
    world.SetPrefs(engine::PrefsStore::Open(folder + "/" + engine::PrefsStore::kFileName));
    world.RegisterScene("Game", [](engine::World& w) { w.CreateGameObject("Main Camera"); });
    world.LoadSceneNow("Game");

    double seconds = cl.seconds ? *cl.seconds : 10.0;
    auto start = std::chrono::steady_clock::now();
    if (cl.frames) {
        world.RunFrames(*cl.frames);
    } else {
        // Frame 0 is at time 0: run until the clock reaches the asked time.
        do {
            world.Step();
        } while (world.time().now() < seconds - 1e-9 && !world.quitRequested());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double game = world.time().now();
    std::printf("summary frames=%llu game_seconds=%.3f wall_seconds=%.3f speed=%.1fx\n",
                static_cast<unsigned long long>(world.time().frameCount() + 1), game, wall,
                wall > 0 ? game / wall : 0.0);
    return 0;
}
