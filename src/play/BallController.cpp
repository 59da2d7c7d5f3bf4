// The ball record: life cycle, links and every kind of chain movement.
#include "play/BallController.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "play/BallRegistry.h"
#include "play/ChainStructure.h"
#include "play/ChainSupport.h"
#include "play/EditorPathScript.h"
#include "play/PlayerController.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"

namespace beadline {

using engine::Vector3;

namespace chain {

Tuning CurrentTuning() {
    Tuning t;
    if (GameManager* g = GameManager::Instance()) {
        t.moveBallSpeed = g->moveBallSpeed;
        t.shootBallSpeed = g->shootBallSpeed;
        t.speedUp = g->speedUp;
        t.moveBackSpeed = g->moveBackSpeed;
        t.bombBallExplosionRadius = g->bombBallExplosionRadius;
        t.createBombBallAtComboScore = g->createBombBallAtComboScore;
        t.monetizationOptions = g->monetizationOptions;
        t.earnCoinAtComboScore = g->earnCoinAtComboScore;
        t.coinEarned = g->coinEarned;
        t.amountCoinIncrease = g->amountCoinIncrease;
    }
    return t;
}

void PlaySlot(Sound SoundManager::*slot) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySound(s->*slot);
}

void AddPoints(int points) {
    if (ScoreManager* s = ScoreManager::Instance()) s->AddScore(points);
}

void AddCoins(int64_t coins) {
    if (CoinManager* c = CoinManager::Instance()) c->AddCoins(engine::Mathf::ClampToInt32(coins));
}

}  // namespace chain

namespace {

// The unit direction from a toward b; zero when they coincide.
Vector3 Toward(Vector3 from, Vector3 to) {
    return (to - from).normalized();
}

// The point of the segment from `corner` toward `next` that lies one spacing `s` from `from`,
// where `from` is closer than `s` to the corner. Measured straight, not along the path: two
// neighbours around a bend then sit a full diameter apart instead of cutting into each other
// across the corner. Where the segment is too short, its far end.
Vector3 OneSpacingAlong(Vector3 from, Vector3 corner, Vector3 next, float s) {
    const Vector3 u = Toward(corner, next);
    if (u == Vector3::zero()) return corner;
    const Vector3 v = corner - from;
    const float b = Vector3::Dot(v, u);
    const float c = Vector3::Dot(v, v) - s * s;
    const float t = -b + std::sqrt(std::max(0.0f, b * b - c));
    const float length = Vector3::Distance(corner, next);
    return corner + u * std::clamp(t, 0.0f, length);
}

// A pulled stretch has arrived when its rear is this close (in spacings) to one spacing ahead
// of the stretch behind.
constexpr float kPullBackArrival = 0.01f;

bool InPlay(const engine::Ref<BallController>& ball) {
    return ball && ball->gameObject->activeInHierarchy();
}

}  // namespace

// ---------------------------------------------------------------- path access

const std::vector<Vector3>* BallController::Waypoints() const {
    EditorPathScript* p = pathFollow.get();
    if (!p || p->pathPoints.empty()) return nullptr;
    return &p->pathPoints;
}

Vector3 BallController::WaypointOf(const std::vector<Vector3>* points, int index) const {
    if (!points) return transform->position();
    int last = static_cast<int>(points->size()) - 1;
    return (*points)[static_cast<size_t>(std::clamp(index, 0, last))];
}

int BallController::LastWaypoint() const {
    const std::vector<Vector3>* points = Waypoints();
    return points ? static_cast<int>(points->size()) - 1 : 0;
}

PlayerController* BallController::Shooter() const {
    if (GameManager* g = GameManager::Instance())
        if (PlayerController* p = g->playerController.get()) return p;
    return world().FindObjectOfType<PlayerController>();
}

// ---------------------------------------------------------------- life cycle

void BallController::Start() {
    notExplosiveBallAhead.clear();
    Init();
}

void BallController::Init() {
    if (!isBoomBall) {
        if (auto* sprite = gameObject->GetComponentInChildren<engine::SpriteRenderer>(true))
            scaleMagnitude = sprite->bounds().extents().x * transform->lossyScale().x * 2.0f;
    }
    if (isShootBall) reachDistance = 0.0f;
    currentWayPointID = 1;
    PlayerController* shooter = Shooter();
    if (shooter) {
        scoreEffect = shooter->scoreEffect;
        explosionEffect = shooter->explosionEffect;
    }
    ballRigidbody = GetComponent<engine::Rigidbody>();
    sameColorRange = 1;
    if (!isShootBall && shooter && shooter->path)
        pathFollow = shooter->path->GetComponent<EditorPathScript>();
}

void BallController::ResetBall() {
    if (isLeader && oldBall) oldBall->isLeader = true;
    // The stretch this ball pulled back is left without a driver: it is released, not left
    // registered for a pull-back that can never move it. A pooled ball hears no pull-back.
    if (isMoveBack) ReleasePulledStretch();
    if (inPullBack_) {
        PlayerController::StartMoveback.Unsubscribe(this, &BallController::BeginMoveBack);
        PlayerController::FinishMoveBack.Unsubscribe(this, &BallController::StopMoveBack);
        inPullBack_ = false;
    }
    pullBackDriver_ = nullptr;
    isBehind = false;
    connectObject = nullptr;
    hasMakeConnection = false;
    hasConnection = false;
    isMoveToward = false;
    isLeader = false;
    Unlink();
    if (oldColorBall && oldColorBall->previousColorBall == this)
        oldColorBall->previousColorBall = nullptr;
    if (previousColorBall && previousColorBall->oldColorBall == this)
        previousColorBall->oldColorBall = nullptr;
    StopAllRoutines();
    currentWayPointID = 2;
    reachDistance = 0.0f;
    speed = 0.0f;
    sameColorRange = 0;
    orderOfBall = 0;
    orderMoveBack = 0;
    newRange = 0;
    isMovingToPosition = false;
    isMovingForward = false;
    isMovingBack = false;
    isBoomBall = false;
    isExplosive = false;
    die = false;
    move = false;
    isShootBall = false;
    isNodeBall = false;
    moveBack = false;
    destroy = false;
    hasCollision = false;
    isInterrupted = false;
    isMoveBack = false;
    pathFollow = nullptr;
    previousBall = nullptr;
    oldBall = nullptr;
    previousColorBall = nullptr;
    oldColorBall = nullptr;
    collisionObject = nullptr;
    scoreEffect = nullptr;
    explosionEffect = nullptr;
    hasMoveTowardTarget_ = false;
    pullBackTarget_ = nullptr;
}

void BallController::Unlink() {
    if (previousBall && previousBall->oldBall == this) previousBall->oldBall = nullptr;
    if (oldBall && oldBall->previousBall == this) oldBall->previousBall = nullptr;
    previousBall = nullptr;
    oldBall = nullptr;
}

void BallController::LeavePlay() {
    ResetBall();
    gameObject->SetActive(false);
}

bool BallController::SameColor(const BallController& other) const {
    return gameObject->tag() == other.gameObject->tag();
}

Vector3 BallController::RestingPosition() const {
    if (isMovingToPosition && runningRoutineCount() > 0) return glideTarget_;
    if (isMovingForward && runningRoutineCount() > 0) return moveTowardTarget_;
    return transform->position();
}

void BallController::OnEnable() {
    BallRegistry::Of(world()).Add(this);
    PlayerController::Collision.Subscribe(this, &BallController::HandleEnterTrigger);
    PlayerController::EndCollision.Subscribe(this, &BallController::HandleEndTrigger);
    PlayerController::SpeedUp.Subscribe(this, &BallController::SpeedUp);
    PlayerController::FinishSpeedUp.Subscribe(this, &BallController::FinishSpeedUp);
    PlayerController::MoveWhenDie.Subscribe(this, &BallController::MoveWhenDie);
    PlayerController::PlayerDied.Subscribe(this, &BallController::PlayerDie);
    PlayerController::StartMoveToward.Subscribe(this, &BallController::StartMoveToWard);
}

void BallController::OnDisable() {
    BallRegistry::Of(world()).Remove(this);
    PlayerController::Collision.Unsubscribe(this, &BallController::HandleEnterTrigger);
    PlayerController::EndCollision.Unsubscribe(this, &BallController::HandleEndTrigger);
    PlayerController::SpeedUp.Unsubscribe(this, &BallController::SpeedUp);
    PlayerController::FinishSpeedUp.Unsubscribe(this, &BallController::FinishSpeedUp);
    PlayerController::MoveWhenDie.Unsubscribe(this, &BallController::MoveWhenDie);
    PlayerController::PlayerDied.Unsubscribe(this, &BallController::PlayerDie);
    PlayerController::StartMoveToward.Unsubscribe(this, &BallController::StartMoveToWard);
}

// ---------------------------------------------------------------- every frame

void BallController::Update() {
    if (isShootBall) return;
    // A run-front ball forgets a colour neighbour that has left play or rolls away with
    // another stretch; the rest of its run keeps theirs.
    bool front = !previousBall;
    if (front && previousColorBall &&
        (!previousColorBall->gameObject->activeInHierarchy() || previousColorBall->move))
        previousColorBall = nullptr;
    const std::vector<Vector3>* points = Waypoints();
    if (points && currentWayPointID >= static_cast<int>(points->size()) - 1 && !die) {
        if (PlayerController* shooter = Shooter()) shooter->Die();
        // The loss reaches every ball and may relink this one.
        front = !previousBall;
    }
    if (front) JoinTouching();
    if ((move && !isMovingBack && isLeader) || (die && isLeader)) {
        Move();
    } else if (isMovingBack && !move && isMoveBack && !die) {
        MoveBackLeader();
    }
}

void BallController::FixedUpdate() {
    if (!die || isShootBall) return;
    PlayerController* shooter = Shooter();
    if (!shooter || !shooter->plane) return;
    if (transform->position().z > shooter->plane->transform->position().z) {
        isLeader = true;
        if (!InPlay(previousBall) && !InPlay(oldBall)) LeavePlay();
    }
}

// ---------------------------------------------------------------- movement

void BallController::Move() {
    if (!Waypoints()) return;
    const float s = scaleMagnitude;
    float step = speed * time().deltaTime();
    if (!die && !previousBall) step = chain::RoomAhead(*this, step);
    transform->SetPosition(
        Vector3::MoveTowards(transform->position(), Waypoint(currentWayPointID), step));
    IncreaseWayPoint(transform, currentWayPointID);
    // Placing the followers only moves transforms, so the path stays the one looked up here
    // (after the leader's step, which can reset the ball) and each waypoint is Waypoint()'s.
    const std::vector<Vector3>* points = Waypoints();
    BallController* a = this;
    int guard = 0;
    for (BallController* b = oldBall.get(); b && guard++ < chain::kMaxWalk;
         a = b, b = b->oldBall.get()) {
        const int k = a->currentWayPointID;
        const Vector3 aPos = a->transform->position();
        const Vector3 w = WaypointOf(points, std::max(k - 1, 0));
        const float d = Vector3::Distance(aPos, w);
        if (d >= s) {
            b->currentWayPointID = k;
            b->transform->SetPosition(a->transform->TransformPoint(Toward(aPos, w) * s));
        } else {
            // The neighbour ahead is closer than one spacing to the waypoint behind it, so
            // this ball lies on the previous segment, one spacing back along the polyline.
            b->currentWayPointID = k - 1;
            b->transform->SetPosition(
                OneSpacingAlong(aPos, w, WaypointOf(points, std::max(k - 2, 0)), s));
        }
    }
}

void BallController::MoveBackLeader() {
    if (!Waypoints()) return;
    const float s = scaleMagnitude;
    const int last = LastWaypoint();
    float step = chain::CurrentTuning().moveBackSpeed * time().deltaTime();
    if (BallController* target = pullBackTarget_.get()) {
        if (!chain::OnPath(target) || target->previousBall) {
            // Another part of the same hit took the ball this stretch heads for (its run went
            // in a second match) or put a ball in front of it. The stretch heads for what
            // fronts the stretch behind now, if that still ends in its colour; if not, there is
            // no gap of one colour left to close and the pull-back ends where it stands.
            BallController* behind = chain::FrontBehind(*this);
            if (!behind || !SameColor(*behind)) {
                EndPullBackWhereItStands(behind);
                return;
            }
            pullBackTarget_ = behind;
            target = behind;
        }
        // The stretch stops one spacing ahead of the stretch behind, never inside it: a step
        // that would overshoot is cut short, and arriving needs no fresh touch. A target still
        // stepping forward or gliding is met where it comes to rest, once it is there.
        const float room = Vector3::Distance(transform->position(), target->RestingPosition()) - s;
        if (room <= kPullBackArrival * s) {
            if (target->RestingPosition() == target->transform->position())
                StopPullBallBack(*target);
            return;
        }
        step = std::min(step, room);
    }
    transform->SetPosition(
        Vector3::MoveTowards(transform->position(), Waypoint(currentWayPointID), step));
    DecreaseWayPoint(transform, currentWayPointID);
    if (currentWayPointID == 0 &&
        Vector3::Distance(transform->position(), Waypoint(0)) <= reachDistance) {
        AbandonPullBack();
        return;
    }
    BallController* a = this;
    int guard = 0;
    for (BallController* b = previousBall.get(); b && guard++ < chain::kMaxWalk;
         a = b, b = b->previousBall.get()) {
        const int k = a->currentWayPointID;
        const int e = k + 1;
        const Vector3 aPos = a->transform->position();
        const Vector3 we = Waypoint(std::min(e, last));
        const float d = Vector3::Distance(aPos, we);
        if (d >= s) {
            b->currentWayPointID = k;
            b->transform->SetPosition(a->transform->TransformPoint(Toward(aPos, we) * s));
        } else {
            b->currentWayPointID = e;
            b->transform->SetPosition(OneSpacingAlong(aPos, we, Waypoint(k + 2), s));
        }
    }
}

void BallController::EndPullBackWhereItStands(BallController* behind) {
    pullBackTarget_ = nullptr;
    isMoveBack = false;
    MoveBack(false);
    isMovingBack = false;
    PlayerController* shooter = Shooter();
    if (shooter)
        shooter->StopMoveBack();
    else
        PlayerController::FinishMoveBack.Raise();
    // The colour links bridge the gap that stays open, as after a match whose two sides
    // differ in colour.
    if (behind) {
        SetOldColorBall(behind);
        behind->SetPreviousColorBall(this);
    }
    if (shooter) shooter->EndMoveBack();
}

void BallController::AbandonPullBack() {
    // The last guard: the pulled stretch cannot join the stretch behind (that stretch left
    // play, the pull-back reached the spawn point, or what it met belongs to itself). The
    // pull-back ends here and the hit resolves instead of waiting for an arrival that cannot
    // come.
    engine::Log::Warning("A pull-back ended without meeting the chain behind");
    EndPullBackWhereItStands(nullptr);
}

void BallController::IncreaseWayPoint(engine::Transform* objectToMove, int id) {
    if (!objectToMove || !Waypoints()) return;
    const int last = LastWaypoint();
    if (Vector3::Distance(objectToMove->position(), Waypoint(id)) <= reachDistance) {
        ++id;
        if (id > last) {
            // Past the end of the path: the ball leaves play. A ball object that keeps coming
            // back here is also reset, so no stale state rides along into its next use.
            ++errorCount;
            if (errorCount >= 4) ResetBall();
            gameObject->SetActive(false);
            id = last;
        }
    }
    if (objectToMove == transform) currentWayPointID = id;
}

void BallController::DecreaseWayPoint(engine::Transform* objectToMove, int id) {
    if (!objectToMove || objectToMove != transform) return;
    if (Vector3::Distance(objectToMove->position(), Waypoint(id)) <= reachDistance)
        currentWayPointID = std::max(id - 1, 0);
    else
        currentWayPointID = id;
}

Vector3 BallController::CalculateDistanceAhead(Vector3 position, int wayPoint,
                                               int& newWayPoint) const {
    const float s = scaleMagnitude;
    const int last = LastWaypoint();
    const Vector3 w = Waypoint(wayPoint);
    const float d = Vector3::Distance(position, w);
    if (d > s) {
        newWayPoint = wayPoint;
        return position + Toward(position, w) * s;
    }
    // Closer than one spacing to the last waypoint: the path ends there, so the point ahead
    // is the last waypoint itself.
    if (std::clamp(wayPoint, 0, last) >= last) {
        newWayPoint = last;
        return w;
    }
    const Vector3 next = Waypoint(wayPoint + 1);
    if (d < s) {
        newWayPoint = wayPoint + 1;
        return OneSpacingAlong(position, w, next, s);
    }
    const Vector3 in = w - position;
    const Vector3 out = next - w;
    const float turn = Vector3::Angle(Vector3(in.x, in.y, 0.0f), Vector3(out.x, out.y, 0.0f));
    newWayPoint = (turn > 85.0f && turn < 95.0f) ? wayPoint + 1 : wayPoint;
    return w;
}

Vector3 BallController::CalculateDistanceBehind(const BallController& ball) {
    const float s = scaleMagnitude;
    const int k = ball.currentWayPointID;
    const Vector3 pos = ball.transform->position();
    const Vector3 w = ball.Waypoint(k - 1);
    const float d = Vector3::Distance(pos, w);
    if (d >= s * 0.5f) {
        currentWayPointID = k;
        return ball.transform->TransformPoint(Toward(ball.Waypoint(k), w) * s);
    }
    currentWayPointID = k - 1;
    return w + Toward(w, ball.Waypoint(k - 2)) * s;
}

void BallController::FixBeforeMove(Vector3 position, int wayPointID) {
    // Each ball lands one spacing (along the path) ahead of the point handed to it, then moves
    // on by one frame; the front ball moves a second time.
    BallController* b = this;
    Vector3 p = position;
    int id = wayPointID;
    int guard = 0;
    float frontArcBefore = -1.0f;
    while (b && guard++ < chain::kMaxWalk) {
        if (!b->previousBall) frontArcBefore = chain::ArcOf(*b);
        int n = id;
        const Vector3 q = b->CalculateDistanceAhead(p, id, n);
        b->transform->SetPosition(q);
        b->currentWayPointID = n;
        // A ball placed right on the waypoint it heads for takes the next one first, so its
        // step carries it on like its neighbours instead of standing a frame behind them.
        if (q == b->Waypoint(n)) b->IncreaseWayPoint(b->transform, n);
        if (!b->gameObject->activeInHierarchy()) break;
        n = b->currentWayPointID;
        BallController* ahead = b->previousBall.get();
        p = q;
        id = n;
        if (!ahead && b->gameObject->activeInHierarchy()) {
            // Re-spacing can carry the front into the rear of a stretch standing just ahead;
            // the two join at once instead of lying inside each other.
            b->JoinTouching(frontArcBefore);
            break;
        }
        b = ahead;
    }
}

void BallController::MoveFoward() {
    // Every marked ball takes the slot of the ball ahead as it stands now, before any of them
    // moves: the order in which the balls hear the event must not shift the slots.
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = b->previousBall.get()) {
        b->isMoveToward = true;
        BallController* ahead = b->previousBall.get();
        if (ahead) {
            b->moveTowardTarget_ = ahead->transform->position();
            b->moveTowardWayPoint_ = ahead->currentWayPointID;
        } else {
            b->moveTowardTarget_ = b->CalculateDistanceAhead(
                b->transform->position(), b->currentWayPointID, b->moveTowardWayPoint_);
        }
        b->hasMoveTowardTarget_ = true;
    }
    if (PlayerController* shooter = Shooter())
        shooter->StartMoveForward();
    else
        PlayerController::StartMoveToward.Raise();
}

engine::Routine BallController::MoveToward(int lenght) {
    const double runTime = 0.09 * lenght;
    const double startTime = time().now();
    Vector3 target;
    int targetWayPoint = currentWayPointID;
    if (hasMoveTowardTarget_) {
        target = moveTowardTarget_;
        targetWayPoint = moveTowardWayPoint_;
    } else if (previousBall) {
        target = previousBall->transform->position();
        targetWayPoint = previousBall->currentWayPointID;
    } else {
        target = CalculateDistanceAhead(transform->position(), currentWayPointID, targetWayPoint);
    }
    hasMoveTowardTarget_ = false;
    moveTowardTarget_ = target;
    while (time().now() < startTime + runTime) {
        isMovingForward = true;
        transform->SetPosition(Vector3::MoveTowards(
            transform->position(), Waypoint(currentWayPointID), 10.0f * time().deltaTime()));
        IncreaseWayPoint(transform, currentWayPointID);
        co_await engine::WaitNextFrame();
    }
    currentWayPointID = targetWayPoint;
    transform->SetPosition(target);
    if (!previousBall) TouchNeighbours();
    if (hasConnection) {
        hasConnection = false;
        if (BallController* ahead = previousBall.get()) {
            ahead->FixBeforeMove(target, targetWayPoint);
            ahead->hasConnection = false;
            ahead->hasMakeConnection = false;
        }
    }
    isMovingForward = false;
    isMoveToward = false;
}

void BallController::SetInterrupted(bool interrupted, bool isSetMove) {
    BallController* last = this;
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = b->previousBall.get()) {
        b->isInterrupted = interrupted;
        if (isSetMove && !interrupted) b->move = true;
        last = b;
    }
    if (isSetMove) last->isLeader = true;
}

// ---------------------------------------------------------------- chain events

void BallController::HandleEnterTrigger() {
    move = die;
}

void BallController::HandleEndTrigger() {
    if (die) {
        move = true;
        return;
    }
    if (isInterrupted) {
        if (oldBall && !oldBall->isInterrupted) SetInterrupted(false, true);
        if (isInterrupted) {
            move = false;
            isLeader = false;
            return;
        }
    }
    isLeader = !InPlay(previousBall);
    move = true;
}

void BallController::SpeedUp() {
    if (time().timeScale() == 1.0f) speed = 10.0f;
}

void BallController::FinishSpeedUp() {
    speed = chain::CurrentTuning().moveBallSpeed;
}

void BallController::MoveWhenDie() {
    die = true;
}

void BallController::PlayerDie() {
    StopAllRoutines();
    if (isShootBall) {
        LeavePlay();
        return;
    }
    die = true;
    isMoveBack = false;
    isMovingBack = false;
    move = true;
    speed = chain::CurrentTuning().speedUp;
    if (!InPlay(previousBall)) isLeader = true;
}

void BallController::StartMoveToWard() {
    if (isMoveToward) StartRoutine(MoveToward(1));
}

// ---------------------------------------------------------------- effects

void BallController::CreateScoreEffect(Vector3 position, int range) {
    engine::ParticleSystem* effect = scoreEffect.get();
    if (!effect) return;
    effect->boxSize.x = scaleMagnitude * static_cast<float>(range);
    effect->transform->SetPosition(Vector3(position.x, position.y, position.z - 1.0f));
    if (auto* sprite = gameObject->GetComponentInChildren<engine::SpriteRenderer>(true)) {
        if (sprite->sprite) {
            if (!effect->material) effect->material = std::make_shared<engine::Material>();
            effect->material->mainTexture = sprite->sprite->texture;
        }
    }
    effect->Play();
}

void BallController::CreateExplosionEffect(Vector3 position, float radius) {
    engine::ParticleSystem* effect = explosionEffect.get();
    if (!effect) return;
    effect->radius = radius;
    effect->transform->SetPosition(Vector3(position.x, position.y, position.z - 1.0f));
    effect->Play();
}

}  // namespace beadline
