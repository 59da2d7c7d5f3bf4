#pragma once
#include <vector>

#include "services/ServiceTypes.h"

namespace beadline::services {

// The desktop's own ads, drawn by the game: an interstitial card that closes itself after a
// few seconds (or at its close button) and a rewarded ad that counts down and earns its reward
// unless closed early. Each is ready a short load delay after it was asked to load. One ad
// shows at a time. Times are the caller's clock (the world's, virtual in headless runs).
class HouseAds {
  public:
    struct Timing {
        double loadSeconds = 1.0;
        double interstitialSeconds = 4.0;
        double rewardedSeconds = 5.0;
    };
    enum class Outcome {
        InterstitialLoaded,
        RewardedLoaded,
        InterstitialClosed,
        RewardedCompleted,
        RewardedSkipped
    };

    HouseAds(Timing timing, bool autoReload);

    // Starts loading unless the ad is loading, ready or showing.
    void Load(AdKind kind, double now);
    bool IsReady(AdKind kind, double now) const;
    // False (nothing shown) when the ad is not ready or another ad is showing.
    bool Show(AdKind kind, double now);
    // The close button; an interstitial closes, a rewarded ad is skipped unless its countdown
    // has already ended. Returns what ended.
    std::vector<Outcome> Close(double now);
    // What happened since the last tick: loads finished, ads that ended.
    std::vector<Outcome> Tick(double now);
    AdView View(double now) const;

  private:
    enum class State { Idle, Loading, Showing };
    struct Slot {
        State state = State::Idle;
        double readyAt = 0.0;
        bool announced = false;  // "loaded" was reported
        double endsAt = 0.0;
    };
    Slot& SlotOf(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
    const Slot& SlotOf(AdKind kind) const {
        return kind == AdKind::Rewarded ? rewarded_ : interstitial_;
    }
    void End(AdKind kind, double now, std::vector<Outcome>& out, bool earned);

    Timing timing_;
    bool autoReload_;
    Slot interstitial_;
    Slot rewarded_;
    AdKind showing_ = AdKind::None;
};

}  // namespace beadline::services
