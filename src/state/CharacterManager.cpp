#include "state/CharacterManager.h"

#include "base/Singleton.h"
#include "engine/scene/World.h"

namespace beadline {

void CharacterManager::Awake() {
    if (!KeepFirstInstance(this, instance_)) return;
}

void CharacterManager::OnDestroy() {
    ReleaseInstance(this, instance_);
}

int CharacterManager::CurrentCharacterIndex() const {
    return world().prefs().GetInt(CURRENT_CHARACTER_KEY, 0);
}

void CharacterManager::SetCurrentCharacterIndex(int index) {
    world().prefs().SetInt(CURRENT_CHARACTER_KEY, index);
    world().prefs().Save();
}

}  // namespace beadline
