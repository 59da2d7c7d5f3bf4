#pragma once
// Shared fixture pieces for game tests: a world with a throw-away preference store and a
// clean slate for the process-wide events and singletons.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Trace.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"

namespace beadline::test {

// A temporary folder removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("beadline-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                 info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A world whose preference store lives in a temporary folder, so tests can reopen it.
struct GameWorld {
    TempDir dir;
    std::unique_ptr<engine::World> world;
    explicit GameWorld(int fps = 30) { Open(fps); }
    void Open(int fps = 30) {
        world.reset();
        world = std::make_unique<engine::World>(engine::ClockMode::Virtual, 1);
        world->time().SetTargetFrameRate(fps);
        world->SetPrefs(engine::PrefsStore::Open(dir.File("prefs.sqlite")));
    }
    engine::World& operator*() { return *world; }
    engine::World* operator->() { return world.get(); }
    // Steps until game time reaches `seconds` more.
    void RunSeconds(double seconds) {
        double end = world->time().now() + seconds;
        while (world->time().now() < end - 1e-9)
            world->Step();
    }
};

// What the game keeps per process by its own design (the game manager's restart flag and game
// count), back to how a fresh process starts. The static events need no reset: entries of
// destroyed owners are dropped.
inline void ResetProcessState() {
    GameManager::isRestart = false;
    GameManager::SetGameCount(0);
}

// One line of the game's trace as a test sees it.
struct TraceLine {
    uint64_t frame = 0;
    double time = 0;
    std::string ev;
    Trace::Fields fields;
};

// Records the game's trace while it lives; frame and time come from the world `world` gives,
// when given (a getter, since a test may reopen its world).
class TraceCapture {
  public:
    explicit TraceCapture(std::function<const engine::World*()> world = nullptr) {
        Trace::SetSink(
            [this, world = std::move(world)](std::string_view ev, const Trace::Fields& f) {
                TraceLine line;
                if (const engine::World* w = world ? world() : nullptr) {
                    line.frame = w->time().frameCount();
                    line.time = w->time().now();
                }
                line.ev = std::string(ev);
                line.fields = f;
                lines.push_back(std::move(line));
            });
    }
    ~TraceCapture() { Trace::SetSink(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // How many lines have this event name.
    int Count(std::string_view ev) const {
        int n = 0;
        for (const TraceLine& l : lines)
            n += l.ev == ev;
        return n;
    }

    std::vector<TraceLine> lines;
};

}  // namespace beadline::test
