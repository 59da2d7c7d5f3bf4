#pragma once
// A game world with the scripted services layer plugged into its frame loop, for tests of the
// components that talk to the layer (ads, rating, leaderboard, achievements, sharing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "../GameTestSupport.h"
#include "engine/scene/GameObject.h"
#include "play/GameManager.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"

namespace beadline::test {

// Usable on its own where a test builds one world per case (one at a time: they share the
// test's temporary folder).
struct ScriptedWorld {
    GameWorld w;
    services::ScriptedServices* scripted = nullptr;

    ScriptedWorld() {
        engine::World* world = w.world.get();
        auto s = std::make_unique<services::ScriptedServices>(
            [world] { return world->time().realtimeSinceStartup(); });
        scripted = s.get();
        w->AddSystem<services::ServicesSystem>(std::move(s));
    }

    // A fresh object carrying one component.
    template <class T>
    T* Add(const std::string& name) {
        return w->CreateGameObject(name)->AddComponent<T>();
    }
    static void RaiseState(GameState newState, GameState oldState) {
        GameManager::GameStateChanged.Raise(newState, oldState);
    }
    // One finished run: Playing, then GameOver.
    static void PlayOneRun() {
        RaiseState(GameState::Playing, GameState::Prepare);
        RaiseState(GameState::GameOver, GameState::Playing);
    }
};

struct ServicesWorld : ::testing::Test, ScriptedWorld {};

// Sets the process's time zone for the guard's lifetime (POSIX TZ text such as "CET-1").
class TimeZoneGuard {
  public:
    explicit TimeZoneGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        Set(tz);
    }
    ~TimeZoneGuard() {
        if (previous_)
            Set(previous_->c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
    }
    static void Set(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

  private:
    std::optional<std::string> previous_;
};

}  // namespace beadline::test
