/*
 * Resolves each play option from the player's stored choice, falling back to the game-data default
 * while there is none.
 */
#include "state/PlayOptions.h"

#include "engine/scene/World.h"

namespace beadline {

bool PlayOptions::Read(const std::string& key, bool fallback) const {
    // Like the sound switches: only a stored 0 is off, any other stored value is on.
    if (!world().prefs().HasKey(key)) return fallback;
    // The key exists here, so a stored 0 wins even over a default of true.
    return world().prefs().GetInt(key, fallback ? 1 : 0) != 0;
}

bool PlayOptions::IsSwapOn() const {
    return Read(SWAP_PREF_KEY, swapBalls);
}

void PlayOptions::SetSwapOn(bool isOn) {
    world().prefs().SetInt(SWAP_PREF_KEY, isOn ? 1 : 0);
}

bool PlayOptions::IsFairColorsOn() const {
    return Read(FAIR_COLORS_PREF_KEY, fairColors);
}

void PlayOptions::SetFairColorsOn(bool isOn) {
    world().prefs().SetInt(FAIR_COLORS_PREF_KEY, isOn ? 1 : 0);
}

bool PlayOptions::HintShown() const {
    return world().prefs().GetInt(HINT_SHOWN_KEY, 0) != 0;
}

void PlayOptions::MarkHintShown() {
    // Writes only the first time; later calls leave the store untouched.
    if (!HintShown()) world().prefs().SetInt(HINT_SHOWN_KEY, 1);
}

}  // namespace beadline
