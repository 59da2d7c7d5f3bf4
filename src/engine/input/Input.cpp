/*
 * Turns SDL mouse, touch, wheel and key input, plus scripted and injected events, into one pointer
 * state per frame. HandleEvent and Inject only queue, so what readers see stays put until
 * BeginFrame joins the queue with the script entries that are due, shows each pointer event to the
 * recorder and passes it to Apply. Positions become pixels as events arrive, so SetScreenMapping
 * has to run before the first event and after a resize; what is already queued keeps the old
 * mapping.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

void Input::SetScreenMapping(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    windowW_ = windowWidth;
    windowH_ = windowHeight;
    pixelW_ = pixelWidth;
    pixelH_ = pixelHeight;
}

// Scales window units to pixels, then flips y. With an 800x600 window on a 1600x1200 drawable,
// (100, 50) becomes (200, 1100). A window size of 0 gives scale 1 instead of a division by zero.
Vector2 Input::FromWindow(float x, float y) const {
    float sx = windowW_ > 0 ? static_cast<float>(pixelW_) / windowW_ : 1.0f;
    float sy = windowH_ > 0 ? static_cast<float>(pixelH_) / windowH_ : 1.0f;
    return {x * sx, static_cast<float>(pixelH_) - y * sy};
}

// SDL reports touches as fractions of the window with y down, so only the drawable size matters: y
// 0.25 on 1200 pixels gives 900.
Vector2 Input::FromTouch(float x, float y) const {
    return {x * static_cast<float>(pixelW_), static_cast<float>(pixelH_) * (1.0f - y)};
}

void Input::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive on their own; SDL's mouse copies of them would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                if (e.type == SDL_MOUSEBUTTONDOWN) altQueued_ = true;
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            // One pointer at a time: while a finger is followed the mouse is ignored, and a finger
            // landing while the pointer is down is not picked up.
            if (fingerTracked_) break;
            queue_.push_back(
                {e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Press : PointerAction::Release,
                 FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerTracked_) break;
            queue_.push_back({PointerAction::Move, FromWindow(static_cast<float>(e.motion.x),
                                                              static_cast<float>(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
            if (fingerTracked_ || down_) break;
            fingerTracked_ = true;
            finger_ = static_cast<int64_t>(e.tfinger.fingerId);
            queue_.push_back({PointerAction::Press, FromTouch(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERMOTION:
            if (!fingerTracked_ || static_cast<int64_t>(e.tfinger.fingerId) != finger_) break;
            queue_.push_back({PointerAction::Move, FromTouch(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERUP:
            if (!fingerTracked_ || static_cast<int64_t>(e.tfinger.fingerId) != finger_) break;
            fingerTracked_ = false;
            queue_.push_back({PointerAction::Release, FromTouch(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY;
            // SDL negates the wheel values in flipped mode; negating again keeps one sign
            // convention.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // Adds up, since several wheel events can arrive between two frames: 1.0 and 0.5 read
            // as 1.5.
            scrollQueued_ += y;
            break;
        }
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key counts as one press.
            if (!e.key.repeat &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                backQueued_ = true;
            if (!e.key.repeat && e.key.keysym.sym == SDLK_SPACE) altQueued_ = true;
            break;
        default:
            break;
    }
}

// Forgetting the finger makes its later motion and lift events ignored. If nothing is held, Apply
// takes the release as a mere position update.
void Input::CancelPointer() {
    fingerTracked_ = false;
    queue_.push_back({PointerAction::Release, position_});
}

void Input::Schedule(uint64_t frame, PointerAction action, Vector2 position) {
    script_.push_back({frame,
                       action == PointerAction::Back || action == PointerAction::Alt ||
                           action == PointerAction::Pause,
                       action, position});
}

void Input::ScheduleBack(uint64_t frame) {
    script_.push_back({frame, true, PointerAction::Back, {}});
}

void Input::ScheduleAlt(uint64_t frame) {
    script_.push_back({frame, true, PointerAction::Alt, {}});
}

void Input::Inject(PointerAction action, Vector2 position) {
    queue_.push_back({action, position});
}

// A press while down, or a release while up, only moves the position, so pressed_ and released_
// mark real changes of down_.
void Input::Apply(const Pending& e) {
    switch (e.action) {
        case PointerAction::Press:
            position_ = e.position;
            if (down_) break;
            down_ = true;
            pressed_ = true;
            pressPosition_ = e.position;
            break;
        case PointerAction::Move:
            position_ = e.position;
            break;
        case PointerAction::Release:
            position_ = e.position;
            if (!down_) break;
            down_ = false;
            released_ = true;
            break;
        case PointerAction::Back:
            back_ = true;
            break;
        case PointerAction::Alt:
            alt_ = true;
            break;
        case PointerAction::Pause:
            break;  // the app's request, not the pointer's
    }
}

void Input::BeginFrame(World& world) {
    pressed_ = released_ = back_ = alt_ = false;
    scroll_ = scrollQueued_;
    scrollQueued_ = 0.0f;
    back_ = backQueued_;
    backQueued_ = false;
    alt_ = altQueued_;
    altQueued_ = false;

    uint64_t frame = world.time().frameCount();
    // Scripted events of this frame (and any whose frame has passed) follow the real ones, in
    // the order they were scheduled.
    std::vector<Pending>& events = frameEvents_;
    events.clear();
    // The queue is emptied before any event is applied, so one injected from the recorder waits
    // for the next frame and does not disturb the loop below.
    events.swap(queue_);
    if (!script_.empty()) {
        std::vector<Scripted> later;
        for (const Scripted& s : script_) {
            // At frame 10, entries for 8 and 10 play now and one for 12 is kept.
            if (s.frame > frame) {
                later.push_back(s);
            } else if (s.back) {
                if (s.action == PointerAction::Alt)
                    alt_ = true;
                else if (s.action == PointerAction::Pause)
                    world.app().RequestPause();
                else
                    back_ = true;
            } else {
                events.push_back({s.action, s.position});
            }
        }
        script_.swap(later);
    }
    for (const Pending& e : events) {
        if (recorder_) recorder_(frame, e.action, e.position);
        Apply(e);
    }
    // Recorded once per frame however many presses were queued, and after the pointer events, so
    // position_ is already this frame's last.
    if (back_ && recorder_) recorder_(frame, PointerAction::Back, position_);
    if (alt_ && recorder_) recorder_(frame, PointerAction::Alt, position_);
    // Requests since the last frame, real or replayed, count as one: the game pauses once.
    if (const uint64_t requests = world.app().pauseRequests(); requests != seenPauseRequests_) {
        seenPauseRequests_ = requests;
        if (recorder_) recorder_(frame, PointerAction::Pause, position_);
    }
    // Taken after all events, so a press and release within one frame leave it false.
    held_ = down_;
}

}  // namespace engine
