#pragma once
// The chain as it stands, read from the balls' positions along the path and their links.
// Colour links reach across gaps but are kept loosely (a reset ball clears only its nearest
// links, and a pooled ball named by an old link may be back elsewhere), so the rules that
// decide what lies on the other side of a gap, which balls touch and how long a run is read
// the chain itself through these.

namespace engine {
class World;
}

namespace beadline {

class BallController;

namespace chain {

// Distance along the ball's path from the spawn point to the point of the path nearest the
// ball; 0 for a ball without a path.
float ArcOf(const BallController& ball);

// Balls of the ball's colour joined to it in its stretch, the ball itself included.
int RunLength(const BallController& ball);

// The rear ball of the nearest other stretch lying ahead of `from` along its path, or none.
BallController* RearAhead(const BallController& from);

// The front ball of the nearest other stretch lying behind `from` along its path, or none.
BallController* FrontBehind(const BallController& from);

// True when the stretch of `other` lies ahead of `ball` on the path: its front is ahead of
// `ball`, or `other` itself is.
bool StretchAhead(const BallController& other, const BallController& ball);

// The distance between the centres of two balls at which their colliders start to touch.
float ContactDistance(const BallController& a, const BallController& b);

// True when the two balls' colliders overlap (the distance that starts a contact).
bool Touching(const BallController& a, const BallController& b);

// How far the leader `front` may move forward this frame without coming closer to the rear of
// another stretch ahead than just inside a touch: the touch starts the join rules, and a
// stretch that may not join waits instead of driving through the balls ahead. `step` when
// nothing is in the way.
float RoomAhead(const BallController& front, float step);

// True while some part of the hit being resolved is still under way in the world's chain: a
// shot gliding into its slot, a stretch stepping forward to make room, a stretch being pulled
// back. Each of them ends in a resolution of its own (a join, a match, an arrival), so the
// chain may only move on once none is left.
bool HitWorkLeft(engine::World& world);

// True when `ball` takes part in the chain's rules now: in play on a path, not a shot, not a
// bomb, not rolling off after a lost run.
bool OnPath(const BallController* ball);

}  // namespace chain
}  // namespace beadline
