// Placeholder bodies while the chain behaviour is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "core/BallController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace beadline {

// An empty void body returns at once, so the ball's fields are the same after the call as before
// it.
void BallController::Init() { }
void BallController::ResetBall() { }
void BallController::Move() { }
void BallController::MoveBackLeader() { }
void BallController::IncreaseWayPoint(engine::Transform* objectToMove, int id) { }
void BallController::DecreaseWayPoint(engine::Transform* objectToMove, int id) { }
// newWayPoint is an output by reference that this body doesn't assign: the caller's variable keeps
// its earlier value, so it must be initialised before the call.
engine::Vector3 BallController::CalculateDistanceAhead(engine::Vector3 position, int wayPoint, int& newWayPoint) const { return {}; }
engine::Vector3 BallController::CalculateDistanceBehind(const BallController& ball) { return {}; }
void BallController::FixBeforeMove(engine::Vector3 position, int wayPointID) { }
void BallController::MoveFoward() { }
// The co_return is what makes this a coroutine and produces the Routine; with an empty body the
// function would have no value to return. There is no co_await, so the body has no point of its
// own at which to pause.
engine::Routine BallController::MoveToward(int lenght) { co_return; }
void BallController::SetInterrupted(bool interrupted, bool isSetMove) { }
void BallController::HandleEnterTrigger() { }
void BallController::HandleEndTrigger() { }
void BallController::SpeedUp() { }
void BallController::FinishSpeedUp() { }
void BallController::MoveWhenDie() { }
void BallController::PlayerDie() { }
void BallController::StartMoveToWard() { }
void BallController::SetRangeColorBallForward(int range) { }
void BallController::SetRangeColorBallBackward(int range) { }
void BallController::SetOrderOfBallForward(int orderRange) { }
void BallController::SetOrderOfBallBackward(int order, int orderCount) { }
void BallController::SetOldColorBall(const engine::Ref<BallController>& ball) { }
void BallController::SetPreviousColorBall(const engine::Ref<BallController>& ball) { }
void BallController::CountSameColorRangeForward(int startCount) { }
void BallController::CountSameColorRangeBackWard(int startCount) { }
void BallController::ResetColorRange() { }
void BallController::AddBallToPath(BallController& reference, bool isPreviousNull) { }
// The target is taken by value, so the coroutine's frame holds its own copy and doesn't depend on
// the caller's variable.
engine::Routine BallController::MoveToPosition(engine::Vector3 target) { co_return; }
void BallController::MakeConnectBetweenBall(BallController& behindBall, BallController& aheadBall, bool checkDestroy, bool moveAfterCheck) { }
void BallController::PushPreviousBall(BallController& other) { }
void BallController::DestroySameColorBall(bool callNextMoveBack) { }
void BallController::DestroyForward(bool callNextMoveBack) { }
void BallController::DestroyBackward(bool callNextMoveBack) { }
void BallController::BlowUp(engine::Vector3 center, float radius) { }
void BallController::GetOldColorBallAfterBlowUp(BallController& aheadBlowUpBall) { }
// Answers false for every ball and list, an empty list included.
bool BallController::Checkduplication(const BallController& ball, const std::vector<engine::Ref<BallController>>& list) { return false; }
void BallController::MoveBack(bool isMove) { }
void BallController::WaitMoveBack(bool isWait, int order) { }
void BallController::BeginMoveBack() { }
void BallController::StopMoveBack() { }
void BallController::BeginNextMoveBack() { }
void BallController::StopPullBallBack(BallController& other) { }
void BallController::CreateScoreEffect(engine::Vector3 position, int range) { }
void BallController::CreateExplosionEffect(engine::Vector3 position, float radius) { }
// False for every pair, even a ball compared with itself, so a condition built on it takes its
// false branch.
bool BallController::SameColor(const BallController& other) const { return false; }
void BallController::Unlink() { }
void BallController::LeavePlay() { }
void BallController::Start() { }
void BallController::OnEnable() { }
void BallController::OnDisable() { }
void BallController::Update() { }
void BallController::FixedUpdate() { }
void BallController::OnTriggerEnter(engine::Collider& other) { }
void BallController::OnCollisionEnter(const engine::Collision& collision) { }
void BallController::OnCollisionExit(const engine::Collision& collision) { }

// A pointer lets the result be null, as it is here, so callers must test it before reading a
// point.
const std::vector<engine::Vector3>* BallController::Waypoints() const { return nullptr; }
// No list is read, so every index, negative ones included, gives the same default vector.
engine::Vector3 BallController::Waypoint(int index) const { return {}; }
// The result is 0 and not -1, so a loop from 0 up to and including it runs once.
int BallController::LastWaypoint() const { return 0; }
// Gives null, so the result has to be checked before use.
PlayerController* BallController::Shooter() const { return nullptr; }
void BallController::MakeKinematicTrigger() { }
// The reference object is passed by value and lives in the coroutine's frame, so it can't dangle
// when the caller's own goes out of scope.
engine::Routine BallController::FixAfterFrame(engine::Ref<BallController> other) { co_return; }
}  // namespace beadline
