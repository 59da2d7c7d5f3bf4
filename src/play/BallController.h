#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routine.h"

namespace engine {
class Rigidbody;
class ParticleSystem;
class Collider;
struct Collision;
}  // namespace engine

namespace beadline {

class EditorPathScript;
class PlayerController;

// The record of one ball: a chain ball, a shot ball in flight or a bomb ball. The chain has no
// container: it is a doubly linked list through these records. `previousBall` is the neighbour
// ahead (toward the end of the path), `oldBall` the one behind; the two links are always set in
// pairs. Only the front ball of a moving stretch (its leader) works each frame: it advances and
// places every ball behind it one spacing apart along the waypoints.
class BallController : public engine::Component {
  public:
    BallController() = default;
    BallController(const BallController&) = default;

    // --- links (same stretch) ---
    engine::Ref<BallController> previousBall;
    engine::Ref<BallController> oldBall;
    // --- colour run bookkeeping (reaches across gaps) ---
    engine::Ref<BallController> previousColorBall;
    engine::Ref<BallController> oldColorBall;
    int sameColorRange = 0;
    int orderOfBall = 0;

    // --- path following ---
    engine::Ref<EditorPathScript> pathFollow;
    // The path object the spawner took the ball's path from (written at spawn).
    engine::Ref<engine::GameObject> pathName;
    int currentWayPointID = 0;
    float reachDistance = 0.0f;
    float speed = 0.0f;
    float scaleMagnitude = 0.0f;

    // --- motion state ---
    bool move = false;
    bool isLeader = false;
    bool isInterrupted = false;
    bool isShootBall = false;
    bool isBoomBall = false;
    bool isMoveToward = false;
    bool isMovingForward = false;
    bool isMoveBack = false;
    bool moveBack = false;
    bool isMovingBack = false;
    int orderMoveBack = 0;
    int newRange = 0;

    // --- insertion ---
    bool isMovingToPosition = false;
    bool hasCollision = false;
    engine::Ref<BallController> triggerObject;
    bool hasConnection = false;
    bool hasMakeConnection = false;
    bool isBehind = false;
    engine::Ref<BallController> connectObject;
    bool destroy = false;
    engine::Ref<BallController> collisionObject;

    // --- destruction ---
    bool isNodeBall = false;
    bool isExplosive = false;
    bool die = false;
    std::vector<engine::Ref<BallController>> notExplosiveBallAhead;
    std::vector<engine::Ref<BallController>> notExplosiveBallBehind;

    engine::Ref<engine::Rigidbody> ballRigidbody;
    engine::Ref<engine::ParticleSystem> scoreEffect;
    engine::Ref<engine::ParticleSystem> explosionEffect;
    // Runs of this ball object past the last waypoint; never reset.
    int errorCount = 0;

    // --- life cycle and set-up ---
    void Init();
    void ResetBall();

    // --- movement ---
    void Move();
    void MoveBackLeader();
    void IncreaseWayPoint(engine::Transform* objectToMove, int id);
    void DecreaseWayPoint(engine::Transform* objectToMove, int id);
    // The point one spacing ahead of `position` heading for waypoint `wayPoint`;
    // `newWayPoint` receives the waypoint the point heads for.
    engine::Vector3 CalculateDistanceAhead(engine::Vector3 position, int wayPoint,
                                           int& newWayPoint) const;
    // The point one spacing behind chain ball `ball`; sets this ball's currentWayPointID.
    engine::Vector3 CalculateDistanceBehind(const BallController& ball);
    void FixBeforeMove(engine::Vector3 position, int wayPointID);
    void MoveFoward();
    engine::Routine MoveToward(int lenght);
    void SetInterrupted(bool interrupted, bool isSetMove);

    // --- chain-event handlers ---
    void HandleEnterTrigger();
    void HandleEndTrigger();
    void SpeedUp();
    void FinishSpeedUp();
    void MoveWhenDie();
    void PlayerDie();
    void StartMoveToWard();

    // --- colour run bookkeeping ---
    void SetRangeColorBallForward(int range);
    void SetRangeColorBallBackward(int range);
    void SetOrderOfBallForward(int orderRange);
    void SetOrderOfBallBackward(int order, int orderCount);
    void SetOldColorBall(const engine::Ref<BallController>& ball);
    void SetPreviousColorBall(const engine::Ref<BallController>& ball);
    void CountSameColorRangeForward(int startCount);
    void CountSameColorRangeBackWard(int startCount);
    void ResetColorRange();

    // --- insertion ---
    void AddBallToPath(BallController& reference, bool isPreviousNull);
    engine::Routine MoveToPosition(engine::Vector3 target);
    void MakeConnectBetweenBall(BallController& behindBall, BallController& aheadBall,
                                bool checkDestroy, bool moveAfterCheck);
    void PushPreviousBall(BallController& other);

    // --- matching, destruction and pull-back ---
    void DestroySameColorBall(bool callNextMoveBack);
    void DestroyForward(bool callNextMoveBack);
    void DestroyBackward(bool callNextMoveBack);
    void BlowUp(engine::Vector3 center, float radius);
    void GetOldColorBallAfterBlowUp(BallController& aheadBlowUpBall);
    static bool Checkduplication(const BallController& ball,
                                 const std::vector<engine::Ref<BallController>>& list);
    void MoveBack(bool isMove);
    void WaitMoveBack(bool isWait, int order);
    void BeginMoveBack();
    void StopMoveBack();
    void BeginNextMoveBack();
    void StopPullBallBack(BallController& other);
    void CreateScoreEffect(engine::Vector3 position, int range);
    void CreateExplosionEffect(engine::Vector3 position, float radius);

    // True when the two balls carry one colour (their tags are equal).
    bool SameColor(const BallController& other) const;
    // Where the ball stands once the glide or make-room step it is in ends; where it stands
    // now otherwise.
    engine::Vector3 RestingPosition() const;
    // Detaches this ball from both neighbours (the links are cut in pairs).
    void Unlink();
    // Resets the record and deactivates the object: the ball goes back to the pool.
    void LeavePlay();

    // --- engine hooks ---
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

  private:
    const std::vector<engine::Vector3>* Waypoints() const;
    engine::Vector3 Waypoint(int index) const { return WaypointOf(Waypoints(), index); }
    // Waypoint `index` (clamped) of `points`, looked up once by a caller that reads many; the
    // ball's own position without a path.
    engine::Vector3 WaypointOf(const std::vector<engine::Vector3>* points, int index) const;
    int LastWaypoint() const;
    PlayerController* Shooter() const;
    void MakeKinematicTrigger();
    void AbandonPullBack();
    // Ends a pull-back that has no gap of its colour left to close: the stretch stops where
    // it is and the hit goes on. `behind` is the front of the stretch behind, if any.
    void EndPullBackWhereItStands(BallController* behind);
    // Pulls this ball's stretch back until this ball, its rear, lies one spacing ahead of
    // `target`, the front of the stretch behind the gap.
    void StartPullBack(BallController& target);
    // The rules for this ball touching another chain ball: catch-up, pull-back arrival and the
    // joins of stretches and gliding shots. A contact runs them when a touch begins; the front
    // of every stretch runs them again each frame for a touch that goes on (JoinTouching), so
    // balls that already touch when a rule comes to apply are joined all the same.
    // `arcBefore`, when not negative, is where this front stood on the path before a
    // re-spacing pushed it on: a ball that was ahead of it then is still the stretch ahead,
    // even where the push carried the front a little past it.
    void TouchBall(BallController& other, float arcBefore = -1.0f);
    void JoinTouching(float arcBefore = -1.0f);
    // Runs this ball's touch rules for every chain ball it touches now: a glide or a step that
    // snaps a ball into its place can end inside a neighbour before any contact is reported.
    void TouchNeighbours();
    engine::Routine FixAfterFrame(engine::Ref<BallController> other);

    // One destruction in progress. A destruction can start another (a pull-back that ends at
    // once in a combo), so each carries its own record down its walks instead of sharing one.
    struct Destruction {
        // Balls removed so far; starts at 1 when the shot ball that completed the run leaves
        // play with it, so the trace counts that ball with the run.
        int removed = 0;
        // The ball just ahead of the run, when the run had one in its stretch.
        BallController* gapAhead = nullptr;
    };
    void DestroySameColorBall(bool callNextMoveBack, Destruction& record);
    void DestroyForward(bool callNextMoveBack, Destruction& record);
    void DestroyBackward(bool callNextMoveBack, Destruction& record);

    // The front of the stretch behind the gap this ball's stretch is being pulled back to.
    engine::Ref<BallController> pullBackTarget_;
    // Set while this ball is registered for a pull-back (it hears the pull-back events and
    // heads for the waypoint behind it); `pullBackDriver_` is the rear ball driving it.
    bool inPullBack_ = false;
    engine::Ref<BallController> pullBackDriver_;
    // Ends this ball's registration: it stops hearing the pull-back events and heads forward
    // again. A stretch whose driver left play, or that a new pull-back takes over, is
    // released this way, so no ball keeps the flags of a pull-back nobody drives.
    void LeavePullBack();
    // Releases every ball that the pull-back driven by this ball registered.
    void ReleasePulledStretch();

    // Where a gliding shot lands.
    engine::Vector3 glideTarget_;
    // The slot a make-room step heads for, fixed when the step is asked for.
    engine::Vector3 moveTowardTarget_;
    int moveTowardWayPoint_ = 0;
    bool hasMoveTowardTarget_ = false;
};

}  // namespace beadline
