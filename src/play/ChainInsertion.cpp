// Contacts of a ball and the insertion of a shot ball into the chain: the ball is placed next
// to the ball it touched while the stretch on one side steps forward a slot, and stretches
// that touch are joined.
#include <algorithm>

#include "base/Trace.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/ChainStructure.h"
#include "play/ChainSupport.h"
#include "play/EditorPathScript.h"
#include "play/PlayerController.h"

namespace beadline {

using engine::Vector3;

namespace {

const std::string kDisable = "Disable";
const std::string kPlane = "Plane";
// A landing shot closer than this (in spacings) to the ball behind it has lost its slot.
constexpr float kLandingRoom = 0.99f;

}  // namespace

void BallController::MakeKinematicTrigger() {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    gameObject->ForEachComponent<engine::Collider>(
        [](engine::Collider* collider) { collider->isTrigger = true; });
}

void BallController::OnCollisionEnter(const engine::Collision& collision) {
    chain::PlaySlot(&SoundManager::hitWallSound);
    if (collision.contactCount() > 0) {
        const Vector3 up = transform->up();
        const Vector3 mirrored = Vector3::Reflect(up, collision.contacts[0].normal);
        transform->SetRotation(engine::Quaternion::FromToRotation(up, mirrored) *
                               transform->rotation());
    }
}

void BallController::OnCollisionExit(const engine::Collision& /*collision*/) {
    MakeKinematicTrigger();
}

void BallController::OnTriggerEnter(engine::Collider& otherCollider) {
    engine::GameObject* other = otherCollider.gameObject;
    if (!other) return;
    // Every rule that reads the other ball's record needs the other object to be a ball; any
    // other collider that is neither a wall nor a recycle zone takes part in no rule.
    engine::Ref<BallController> oc = other->GetComponent<BallController>();
    const bool disable = other->CompareTag(kDisable);
    const bool plane = other->CompareTag(kPlane);
    const bool neitherTag = !disable && !plane;

    MakeKinematicTrigger();

    if (disable) {
        if (isLeader && oldBall) oldBall->isLeader = true;
        if (gameObject->activeInHierarchy()) LeavePlay();
    }

    // A bomb is left to the explosion rule below, so it explodes on the wall instead of
    // vanishing unexploded.
    // Only the shooter's ball in flight ends on a wall. A shot already taken into the chain
    // keeps its shot flag while it glides to its place; should it brush the wall on the way it
    // must neither leave play (the hit would never finish) nor load a second ball.
    PlayerController* wallShooter = isShootBall && plane && !isBoomBall ? Shooter() : nullptr;
    const bool inFlight = !wallShooter || wallShooter->shootBall.get() == gameObject;
    if (isShootBall && plane && !isBoomBall && inFlight) {
        chain::PlaySlot(&SoundManager::hitWallSound);
        if (PlayerController* shooter = Shooter()) {
            if (shooter->trail) {
                shooter->trail->transform->SetParent(nullptr);
                shooter->trail->SetActive(false);
            }
            shooter->shoot = false;
            shooter->shootBall = nullptr;
            shooter->CreateShootBall();
        }
        LeavePlay();
    }

    if (isBoomBall && !hasCollision && !disable) {
        BlowUp(transform->position(), chain::CurrentTuning().bombBallExplosionRadius);
        hasCollision = true;
    }

    if (!oc || !neitherTag) return;
    BallController& o = *oc;

    if (isShootBall && !isBoomBall && !hasCollision && !o.isBoomBall) {
        chain::PlaySlot(&SoundManager::hitBallSound);
        Vector3 p = transform->position();
        if (o.previousBall)
            p = p + transform->up() *
                        (chain::CurrentTuning().shootBallSpeed * time().deltaTime() * 0.25f);
        const Vector3 otherPos = o.transform->position();
        const Vector3 back =
            otherPos + (o.Waypoint(o.currentWayPointID - 1) - otherPos).normalized();
        const Vector3 front = otherPos + (o.Waypoint(o.currentWayPointID) - otherPos).normalized();
        if (Vector3::Distance(p, back) <= Vector3::Distance(p, front))
            AddBallToPath(o, false);
        else if (o.previousBall)
            AddBallToPath(*o.previousBall, false);
        else
            AddBallToPath(o, true);
        triggerObject = oc;
        hasCollision = true;
    }

    TouchBall(o);
}

void BallController::TouchBall(BallController& o, float arcBefore) {
    engine::Ref<BallController> oc = &o;
    // Stretches join front to rear: the other ball must lie ahead of this one on the path
    // (read from where the balls are, not from colour links that may have gone stale).
    // Which stretch is ahead is told by the stretches' fronts: a front pushed a little past the
    // rear of the stretch ahead still belongs behind it.
    auto otherAhead = [&] {
        return chain::StretchAhead(o, *this) || (arcBefore >= 0.0f && chain::ArcOf(o) > arcBefore);
    };

    // A moving stretch catches up with a stopped one. The stopped ball must not belong to this
    // stretch: a ball just spawned behind the front can touch it, and can still carry the
    // stopped flag of its last time in play.
    if (!isBoomBall && move && !isMovingToPosition && !o.isMovingToPosition && o.isInterrupted &&
        !isInterrupted && !isShootBall && !o.isShootBall && !previousBall && !o.oldBall &&
        !o.isMoveBack && !o.moveBack && !o.isBoomBall && !isMovingForward &&
        !chain::StretchAheadReaches(&o, this) && otherAhead())
        PushPreviousBall(o);

    // A pulled-back stretch reaches the stretch behind it: the one it is pulled back to, once
    // that has stopped gliding or stepping (it arrives one spacing from where that stands).
    if (!isBoomBall && !oldBall && isMoveBack && !isMovingToPosition && !o.previousBall &&
        SameColor(o) && !o.isBoomBall && !o.moveBack && !o.isMovingBack && !o.isMovingForward &&
        !o.isMovingToPosition && (!pullBackTarget_ || pullBackTarget_ == oc))
        StopPullBallBack(o);

    // A gliding shot ball at the rear of its stretch meets the front of the stretch behind.
    // (Never the front of its own stretch, which a shot gliding past its neighbours can touch.)
    if (hasCollision && oc != triggerObject && isMovingToPosition && isInterrupted && !oldBall &&
        previousBall && !o.previousBall && oc != previousBall && oc != oldBall && !o.isShootBall &&
        !chain::StretchAheadReaches(this, &o)) {
        hasConnection = true;
        isBehind = false;
        connectObject = oc;
    }

    // The front of a stretch meets the rear of the stretch directly ahead of it, while it steps
    // forward to make room or while both stand still.
    if ((isMovingForward || (!isMoveBack && !isMovingBack && !move)) && !o.oldBall &&
        !o.isMovingToPosition && !o.isMovingForward && !o.isMovingBack && !o.isMoveBack &&
        !previousBall && !o.isShootBall && !isShootBall && !isMovingToPosition &&
        !chain::StretchAheadReaches(&o, this) && otherAhead()) {
        const bool steppingForward = isMovingForward;
        hasConnection = true;
        MakeConnectBetweenBall(*this, o, true, false);
        o.hasMakeConnection = true;
        // A step forward re-spaces the stretch ahead when it ends; two standing stretches
        // that touch are re-spaced now, so the joined balls do not stay inside one another.
        if (!steppingForward && oc && previousBall == oc && oc->gameObject->activeInHierarchy() &&
            Vector3::Distance(transform->position(), oc->transform->position()) < scaleMagnitude)
            oc->FixBeforeMove(transform->position(), currentWayPointID);
    }

    // A gliding shot ball at the front of its stretch meets the rear of a stopped stretch.
    if (isMovingToPosition && oc != triggerObject && o.isInterrupted && !o.oldBall &&
        !previousBall && oldBall && hasCollision && !o.isShootBall && !isMovingForward &&
        !chain::StretchAheadReaches(&o, this)) {
        hasConnection = true;
        isBehind = true;
        connectObject = oc;
        isInterrupted = oldBall->isInterrupted;
    }
}

void BallController::TouchNeighbours() {
    // The touching balls are gathered first: their rules can take balls out of play, and so
    // out of the registry being read. A ball touches a handful at most, so they are kept
    // without a heap list unless a pile makes more.
    constexpr size_t kInline = 8;
    engine::Ref<BallController> near[kInline];
    size_t count = 0;
    std::vector<engine::Ref<BallController>> more;
    for (BallController* b : BallRegistry::Of(world()).balls()) {
        if (b == this || !chain::OnPath(b) || b == previousBall || b == oldBall ||
            !chain::Touching(*this, *b))
            continue;
        if (count < kInline)
            near[count++] = b;
        else
            more.emplace_back(b);
    }
    auto touch = [&](engine::Ref<BallController>& b) {
        if (b && b->gameObject->activeInHierarchy() && gameObject->activeInHierarchy())
            TouchBall(*b);
    };
    for (size_t i = 0; i < count; ++i)
        touch(near[i]);
    for (auto& b : more)
        touch(b);
}

void BallController::JoinTouching(float arcBefore) {
    // Only the front of a stretch in play looks ahead, and only for the rear of another
    // stretch that it touches now; such touches are rare, so the scan is the whole cost.
    if (!chain::OnPath(this) || previousBall) return;
    for (BallController* b : BallRegistry::Of(world()).balls()) {
        if (b == this || b->oldBall || !chain::OnPath(b) || b->pathFollow != pathFollow ||
            !chain::Touching(*this, *b))
            continue;
        engine::Ref<BallController> other = b;
        // Both balls of a contact run their rules, as for a touch that begins.
        TouchBall(*b, arcBefore);
        if (other && !previousBall && other->gameObject->activeInHierarchy() && !other->oldBall)
            other->TouchBall(*this);
        if (previousBall || !gameObject->activeInHierarchy()) return;
    }
}

void BallController::AddBallToPath(BallController& reference, bool isPreviousNull) {
    engine::Ref<BallController> r = &reference;
    Trace::EmitWith(world(), "Insert", [&] {
        return Trace::Fields{{"ball", chain::IdOf(*this)},
                             {"at", chain::IdOf(reference)},
                             {"front", isPreviousNull}};
    });
    if (reference.isInterrupted) isInterrupted = true;
    PlayerController* shooter = Shooter();
    if (shooter) shooter->collision();

    Vector3 target;
    engine::Ref<BallController> neighbour;
    if (reference.oldBall && !isPreviousNull) {
        BallController& behind = *reference.oldBall;
        reference.MoveFoward();
        currentWayPointID = reference.currentWayPointID;
        const Vector3 from = behind.transform->position();
        target = from + (reference.transform->position() - from).normalized();
        neighbour = reference.oldBall;
    } else if (isPreviousNull) {
        int n = reference.currentWayPointID;
        target = reference.CalculateDistanceAhead(reference.transform->position(),
                                                  reference.currentWayPointID, n);
        currentWayPointID = n;
        neighbour = r;
    } else if (chain::ArcOf(reference) < reference.scaleMagnitude) {
        // The rear stands less than a spacing from the spawn point: there is no path behind it
        // to place the shot on. The stretch steps forward a slot instead and the shot takes
        // the rear's place, as it would between two balls.
        const Vector3 at = reference.transform->position();
        const int atWayPoint = reference.currentWayPointID;
        reference.MoveFoward();
        currentWayPointID = atWayPoint;
        target = at;
    } else {
        // The ball across the gap behind the rear is the front of the stretch behind.
        BallController* across = chain::FrontBehind(reference);
        if (across &&
            Vector3::Distance(across->transform->position(), reference.transform->position()) <=
                2.0f * reference.scaleMagnitude) {
            int n = across->currentWayPointID;
            target = across->CalculateDistanceAhead(across->transform->position(),
                                                    across->currentWayPointID, n);
            currentWayPointID = n;
        } else {
            target = CalculateDistanceBehind(reference);
        }
    }
    StartRoutine(MoveToPosition(target));

    // A shot next to a run of two or more of its colour is never linked: it glides in and the
    // run explodes when the glide ends.
    // The run is counted in the chain as it stands: a length recorded earlier can predate an
    // insertion that split the run.
    BallController* match = nullptr;
    if (SameColor(reference) && chain::RunLength(reference) >= 2)
        match = &reference;
    else if (neighbour && SameColor(*neighbour) && chain::RunLength(*neighbour) >= 2)
        match = neighbour.get();
    if (match) {
        if (shooter) shooter->scoreRange = chain::RunLength(*match) + 1;
        destroy = true;
        collisionObject = match;
    } else {
        if (isPreviousNull) {
            oldBall = r;
            reference.previousBall = this;
            previousBall = nullptr;
        } else {
            if (reference.oldBall) {
                oldBall = reference.oldBall;
                reference.oldBall->previousBall = this;
            }
            previousBall = r;
            reference.oldBall = this;
        }
        speed = chain::CurrentTuning().moveBallSpeed;
        if (shooter && shooter->path) pathFollow = shooter->path->GetComponent<EditorPathScript>();
        isShootBall = false;

        BallController* p = previousBall.get();
        BallController* o = oldBall.get();
        if (p && o && p->SameColor(*o) && !SameColor(*p)) {
            // The shot splits a run in two; each half counts itself from the chain.
            o->CountSameColorRangeBackWard(1);
            p->CountSameColorRangeForward(1);
        }
        if (p && SameColor(*p)) {
            previousColorBall = p->previousColorBall;
            oldColorBall = p->oldColorBall;
            engine::Ref<BallController> f = o ? engine::Ref<BallController>(o) : oldColorBall;
            if (f) f->SetPreviousColorBall(this);
            ResetColorRange();
        } else if (o && SameColor(*o)) {
            previousColorBall = o->previousColorBall;
            oldColorBall = o->oldColorBall;
            engine::Ref<BallController> g = p ? engine::Ref<BallController>(p) : previousColorBall;
            if (g) g->SetOldColorBall(this);
            ResetColorRange();
        } else {
            if (p) {
                previousColorBall = p;
                if (!o) {
                    oldColorBall = p->oldColorBall;
                    if (oldColorBall) oldColorBall->SetPreviousColorBall(this);
                }
                p->oldColorBall = this;
            }
            if (!o) {
                ResetColorRange();
            } else {
                oldColorBall = o;
                if (!p) {
                    previousColorBall = o->previousColorBall;
                    if (previousColorBall) previousColorBall->SetOldColorBall(this);
                }
                o->SetPreviousColorBall(this);
                ResetColorRange();
            }
        }
    }

    if (shooter) {
        shooter->shoot = false;
        shooter->shootBall = nullptr;
        shooter->CreateShootBall();
    }
}

engine::Routine BallController::MoveToPosition(Vector3 target) {
    constexpr double kRunTime = 0.11;
    glideTarget_ = target;
    const double startTime = time().now();
    const engine::Quaternion startRotation = transform->rotation();
    while (time().now() - startTime < kRunTime) {
        isMovingToPosition = true;
        const float f = static_cast<float>((time().now() - startTime) / kRunTime);
        transform->SetRotation(
            engine::Quaternion::Slerp(startRotation, engine::Quaternion::identity(), f));
        transform->SetPosition(Vector3::Lerp(transform->position(), target, f));
        co_await engine::WaitNextFrame();
    }
    transform->SetPosition(target);
    transform->SetRotation(engine::Quaternion::identity());
    TouchNeighbours();
    isMovingToPosition = false;

    PlayerController* shooter = Shooter();
    engine::Ref<BallController> due = collisionObject;
    if (destroy && (!due || !chain::OnPath(due.get()))) {
        // The run this shot was to complete went in another destruction of the same hit (a
        // stretch stepping forward met its colour ahead): there is nothing left to match, and
        // that destruction resumes play, once this glide is over too.
        Unlink();
        LeavePlay();
        if (shooter) shooter->onEndCollision();
        co_return;
    }
    if (destroy) {
        chain::PlaySlot(&SoundManager::score);
        const int points = shooter ? shooter->scoreRange : 0;
        chain::AddPoints(points);
        if (shooter) shooter->AddScore(transform->position(), points);
        engine::Ref<BallController> node = collisionObject;
        if (node) {
            Destruction record;
            record.removed = node != this ? 1 : 0;
            node->isNodeBall = true;
            node->DestroySameColorBall(false, record);
        }
        if (node != this) {
            Unlink();
            LeavePlay();
        }
        co_return;
    }

    const bool connected = hasConnection;
    if (hasConnection) {
        engine::Ref<BallController> other = connectObject;
        if (other) {
            if (isBehind) {
                MakeConnectBetweenBall(*this, *other, true, true);
                if (other && other->gameObject->activeInHierarchy())
                    other->FixBeforeMove(transform->position(), currentWayPointID);
            } else {
                MakeConnectBetweenBall(*other, *this, true, true);
                if (gameObject->activeInHierarchy())
                    FixBeforeMove(other->transform->position(), other->currentWayPointID);
            }
        }
        isBehind = false;
        connectObject = nullptr;
    } else if (oldBall && Vector3::Distance(oldBall->transform->position(), transform->position()) <
                              kLandingRoom * scaleMagnitude) {
        // The chain moved on while the shot glided (another part of the hit resumed play),
        // so its slot has moved too: it lands one spacing ahead of the ball behind it, and
        // the balls ahead are re-spaced from there.
        FixBeforeMove(oldBall->transform->position(), oldBall->currentWayPointID);
    } else if (previousBall) {
        previousBall->FixBeforeMove(transform->position(), currentWayPointID);
    }
    if (oldBall && !oldBall->isInterrupted) isInterrupted = false;

    if (!connected) {
        // What lies across a gap next to the shot is read from the chain itself.
        BallController* across = !oldBall ? chain::FrontBehind(*this) : nullptr;
        BallController* ahead = !previousBall ? chain::RearAhead(*this) : nullptr;
        if (across && SameColor(*across) && isInterrupted && previousColorBall && previousBall &&
            Vector3::Distance(across->transform->position(), transform->position()) > 1.0f) {
            // The shot sits at the rear of a stopped stretch whose colour continues across the
            // gap behind it: pull this stretch back.
            StartPullBack(*across);
        } else if (ahead && SameColor(*ahead) && ahead->isInterrupted) {
            ahead->StartPullBack(*this);
        } else if (shooter) {
            shooter->onEndCollision();
        }
    }
    hasConnection = false;
}

void BallController::MakeConnectBetweenBall(BallController& behindBall, BallController& aheadBall,
                                            bool checkDestroy, bool moveAfterCheck) {
    BallController& a = aheadBall;
    BallController& b = behindBall;
    PlayerController* shooter = Shooter();
    // Stale colour links can pair a ball with one of its own stretch; joining those would make
    // the chain loop. The join is refused and the hit goes on as if they had not touched.
    if (chain::StretchAheadReaches(&a, &b)) {
        engine::Log::Warning("Refused to join two balls of one stretch");
        if (moveAfterCheck && shooter) shooter->onEndCollision();
        return;
    }
    const bool f = b.oldBall ? b.oldBall->isInterrupted : b.isInterrupted;
    a.SetInterrupted(f, false);
    b.previousBall = &a;
    a.oldBall = &b;
    if (!a.SameColor(b)) {
        b.SetPreviousColorBall(&a);
        a.SetOldColorBall(&b);
    } else {
        a.SetOldColorBall(b.oldColorBall);
        b.SetPreviousColorBall(a.previousColorBall);
        const int joined = chain::RunLength(a);
        if (joined > 2 && checkDestroy) {
            if (shooter) shooter->scoreRange = joined;
            if (a.isMovingToPosition) {
                a.destroy = true;
                a.collisionObject = &a;
            } else if (!b.isMovingToPosition) {
                a.isNodeBall = true;
                a.DestroySameColorBall(false);
            } else {
                b.destroy = true;
                b.collisionObject = &b;
            }
            return;
        }
        b.ResetColorRange();
    }
    if (moveAfterCheck && shooter) shooter->onEndCollision();
}

void BallController::PushPreviousBall(BallController& other) {
    PlayerController* shooter = Shooter();
    if (shooter) {
        shooter->hasEarnCoin = false;
        shooter->comboScore = 0;
    }
    isLeader = false;
    if (other.currentWayPointID < currentWayPointID)
        other.currentWayPointID = std::min(currentWayPointID, LastWaypoint());
    // Catching up never explodes, whatever the colours at the joint add up to.
    MakeConnectBetweenBall(*this, other, false, false);
    StartRoutine(FixAfterFrame(&other));
    if (shooter) shooter->EndTrigger();
}

engine::Routine BallController::FixAfterFrame(engine::Ref<BallController> other) {
    co_await engine::WaitEndOfFrame();
    if (other) other->FixBeforeMove(transform->position(), currentWayPointID);
}

}  // namespace beadline
