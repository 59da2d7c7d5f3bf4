#include "play/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Trace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/CameraController.h"
#include "play/CameraWidthControl.h"
#include "play/ChainStructure.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "play/PlayFieldFit.h"
#include "state/BackGroundManager.h"
#include "state/Level.h"
#include "state/LevelManager.h"
#include "state/PlayOptions.h"
#include "state/SoundManager.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace beadline {

namespace {

constexpr float kAimRadius = 0.25f;
constexpr float kAimSphereReach = 30.0f;
constexpr float kAimRayReach = 50.0f;
constexpr float kAimStartOffset = 0.75f;
constexpr Vector3 kLineDepth{0.0f, 0.0f, 1.0f};
constexpr float kLineEndPullBack = 0.8f;
constexpr float kMarkerPullBack = 0.5f;
constexpr float kGrowStartScale = 0.1f;
constexpr float kGrowTime = 0.1f;
constexpr float kRunPhysicsStep = 0.008333334f;
constexpr double kEndCollisionDelay = 0.01;
constexpr double kScoreTextTime = 1.5;
// How far, in spacings, the nearest chain ball must be from the spawn point before the next
// ball is placed there; a hair short of one, so rounding in the chain's steps never costs a
// frame.
constexpr float kSpawnClearance = 0.99f;
// Where the next ball sits beside the loaded one (world units) and how large it is drawn.
constexpr Vector3 kNextBallOffset{1.05f, -0.75f, 0.0f};
constexpr float kNextBallScale = 0.6f;
// The hint stands this far above the shooter.
constexpr Vector3 kHintOffset{0.0f, 1.55f, -0.5f};
// A tap counts as on the loaded ball within this many diameters of its centre.
constexpr float kTapReach = 0.9f;

void RaiseChainEvent(const engine::World& world, const engine::Event<>& event,
                     std::string_view name) {
    Trace::Emit(world, name);
    event.Raise();
}

engine::SpriteRenderer* SpriteOf(const GameObject* go) {
    return go ? go->GetComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
}

// Shot and bomb balls fly as solid bodies so that walls report a collision with a normal;
// chain balls are kinematic triggers.
void MakeSolid(GameObject& go) {
    if (auto* collider = go.GetComponent<engine::Collider>()) collider->isTrigger = false;
    if (auto* body = go.GetComponent<engine::Rigidbody>()) body->isKinematic = false;
}

void MakeChainBall(GameObject& go) {
    if (auto* collider = go.GetComponent<engine::Collider>()) collider->isTrigger = true;
    if (auto* body = go.GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

void ShowMarkerSprite(GameObject* hitPoint, const GameObject* ball) {
    engine::SpriteRenderer* marker = SpriteOf(hitPoint);
    engine::SpriteRenderer* source = SpriteOf(ball);
    if (marker && source) marker->sprite = source->sprite;
}

// Changes every time a ball leaves play and comes back (its collider leaves and rejoins the
// physics world), so a record kept from one life is never taken for the next.
uint32_t LifeOf(const GameObject& go) {
    const auto* collider = go.GetComponent<engine::Collider>();
    return collider ? collider->activationSerial() : 0;
}

void DetachAndDestroy(engine::World& world, engine::Ref<GameObject>& object) {
    if (!object) return;
    object->transform->SetParent(nullptr);
    world.Destroy(object.get());
    object = nullptr;
}

}  // namespace

const std::string& PlayerController::ColorTag(int colorNumber) {
    static const std::string tags[GameManager::kMaxColors] = {"RedBall", "GreenBall", "YellowBall",
                                                              "BlueBall", "PurpleBall"};
    return tags[std::clamp(colorNumber, 0, GameManager::kMaxColors - 1)];
}

int PlayerController::ColorCount() const {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->ColorCount() : GameManager::kMinColors;
}

void PlayerController::NoteCleared(int balls) {
    if (balls > 0)
        ballsCleared = engine::Mathf::ClampToInt32(static_cast<int64_t>(ballsCleared) + balls);
}

bool PlayerController::GoalReached() const {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->goal > 0 && ballsCleared >= gm->goal;
}

void PlayerController::CheckLevelCleared() {
    if (isDie || !isPlay || shoot || !canShoot || !GoalReached()) return;
    // The last hit ends first (its EndCollision included), so the run ends settled.
    if (HitStillResolving()) return;
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->GameState() != GameState::Playing) return;
    for (const BallController* b : BallRegistry::Of(world()).balls())
        if (b->gameObject->activeInHierarchy() && !b->isShootBall && !b->isBoomBall) return;
    // The chain is gone and nothing is in flight: the level is won. The loaded ball goes back
    // to the pool as it does at a loss, and nothing more can be fired.
    isPlay = false;
    if (hitPoint) hitPoint->SetActive(false);
    if (shootBall) {
        if (auto* record = shootBall->GetComponent<BallController>()) record->ResetBall();
        shootBall->transform->SetLocalScale(Vector3::one());
        shootBall->SetActive(false);
        shootBall = nullptr;
    }
    if (line) line->SetEnabled(false);
    StopAllRoutines();
    gm->WinLevel();
}

// ---------------------------------------------------------------- life cycle

void PlayerController::OnEnable() {
    GameManager::GameStateChanged.Subscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::Start() {
    if (LevelManager* levels = LevelManager::Instance())
        instantiateNewLevel(levels->CurrentLevelIndex());
    if (BackGroundManager* backgrounds = BackGroundManager::Instance())
        SetBackGround(backgrounds->CurrentBackGroundIndex());
    if (!line) line = GetComponent<engine::LineRenderer>();
    if (line && line->positionCount() > 0) line->SetPosition(0, ShootOrigin());
    // The aim line has room for its longest shape (a bounce: three points) from the start, so
    // that aiming at a wall for the first time does not grow it in the middle of play.
    if (line) line->ReservePositions(3);
}

void PlayerController::Update() {
    PlaceCamera();
    // An empty pool left the shooter without a ball; try again now that balls may be back.
    if (shootBallWanted_ && !shootBall && !isDie) CreateShootBall();
    HandleInput();
    // The part of the hit that finished last asked for no resume of its own.
    if (resumeDue_ && !chain::HitWorkLeft(world())) onEndCollision();
    ResolveStalledHit();
    UpdateShooterSigns();
    CheckLevelCleared();
}

void PlayerController::FixedUpdate() {
    if (!shoot || !shootBall) return;
    Transform* t = shootBall->transform;
    t->SetPosition(t->position() + t->up() * (speed * time().fixedDeltaTime()));
}

// ---------------------------------------------------------------- level set-up

void PlayerController::instantiateNewLevel(int levelID) {
    LevelManager* levels = LevelManager::Instance();
    if (!levels || levels->levelTests.empty()) return;
    // The stored choice is not checked against the table where it is kept; an index from an
    // older or edited store must not read past the table.
    levelID = std::clamp(levelID, 0, static_cast<int>(levels->levelTests.size()) - 1);
    const engine::Ref<GameObject>& levelTemplate =
        levels->levelTests[static_cast<size_t>(levelID)].level;
    if (!levelTemplate) return;

    if (level) world().Destroy(level.get());
    Vector3 at = planePosition ? planePosition->position() : Vector3::zero();
    level = world().Instantiate(levelTemplate.get(), at, Quaternion::identity());
    if (!level) return;
    if (GameManager* gm = GameManager::Instance()) gm->UseLevel(level->GetComponent<Level>());
    for (Transform* child : level->transform->children())
        if (child->gameObject->name() == "Plane") plane = child->gameObject;
    if (plane)
        if (const GameManager* gm = GameManager::Instance())
            centerPosition =
                plane->transform->position() - Vector3(0.0f, 0.0f, gm->distanceFromCamera);
    SetupNewLevel(*level);
    if (BackGroundManager* backgrounds = BackGroundManager::Instance())
        SetBackGround(backgrounds->CurrentBackGroundIndex());
    if (engine::Camera* camera = engine::Camera::main(world()))
        if (auto* fit = camera->GetComponent<CameraWidthControl>())
            fit->FitPlayField(PlayFieldBox(*level));
}

engine::Rect PlayerController::PlayFieldBox(GameObject& levelMap) const {
    const Vector3 s = shootPosition ? shootPosition->position() : levelMap.transform->position();
    std::vector<engine::Rect> walls;
    std::vector<Transform*> todo{levelMap.transform};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        for (Transform* c : t->children())
            todo.push_back(c);
        if (!t->gameObject->CompareTag("Plane")) continue;
        auto* box = t->gameObject->GetComponent<engine::BoxCollider>();
        if (!box) continue;
        const Vector3 c = t->TransformPoint(box->center);
        const Vector3 scale = t->lossyScale();
        const float w = std::fabs(box->size.x * scale.x), h = std::fabs(box->size.y * scale.y);
        walls.push_back({c.x - w * 0.5f, c.y - h * 0.5f, w, h});
    }
    std::optional<engine::Rect> background;
    if (plane)
        if (auto* sprite = plane->GetComponent<engine::SpriteRenderer>()) {
            const engine::Bounds b = sprite->bounds();
            background = engine::Rect{b.min().x, b.min().y, b.size.x, b.size.y};
        }
    std::vector<engine::Vector2> points;
    if (path)
        for (Transform* point : path->transform->children())
            points.push_back(point->position().xy());
    return PlayFieldFit::FieldBox(s.xy(), walls, points, background);
}

void PlayerController::SetupNewLevel(GameObject& levelMap) {
    if (levelMap.transform->childCount() > 0) shootPosition = levelMap.transform->GetChild(0);
    for (Transform* child : levelMap.transform->children()) {
        if (child->gameObject->CompareTag("Path")) {
            path = child->gameObject;
            break;
        }
    }
    if (!path) return;
    for (Transform* child : path->transform->children()) {
        if (child->gameObject->CompareTag("SpawnPosition")) {
            spawnPosition = child;
            break;
        }
    }
}

void PlayerController::SetBackGround(int backGroundID) {
    BackGroundManager* backgrounds = BackGroundManager::Instance();
    if (!backgrounds || backgrounds->backGrounds.empty() || !plane) return;
    backGroundID =
        std::clamp(backGroundID, 0, static_cast<int>(backgrounds->backGrounds.size()) - 1);
    const engine::Ref<GameObject>& picture =
        backgrounds->backGrounds[static_cast<size_t>(backGroundID)];
    if (!picture) return;
    auto* image = picture->GetComponent<engine::Image>();
    auto* field = plane->GetComponent<engine::SpriteRenderer>();
    if (!image || !field) return;
    // The picture widget carries its tint as its colour; the play field takes it as material.
    if (!field->material) field->material = engine::Material::Create();
    field->material->color = image->color;
    field->sprite = image->sprite;
}

void PlayerController::PlaceCamera() {
    const GameManager* gm = GameManager::Instance();
    if (!plane || !gm) return;
    centerPosition = plane->transform->position() - Vector3(0.0f, 0.0f, gm->distanceFromCamera);
    // The camera that fits the field to the screen says where it must stand for it.
    if (engine::Camera* main = engine::Camera::main(world()))
        if (auto* fit = main->GetComponent<CameraWidthControl>(); fit && fit->fitsPlayField()) {
            const engine::Vector2 c = fit->CameraCenter();
            centerPosition = Vector3(c.x, c.y, centerPosition.z);
        }
    engine::Camera* camera = engine::Camera::main(world());
    if (camera && camera->transform->position() != centerPosition)
        camera->transform->SetPosition(centerPosition);
}

// ---------------------------------------------------------------- a run and its spawning

void PlayerController::OnGameStateChanged(GameState newState, GameState /*oldState*/) {
    GameManager* gm = GameManager::Instance();
    if (newState != GameState::Playing || !gm) return;
    time().SetFixedDeltaTime(kRunPhysicsStep);
    isFirstBall = true;
    createBallSpeed = 0.05f / gm->speedUp;
    gm->SpeedUp();
    StartSpawnBall();
    speed = gm->shootBallSpeed;
}

void PlayerController::StartSpawnBall() {
    // An instance whose interval is already over spawns and hands over before this returns;
    // then its successor, recorded meanwhile, is the running one.
    engine::RoutineHandle started = StartRoutine(SpawnBall());
    if (IsRoutineRunning(started)) spawnRoutine_ = started;
}

engine::Routine PlayerController::SpawnBall() {
    const double startTime = time().now();
    float runTime = createBallSpeed;
    float timePast = 0.0f;
    if (hasStop) {
        runTime = createBallSpeed - coroutineTime;
        hasStop = false;
    }
    // A resumed or first interval that is already over spawns at once, but one handed over
    // from the previous spawn always waits a frame first: an interval of nothing, or one below
    // the clock's resolution, would otherwise spawn again in the same instant, without end.
    if (std::exchange(spawnHandover_, false) &&
        !(time().now() < startTime + static_cast<double>(runTime)))
        co_await engine::WaitNextFrame();
    while (time().now() < startTime + static_cast<double>(runTime)) {
        coroutineTime = timePast + time().deltaTime();
        timePast += time().deltaTime();
        co_await engine::WaitNextFrame();
    }
    // A ball placed on one still standing at the spawn point would lie on it: there is no path
    // behind the spawn point to push it onto. The spawn waits for the chain to move on.
    while (!SpawnPointClear()) {
        coroutineTime = timePast + time().deltaTime();
        timePast += time().deltaTime();
        co_await engine::WaitNextFrame();
    }
    CreateBall();
    // Each instance covers one interval; the next one takes over from here.
    spawnHandover_ = true;
    StartSpawnBall();
}

bool PlayerController::SpawnPointClear() {
    const Vector3 at = spawnPosition ? spawnPosition->position() : transform->position();
    for (const BallController* b : BallRegistry::Of(world()).balls()) {
        if (!b->gameObject->activeInHierarchy() || b->isShootBall || b->isBoomBall) continue;
        if (Vector3::Distance(b->transform->position(), at) < kSpawnClearance * b->scaleMagnitude)
            return false;
    }
    return true;
}

void PlayerController::CreateBall() {
    ObjectPooling* pool = ObjectPooling::SharedInstance();
    if (!pool) return;
    // Once the goal is met the chain gets no more balls: what is left must be cleared.
    if (GoalReached()) return;
    const int c = world().random().Range(0, ColorCount());
    GameObject* go = pool->GetPooledObjectByTag(ColorTag(c));
    BallController* ball = go ? go->GetComponent<BallController>() : nullptr;
    // An exhausted pool skips this spawn; the next interval tries again.
    if (!ball) return;

    // The rear ball may have left play since it was spawned (destroyed in a match and back in
    // the pool, perhaps loaded as a shot or spawned again). Linking to it would tie the new
    // ball to a pooled record, or to itself.
    BallController* rear = currentBall ? currentBall->GetComponent<BallController>() : nullptr;
    if (currentBall &&
        (!rear || !currentBall->activeInHierarchy() || LifeOf(*currentBall) != currentBallLife_ ||
         rear->isShootBall || rear->oldBall || currentBall.get() == go)) {
        currentBall = nullptr;
        rear = nullptr;
        oldBallNumber = 100;
        comboBallCount = 1;
    }
    if (previousColorBall &&
        (!previousColorBall->activeInHierarchy() ||
         LifeOf(*previousColorBall) != previousColorBallLife_ || previousColorBall.get() == go))
        previousColorBall = nullptr;

    go->transform->SetPosition(spawnPosition ? spawnPosition->position() : transform->position());
    go->transform->SetRotation(Quaternion::identity());
    // A pooled ball last used as a shot may still fly as a solid body; in the chain it must be
    // a kinematic trigger, or a shot bouncing off it would turn it off the path.
    MakeChainBall(*go);
    go->SetActive(true);
    ball->Init();
    ball->move = true;
    ball->pathName = path;
    ball->orderOfBall = 1;
    if (const GameManager* gm = GameManager::Instance())
        ball->speed = (isSpeedUp && isBengin) ? gm->speedUp : gm->moveBallSpeed;

    if (c == oldBallNumber) {
        ++comboBallCount;
    } else {
        previousColorBall = currentBall;
        previousColorBallLife_ = currentBallLife_;
        // The closed run is counted in the chain: a shot may have split it since its balls
        // were spawned, and a length counted at spawn would outlive the split.
        const int closed = rear ? chain::RunLength(*rear) : 0;
        if (closed >= 2) {
            rear->SetRangeColorBallForward(closed);
            rear->SetOrderOfBallForward(closed);
        }
        comboBallCount = 1;
        if (rear) rear->SetOldColorBall(ball);
    }
    ball->previousColorBall =
        previousColorBall ? previousColorBall->GetComponent<BallController>() : nullptr;

    if (isFirstBall) {
        ball->isLeader = true;
        isFirstBall = false;
    } else if (rear) {
        rear->oldBall = ball;
    } else {
        // Nothing to follow: the ball leads a stretch of its own until it catches up.
        ball->isLeader = true;
    }
    oldBallNumber = c;
    ball->previousBall = rear;
    currentBall = go;
    currentBallLife_ = LifeOf(*go);

    Trace::EmitWith(world(), "Spawn", [&] {
        return Trace::Fields{
            {"ball", go->GetInstanceID()}, {"color", go->tag()}, {"speed", ball->speed}};
    });
}

// ---------------------------------------------------------------- aiming and shooting

void PlayerController::HandleInput() {
    if (!isPlay || isDie) return;
    const engine::Input* input = world().GetSystem<engine::Input>();
    if (!input) return;
    // A stopped game clock is the pause panel's: the shooter takes nothing then, and a press
    // made on it (or on any button) stays the button's until it is lifted.
    const bool paused = time().timeScale() == 0.0f;
    const bool swapOn = SwapOn();
    if (input->pointerPressed()) {
        const auto* ui = world().GetSystem<engine::UIEventSystem>();
        pressOnUi_ = paused || (ui && ui->pointerOverInteractable());
        pressOnShooter_ = false;
        if (swapOn && shootBall && !pressOnUi_)
            if (engine::Camera* camera = engine::Camera::main(world())) {
                const engine::Vector2 p = input->pressPosition();
                const Vector3 at = camera->ScreenToWorldPoint(Vector3(p.x, p.y, 0.0f));
                const BallController* loaded = LoadedBall();
                const float reach =
                    kTapReach *
                    (loaded && loaded->scaleMagnitude > 0.0f ? loaded->scaleMagnitude : 1.0f);
                const Vector3 d = at - shootBall->transform->position();
                pressOnShooter_ = Vector3(d.x, d.y, 0.0f).magnitude() <= reach;
            }
    }
    const bool released = input->pointerReleased();
    if (paused || pressOnUi_) {
        if (released) pressOnUi_ = pressOnShooter_ = false;
        return;
    }
    if (swapOn && input->altPressed()) SwapBalls();
    if (pressOnShooter_) {
        // A press on the loaded ball is a tap until it wanders off the ball; then it aims.
        engine::Camera* camera = engine::Camera::main(world());
        const BallController* loaded = LoadedBall();
        if (camera && shootBall) {
            const engine::Vector2 p = input->pointerPosition();
            const Vector3 at = camera->ScreenToWorldPoint(Vector3(p.x, p.y, 0.0f));
            const float reach =
                kTapReach *
                (loaded && loaded->scaleMagnitude > 0.0f ? loaded->scaleMagnitude : 1.0f);
            const Vector3 d = at - shootBall->transform->position();
            if (Vector3(d.x, d.y, 0.0f).magnitude() > reach) pressOnShooter_ = false;
        }
        if (pressOnShooter_) {
            if (released) {
                pressOnShooter_ = false;
                SwapBalls();
            }
            return;
        }
    }
    if (shootBall && released && canShoot && !isScaleUp) {
        // The shot goes where the finger was lifted. A tap, or a press that began while the
        // ball grew in, never went through the aim, and the ball would fly along whatever it
        // faced (straight up for a new ball).
        if (!shoot) FacePointer();
        ShootTheBall();
    }
    if (shootBall && !shoot && input->pointerHeld() && canShoot && !isScaleUp) AimToShoot();
}

bool PlayerController::FacePointer() {
    engine::Camera* camera = engine::Camera::main(world());
    const engine::Input* input = world().GetSystem<engine::Input>();
    if (!shootBall || !camera || !input) return false;
    const engine::Vector2 pointer = input->pointerPosition();
    const Vector3 target = camera->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, 0.0f));
    Transform* ballTransform = shootBall->transform;
    // A finger right on the ball gives no direction: the ball keeps its facing.
    ballTransform->SetRotation(Quaternion::LookRotation(
        Vector3::forward(), target - ballTransform->position(), ballTransform->rotation()));
    return true;
}

void PlayerController::AimToShoot() {
    if (!shootBall) return;
    if (line) line->SetEnabled(true);
    if (!FacePointer()) return;
    Transform* ballTransform = shootBall->transform;
    const Vector3 origin = ballTransform->position();
    const Vector3 facing = ballTransform->up();

    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(world(), origin, kAimRadius, facing, hit, kAimSphereReach,
                                     layer))
        return;
    const bool bounce = hit.gameObject && hit.gameObject->CompareTag("Plane");
    if (line) line->SetPositionCount(bounce ? 3 : 2);
    DrawPredictedReflectionPattern(origin + facing * kAimStartOffset, facing, bounce ? 2 : 1,
                                   false);
}

void PlayerController::DrawPredictedReflectionPattern(Vector3 position, Vector3 direction,
                                                      int reflectionsRemaining, bool hasReflect) {
    if (reflectionsRemaining <= 0) {
        i = 0;
        return;
    }
    engine::RaycastHit hit;
    bool hitSomething = false;
    bool nextHasReflect = hasReflect;
    if ((line && line->positionCount() == 2) || hasReflect) {
        hitSomething = engine::Physics::SphereCast(world(), position, kAimRadius, direction, hit,
                                                   kAimSphereReach, layer);
    } else {
        // The first leg of a bounce is traced thin, so it meets the wall where the ball's centre
        // line does.
        hitSomething = engine::Physics::Raycast(world(), position, direction, hit, kAimRayReach);
        nextHasReflect = true;
    }
    Vector3 hitPosition;
    if (hitSomething) {
        hitPosition = hit.point;
        if (hit.gameObject && hit.gameObject->CompareTag("Plane"))
            direction = Vector3::Reflect(direction, hit.normal);
    } else {
        hitPosition = position + direction * kAimRayReach;
    }

    const Vector3 toward = (ShootOrigin() - hitPosition).normalized();
    if (line) {
        line->SetPosition(i, position + kLineDepth);
        line->SetPosition(i + 1, hitPosition + toward * kLineEndPullBack + kLineDepth);
    }
    if (hitPoint) {
        hitPoint->SetActive(true);
        const Vector3 facing = shootBall ? shootBall->transform->up() : Vector3::up();
        hitPoint->transform->SetRotation(
            Quaternion::LookRotation(Vector3::forward(), facing, hitPoint->transform->rotation()));
        hitPoint->transform->SetPosition(hitPosition + toward * kMarkerPullBack);
    }
    ++i;
    DrawPredictedReflectionPattern(hitPosition, direction, reflectionsRemaining - 1,
                                   nextHasReflect);
}

void PlayerController::ShootTheBall() {
    if (hitPoint) hitPoint->SetActive(false);
    if (line) line->SetEnabled(false);
    const bool wasFlying = shoot;
    shoot = true;
    if (trail) {
        if (!wasFlying)
            if (auto* sparks = trail->GetComponent<engine::ParticleSystem>()) sparks->Clear();
        trail->SetActive(true);
    }
    if (!wasFlying && shootBall) {
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(sound->shootTheBall);
        Trace::EmitWith(world(), "Shot", [&] {
            const Vector3 dir = shootBall->transform->up();
            return Trace::Fields{{"ball", shootBall->GetInstanceID()}, {"dir", {dir.x, dir.y}}};
        });
        // The player has found out how to shoot: the hint is done with, for good.
        if (PlayOptions* options = PlayOptions::Instance()) options->MarkHintShown();
        if (hint) hint->SetActive(false);
    }
}

void PlayerController::CreateShootBall() {
    ObjectPooling* pool = ObjectPooling::SharedInstance();
    // The loaded ball is the one shown as next, drawn a load ahead. With fair colours a colour
    // the chain lost since it was drawn is never loaded: it is drawn again from those left.
    if (nextColor_ < 0) nextColor_ = DrawShotColor(ShotColorCount());
    int c = nextColor_;
    if (FairDraw() && !ColorOnPath(c)) c = DrawShotColor(ShotColorCount());
    nextColor_ = c;
    GameObject* go = pool ? pool->GetPooledObjectByTag(ColorTag(c)) : nullptr;
    BallController* ball = go ? go->GetComponent<BallController>() : nullptr;
    if (!ball) {
        // Every ball of the colour is in play; the frame step tries again next frame, with the
        // same colour.
        shootBallWanted_ = true;
        return;
    }
    shootBallWanted_ = false;
    if (growIn_) {
        StopRoutine(growIn_);
        FinishGrowIn();
    }
    const bool growIn = !isFirstShootBall;
    isFirstShootBall = false;
    nextColor_ = DrawShotColor(ShotColorCount());
    LoadBall(*go, growIn);
}

void PlayerController::LoadBall(GameObject& go, bool growIn) {
    BallController* ball = go.GetComponent<BallController>();
    shootBall = &go;
    go.transform->SetPosition(ShootOrigin());
    ShowMarkerSprite(hitPoint.get(), &go);
    go.transform->SetRotation(Quaternion::identity());
    go.SetActive(true);
    if (ball) ball->Init();
    MakeSolid(go);
    if (ball) {
        ball->isShootBall = true;
        ball->isInterrupted = true;
        ball->sameColorRange = 1;
        ball->orderOfBall = 1;
    }
    if (trail) {
        trail->transform->SetParent(go.transform, false);
        trail->transform->SetLocalPosition(Vector3::zero());
    }
    if (growIn) {
        go.transform->SetLocalScale(Vector3::one() * kGrowStartScale);
        growIn_ = StartRoutine(ScaleUpShootBall(&go));
    }
    Trace::EmitWith(world(), "Load", [&] {
        return Trace::Fields{{"ball", go.GetInstanceID()},
                             {"color", go.tag()},
                             {"bomb", false},
                             {"next", ColorTag(nextColor_)}};
    });
}

int PlayerController::DrawShotColor(int colorCount) {
    colorCount = std::max(1, colorCount);
    if (FairDraw()) {
        int present[8];
        int n = 0;
        for (int c = 0; c < colorCount && c < 8; ++c)
            if (ColorOnPath(c)) present[n++] = c;
        // An empty path (before the first spawn, or cleared) leaves every colour fair.
        if (n > 0) return present[world().random().Range(0, n)];
    }
    return world().random().Range(0, colorCount);
}

bool PlayerController::FairDraw() const {
    // Once the goal is met nothing spawns: a colour the path no longer has could never match,
    // and the last balls would wait on luck. The clean-up draws only colours still there.
    const PlayOptions* options = PlayOptions::Instance();
    return (options && options->IsFairColorsOn()) || GoalReached();
}

bool PlayerController::ColorOnPath(int colorNumber) const {
    const std::string& tag = ColorTag(colorNumber);
    for (const BallController* b : BallRegistry::Of(world()).balls())
        if (!b->isShootBall && !b->isBoomBall && b->gameObject->activeInHierarchy() &&
            b->gameObject->CompareTag(tag))
            return true;
    return false;
}

bool PlayerController::SwapOn() const {
    const PlayOptions* options = PlayOptions::Instance();
    return options && options->IsSwapOn();
}

bool PlayerController::SwapBalls() {
    if (!isPlay || isDie || !shootBall || shoot || isScaleUp || nextColor_ < 0) return false;
    BallController* loaded = LoadedBall();
    if (!loaded || loaded->isBoomBall) return false;
    int loadedColor = -1;
    for (int c = 0; c < 8 && loadedColor < 0; ++c)
        if (shootBall->CompareTag(ColorTag(c))) loadedColor = c;
    if (loadedColor < 0 || loadedColor == nextColor_) return loadedColor >= 0;
    ObjectPooling* pool = ObjectPooling::SharedInstance();
    GameObject* go = pool ? pool->GetPooledObjectByTag(ColorTag(nextColor_)) : nullptr;
    if (!go || !go->GetComponent<BallController>()) return false;
    // The loaded ball goes back to the pool as a replaced one does; the other is loaded at
    // full size, ready at once (a swap draws nothing).
    if (trail) trail->transform->SetParent(nullptr);
    GameObject* old = shootBall.get();
    if (hitPoint) hitPoint->SetActive(false);
    if (line) line->SetEnabled(false);
    old->SetActive(false);
    loaded->ResetBall();
    old->transform->SetLocalScale(Vector3::one());
    shootBall = nullptr;
    nextColor_ = loadedColor;
    LoadBall(*go, false);
    return true;
}

void PlayerController::UpdateShooterSigns() {
    const bool inPlay = isPlay && !isDie;
    if (GameObject* view = nextBallView.get()) {
        const ObjectPooling* pool = ObjectPooling::SharedInstance();
        const GameObject* look =
            pool && nextColor_ >= 0 ? pool->TemplateByTag(ColorTag(nextColor_)) : nullptr;
        const bool show = inPlay && look;
        if (show) {
            auto* sr = view->GetComponent<engine::SpriteRenderer>();
            const engine::SpriteRenderer* from = SpriteOf(look);
            if (sr && from && sr->sprite != from->sprite) sr->sprite = from->sprite;
            view->transform->SetPosition(ShootOrigin() + kNextBallOffset);
            view->transform->SetLocalScale(Vector3(kNextBallScale, kNextBallScale, 1.0f));
        }
        if (view->activeSelf() != show) view->SetActive(show);
    }
    if (GameObject* sign = hint.get()) {
        const PlayOptions* options = PlayOptions::Instance();
        const bool show = inPlay && shootBall && !shoot && options && !options->HintShown();
        if (show) sign->transform->SetPosition(ShootOrigin() + kHintOffset);
        if (sign->activeSelf() != show) sign->SetActive(show);
    }
}

void PlayerController::CreateBoomBall() {
    if (shootBall) {
        if (trail) trail->transform->SetParent(nullptr);
        GameObject* old = shootBall.get();
        old->SetActive(false);
        if (auto* record = old->GetComponent<BallController>()) record->ResetBall();
        // A ball replaced while it grew in must not come back from the pool shrunk.
        old->transform->SetLocalScale(Vector3::one());
        shootBall = nullptr;
    }
    // The bomb is loaded ready: a grow-in of the replaced ball no longer applies.
    if (growIn_) StopRoutine(growIn_);
    growIn_ = {};
    growingBall_ = nullptr;
    isScaleUp = false;
    shootBallWanted_ = false;
    if (!boom) return;
    GameObject* go = world().Instantiate(boom.get(), ShootOrigin(), Quaternion::identity());
    if (!go) return;
    shootBall = go;
    ShowMarkerSprite(hitPoint.get(), go);
    MakeSolid(*go);
    if (auto* ball = go->GetComponent<BallController>()) {
        ball->isBoomBall = true;
        ball->isShootBall = true;
        ball->isInterrupted = true;
        ball->sameColorRange = 1;
        ball->orderOfBall = 1;
    }
    if (trail) {
        trail->transform->SetParent(go->transform, false);
        trail->transform->SetLocalPosition(Vector3::zero());
    }
    Trace::EmitWith(world(), "Load", [&] {
        return Trace::Fields{{"ball", go->GetInstanceID()},
                             {"color", go->tag()},
                             {"bomb", true},
                             {"next", ColorTag(nextColor_)}};
    });
}

engine::Routine PlayerController::ScaleUpShootBall(engine::Ref<GameObject> ball) {
    const double startTime = time().now();
    const float runTime = kGrowTime;
    float timePast = 0.0f;
    const Vector3 from = Vector3::one() * kGrowStartScale;
    const Vector3 to = Vector3::one();
    growingBall_ = ball;
    while (time().now() < startTime + static_cast<double>(runTime)) {
        isScaleUp = true;
        timePast += time().deltaTime();
        if (ball) ball->transform->SetLocalScale(Vector3::Lerp(from, to, timePast / runTime));
        co_await engine::WaitNextFrame();
    }
    FinishGrowIn();
}

void PlayerController::FinishGrowIn() {
    if (GameObject* ball = growingBall_.get()) {
        ball->transform->SetLocalScale(Vector3::one());
        BallController* record = ball->GetComponent<BallController>();
        engine::SpriteRenderer* sprite = SpriteOf(ball);
        if (record && sprite)
            record->scaleMagnitude =
                2.0f * sprite->bounds().extents().x * transform->lossyScale().x;
    }
    growingBall_ = nullptr;
    growIn_ = {};
    isScaleUp = false;
}

// ---------------------------------------------------------------- chain event hub

void PlayerController::collision() {
    if (isDie) return;
    canShoot = false;
    if (trail) {
        trail->transform->SetParent(nullptr);
        trail->SetActive(false);
    }
    hasStop = true;
    resumeDue_ = false;
    // Stopping every routine also cuts a grow-in short; the loaded ball must not stay small
    // with input locked, so it is finished at once.
    const bool wasGrowing = isScaleUp || growingBall_;
    StopAllRoutines();
    endCollisionPending_ = false;
    if (wasGrowing) FinishGrowIn();
    DetachAndDestroy(world(), scoreCanvas);
    RaiseChainEvent(world(), Collision, "Collision");
}

void PlayerController::EndTrigger() {
    if (isDie) return;
    StartRoutine(RaiseEndCollisinEvent());
}

void PlayerController::onEndCollision() {
    if (isDie) return;
    // One hit can resolve in more than one place (a stretch stepping forward joins a run and
    // destroys it while the shot still glides). The chain moves on once, when the last of
    // them is done: a resume asked for earlier waits for it.
    if (chain::HitWorkLeft(world())) {
        resumeDue_ = true;
        return;
    }
    resumeDue_ = false;
    canShoot = true;
    // One spawn chain at a time: a second resume of the same hit must not double the rate.
    if (!IsRoutineRunning(spawnRoutine_)) StartSpawnBall();
    StartRoutine(RaiseEndCollisinEvent());
}

engine::Routine PlayerController::RaiseEndCollisinEvent() {
    endCollisionPending_ = true;
    co_await engine::WaitSeconds(kEndCollisionDelay);
    endCollisionPending_ = false;
    RaiseChainEvent(world(), EndCollision, "EndCollision");
}

void PlayerController::BeginMoveBack() {
    RaiseChainEvent(world(), StartMoveback, "StartMoveback");
}

void PlayerController::StopMoveBack() {
    RaiseChainEvent(world(), FinishMoveBack, "FinishMoveBack");
}

void PlayerController::EndMoveBack() {
    if (BeginNextMoveBack.HasSubscribers())
        RaiseChainEvent(world(), BeginNextMoveBack, "BeginNextMoveBack");
    else
        onEndCollision();
}

void PlayerController::StartMoveForward() {
    RaiseChainEvent(world(), StartMoveToward, "StartMoveToward");
}

void PlayerController::StartSpeedUp() {
    RaiseChainEvent(world(), SpeedUp, "SpeedUp");
}

void PlayerController::EndSpeedUp() {
    RaiseChainEvent(world(), FinishSpeedUp, "FinishSpeedUp");
}

void PlayerController::RaiseEventDie() {
    RaiseChainEvent(world(), PlayerDied, "PlayerDied");
}

void PlayerController::Die() {
    if (isDie) return;
    isDie = true;
    Trace::Emit(world(), "Die");
    if (hitPoint) hitPoint->SetActive(false);
    if (shootBall) {
        if (auto* record = shootBall->GetComponent<BallController>()) record->ResetBall();
        shootBall->transform->SetLocalScale(Vector3::one());
        shootBall->SetActive(false);
    }
    if (line) line->SetEnabled(false);
    isPlay = false;
    StopAllRoutines();
    endCollisionPending_ = false;
    shootBallWanted_ = false;
    DetachAndDestroy(world(), scoreCanvas);
    RaiseChainEvent(world(), MoveWhenDie, "MoveWhenDie");
    if (GameManager* gm = GameManager::Instance()) gm->SpeedUp();
}

void PlayerController::AddScore(Vector3 position, int score) {
    if (!addScore) return;
    float tilt = 0.0f;
    engine::Camera* camera = engine::Camera::main(world());
    if (camera) tilt = camera->transform->eulerAngles().x;
    const BallController* loaded = LoadedBall();
    const bool bomb = loaded && loaded->isBoomBall && shoot;
    const int combo = comboScore;
    // The text rises a unit as it fades; it stays inside the field the camera shows, clear of
    // the HUD above and the banner below, wherever the match happened.
    if (auto* fit = camera ? camera->GetComponent<CameraWidthControl>() : nullptr;
        fit && fit->fitsPlayField()) {
        const engine::Rect box = fit->playField();
        const float halfWidth = 2.1f;
        if (box.width > 2.0f * halfWidth)
            position.x = std::clamp(position.x, box.xMin() + halfWidth, box.xMax() - halfWidth);
        if (box.height > 4.0f)
            position.y = std::clamp(position.y, box.yMin() + 1.2f, box.yMax() - 2.2f);
    }
    GameObject* copy = world().Instantiate(addScore.get(), position, Quaternion::Euler(tilt, 0, 0));
    if (!copy) return;
    if (Transform* points = copy->transform->Find("Points"))
        if (auto* label = points->gameObject->GetComponent<engine::Text>())
            label->text = "+" + std::to_string(score);
    if (Transform* line = copy->transform->Find("Combo"))
        if (auto* label = line->gameObject->GetComponent<engine::Text>())
            label->text = bomb         ? std::string("BOMB!")
                          : combo >= 2 ? "COMBO x" + std::to_string(combo)
                                       : std::string();
    StartRoutine(MoveAndFade(copy));
    // A combo or a bomb is felt: a second, larger burst where it happened and a short shake.
    if (bomb || combo >= 2) {
        if (scoreEffect) {
            engine::ParticleSystem* burst = scoreEffect.get();
            burst->transform->SetPosition(Vector3(position.x, position.y, position.z - 1.0f));
            burst->Emit(std::min(120, 24 * (bomb ? 4 : combo)));
        }
        if (camera)
            if (auto* shake = camera->GetComponent<CameraController>()) shake->ShakeCamera();
    }
}

engine::Routine PlayerController::MoveAndFade(engine::Ref<GameObject> canvas) {
    const double startTime = time().now();
    float timePast = 0.0f;
    const Vector3 origin = canvas ? canvas->transform->localPosition() : Vector3::zero();
    // One score text at a time: a newer one replaces the one still rising.
    if (scoreCanvas && scoreCanvas != canvas) world().Destroy(scoreCanvas.get());
    scoreCanvas = canvas;
    while (time().now() < startTime + kScoreTextTime) {
        timePast += time().deltaTime();
        const float f = timePast / static_cast<float>(kScoreTextTime);
        if (canvas) {
            canvas->transform->SetLocalPosition(origin + Vector3(0.0f, f, 0.0f));
            // Fully there for the first half, so it can be read; then it fades.
            if (auto* group = canvas->GetComponent<engine::CanvasGroup>())
                group->alpha = std::clamp(2.0f * (1.0f - f), 0.0f, 1.0f);
        }
        co_await engine::WaitNextFrame();
    }
    if (canvas) {
        canvas->transform->SetParent(nullptr);
        world().Destroy(canvas.get());
    }
}

// ---------------------------------------------------------------- a hit that cannot end

bool PlayerController::HitStillResolving() const {
    if (endCollisionPending_) return true;
    for (const BallController* ball : BallRegistry::Of(world()).balls()) {
        if (ball->isMovingToPosition || ball->isMovingForward || ball->isMovingBack ||
            ball->runningRoutineCount() > 0)
            return true;
    }
    return false;
}

void PlayerController::ResolveStalledHit() {
    if (canShoot || isDie || !isPlay || HitStillResolving()) {
        stalledFrames_ = 0;
        return;
    }
    // Seen settled at two frame steps in a row: a whole frame went by with nothing left that
    // could ever resume play.
    if (++stalledFrames_ < 2) return;
    stalledFrames_ = 0;
    engine::Log::Warning("A hit never finished resolving; play resumes");
    onEndCollision();
}

// ---------------------------------------------------------------- views

BallController* PlayerController::LoadedBall() const {
    return shootBall ? shootBall->GetComponent<BallController>() : nullptr;
}

Vector3 PlayerController::ShootOrigin() const {
    return shootPosition ? shootPosition->position() : transform->position();
}

bool PlayerController::ReadyToShoot() const {
    return isPlay && !isDie && shootBall && !shoot && canShoot && !isScaleUp;
}

}  // namespace beadline
