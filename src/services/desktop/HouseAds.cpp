/*
 * Runs a small state machine for each ad kind, driven wholly by the times the caller passes in. A
 * slot goes from Idle to Loading, counts as ready once readyAt passes, is Showing after Show, and
 * returns to Idle through End, which Close and Tick share. showing_ names the one ad on screen and
 * blocks a second. Tick must be called regularly, since it alone reports loads and ends ads whose
 * time is up.
 */
#include "services/desktop/HouseAds.h"

#include <algorithm>

namespace beadline::services {

namespace {
// Due times are compared with sums of frame steps on the virtual clock.
constexpr double kEpsilon = 1e-9;
}  // namespace

HouseAds::HouseAds(Timing timing, bool autoReload) : timing_(timing), autoReload_(autoReload) {
    timing_.loadSeconds = std::max(0.0, timing_.loadSeconds);
    timing_.interstitialSeconds = std::max(0.0, timing_.interstitialSeconds);
    timing_.rewardedSeconds = std::max(0.0, timing_.rewardedSeconds);
}

// None is turned away first because SlotOf would map it to the interstitial slot.
void HouseAds::Load(AdKind kind, double now) {
    if (kind == AdKind::None) return;
    Slot& s = SlotOf(kind);
    if (s.state != State::Idle) return;
    s.state = State::Loading;
    s.readyAt = now + timing_.loadSeconds;
    s.announced = false;
}

// There is no separate ready state: ready means Loading with readyAt passed. An ad can thus be
// shown before Tick announces it, and that load is then never reported.
bool HouseAds::IsReady(AdKind kind, double now) const {
    if (kind == AdKind::None) return false;
    const Slot& s = SlotOf(kind);
    return s.state == State::Loading && now + kEpsilon >= s.readyAt;
}

bool HouseAds::Show(AdKind kind, double now) {
    if (showing_ != AdKind::None || !IsReady(kind, now)) return false;
    Slot& s = SlotOf(kind);
    s.state = State::Showing;
    s.endsAt =
        now + (kind == AdKind::Rewarded ? timing_.rewardedSeconds : timing_.interstitialSeconds);
    showing_ = kind;
    return true;
}

// The slot must be Idle before Load runs, as Load ignores any other state. earned matters only for
// a rewarded ad.
void HouseAds::End(AdKind kind, double now, std::vector<Outcome>& out, bool earned) {
    Slot& s = SlotOf(kind);
    s.state = State::Idle;
    showing_ = AdKind::None;
    if (kind == AdKind::Interstitial)
        out.push_back(Outcome::InterstitialClosed);
    else
        out.push_back(earned ? Outcome::RewardedCompleted : Outcome::RewardedSkipped);
    if (autoReload_) Load(kind, now);
}

std::vector<HouseAds::Outcome> HouseAds::Close(double now) {
    std::vector<Outcome> out;
    // A 5 second rewarded ad shown at 10 is skipped when closed at 14.9 and completed at 15.
    if (showing_ == AdKind::None) return out;
    // A close pressed on the frame the countdown ends still earns the reward.
    bool earned = now + kEpsilon >= SlotOf(showing_).endsAt;
    End(showing_, now, out, earned);
    return out;
}

std::vector<HouseAds::Outcome> HouseAds::Tick(double now) {
    std::vector<Outcome> out;
    // Ends come before loads, so with automatic reloading and a zero load time one tick reports
    // both the close and the new load.
    if (showing_ != AdKind::None && now + kEpsilon >= SlotOf(showing_).endsAt)
        End(showing_, now, out, true);
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        Slot& s = SlotOf(kind);
        if (s.state == State::Loading && !s.announced && now + kEpsilon >= s.readyAt) {
            s.announced = true;
            out.push_back(kind == AdKind::Rewarded ? Outcome::RewardedLoaded
                                                   : Outcome::InterstitialLoaded);
        }
    }
    return out;
}

AdView HouseAds::View(double now) const {
    AdView v;
    if (showing_ == AdKind::None) return v;
    const Slot& s = SlotOf(showing_);
    v.showing = showing_;
    v.duration =
        showing_ == AdKind::Rewarded ? timing_.rewardedSeconds : timing_.interstitialSeconds;
    // Clamped because the view may be drawn after the end time but before the next Tick.
    v.secondsLeft = std::max(0.0, s.endsAt - now);
    return v;
}

}  // namespace beadline::services
