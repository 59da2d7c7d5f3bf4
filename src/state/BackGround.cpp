/*
 * Upper-cases the background's name on waking, and that name is then the preference key under
 * which ItemUnlock looks up and stores its unlock.
 */
#include "state/BackGround.h"

#include "engine/scene/World.h"
#include "state/ItemUnlock.h"

namespace beadline {

void BackGround::Awake() {
    backGroundName = ItemUnlock::ToUpperAscii(backGroundName);
}

bool BackGround::IsUnlocked() const {
    return ItemUnlock::IsUnlocked(world().prefs(), backGroundName, isFree);
}

bool BackGround::Unlock(bool isDefault) {
    return ItemUnlock::Unlock(world().prefs(), backGroundName, price, isFree, isDefault);
}

}  // namespace beadline
