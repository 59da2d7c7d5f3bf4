#include "play/ChainStructure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/SphereCollider.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/ChainSupport.h"
#include "play/EditorPathScript.h"

namespace beadline::chain {

using engine::Vector3;

float ArcOf(const BallController& ball) {
    const EditorPathScript* path = ball.pathFollow.get();
    if (!path || path->pathPoints.size() < 2) return 0.0f;
    const std::vector<Vector3>& pts = path->pathPoints;
    const Vector3 p = ball.transform->position();
    // A ball lies on the polyline (or very near it, while it glides into place), so the
    // segment nearest to it is the one it is on; a tie (at a shared waypoint) gives one arc.
    float best = std::numeric_limits<float>::infinity();
    float bestArc = 0.0f;
    float walked = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vector3 a = pts[i];
        const Vector3 ab = pts[i + 1] - a;
        const float len2 = Vector3::Dot(ab, ab);
        const float len = std::sqrt(len2);
        float t = len2 > 0.0f ? Vector3::Dot(p - a, ab) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = Vector3::Distance(p, a + ab * t);
        if (d < best) {
            best = d;
            bestArc = walked + t * len;
        }
        walked += len;
    }
    return bestArc;
}

int RunLength(const BallController& ball) {
    int n = 1;
    int guard = 0;
    for (const BallController* b = ball.previousBall.get();
         b && b->SameColor(ball) && guard++ < kMaxWalk; b = b->previousBall.get())
        ++n;
    guard = 0;
    for (const BallController* b = ball.oldBall.get();
         b && b->SameColor(ball) && guard++ < kMaxWalk; b = b->oldBall.get())
        ++n;
    return n;
}

bool OnPath(const BallController* ball) {
    return InChain(ball) && !ball->isBoomBall && !ball->die && ball->pathFollow;
}

bool HitWorkLeft(engine::World& world) {
    for (const BallController* b : BallRegistry::Of(world).balls()) {
        // A flag counts only while the routine that clears it still runs: a glide or a step
        // cut short (its ball pulled back or reset) never ends and must not hold play up.
        const bool routine = b->runningRoutineCount() > 0;
        if ((b->isMovingToPosition || b->isMovingForward) && routine) return true;
        if (b->isMoveBack && b->isMovingBack && !b->move && !b->die && OnPath(b)) return true;
    }
    return false;
}

namespace {

// The nearest stretch end on `from`'s path past `from` in one direction: a rear ahead of it
// or a front behind it. Balls of `from`'s own stretch are never the answer.
BallController* NearestEnd(const BallController& from, bool ahead) {
    const float at = ArcOf(from);
    BallController* best = nullptr;
    float bestGap = std::numeric_limits<float>::infinity();
    for (BallController* b : BallRegistry::Of(from.world()).balls()) {
        if (b == &from || !OnPath(b) || b->pathFollow != from.pathFollow) continue;
        if (ahead ? static_cast<bool>(b->oldBall) : static_cast<bool>(b->previousBall)) continue;
        // Same stretch: the rear reaches `from` going ahead, or `from` reaches the front.
        if (ahead ? StretchAheadReaches(b, &from) : StretchAheadReaches(&from, b)) continue;
        const float gap = ahead ? ArcOf(*b) - at : at - ArcOf(*b);
        if (gap > 0.0f && gap < bestGap) {
            bestGap = gap;
            best = b;
        }
    }
    return best;
}

float ContactRadius(const BallController& b) {
    if (const auto* c = b.GetComponent<engine::SphereCollider>()) {
        const Vector3 s = b.transform->lossyScale();
        return c->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
    return 0.48f * b.scaleMagnitude;
}

}  // namespace

BallController* RearAhead(const BallController& from) {
    return NearestEnd(from, true);
}

BallController* FrontBehind(const BallController& from) {
    return NearestEnd(from, false);
}

bool StretchAhead(const BallController& other, const BallController& ball) {
    const float at = ArcOf(ball);
    if (ArcOf(other) > at) return true;
    const BallController* front = &other;
    int guard = 0;
    while (front->previousBall && guard++ < kMaxWalk)
        front = front->previousBall.get();
    return front != &other && ArcOf(*front) > at;
}

float ContactDistance(const BallController& a, const BallController& b) {
    return ContactRadius(a) + ContactRadius(b);
}

bool Touching(const BallController& a, const BallController& b) {
    return Vector3::Distance(a.transform->position(), b.transform->position()) <
           ContactDistance(a, b);
}

float RoomAhead(const BallController& front, float step) {
    // Just inside the touch, so the contact fires; the overlap stays under a twentieth of a
    // diameter whatever the speed.
    constexpr float kApproach = 0.995f;
    float room = step;
    float frontArc = -1.0f;
    const Vector3 at = front.transform->position();
    for (const BallController* b : BallRegistry::Of(front.world()).balls()) {
        if (b == &front || b->oldBall || !OnPath(b) || b->pathFollow != front.pathFollow) continue;
        const float reach = kApproach * ContactDistance(front, *b);
        const float d = Vector3::Distance(at, b->transform->position());
        if (d - reach >= room) continue;
        if (StretchAheadReaches(b, &front)) continue;
        if (frontArc < 0.0f) frontArc = ArcOf(front);
        if (ArcOf(*b) <= frontArc) continue;
        room = std::max(0.0f, d - reach);
    }
    return room;
}

}  // namespace beadline::chain
