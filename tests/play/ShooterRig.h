#pragma once
#include <functional>
// A small play field for shooter tests: one level (shooter position, a path with a spawn point,
// a play-field plane and four walls), one background, a pool of the three ball colours, a main
// camera, the game manager and the shooter with its real visible pieces. Every game event of
// the trace is logged with its frame, so tests read timings off the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "base/Trace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "play/BallController.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "play/PlayerController.h"
#include "play/ShooterLooks.h"
#include "state/BackGroundManager.h"
#include "state/LevelManager.h"
#include "state/ScoreManager.h"

namespace beadline::test {

struct ShooterRigOptions {
    // Chain balls without colliders never touch each other, so spawning is seen on its own.
    bool ballColliders = true;
    int ballsPerColour = 30;
    // More of the scene (options, the pause panel, sound), built after the game manager.
    std::function<void(engine::World&)> more;
};

class ShooterRig {
  public:
    static constexpr float kShooterY = -6.0f;
    static constexpr float kPlaneZ = 4.0f;
    static constexpr float kWallX = 8.5f;
    static constexpr float kWallY = 13.0f;

    // Every log line of the rig's life (the test path has no control points to build from).
    engine::LogCapture log;
    GameWorld w;
    engine::Input* input = nullptr;
    TraceCapture traceCapture{*w};
    std::vector<TraceLine>& trace = traceCapture.lines;
    std::shared_ptr<engine::Sprite> ballSprites[3];
    std::shared_ptr<engine::Sprite> backgroundSprite;

    explicit ShooterRig(ShooterRigOptions options = {}) : options_(options) {
        ResetProcessState();
        input = w->AddSystem<engine::Input>();
        for (int c = 0; c < 3; ++c) {
            auto tex = engine::Texture::Create(16, 16);
            ballSprites[c] = engine::Sprite::Create(tex, 16.0f);  // one unit across
        }
        backgroundSprite = engine::Sprite::Create(engine::Texture::Create(18, 32), 1.0f);
        BuildTemplates();
        w->RegisterScene("Game", [this](engine::World& world) { BuildScene(world); });
        w->LoadSceneNow("Game");
        w->Step();  // Start: the shooter copies the level
    }
    ShooterRig(const ShooterRig&) = delete;
    ShooterRig& operator=(const ShooterRig&) = delete;

    GameManager* gm() const { return GameManager::Instance(); }
    PlayerController* pc() const { return gm() ? gm()->playerController.get() : nullptr; }
    ObjectPooling* pool() const { return ObjectPooling::SharedInstance(); }
    EditorPathScript* pathScript() const {
        return pc() && pc()->path ? pc()->path->GetComponent<EditorPathScript>() : nullptr;
    }

    // A path straight right from the spawn point along the top, then down, long enough that no
    // ball reaches its end in a short test unless asked.
    void SetPath(std::vector<engine::Vector3> points) {
        if (EditorPathScript* p = pathScript()) p->pathPoints = std::move(points);
    }
    void SetLongPath() {
        std::vector<engine::Vector3> pts;
        for (int k = 0; k <= 200; ++k)
            pts.push_back({-7.0f + 0.5f * (k % 29), 10.0f - k / 29, 0});
        SetPath(pts);
    }

    // When the named event was traced (frames, game times).
    std::vector<uint64_t> Frames(const std::string& ev) const { return traceCapture.Frames(ev); }
    std::vector<double> Times(const std::string& ev) const { return traceCapture.Times(ev); }
    int Warnings(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : log.lines())
            n += line.level == engine::LogLevel::Warning &&
                 line.text.find(fragment) != std::string::npos;
        return n;
    }
    int Count(const std::string& ev) const { return traceCapture.Count(ev); }
    std::vector<std::string> Events() const { return traceCapture.Events(); }

    // Starts a run and steps until the opening speed-up is over and the first ball is loaded.
    void StartAndWaitForPlay() {
        gm()->StartGame();
        for (int k = 0; k < 600 && !pc()->isPlay; ++k)
            w->Step();
        ASSERT_TRUE(pc()->isPlay);
    }

    // A standing ball with a trigger collider, as a chain ball looks to the aim casts.
    engine::GameObject* StandingBall(engine::Vector3 at, int colour = 0) {
        engine::GameObject* go = w->CreateGameObject("Standing Ball");
        go->SetTag(PlayerController::ColorTag(colour));
        go->transform->SetPosition(at);
        auto* c = go->AddComponent<engine::SphereCollider>();
        c->radius = 0.48f;
        c->isTrigger = true;
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return go;
    }

    // Marks a hit as still being resolved (a ball gliding into the chain), as the balls do
    // while they work; the hub never resumes on its own meanwhile.
    void HoldHit(bool busy) {
        if (!resolver_) {
            engine::GameObject* go = w->CreateGameObject("Resolving Ball");
            go->SetActive(false);
            resolver_ = go->AddComponent<BallController>();
            go->SetActive(true);
        }
        resolver_->isMovingToPosition = busy;
    }

    engine::Vector2 ScreenPoint(engine::Vector3 worldPoint) const {
        engine::Camera* cam = engine::Camera::main(*w.world);
        return cam->WorldToScreenPoint(worldPoint).xy();
    }
    // Holds the pointer at a world point for the next frame and steps it.
    void HoldAt(engine::Vector3 worldPoint, bool press = false) {
        input->Inject(press ? engine::PointerAction::Press : engine::PointerAction::Move,
                      ScreenPoint(worldPoint));
        w->Step();
    }
    void ReleaseAt(engine::Vector3 worldPoint) {
        input->Inject(engine::PointerAction::Release, ScreenPoint(worldPoint));
        w->Step();
    }

    engine::Ref<engine::GameObject> levelTemplate;
    engine::Ref<engine::GameObject> ballTemplates[3];
    engine::Ref<engine::GameObject> bombTemplate;
    engine::Ref<engine::GameObject> backgroundFrame;

  private:
    ShooterRigOptions options_;
    engine::Ref<BallController> resolver_;

    engine::GameObject* Child(engine::GameObject* parent, const std::string& name,
                              engine::Vector3 at, const std::string& tag = "Untagged") {
        engine::GameObject* go = w->CreateGameObject(name, parent->transform);
        go->SetTag(tag);
        go->transform->SetLocalPosition(at);
        return go;
    }

    void Wall(engine::GameObject* level, engine::Vector3 at, engine::Vector3 size) {
        engine::GameObject* wall = Child(level, "Wall", at, "Plane");
        wall->AddComponent<engine::BoxCollider>()->size = size;
    }

    // Templates live outside the scene and survive its loads, as the game's own do.
    engine::GameObject* Template(const std::string& name) {
        engine::GameObject* t = w->CreateTemplate(name);
        w->DontDestroyOnLoad(t);
        return t;
    }

    void BuildTemplates() {
        engine::World& world = *w.world;
        engine::GameObject* level = Template("Test Level");
        Child(level, "Shoot Position", {0, kShooterY, 0});
        engine::GameObject* path = Child(level, "Path", {0, 0, 0}, "Path");
        path->AddComponent<EditorPathScript>();
        Child(path, "Spawn", {-7, 10, 0}, "SpawnPosition");
        engine::GameObject* plane = Child(level, "Plane", {0, 0, kPlaneZ});
        plane->AddComponent<engine::SpriteRenderer>();
        Wall(level, {-kWallX - 0.5f, 0, 0}, {1, 2 * kWallY, 4});
        Wall(level, {kWallX + 0.5f, 0, 0}, {1, 2 * kWallY, 4});
        Wall(level, {0, kWallY + 0.5f, 0}, {2 * kWallX, 1, 4});
        Wall(level, {0, -kWallY - 0.5f, 0}, {2 * kWallX, 1, 4});
        levelTemplate = level;

        for (int c = 0; c < 3; ++c) {
            engine::GameObject* ball = Template(PlayerController::ColorTag(c));
            ball->SetTag(PlayerController::ColorTag(c));
            ball->AddComponent<engine::SpriteRenderer>()->sprite = ballSprites[c];
            if (options_.ballColliders) {
                auto* col = ball->AddComponent<engine::SphereCollider>();
                col->radius = 0.48f;
                col->isTrigger = true;
            }
            ball->AddComponent<engine::Rigidbody>()->isKinematic = true;
            ball->AddComponent<BallController>();
            ballTemplates[c] = ball;
        }
        engine::GameObject* bomb = Template("Bomb");
        bomb->SetTag("Bomb");
        bomb->AddComponent<engine::SpriteRenderer>()->sprite = ballSprites[0];
        auto* bc = bomb->AddComponent<engine::SphereCollider>();
        bc->radius = 0.48f;
        bc->isTrigger = true;
        bomb->AddComponent<engine::Rigidbody>()->isKinematic = true;
        bomb->AddComponent<BallController>();
        bombTemplate = bomb;

        engine::GameObject* frame = Template("Background Frame");
        frame->AddComponent<engine::RectTransform>();
        engine::GameObject* pic = world.CreateGameObject("Picture", frame->transform);
        pic->AddComponent<engine::RectTransform>();
        auto* image = pic->AddComponent<engine::Image>();
        image->sprite = backgroundSprite;
        image->color = engine::Color(0.5f, 0.6f, 0.7f, 1.0f);
        backgroundFrame = frame;
    }

    void BuildScene(engine::World& world) {
        world.CreateGameObject("Score")->AddComponent<ScoreManager>();
        auto* lm = world.CreateGameObject("Levels")->AddComponent<LevelManager>();
        lm->levelTests.push_back(LevelTest{levelTemplate, nullptr});
        auto* bm = world.CreateGameObject("Backgrounds")->AddComponent<BackGroundManager>();
        bm->backGroundFrame.push_back(backgroundFrame);

        engine::GameObject* camGo = world.CreateGameObject("Main Camera");
        camGo->SetTag("MainCamera");
        auto* cam = camGo->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 16.0f;

        auto* pool = world.CreateGameObject("Pool")->AddComponent<ObjectPooling>();
        PoolObject package;
        for (const auto& t : ballTemplates)
            package.itemsToPool.push_back(ObjectPoolItem{t, false, options_.ballsPerColour});
        pool->poolObject.push_back(package);

        engine::GameObject* planePosition = world.CreateGameObject("Plane Position");
        engine::GameObject* playerGo = world.CreateGameObject("Player");
        auto* player = playerGo->AddComponent<PlayerController>();
        ShooterLooks::Build(world, *player);
        player->boom = bombTemplate;
        player->planePosition = planePosition->transform;

        auto* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->playerController = player;
        gm->timeSpeedUp = 0.5f;
        gm->speedUp = 1.0f;
        gm->moveBallSpeed = 1.0f;
        gm->shootBallSpeed = 30.0f;
        if (options_.more) options_.more(world);
    }
};

}  // namespace beadline::test
