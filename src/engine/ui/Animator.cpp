/*
 * Plays named states whose keyed curves drive an object's scale, vertical offset and opacity. The
 * factories build common states, AddState and AddTransition register them, and Awake enters the
 * default unless a state is already current. Each LateUpdate first looks for a transition to take,
 * otherwise advances the state time and hands it to Apply, which samples the curves through
 * Evaluate. Scale is relative to a rest scale that has to be captured before the first Apply, so
 * Awake, Play and LateUpdate each check for it.
 */
#include "engine/ui/Animator.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

// Without curves Apply changes nothing, so the object keeps the pose the previous state left.
AnimState AnimState::Idle(std::string name) {
    AnimState s;
    s.name = std::move(name);
    return s;
}

// With a duration of 0.5 the scale reaches the overshoot at 0.3, dips to 0.96 at 0.4 and settles
// at 1 at 0.5.
AnimState AnimState::Pop(std::string name, float duration, float overshoot) {
    AnimState s;
    s.name = std::move(name);
    s.duration = duration;
    s.scale = {
        {0.0f, 0.0f}, {duration * 0.6f, overshoot}, {duration * 0.8f, 0.96f}, {duration, 1.0f}};
    return s;
}

AnimState AnimState::Pulse(std::string name, float period, float amount) {
    AnimState s;
    s.name = std::move(name);
    s.duration = period;
    s.loop = true;
    // First and last keys are equal, so the loop wraps without a jump.
    s.scale = {{0.0f, 1.0f}, {period * 0.5f, 1.0f + amount}, {period, 1.0f}};
    return s;
}

AnimState AnimState::FadeIn(std::string name, float duration) {
    AnimState s;
    s.name = std::move(name);
    s.duration = duration;
    s.alpha = {{0.0f, 0.0f}, {duration, 1.0f}};
    return s;
}

AnimState AnimState::FadeOut(std::string name, float duration) {
    AnimState s;
    s.name = std::move(name);
    s.duration = duration;
    s.alpha = {{0.0f, 1.0f}, {duration, 0.0f}};
    return s;
}

AnimState AnimState::RiseAndFade(std::string name, float duration, float height) {
    AnimState s;
    s.name = std::move(name);
    s.duration = duration;
    s.alpha = {{0.0f, 1.0f}, {duration * 0.5f, 1.0f}, {duration, 0.0f}};
    s.offsetY = {{0.0f, 0.0f}, {duration, height}};
    return s;
}

// Keys must be in ascending time order. Times outside the curve hold the nearest end value;
// between keys at 0.2 and 0.6, a time of 0.3 gives a fraction of 0.25, which is then eased.
float Animator::Evaluate(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& a = keys[i - 1];
        const AnimKey& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            float f = span > 0.0f ? (t - a.time) / span : 1.0f;
            return Mathf::SmoothStep(a.value, b.value, f);
        }
    }
    return keys.back().value;
}

AnimState& Animator::AddState(AnimState state) {
    // A state with the same name is replaced in place, which keeps names unique for Find.
    for (AnimState& s : states)
        if (s.name == state.name) return s = std::move(state);
    states.push_back(std::move(state));
    if (defaultState.empty()) defaultState = states.back().name;
    return states.back();
}

void Animator::AddTransition(std::string trigger, std::string to, std::string from,
                             bool canTransitionToSelf) {
    transitions.push_back(
        {std::move(trigger), std::move(to), std::move(from), canTransitionToSelf});
}

const AnimState* Animator::Find(const std::string& name) const {
    for (const AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::CaptureRestPose() {
    restScale_ = transform->localScale();
    restCaptured_ = true;
}

void Animator::Awake() {
    if (!restCaptured_) CaptureRestPose();
    triggers_.reserve(transitions.size());
    if (current_.empty() && !defaultState.empty()) Enter(defaultState);
}

// An unknown name still becomes current: the pose stays as it is and only a transition or Play
// leads out. A known state shows its first keys at once.
void Animator::Enter(const std::string& name) {
    current_ = name;
    stateTime_ = 0.0f;
    if (const AnimState* s = Find(name)) Apply(*s, 0.0f);
}

void Animator::Play(const std::string& stateName) {
    if (!restCaptured_) CaptureRestPose();
    Enter(stateName);
}

void Animator::Apply(const AnimState& s, float t) {
    if (!s.scale.empty()) {
        float k = Evaluate(s.scale, t);
        transform->SetLocalScale(restScale_ * k);
    }
    if (!s.offsetY.empty()) {
        // Moves by the change of the offset, so the tween composes with layout and with game
        // code that places the object.
        float off = Evaluate(s.offsetY, t);
        Vector3 p = transform->localPosition();
        p.y += off - appliedOffsetY_;
        // Kept across states: after a rise that ended at 40, a curve starting at 0 moves the
        // object back by 40.
        appliedOffsetY_ = off;
        transform->SetLocalPosition(p);
    }
    if (!s.alpha.empty()) {
        CanvasGroup* g = GetComponent<CanvasGroup>();
        if (!g) g = gameObject->AddComponent<CanvasGroup>();
        g->alpha = Mathf::Clamp01(Evaluate(s.alpha, t));
    }
}

void Animator::LateUpdate() {
    if (!restCaptured_) CaptureRestPose();
    // Triggers first: the first transition that matches wins.
    for (const Transition& tr : transitions) {
        if (!IsTriggerSet(tr.trigger)) continue;
        if (!tr.from.empty() && tr.from != current_) continue;
        // Used up even if the self check below skips the transition; a trigger rejected by its
        // source state stays set.
        ResetTrigger(tr.trigger);
        if (tr.to == current_ && !tr.canTransitionToSelf) continue;
        Enter(tr.to);
        return;  // the new state starts counting next frame
    }
    const AnimState* s = Find(current_);
    if (!s) return;
    float dt = useUnscaledTime ? time().unscaledDeltaTime() : time().deltaTime();
    stateTime_ += dt;
    float length = s->duration;
    // Curves may outlast the duration: 0.3 with a last key at 0.5 plays for 0.5.
    for (const auto* curve : {&s->scale, &s->alpha, &s->offsetY})
        if (!curve->empty()) length = std::fmax(length, curve->back().time);
    if (s->loop && length > 0.0f) {
        // Keeps the overrun, so 1.1 in a loop of 1.0 continues at 0.1 and the rhythm does not
        // drift.
        stateTime_ = std::fmod(stateTime_, length);
    } else if (stateTime_ >= length && !s->next.empty()) {
        // Lands on the end values first, since the next state may not drive the same curves.
        Apply(*s, length);
        Enter(s->next);
        return;
    }
    Apply(*s, std::fmin(stateTime_, length > 0.0f ? length : stateTime_));
}

}  // namespace engine
