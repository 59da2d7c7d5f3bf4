/*
 * Passes scores between the game and one leaderboard, driven by two events. A change to GameOver
 * sends the score of that run; a sign-in loads the player's stored record and sends or adopts the
 * better of the two values. Both look up the services layer when they run and do nothing without
 * it.
 */
#include "screens/ScoreReporter.h"

#include "base/Singleton.h"
#include "base/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "services/ServicesSystem.h"
#include "state/ScoreManager.h"

namespace beadline {

services::MobileServices* ScoreReporter::Services() const {
    return services::ServicesSystem::Find(world());
}

void ScoreReporter::OnEnable() {
    if (isCopy_) return;
    GameManager::GameStateChanged.Subscribe(this, &ScoreReporter::OnGameStateChanged);
    subscribedTo_ = Services();
    if (subscribedTo_) subscribedTo_->UserSignedIn.Subscribe(this, &ScoreReporter::OnUserSignedIn);
}

void ScoreReporter::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this, &ScoreReporter::OnGameStateChanged);
    if (subscribedTo_)
        subscribedTo_->UserSignedIn.Unsubscribe(this, &ScoreReporter::OnUserSignedIn);
    subscribedTo_ = nullptr;
}

void ScoreReporter::ReportScore(int score, const std::string& ldbName) {
    if (services::MobileServices* ms = Services()) ms->ReportScore(int64_t(score), ldbName);
}

void ScoreReporter::OnGameStateChanged(GameState newState, GameState) {
    // Tested at each event, so `disable` can be switched at run time without subscribing again.
    if (newState != GameState::GameOver || disable) return;
    if (ScoreManager* sm = ScoreManager::Instance()) ReportScore(sm->Score(), leaderboardName);
}

void ScoreReporter::OnUserSignedIn() {
    if (disable) return;
    services::MobileServices* ms = Services();
    if (!ms) return;
    ms->LoadLocalUserScore(
        leaderboardName,
        {this, [this](const std::string&, const std::optional<services::ScoreRecord>& record) {
             // No record means nothing to compare with, so the local high score is not sent from
             // here.
             if (!record) return;
             ScoreManager* sm = ScoreManager::Instance();
             if (!sm) return;
             // A record beyond the 32-bit range (another client's or a corrupt entry) is
             // clamped, not wrapped into a negative score.
             int remote = engine::Mathf::ClampToInt32(record->value);
             int local = sm->HighScore();
             Trace::Emit(world(), "ScoreReconciled", {{"local", local}, {"remote", remote}});
             // Local 500 against remote 300 reports 500; local 300 against remote 500 raises the
             // local high score to 500; equal values change nothing.
             if (local > remote)
                 ReportScore(local, leaderboardName);
             else if (local < remote)
                 sm->UpdateHighScore(remote);
         }});
}

}  // namespace beadline
