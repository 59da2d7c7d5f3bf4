#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/World.h"

union SDL_Event;

namespace engine {

// Back is the back key; it appears only in recordings (schedule it with ScheduleBack). Alt is
// the secondary action (the right mouse button or Space on desktops), scheduled with
// ScheduleAlt; like Back it carries no position of its own. Pause is the player being called
// away (App::RequestPause: focus lost, the app in the background): it is recorded so that a
// replay pauses on the same frame.
enum class PointerAction { Press, Move, Release, Back, Alt, Pause };

// The pointer (the first touch, or the left mouse button) and the back key (Escape on
// desktops, the Android back key), read once a frame in the BeginFrame hook.
//
// Positions are screen pixels with the origin at the bottom-left of the screen and y up, the
// same space as Camera::ScreenToWorldPoint. Per frame: pressed = went down this frame, held =
// down at the end of the frame's events, released = went up this frame. A press and a release
// within one frame report pressed and released but not held; on the release frame held is
// false.
//
// Real events come from the app loop (HandleEvent); headless runs, bots and tests script
// them instead, by frame number or for the next frame. Scripted and real events mix.
class Input : public WorldSystem {
  public:
    Input() = default;

    // --- reading (valid after this frame's BeginFrame) ---
    Vector2 pointerPosition() const { return position_; }
    bool pointerPressed() const { return pressed_; }
    bool pointerHeld() const { return held_; }
    bool pointerReleased() const { return released_; }
    // Where the current (or last) press began.
    Vector2 pressPosition() const { return pressPosition_; }
    bool backPressed() const { return back_; }
    // The secondary action went down this frame.
    bool altPressed() const { return alt_; }
    // Wheel travel this frame in notches; positive scrolls the content up (away from you).
    float scrollDelta() const { return scroll_; }

    // --- real events ---
    void HandleEvent(const SDL_Event& event);
    // Window size in SDL's coordinates and the drawable size in pixels (they differ on
    // high-DPI screens); mouse positions are scaled and flipped with these.
    void SetScreenMapping(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // Lets go of a held pointer (the app went to the background mid-press): the next frame
    // reports a release at the last position.
    void CancelPointer();

    // --- scripted events ---
    // At the start of the given frame (World time frame count).
    void Schedule(uint64_t frame, PointerAction action, Vector2 position);
    void ScheduleBack(uint64_t frame);
    void ScheduleAlt(uint64_t frame);
    // For the next frame.
    void Inject(PointerAction action, Vector2 position);
    void InjectBack() { backQueued_ = true; }
    void InjectAlt() { altQueued_ = true; }
    void InjectScroll(float notches) { scrollQueued_ += notches; }
    size_t pendingScripted() const { return script_.size(); }

    // Told about every pointer event as it takes effect (real or scripted) and every back-key
    // press, with the frame: what a recording of a run needs to replay it.
    using Recorder = std::function<void(uint64_t frame, PointerAction action, Vector2 position)>;
    void SetRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

    void BeginFrame(World& world) override;

  private:
    struct Pending {
        PointerAction action;
        Vector2 position;
    };
    struct Scripted {
        uint64_t frame;
        bool back;  // a key (Back or Alt), not a pointer event
        PointerAction action;
        Vector2 position;
    };
    void Apply(const Pending& e);
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromTouch(float x, float y) const;

    Recorder recorder_;
    std::vector<Pending> queue_;
    // This frame's events, taken from queue_; the two trade storage every frame, so a frame
    // with a pointer event allocates nothing once both have grown.
    std::vector<Pending> frameEvents_;
    std::vector<Scripted> script_;
    bool backQueued_ = false;
    bool altQueued_ = false;
    uint64_t seenPauseRequests_ = 0;
    float scrollQueued_ = 0.0f;

    Vector2 position_;
    Vector2 pressPosition_;
    bool down_ = false;
    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
    bool back_ = false;
    bool alt_ = false;
    float scroll_ = 0.0f;

    int64_t finger_ = -1;  // the touch being followed, -1 for none
    bool fingerTracked_ = false;
    int windowW_ = 0, windowH_ = 0, pixelW_ = 0, pixelH_ = 0;
};

}  // namespace engine
