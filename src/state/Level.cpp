/*
 * Gives a level its unlock check and purchase, both keyed by the name that Awake must first bring
 * to upper case.
 */
#include "state/Level.h"

#include "engine/scene/World.h"
#include "state/ItemUnlock.h"

namespace beadline {

void Level::Awake() {
    levelName = ItemUnlock::ToUpperAscii(levelName);
}

bool Level::IsUnlocked() const {
    return ItemUnlock::IsUnlocked(world().prefs(), levelName, isFree);
}

bool Level::Unlock(bool isDefault) {
    return ItemUnlock::Unlock(world().prefs(), levelName, price, isFree, isDefault);
}

}  // namespace beadline
