#include "play/PlayerController.h"

#include "core/BallController.h"
#include "flow/GameManager.h"

namespace beadline {

const std::string& PlayerController::ColorTag(int colorNumber) {
    static const std::string tags[3] = {"RedBall", "GreenBall", "YellowBall"};
    return tags[colorNumber < 0 ? 0 : (colorNumber > 2 ? 2 : colorNumber)];
}

void PlayerController::OnEnable() {
    GameManager::GameStateChanged.Subscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::Start() {}
void PlayerController::Update() {}
void PlayerController::FixedUpdate() {}

void PlayerController::instantiateNewLevel(int) {}
void PlayerController::SetupNewLevel(engine::GameObject&) {}
void PlayerController::SetBackGround(int) {}
void PlayerController::OnGameStateChanged(GameState newState, GameState) {
    if (newState == GameState::Playing)
        if (GameManager* gm = GameManager::Instance()) gm->SpeedUp();
}
void PlayerController::StartSpawnBall() {}
engine::Routine PlayerController::SpawnBall() {
    co_return;
}
void PlayerController::CreateBall() {}
void PlayerController::AimToShoot() {}
void PlayerController::DrawPredictedReflectionPattern(engine::Vector3, engine::Vector3, int, bool) {
}
void PlayerController::ShootTheBall() {}
void PlayerController::CreateShootBall() {}
void PlayerController::CreateBoomBall() {}
engine::Routine PlayerController::ScaleUpShootBall(engine::Ref<engine::GameObject>) {
    co_return;
}
void PlayerController::collision() {
    Collision.Raise();
}
void PlayerController::EndTrigger() {}
void PlayerController::onEndCollision() {}
void PlayerController::BeginMoveBack() {
    StartMoveback.Raise();
}
void PlayerController::StopMoveBack() {
    FinishMoveBack.Raise();
}
void PlayerController::EndMoveBack() {}
void PlayerController::StartMoveForward() {
    StartMoveToward.Raise();
}
void PlayerController::StartSpeedUp() {
    SpeedUp.Raise();
}
void PlayerController::EndSpeedUp() {
    FinishSpeedUp.Raise();
}
void PlayerController::RaiseEventDie() {
    PlayerDied.Raise();
}
void PlayerController::Die() {}
void PlayerController::AddScore(engine::Vector3, int) {}
engine::Routine PlayerController::MoveAndFade(engine::Ref<engine::GameObject>) {
    co_return;
}
engine::Routine PlayerController::RaiseEndCollisinEvent() {
    co_return;
}
BallController* PlayerController::LoadedBall() const {
    return nullptr;
}
engine::Vector3 PlayerController::ShootOrigin() const {
    return {};
}
bool PlayerController::ReadyToShoot() const {
    return false;
}
void PlayerController::ResolveStalledHit() {}
bool PlayerController::HitStillResolving() const {
    return false;
}
void PlayerController::PlaceCamera() {}
void PlayerController::HandleInput() {}

}  // namespace beadline
