#pragma once
#include <string>
#include <vector>

#include "engine/app/DateTime.h"
#include "engine/time/Routine.h"

namespace engine {
class World;
class PrefsStore;
class Random;
}  // namespace engine

namespace beadline {

// Small shared operations of the screens and services. Stateless; the engine's services are
// passed in.
struct Utilities {
    static void ButtonClickSound();
    static void RateApp(engine::World& world);
    static void ShowMoreGames(engine::World& world);
    static void OpenFacebookPage(engine::World& world);
    static void OpenTwitterPage(engine::World& world);
    static void ContactUs(engine::World& world);
    // Form-style escaping (letters, digits and "-_.*" kept, upper-case hex), then every "+"
    // (a former space) becomes "%20".
    static std::string EscapeURL(const std::string& url);
    static void GoToScene(engine::World& world, const std::string& sceneName);
    static std::vector<int> GenerateShuffleIndices(engine::Random& random, int length);
    static engine::Routine CRWaitForRealSeconds(float time);
    // Stores a date-time as the decimal text of its packed form, then saves the store.
    static void StoreTime(engine::PrefsStore& prefs, const std::string& ppkey,
                          engine::DateTime time);
    // Reads it back; an absent, empty or unreadable text gives the default.
    static engine::DateTime GetTime(const engine::PrefsStore& prefs, const std::string& ppkey,
                                    engine::DateTime defaultTime);
};

}  // namespace beadline
