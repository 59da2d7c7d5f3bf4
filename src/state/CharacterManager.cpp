/*
 * Reads and writes the chosen character's index in the preference store; an absent choice reads as
 * 0, and an index is stored unchecked.
 */
#include "state/CharacterManager.h"

#include "base/Singleton.h"
#include "engine/scene/World.h"

namespace beadline {

int CharacterManager::CurrentCharacterIndex() const {
    return world().prefs().GetInt(CURRENT_CHARACTER_KEY, 0);
}

void CharacterManager::SetCurrentCharacterIndex(int index) {
    world().prefs().SetInt(CURRENT_CHARACTER_KEY, index);
    world().prefs().Save();
}

}  // namespace beadline
