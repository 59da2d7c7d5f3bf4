/*
 * Keeps the current level as a preference: 0 until one is stored, and saved at once on change.
 */
#include "state/LevelManager.h"

#include "base/Singleton.h"
#include "engine/scene/World.h"

namespace beadline {

int LevelManager::CurrentLevelIndex() const {
    return world().prefs().GetInt(CURRENT_Level_KEY, 0);
}

void LevelManager::SetCurrentLevelIndex(int index) {
    world().prefs().SetInt(CURRENT_Level_KEY, index);
    world().prefs().Save();
}

}  // namespace beadline
