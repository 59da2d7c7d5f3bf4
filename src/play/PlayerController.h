#pragma once
#include <cstdint>
#include <string>

#include "base/GameState.h"
#include "engine/event/Event.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/time/Routine.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class LineRenderer;
class ParticleSystem;
}  // namespace engine

namespace beadline {

class BallController;

// The shooter and level runner: builds the play field of the current level, spawns the chain,
// aims and shoots, and owns the ten chain events that the balls listen to. Balls never start or
// stop each other as a group; they ask the shooter to raise these events, and the shooter adds
// its own reactions (pausing spawning and shooting while a hit is resolved, the floating score
// text, the end of the run).
class PlayerController : public engine::Component {
  public:
    PlayerController() = default;
    PlayerController(const PlayerController&) = default;

    // --- the chain events (process-wide, parameterless) ---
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

    // --- scene references ---
    engine::Ref<engine::GameObject> boom;       // bomb ball template
    engine::Ref<engine::GameObject> trail;      // rides on the shot ball
    engine::Ref<engine::GameObject> shootBall;  // the loaded (or flying) ball; none when empty
    engine::Ref<engine::GameObject> hitPoint;   // aim marker, shows the loaded ball's picture
    engine::Ref<engine::GameObject> plane;      // the level's play field
    engine::Ref<engine::GameObject> level;      // the current level copy
    engine::Ref<engine::GameObject> path;       // the level's path object
    engine::Ref<engine::GameObject> addScore;   // floating score text template
    uint32_t layer = engine::Layers::AllMask;   // layers the aiming sphere casts hit
    engine::Ref<engine::Transform> planePosition;
    engine::Ref<engine::ParticleSystem> scoreEffect;
    engine::Ref<engine::ParticleSystem> explosionEffect;
    engine::Ref<engine::LineRenderer> line;
    // Beside the shooter: the ball that loads after the one loaded, in its own look, smaller.
    engine::Ref<engine::GameObject> nextBallView;
    // Over the shooter until a new player's first shot: how to shoot.
    engine::Ref<engine::GameObject> hint;

    // --- state ---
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

    // Colour tags of the ball colours, by colour number (0 to GameManager::kMaxColors - 1).
    static const std::string& ColorTag(int colorNumber);
    // Colours the run draws from: the first ColorCount() of ColorTag's list (3 without a game
    // manager).
    int ColorCount() const;

    // --- the level's goal ---
    // Balls cleared from the chain in this run (matches and bombs).
    int ballsCleared = 0;
    void NoteCleared(int balls);
    // The level's goal is met: no ball spawns any more.
    bool GoalReached() const;
    // Shot colours come only from those still on the path: the fair-colours option, or a
    // level whose goal is met.
    bool FairDraw() const;

    // --- level set-up and spawning ---
    void instantiateNewLevel(int levelID);
    void SetupNewLevel(engine::GameObject& levelMap);
    // The play field's box in world space: the walls' inner faces round the shooter (the
    // background's bounds without walls), grown to hold the shooter and the track's points.
    engine::Rect PlayFieldBox(engine::GameObject& levelMap) const;
    void SetBackGround(int backGroundID);
    void OnGameStateChanged(GameState newState, GameState oldState);
    void StartSpawnBall();
    engine::Routine SpawnBall();
    void CreateBall();
    // True when no chain ball lies within a spacing of the spawn point, so a new ball placed
    // there lies on nothing.
    bool SpawnPointClear();

    // --- aiming and shooting ---
    void AimToShoot();
    void DrawPredictedReflectionPattern(engine::Vector3 position, engine::Vector3 direction,
                                        int reflectionsRemaining, bool hasReflect);
    void ShootTheBall();
    // Loads the next ball (the first of a scene at full size) and draws the one after it.
    void CreateShootBall();
    // The colour number of the ball that loads next; -1 before the first load.
    int NextColor() const { return nextColor_; }
    // A colour for a shot ball, from the gameplay generator: one of the run's `colorCount`
    // colours, or with fair colours on, one of those the chain still has.
    int DrawShotColor(int colorCount);
    // Exchanges the loaded ball with the next one (the swap option); false when there is
    // nothing to swap now (no ball ready, a bomb, a ball in flight or growing in).
    bool SwapBalls();
    // Replaces the loaded ball with a bomb ball.
    void CreateBoomBall();
    engine::Routine ScaleUpShootBall(engine::Ref<engine::GameObject> ball);

    // --- chain event hub ---
    void collision();
    void EndTrigger();
    void onEndCollision();
    void BeginMoveBack();
    void StopMoveBack();
    void EndMoveBack();
    void StartMoveForward();
    void StartSpeedUp();
    void EndSpeedUp();
    void RaiseEventDie();
    void Die();
    void AddScore(engine::Vector3 position, int score);
    engine::Routine MoveAndFade(engine::Ref<engine::GameObject> canvas);
    engine::Routine RaiseEndCollisinEvent();

    // --- read-only views for the bot and the tests ---
    BallController* LoadedBall() const;
    engine::Vector3 ShootOrigin() const;
    // True while the loaded ball would fire on a release this frame.
    bool ReadyToShoot() const;

    // --- engine hooks ---
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    void ResolveStalledHit();
    bool HitStillResolving() const;
    void PlaceCamera();
    void HandleInput();
    // Turns the loaded ball toward the pointer; false when there is no ball, camera or input.
    bool FacePointer();
    // Ends a grow-in at full size with the spacing of a full-size ball.
    void FinishGrowIn();
    // Makes a pooled ball the loaded one at the shooter position.
    void LoadBall(engine::GameObject& go, bool growIn);
    int ShotColorCount() const { return ColorCount(); }
    bool ColorOnPath(int colorNumber) const;
    bool SwapOn() const;
    // The next ball beside the shooter and the new player's hint over it.
    void UpdateShooterSigns();

    int nextColor_ = -1;
    // The current press began on a button (the pause button, a banner): it neither aims nor
    // fires. And one that began on the loaded ball with the swap option on: a tap there swaps.
    bool pressOnUi_ = false;
    bool pressOnShooter_ = false;
    // Ends the run as won once the goal is met and no chain ball is left.
    void CheckLevelCleared();

    // The pool may be empty when a shot ball is wanted; the load is retried the next frame.
    bool shootBallWanted_ = false;
    // Frames in a row in which a hit looked settled yet shooting stayed blocked.
    int stalledFrames_ = 0;
    bool endCollisionPending_ = false;
    // A resume was asked for while another part of the same hit was still under way.
    bool resumeDue_ = false;
    // Set while a spawn starts its successor.
    bool spawnHandover_ = false;
    engine::RoutineHandle spawnRoutine_;
    // The lives of currentBall and previousColorBall when they were recorded.
    uint32_t currentBallLife_ = 0;
    uint32_t previousColorBallLife_ = 0;
    engine::RoutineHandle growIn_;
    engine::Ref<engine::GameObject> growingBall_;
};

}  // namespace beadline
