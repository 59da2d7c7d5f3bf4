#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// One key of a tween curve: a value at a time in seconds from the state's start. Values
// between keys are blended smoothly (ease in and out).
struct AnimKey {
    float time = 0.0f;
    float value = 0.0f;
};

// A named state of an Animator: small tweens of the object's scale (a factor of its rest
// scale), opacity (through a CanvasGroup on the object) and vertical offset (added to its
// local position as the tween began). An empty curve leaves that property alone.
struct AnimState {
    std::string name;
    float duration = 0.0f;  // seconds; at least the last key's time
    bool loop = false;
    std::vector<AnimKey> scale;
    std::vector<AnimKey> alpha;
    std::vector<AnimKey> offsetY;
    // Entered when a non-looping state ends; empty keeps the state's last values.
    std::string next;

    static AnimState Idle(std::string name);
    // Grows from nothing past full size and settles.
    static AnimState Pop(std::string name, float duration = 0.35f, float overshoot = 1.18f);
    // A gentle, endless breathing of the scale.
    static AnimState Pulse(std::string name, float period = 1.2f, float amount = 0.06f);
    static AnimState FadeIn(std::string name, float duration = 0.3f);
    static AnimState FadeOut(std::string name, float duration = 0.3f);
    // Rises by `height` while fading out (a floating score).
    static AnimState RiseAndFade(std::string name, float duration = 1.0f, float height = 1.0f);
};

// Moves between named states. SetTrigger(name) sets a trigger; a transition for it (from the
// current state, or from any state) is taken on the animator's next update and consumes the
// trigger. A transition into the state already playing is not taken unless it allows it, so
// setting the same trigger every frame does not restart the animation. A trigger no
// transition takes stays set until one does or ResetTrigger clears it. Play(state) restarts a
// state from its beginning at once.
class Animator : public Component {
  public:
    struct Transition {
        std::string trigger;
        std::string to;
        std::string from;  // empty: from any state
        bool canTransitionToSelf = false;
    };

    std::vector<AnimState> states;
    std::vector<Transition> transitions;
    std::string defaultState;
    // Tweens on real time, so they run while the game is paused.
    bool useUnscaledTime = false;

    AnimState& AddState(AnimState state);
    void AddTransition(std::string trigger, std::string to, std::string from = "",
                       bool canTransitionToSelf = false);

    void SetTrigger(std::string_view name) {
        if (IsTriggerSet(name)) return;
        if (setTriggers_ < triggers_.size())
            triggers_[setTriggers_].assign(name);  // an earlier trigger's slot and storage
        else
            triggers_.emplace_back(name);
        ++setTriggers_;
    }
    void ResetTrigger(std::string_view name) {
        const auto set = triggers_.begin() + static_cast<std::ptrdiff_t>(setTriggers_);
        auto it = std::find(triggers_.begin(), set, name);
        if (it == set) return;
        // The last set trigger takes its place; the slot after the set ones keeps its string.
        std::swap(*it, *(set - 1));
        --setTriggers_;
    }
    bool IsTriggerSet(std::string_view name) const {
        const auto set = triggers_.begin() + static_cast<std::ptrdiff_t>(setTriggers_);
        return std::find(triggers_.begin(), set, name) != set;
    }
    void Play(const std::string& stateName);

    const std::string& currentState() const { return current_; }
    // Seconds into the current state.
    float stateTime() const { return stateTime_; }
    bool IsPlaying(const std::string& stateName) const { return current_ == stateName; }
    // Takes the object's present scale as the rest scale.
    void CaptureRestPose();

    void Awake() override;
    void LateUpdate() override;

    static float Evaluate(const std::vector<AnimKey>& keys, float t);

  private:
    const AnimState* Find(const std::string& name) const;
    void Enter(const std::string& name);
    void Apply(const AnimState& s, float t);

    // The few triggers set are the first setTriggers_ of this list (in no order); the slots
    // after them keep the strings of triggers taken before, for the next ones to reuse. The
    // list has room for every trigger the transitions name from Awake on, so a screen that
    // sets triggers every frame (and transitions that take them) allocates nothing.
    std::vector<std::string> triggers_;
    size_t setTriggers_ = 0;
    std::string current_;
    float stateTime_ = 0.0f;
    Vector3 restScale_ = Vector3::one();
    float appliedOffsetY_ = 0.0f;
    bool restCaptured_ = false;
};

}  // namespace engine
