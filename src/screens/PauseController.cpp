#include "screens/PauseController.h"

#include "base/Trace.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"

namespace beadline {

bool PauseController::CanPause() const {
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->GameState() != GameState::Playing) return false;
    const PlayerController* pc = gm->playerController.get();
    return pc && !pc->isDie;
}

void PauseController::Start() {
    // Requests from before this scene (a focus change during a load) are not this run's.
    seenRequests_ = world().app().pauseRequests();
    ShowPanel(false);
}

void PauseController::Update() {
    const uint64_t requests = world().app().pauseRequests();
    if (requests != seenRequests_) {
        seenRequests_ = requests;
        Pause();
    }
    const bool button = CanPause() && !IsPaused() && !leaving_;
    if (pauseBtn && pauseBtn->activeSelf() != button) pauseBtn->SetActive(button);
}

void PauseController::LateUpdate() {
    if (!pending_) return;
    pending_ = false;
    // A run lost in this very frame goes on to its end; there is nothing left to pause.
    if (!CanPause()) {
        ShowPanel(false);
        return;
    }
    savedScale_ = time().timeScale();
    time().SetTimeScale(0.0f);
    paused_ = true;
    Trace::Emit(world(), "Paused");
}

void PauseController::Pause() {
    if (IsPaused() || leaving_ || !CanPause()) return;
    pending_ = true;
    ShowPanel(true);
}

void PauseController::Resume() {
    if (leaving_) return;
    pending_ = false;
    GiveClockBack();
    ShowPanel(false);
}

void PauseController::RestartGame() {
    if (!IsPaused() || leaving_) return;
    leaving_ = true;
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame(0.0f);
}

void PauseController::GoHome() {
    if (!IsPaused() || leaving_) return;
    leaving_ = true;
    if (GameManager* gm = GameManager::Instance()) gm->GoHome(0.0f);
}

bool PauseController::TakeBack() {
    if (leaving_) return false;
    // A phone's back key in the middle of a run pauses it, as players expect; on the pause
    // panel it resumes.
    if (IsPaused()) {
        Resume();
        return true;
    }
    if (!CanPause()) return false;
    Pause();
    return true;
}

void PauseController::OnDestroy() {
    // The time scale belongs to the world and outlives the scene: the next one must run.
    GiveClockBack();
}

void PauseController::GiveClockBack() {
    if (!paused_) return;
    paused_ = false;
    time().SetTimeScale(savedScale_);
    Trace::Emit(world(), "Resumed");
}

void PauseController::ShowPanel(bool shown) {
    if (pauseUI && pauseUI->activeSelf() != shown) pauseUI->SetActive(shown);
    if (shown && pauseBtn) pauseBtn->SetActive(false);
}

}  // namespace beadline
