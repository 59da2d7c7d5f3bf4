#pragma once
#include "engine/event/Event.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "flow/GameState.h"

namespace beadline {

// The shooter and level runner: builds the play field, spawns the chain, aims and shoots, and
// owns the ten chain events that the balls listen to.
class PlayerController : public engine::Component {
  public:
    // --- the chain events (process-wide) ---
    static inline engine::Event<> PlayerDied;
    static inline engine::Event<> Collision;
    static inline engine::Event<> EndCollision;
    static inline engine::Event<> StartMoveback;
    static inline engine::Event<> BeginNextMoveBack;
    static inline engine::Event<> FinishMoveBack;
    static inline engine::Event<> MoveWhenDie;
    static inline engine::Event<> SpeedUp;
    static inline engine::Event<> FinishSpeedUp;
    static inline engine::Event<> StartMoveToward;

    // --- scene references and state ---
    engine::Ref<engine::GameObject> boom;
    engine::Ref<engine::GameObject> trail;
    engine::Ref<engine::GameObject> shootBall;
    engine::Ref<engine::GameObject> hitPoint;
    engine::Ref<engine::GameObject> plane;
    engine::Ref<engine::GameObject> level;
    engine::Ref<engine::GameObject> path;
    engine::Ref<engine::GameObject> addScore;
    uint32_t layer = engine::Layers::AllMask;
    engine::Ref<engine::Transform> planePosition;
    bool shoot = false;
    bool isDie = false;
    bool isPlay = false;
    bool isSpeedUp = false;
    bool isBengin = false;
    bool hasEarnCoin = false;
    int comboScore = 0;
    int scoreRange = 0;
    float createBallSpeed = 0.0f;
    engine::Ref<engine::GameObject> previousColorBall;
    engine::Ref<engine::GameObject> currentBall;
    engine::Ref<engine::GameObject> scoreCanvas;
    engine::Ref<engine::Transform> shootPosition;
    engine::Ref<engine::Transform> spawnPosition;
    engine::Vector3 centerPosition;
    float speed = 0.0f;
    float coroutineTime = 0.0f;
    int comboBallCount = 1;
    int oldBallNumber = 100;
    int i = 0;
    bool hasStop = false;
    bool isFirstBall = false;
    bool isFirstShootBall = true;
    bool canShoot = true;
    bool isScaleUp = false;

    // --- chain event raisers ---
    void BeginMoveBack() { StartMoveback.Raise(); }
    void StopMoveBack() { FinishMoveBack.Raise(); }
    void StartMoveForward() { StartMoveToward.Raise(); }
    void StartSpeedUp() { SpeedUp.Raise(); }
    void EndSpeedUp() { FinishSpeedUp.Raise(); }
    void RaiseEventDie() { PlayerDied.Raise(); }

    // Loads the first shot ball once input opens.
    void CreateShootBall();

    void OnEnable() override;
    void OnDisable() override;
    void OnGameStateChanged(GameState newState, GameState oldState);
};

}  // namespace beadline
