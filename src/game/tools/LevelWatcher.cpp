/*
 * Swaps an edited level into a running game. BeginFrame polls the file's time and hands a change
 * to Reload, which first builds a checked template and touches LevelManager only once that has
 * worked. The game state then decides whether the play field is rebuilt at once or the active
 * scene is loaded again.
 */
#include "game/tools/LevelWatcher.h"

#include "engine/log/Log.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/LevelManager.h"

namespace beadline {

LevelWatcher::LevelWatcher(std::string file, LevelLimits limits)
    : file_(std::move(file)), limits_(limits) {
    std::error_code ec;
    // When the file cannot be read this is the smallest time there is, so its later appearance
    // counts as a change.
    seen_ = std::filesystem::last_write_time(file_, ec);
}

void LevelWatcher::BeginFrame(engine::World& world) {
    double now = world.time().realtimeSinceStartup();
    if (now < nextLook_) return;
    nextLook_ = now + 0.5;
    std::error_code ec;
    auto stamp = std::filesystem::last_write_time(file_, ec);
    if (ec || stamp == seen_) return;
    // Noted before Reload, so a faulty save is reported once and not again at every look.
    seen_ = stamp;
    Reload(world);
}

bool LevelWatcher::Reload(engine::World& world) {
    std::vector<std::string> errors;
    engine::GameObject* fresh = LevelData::LoadTemplate(world, file_, limits_, 0, errors);
    if (!fresh) {
        for (const auto& e : errors)
            engine::Log::Warning(e);
        engine::Log::Warning("the level " + file_ + " has faults; the last good one stays");
        return false;
    }
    LevelManager* levels = LevelManager::Instance();
    if (!levels || levels->levelTests.empty()) {
        world.DestroyImmediate(fresh);
        return false;
    }
    // The template has to outlive the scene load further down.
    world.DontDestroyOnLoad(fresh);
    if (engine::GameObject* old = levels->levelTests[0].level.get()) world.Destroy(old);
    levels->levelTests[0].level = fresh;
    if (!levels->Levels.empty()) levels->Levels[0] = fresh;
    ++reloads_;
    engine::Log::Message("the level " + file_ + " changed; play field rebuilt");
    // On the start screen the play field is rebuilt in place; a run in progress starts over
    // on the new level.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GameState() == GameState::Prepare) {
        if (PlayerController* pc = gm->playerController.get()) pc->instantiateNewLevel(0);
    } else {
        world.LoadScene(world.activeSceneName());
    }
    return true;
}

}  // namespace beadline
