/*
 * Counts started runs in the stored preferences and, when a run ends, offers a rating request to
 * the pop-up queue if the platform and the chosen rule both permit one. Counts and times live in
 * the store, so the rules carry over between launches. The check is made at the end of the run,
 * but the request is recorded only when the queue opens the offer and the routine asks.
 */
#include "screens/RatingRequester.h"

#include "base/Singleton.h"
#include "base/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "screens/PopUpQueue.h"
#include "screens/Utilities.h"
#include "services/ServicesSystem.h"

namespace beadline {

engine::DateTime RatingRequester::Epoch() {
    return engine::DateTime{engine::DateTime::kUnixEpochTicks, engine::DateTimeKind::Unspecified};
}

void RatingRequester::OnEnable() {
    // A copy must not subscribe, or each run would be counted twice.
    if (isCopy_) return;
    subscriptions_.Add(GameManager::GameStateChanged, this, &RatingRequester::OnGameStateChanged);
}

void RatingRequester::OnDisable() {
    subscriptions_.Clear();
}

void RatingRequester::Start() {
    engine::PrefsStore& prefs = world().prefs();
    // Once per installation: the first start finds nothing stored (or nothing readable).
    if (Utilities::GetTime(prefs, INSTALL_TIMESTAMP_PPK, Epoch()).ticks == Epoch().ticks)
        Utilities::StoreTime(prefs, INSTALL_TIMESTAMP_PPK, world().app().Now());
}

int RatingRequester::GetGamesPlayed() const {
    return world().prefs().GetInt(GAMES_PLAYED_PPK, 0);
}

void RatingRequester::SetGamesPlayed(int games) {
    world().prefs().SetInt(GAMES_PLAYED_PPK, games);
}

engine::DateTime RatingRequester::GetInstallTime() const {
    // With nothing stored the installation counts as 0 days old, so a missing value holds the time
    // rule back while daysAfterInstall is above 0.
    return Utilities::GetTime(world().prefs(), INSTALL_TIMESTAMP_PPK, world().app().Now());
}

void RatingRequester::OnGameStateChanged(GameState newState, GameState) {
    if (newState == GameState::Playing) {
        // Widened before adding: at 2147483647 the sum is clamped back, so the count stays there
        // instead of overflowing.
        SetGamesPlayed(engine::Mathf::ClampToInt32(int64_t(GetGamesPlayed()) + 1));
    } else if (newState == GameState::GameOver) {
        PopUpQueue& queue = PopUpQueue::Of(world());
        // Must come before Offer, since starting a new round drops the offers left from the last
        // one.
        queue.RunEnded();
        // Through the queue: after an interstitial the prompt waits for a later run, and since
        // it was never asked, nothing is recorded and the rule still holds then.
        if (CanRequestNow())
            queue.Offer(PopUpQueue::Kind::Rating, kRequestDelay, this,
                        [this] { StartRoutine(MakeRatingRequest(0.0f)); });
    }
}

bool RatingRequester::CanRequestNow() const {
    services::MobileServices* ms = services::ServicesSystem::Find(world());
    if (!ms || !ms->CanRequestRating()) return false;
    switch (requestMode) {
        case RequestMode::GameBased: {
            int64_t games = GetGamesPlayed();
            if (games < gamesPlayedAfterInstall) return false;
            // With the defaults and no earlier request, 2 games pass: 2 - (-9999) is 10001. After
            // a request recorded at 2 games, 11 games give 9 and fail, 12 give 10 and pass.
            int64_t last = world().prefs().GetInt(LAST_REQUEST_GAMES_PLAYED_PPK, -9999);
            // In 64 bits: the difference of two stored 32-bit counts can exceed their range.
            return games - last >= gamesPlayedBetweenRequests;
        }
        case RequestMode::TimeBased: {
            engine::DateTime now = world().app().Now();
            if ((now - GetInstallTime()).Days() < daysAfterInstall) return false;
            engine::DateTime last =
                Utilities::GetTime(world().prefs(), LAST_REQUEST_TIME_PPK, Epoch());
            // Whole days count: 13 days and 23 hours are 13, short of 14. With no earlier request
            // the span starts in 1970 and passes.
            return (now - last).Days() >= daysBetweenRequests;
        }
    }
    return true;
}

engine::Routine RatingRequester::MakeRatingRequest(float delay) {
    // The queue has already waited out kRequestDelay, so its offer passes 0 and skips this.
    if (delay > 0.0f) co_await engine::WaitSeconds(delay);
    if (services::MobileServices* ms = services::ServicesSystem::Find(world())) ms->RequestRating();
    // Recorded whether or not the platform showed its prompt: it does not say.
    if (requestMode == RequestMode::GameBased) {
        int games = GetGamesPlayed();
        world().prefs().SetInt(LAST_REQUEST_GAMES_PLAYED_PPK, games);
        Trace::Emit(world(), "RatingRequested", {{"mode", "GameBased"}, {"games", games}});
    } else if (requestMode == RequestMode::TimeBased) {
        engine::DateTime now = world().app().Now();
        Utilities::StoreTime(world().prefs(), LAST_REQUEST_TIME_PPK, now);
        Trace::Emit(world(), "RatingRequested", {{"mode", "TimeBased"}});
    }
}

}  // namespace beadline
