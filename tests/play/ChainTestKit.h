#pragma once
// A small play field for chain tests: a path with hand-made waypoints, a shooter, optional
// physics, and balls laid out along the path as a consistent chain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "base/Trace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "play/BallController.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"

namespace beadline::test::chain {

inline const std::string R = "RedBall", G = "GreenBall", Y = "YellowBall";

// Distance along a polyline from its first point to the point of it nearest to `p`.
inline float ArcLength(const std::vector<engine::Vector3>& pts, engine::Vector3 p) {
    float best = 1e30f, bestArc = 0.0f, walked = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        engine::Vector3 a = pts[i], b = pts[i + 1];
        engine::Vector3 ab = b - a;
        float len = ab.magnitude();
        float t = len > 0 ? engine::Vector3::Dot(p - a, ab) / (len * len) : 0.0f;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        float d = engine::Vector3::Distance(p, a + ab * t);
        if (d < best - 1e-6f) {
            best = d;
            bestArc = walked + t * len;
        }
        walked += len;
    }
    return bestArc;
}

// The point at arc length `s` along the polyline and the index of the next waypoint ahead.
inline engine::Vector3 PointAt(const std::vector<engine::Vector3>& pts, float s, int& next) {
    float walked = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float len = engine::Vector3::Distance(pts[i], pts[i + 1]);
        if (s < walked + len || i + 2 == pts.size()) {
            next = static_cast<int>(i + 1);
            float t = len > 0 ? (s - walked) / len : 0.0f;
            return engine::Vector3::LerpUnclamped(pts[i], pts[i + 1], t);
        }
        walked += len;
    }
    next = 0;
    return pts.front();
}

// Records every raise of the chain events it listens to, and every trace event.
struct EventCounter : engine::Component {
    // Not BeginNextMoveBack: a listener there would count as a waiting pull-back.
    int moveWhenDie = 0, collision = 0, endCollision = 0, startMoveback = 0, finishMoveBack = 0;
    void OnMoveWhenDie() { ++moveWhenDie; }
    void OnCollision() { ++collision; }
    void OnEndCollision() { ++endCollision; }
    void OnStartMoveback() { ++startMoveback; }
    void OnFinish() { ++finishMoveBack; }
    void OnEnable() override {
        PlayerController::MoveWhenDie.Subscribe(this, &EventCounter::OnMoveWhenDie);
        PlayerController::Collision.Subscribe(this, &EventCounter::OnCollision);
        PlayerController::EndCollision.Subscribe(this, &EventCounter::OnEndCollision);
        PlayerController::StartMoveback.Subscribe(this, &EventCounter::OnStartMoveback);
        PlayerController::FinishMoveBack.Subscribe(this, &EventCounter::OnFinish);
    }
    void OnDisable() override {
        PlayerController::MoveWhenDie.Unsubscribe(this, &EventCounter::OnMoveWhenDie);
        PlayerController::Collision.Unsubscribe(this, &EventCounter::OnCollision);
        PlayerController::EndCollision.Unsubscribe(this, &EventCounter::OnEndCollision);
        PlayerController::StartMoveback.Unsubscribe(this, &EventCounter::OnStartMoveback);
        PlayerController::FinishMoveBack.Unsubscribe(this, &EventCounter::OnFinish);
    }
};

using TraceRecord = TraceLine;

class ChainField : public ::testing::Test {
  protected:
    static constexpr float kSpacing = 1.0f;

    GameWorld gw{30};
    engine::World& w = *gw;
    PlayerController* shooter = nullptr;
    GameManager* manager = nullptr;
    EditorPathScript* path = nullptr;
    EventCounter* events = nullptr;
    ScoreManager* score = nullptr;
    CoinManager* coins = nullptr;
    TraceCapture traceCapture{w};
    std::vector<TraceRecord>& trace = traceCapture.lines;

    // A straight run along x, a right-angle corner, and a run up y.
    static std::vector<engine::Vector3> CornerPath() {
        return {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}};
    }

    void SetUp() override {
        engine::PhysicsWorld::Of(w);
        w.time().SetFixedDeltaTime(1.0f / 120.0f);
        // The path object stays inactive: its waypoints are written here, not built.
        engine::GameObject* pathObject = w.CreateGameObject("Path");
        pathObject->SetTag("Path");
        path = pathObject->AddComponent<EditorPathScript>();
        pathObject->SetActive(false);
        path->pathPoints = CornerPath();

        engine::GameObject* s = w.CreateGameObject("Shooter");
        shooter = s->AddComponent<PlayerController>();
        shooter->path = pathObject;
        // No spawning: the tests lay out their own chains.
        shooter->createBallSpeed = 1e6f;
        engine::GameObject* plane = w.CreateGameObject("Plane");
        plane->transform->SetPosition({0, 0, 0});
        shooter->plane = plane;

        engine::GameObject* gm = w.CreateGameObject("GameManager");
        manager = gm->AddComponent<GameManager>();
        manager->playerController = shooter;
        manager->targetFrameRate = 30;

        score = w.CreateGameObject("Score")->AddComponent<ScoreManager>();
        coins = w.CreateGameObject("Coins")->AddComponent<CoinManager>();
        events = w.CreateGameObject("Events")->AddComponent<EventCounter>();
        w.Step();
    }

    // A ball object like the game's templates: a kinematic trigger sphere a little smaller
    // than half the spacing, so neighbours do not touch and a closing gap does.
    BallController* MakeBall(const std::string& tag, engine::Vector3 at = {}) {
        engine::GameObject* go = w.CreateGameObject(tag);
        go->SetTag(tag);
        go->transform->SetPosition(at);
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* c = go->AddComponent<engine::SphereCollider>();
        c->radius = 0.48f * kSpacing;
        c->isTrigger = true;
        auto* b = go->AddComponent<BallController>();
        b->scaleMagnitude = kSpacing;
        return b;
    }

    // Balls of the given colours laid out from the front (first) backward, one spacing apart
    // along the path, the front ball at arc length `frontArc`; links, leader and colour runs as
    // spawning leaves them. The balls have started, so their set-up does not undo this.
    std::vector<BallController*> Chain(const std::vector<std::string>& colours, float frontArc,
                                       bool moving = false, float speed = 1.0f,
                                       bool rearFirst = false) {
        // Balls hear the chain events in the order they were made; `rearFirst` reverses it.
        std::vector<BallController*> balls(colours.size());
        for (size_t k = 0; k < colours.size(); ++k) {
            size_t i = rearFirst ? colours.size() - 1 - k : k;
            // Made apart from everything, so no pair touches before the layout.
            balls[i] = MakeBall(colours[i], {1000.0f + 10.0f * static_cast<float>(i), 1000.0f, 0});
        }
        w.Step();  // start the balls (their set-up runs once, before their first frame)
        Layout(balls, frontArc);
        for (size_t i = 0; i < balls.size(); ++i) {
            BallController* b = balls[i];
            b->previousBall = i > 0 ? balls[i - 1] : nullptr;
            b->oldBall = i + 1 < balls.size() ? balls[i + 1] : nullptr;
            b->isLeader = i == 0;
            b->move = moving;
            b->speed = speed;
        }
        // Colour runs, front to rear.
        size_t start = 0;
        while (start < balls.size()) {
            size_t end = start;
            while (end + 1 < balls.size() && balls[end + 1]->SameColor(*balls[start]))
                ++end;
            int n = static_cast<int>(end - start + 1);
            for (size_t i = start; i <= end; ++i) {
                balls[i]->sameColorRange = n;
                balls[i]->orderOfBall = static_cast<int>(i - start + 1);
                balls[i]->previousColorBall = start > 0 ? balls[start - 1] : nullptr;
                balls[i]->oldColorBall = end + 1 < balls.size() ? balls[end + 1] : nullptr;
            }
            start = end + 1;
        }
        return balls;
    }

    void Layout(const std::vector<BallController*>& balls, float frontArc) {
        for (size_t i = 0; i < balls.size(); ++i) {
            int next = 0;
            engine::Vector3 p =
                PointAt(path->pathPoints, frontArc - static_cast<float>(i) * kSpacing, next);
            balls[i]->transform->SetPosition(p);
            balls[i]->currentWayPointID = next;
            balls[i]->pathFollow = path;
        }
    }

    // A shot ball as the shooter loads it, placed at `at`.
    BallController* ShotBall(const std::string& tag, engine::Vector3 at) {
        BallController* b = MakeBall(tag, at);
        b->isShootBall = true;
        b->isInterrupted = true;
        b->sameColorRange = 1;
        b->orderOfBall = 1;
        return b;
    }

    int CountTrace(const std::string& ev) const { return traceCapture.Count(ev); }
    const TraceRecord* LastTrace(const std::string& ev) const { return traceCapture.Last(ev); }

    static bool Active(const BallController* b) { return b->gameObject->activeInHierarchy(); }

    float Arc(const BallController* b) const {
        return ArcLength(path->pathPoints, b->transform->position());
    }
};

}  // namespace beadline::test::chain
