#pragma once
// Shared fixture pieces for game tests: a world with a throw-away preference store and a
// clean slate for the process-wide events and singletons.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// Records one world's trace while it lives, each line stamped with that world's frame and
// game time. Other worlds of the process keep their own traces. It must not outlive the world.
class TraceCapture {
  public:
    explicit TraceCapture(engine::World& world) : world_(world) {
        Trace::SetSink(world, [this](std::string_view ev, const Trace::Fields& f) {
            lines.push_back({world_.time().frameCount(), world_.time().now(), std::string(ev), f});
        });
    }
    ~TraceCapture() { Trace::SetSink(world_, nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // How many lines have this event name.
    int Count(std::string_view ev) const {
        int n = 0;
        for (const TraceLine& l : lines)
            n += l.ev == ev;
        return n;
    }
    // The last line of this event, or null.
    const TraceLine* Last(std::string_view ev) const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->ev == ev) return &*it;
        return nullptr;
    }
    // The frames and the game times at which this event was traced, in order.
    std::vector<uint64_t> Frames(std::string_view ev) const {
        std::vector<uint64_t> out;
        for (const TraceLine& l : lines)
            if (l.ev == ev) out.push_back(l.frame);
        return out;
    }
    std::vector<double> Times(std::string_view ev) const {
        std::vector<double> out;
        for (const TraceLine& l : lines)
            if (l.ev == ev) out.push_back(l.time);
        return out;
    }
    // Every event name, in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const TraceLine& l : lines)
            out.push_back(l.ev);
        return out;
    }

    std::vector<TraceLine> lines;

  private:
    engine::World& world_;
};

}  // namespace beadline::test
