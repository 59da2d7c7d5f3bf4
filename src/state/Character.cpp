/*
 * Ties a character's unlock state to its upper-cased name: Awake rewrites the name, and the check
 * and the purchase hand it to ItemUnlock.
 */
#include "state/Character.h"

#include "engine/scene/World.h"
#include "state/ItemUnlock.h"

namespace beadline {

void Character::Awake() {
    characterName = ItemUnlock::ToUpperAscii(characterName);
}

bool Character::IsUnlocked() const {
    return ItemUnlock::IsUnlocked(world().prefs(), characterName, isFree);
}

bool Character::Unlock(bool isDefault) {
    return ItemUnlock::Unlock(world().prefs(), characterName, price, isFree, isDefault);
}

}  // namespace beadline
