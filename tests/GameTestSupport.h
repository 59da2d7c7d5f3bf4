#pragma once
// Shared fixture pieces for game tests: a world with a throw-away preference store and a
// clean slate for the process-wide events and singletons.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"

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

}  // namespace beadline::test
