/*
 * Scrolls by changing the y of the content's Transform, which the next layout folds into
 * anchoredPosition. Drag and wheel handlers move the content at once, while LateUpdate adds what
 * needs time: the spring back to an edge, the coasting after a drag and the velocity estimate
 * during one. They share one method: Measure takes the extents at the current position, and
 * Overshoot tells how far a proposed move would have to be corrected. SyncScrollbar then measures
 * again and passes the result to the linked bar.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Moves current towards target like a critically damped spring, with e standing in for exp(-x).
// The caller keeps velocity between frames; it carries the motion on and must belong to this one
// movement.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    return target + (change + temp) * e;
}

// How far past an edge a drag shows for `overStretch` beyond it: less and less as it grows.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // The result approaches viewSize but stays below it. With a view of 100, an overstretch of 50
    // shows as about 22: (1 - 1 / 1.275) * 100.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Both extents are brought into the content's parent space, the space of its localPosition, so a
// difference between them can be added to p.y directly. Returns false and leaves s unset when
// there is no content or no view.
bool ScrollRect::Measure(Span& s) const {
    if (!content) return false;
    const RectTransform* view = viewport ? viewport.get() : GetComponent<RectTransform>();
    if (!view) return false;
    const Transform* space = content->transform->parent();
    auto toSpace = [&](Vector3 w) { return space ? space->InverseTransformPoint(w) : w; };
    Rect cr = content->rect();
    Rect vr = view->rect();
    float c0 = toSpace(content->transform->TransformPoint({0, cr.yMin(), 0})).y;
    float c1 = toSpace(content->transform->TransformPoint({0, cr.yMax(), 0})).y;
    float v0 = toSpace(view->transform->TransformPoint({0, vr.yMin(), 0})).y;
    float v1 = toSpace(view->transform->TransformPoint({0, vr.yMax(), 0})).y;
    // A negative scale swaps the two ends, hence the sorting.
    s = {std::fmin(v0, v1), std::fmax(v0, v1), std::fmin(c0, c1), std::fmax(c0, c1)};
    return true;
}

// For a view from 0 to 100 and content from -300 to 100, a delta of -20 puts the content's top at
// 80, so the result is +20. Zero means the move stays within bounds.
float ScrollRect::Overshoot(const Span& s, float delta) const {
    float cmin = s.contentMin + delta, cmax = s.contentMax + delta;
    float ch = s.contentMax - s.contentMin, vh = s.viewMax - s.viewMin;
    if (ch <= vh) return s.viewMax - cmax;  // short content rests at the top
    if (cmax < s.viewMax) return s.viewMax - cmax;
    if (cmin > s.viewMin) return s.viewMin - cmin;
    return 0.0f;
}

float ScrollRect::verticalNormalizedPosition() const {
    Span s;
    if (!Measure(s)) return 1.0f;
    float hidden = (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin);
    if (hidden <= 0.0f) return 1.0f;
    return (s.viewMin - s.contentMin) / hidden;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    Span s;
    if (!Measure(s)) return;
    float hidden = (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin);
    if (hidden <= 0.0f) return;
    // With a view from 0 to 500 and content 2000 tall, hidden is 1500: value 1 puts the content's
    // bottom at -1500 and so its top at 500, level with the view's.
    float desiredMin = s.viewMin - Mathf::Clamp01(value) * hidden;
    // Moving the Transform is folded into anchoredPosition at the next layout.
    Vector3 p = content->transform->localPosition();
    p.y += desiredMin - s.contentMin;
    content->transform->SetLocalPosition(p);
    velocity_ = 0.0f;
    SyncScrollbar();
}

float ScrollRect::LocalY(Vector2 screen) const {
    const Transform* space = content ? content->transform->parent() : nullptr;
    Vector3 w{screen.x, screen.y, 0};
    return space ? space->InverseTransformPoint(w).y : w.y;
}

void ScrollRect::OnBeginDrag(Vector2 pressPosition, Vector2 position) {
    if (!content || !vertical) return;
    dragging_ = true;
    velocity_ = 0.0f;
    // Measured from the press, not from where the threshold was crossed, so the content catches up
    // with the distance already travelled.
    dragStartPointer_ = LocalY(pressPosition);
    dragStartContent_ = content->transform->localPosition().y;
    previousY_ = dragStartContent_;
    OnDrag(position);
}

void ScrollRect::OnDrag(Vector2 position) {
    if (!dragging_ || !content) return;
    Span s;
    if (!Measure(s)) return;
    Vector3 p = content->transform->localPosition();
    float target = dragStartContent_ + (LocalY(position) - dragStartPointer_);
    // The span belongs to the current p.y, so Overshoot gets the difference from it and not the
    // target itself.
    float offset = Overshoot(s, target - p.y);
    if (movementType == MovementType::Clamped) {
        target += offset;
    } else if (movementType == MovementType::Elastic && offset != 0.0f) {
        target += offset;
        // Adding offset has put the content exactly at the edge; this lets it out again by the
        // damped amount, since offset points back inside.
        target -= RubberDelta(offset, s.viewMax - s.viewMin);
    }
    p.y = target;
    content->transform->SetLocalPosition(p);
}

void ScrollRect::OnEndDrag(Vector2 position) {
    OnDrag(position);
    dragging_ = false;
}

void ScrollRect::OnScroll(float notches) {
    if (!content || !vertical || notches == 0.0f) return;
    Span s;
    if (!Measure(s)) return;
    const Transform* space = content->transform->parent();
    // Sensitivity is in canvas units; the content's parent may be scaled relative to them.
    float unit = 1.0f;
    // Converts canvas units to the parent's: if this object has scale 1 and the content's parent
    // scale 2, 60 canvas units become 30.
    if (space && transform->lossyScale().y != 0.0f)
        unit = transform->lossyScale().y / space->lossyScale().y;
    float delta = -notches * scrollSensitivity * unit;
    // The wheel stops dead at an edge in Elastic mode too, leaving nothing to spring back.
    if (movementType != MovementType::Unrestricted) delta += Overshoot(s, delta);
    Vector3 p = content->transform->localPosition();
    p.y += delta;
    content->transform->SetLocalPosition(p);
    velocity_ = 0.0f;
    SyncScrollbar();
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    Span s;
    if (!Measure(s)) return;
    float dt = time().unscaledDeltaTime();
    // The drag velocity below divides by dt.
    if (dt <= 0.0f) return;
    Vector3 p = content->transform->localPosition();
    float y = p.y;
    if (verticalScrollbar && verticalScrollbar->dragging()) {
        SetVerticalNormalizedPosition(verticalScrollbar->value);
        previousY_ = content->transform->localPosition().y;
        return;
    }
    if (!dragging_) {
        float off = Overshoot(s, 0.0f);
        if (off != 0.0f && movementType == MovementType::Elastic) {
            // The spring takes over from inertia here; otherwise leftover speed would push the
            // content out again once it is back inside.
            velocity_ = 0.0f;
            y = SmoothDamp(y, y + off, elasticVelocity_, elasticity, dt);
            // The spring only approaches its target, so the last half unit is closed in one step
            // and its velocity cleared.
            if (std::fabs(Overshoot(s, y - p.y)) < 0.5f) {
                y += Overshoot(s, y - p.y);
                elasticVelocity_ = 0.0f;
            }
        } else if (inertia && velocity_ != 0.0f) {
            // The power makes the slowdown independent of the frame rate: at a rate of 0.135, a
            // speed of 1000 falls to 135 after one second however many frames that takes.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < 1.0f) velocity_ = 0.0f;
            y += velocity_ * dt;
        } else {
            velocity_ = 0.0f;
        }
        if (movementType == MovementType::Clamped) y += Overshoot(s, y - p.y);
    } else if (inertia) {
        float v = (y - previousY_) / dt;
        // At 60 frames per second each frame contributes about a sixth. Holding still before
        // letting go therefore drains the speed, and the content does not coast.
        velocity_ = Mathf::LerpUnclamped(velocity_, v, Mathf::Clamp01(dt * 10.0f));
    }
    if (y != p.y) {
        p.y = y;
        content->transform->SetLocalPosition(p);
    }
    // This must be the position after corrections, as the next drag frame derives its speed from
    // it.
    previousY_ = y;
    SyncScrollbar();
}

void ScrollRect::SyncScrollbar() {
    if (!verticalScrollbar || verticalScrollbar->dragging()) return;
    Span s;
    if (!Measure(s)) return;
    float ch = s.contentMax - s.contentMin, vh = s.viewMax - s.viewMin;
    verticalScrollbar->size = ch > 0.0f ? Mathf::Clamp01(vh / ch) : 1.0f;
    // The clamp keeps the bar at its end while the content is stretched past an edge.
    verticalScrollbar->value = Mathf::Clamp01(verticalNormalizedPosition());
    verticalScrollbar->UpdateHandle();
}

}  // namespace engine
