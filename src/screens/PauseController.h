#pragma once
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "screens/BackKeyTarget.h"

namespace beadline {

// Pauses a run: from the pause button on the playing screen, or by itself when the player is
// called away (the window loses focus, the app goes to the background, the page is hidden:
// App::RequestPause). While paused the time scale is 0, so the game clock, its routines and
// delayed calls stand still and the sounds are held; resuming gives the clock back where it
// stopped, so nothing is missed or repeated. The game state stays Playing throughout: a pause
// is no new run for those who listen to the state.
//
// The pause takes hold at the end of the frame it is asked in, so the frame already under way
// finishes on the clock it began with. The panel offers resume, restart and home; the back key
// pauses a run and resumes a paused one.
class PauseController : public engine::Component, public BackKeyTarget {
  public:
    engine::Ref<engine::GameObject> pauseUI;   // the pause panel
    engine::Ref<engine::GameObject> pauseBtn;  // in the HUD while a run can be paused

    // A run is on and not yet lost.
    bool CanPause() const;
    bool IsPaused() const { return paused_ || pending_; }

    // --- bound to buttons ---
    void Pause();
    void Resume();
    // Leave the paused run for a new one, or for the start screen, at once: the clock stays
    // stopped until the scene is loaded again.
    void RestartGame();
    void GoHome();

    bool TakeBack() override;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void ShowPanel(bool shown);
    void GiveClockBack();

    bool pending_ = false;  // asked for this frame; takes hold in LateUpdate
    bool paused_ = false;   // the clock is stopped
    bool leaving_ = false;  // a restart or home is under way
    float savedScale_ = 1.0f;
    uint64_t seenRequests_ = 0;
};

}  // namespace beadline
