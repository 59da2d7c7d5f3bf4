#pragma once
#include <string>

#include "base/Singleton.h"

namespace beadline {

// The player's play options and what the game remembers of a new player. Each option is off
// unless the player turns it on in Settings; the game data may give another default, which
// holds until the player chooses. Choices are kept in the preference store, so they outlive
// restarts and the application.
class PlayOptions : public SingleInstance<PlayOptions> {
  public:
    static inline const std::string SWAP_PREF_KEY = "SwapPreference";
    static inline const std::string FAIR_COLORS_PREF_KEY = "FairColorsPreference";
    // Set once the player has fired a first shot: the hint over the shooter is not shown again.
    static inline const std::string HINT_SHOWN_KEY = "FirstShotHintShown";

    // --- game-data defaults (used while the store holds no choice) ---
    // Tapping the shooter (right-click or Space on desktops) swaps the loaded and the next ball.
    bool swapBalls = false;
    // The next ball is drawn only from the colours the chain still has.
    bool fairColors = false;

    bool IsSwapOn() const;
    void SetSwapOn(bool isOn);
    void ToggleSwap() { SetSwapOn(!IsSwapOn()); }
    bool IsFairColorsOn() const;
    void SetFairColorsOn(bool isOn);
    void ToggleFairColors() { SetFairColorsOn(!IsFairColorsOn()); }

    bool HintShown() const;
    void MarkHintShown();

  private:
    bool Read(const std::string& key, bool fallback) const;
};

}  // namespace beadline
