#pragma once
// A chain of balls on a long spiral path, placed one unit apart and led by its front ball, as
// the game's chain moves: the scene of the chain and frame benchmarks.
#include <cmath>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "play/BallController.h"
#include "play/EditorPathScript.h"

namespace bench {

using namespace engine;
using beadline::BallController;
using beadline::EditorPathScript;

// A long spiral with waypoints a unit apart, as a built path's are once thinned (a ball's
// diameter between waypoints: the chain's balls then stand one to a waypoint, a diameter
// apart, touching their neighbours but never overlapping them).
inline std::vector<Vector3> Spiral(float length) {
    std::vector<Vector3> pts;
    float arc = 0.0f, angle = 0.0f;
    while (arc < length) {
        float radius = 4.0f + angle * 0.4f;
        pts.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0f});
        angle += 1.0f / radius;
        arc += 1.0f;
    }
    return pts;
}

struct ChainScene {
    World world;
    EditorPathScript* path = nullptr;
    std::vector<BallController*> balls;

    // With `colliders`, every ball is a kinematic trigger sphere like the game's balls, so
    // each frame pays for the physics steps too.
    explicit ChainScene(int count, bool colliders = false) {
        // The game's clock: 30 frames a second, four physics steps a frame.
        world.time().SetTargetFrameRate(30);
        world.time().SetFixedDeltaTime(1.0f / 120.0f);
        GameObject* p = world.CreateGameObject("Path");
        path = p->AddComponent<EditorPathScript>();
        p->SetActive(false);
        path->pathPoints = Spiral(static_cast<float>(count) * 1.0f + 2000.0f);
        for (int i = 0; i < count; ++i) {
            GameObject* ball = world.CreateGameObject("Ball");
            if (colliders) {
                auto* collider = ball->AddComponent<SphereCollider>();
                collider->isTrigger = true;
                collider->radius = 0.48f;
                ball->AddComponent<Rigidbody>()->isKinematic = true;
            }
            balls.push_back(ball->AddComponent<BallController>());
        }
        world.Step();  // the balls start; frame time is set
        Place();
    }

    // The chain from the front backward, one unit apart, led by the front ball.
    void Place() {
        const float front = static_cast<float>(balls.size()) + 1.0f;
        const auto& pts = path->pathPoints;
        for (size_t i = 0; i < balls.size(); ++i) {
            BallController* b = balls[i];
            size_t at = static_cast<size_t>(front - static_cast<float>(i));
            b->transform->SetPosition(pts[at]);
            b->currentWayPointID = static_cast<int>(at + 1);
            b->pathFollow = path;
            b->scaleMagnitude = 1.0f;
            b->speed = 3.0f;
            b->move = true;
            b->isLeader = i == 0;
            b->previousBall = i > 0 ? balls[i - 1] : nullptr;
            b->oldBall = i + 1 < balls.size() ? balls[i + 1] : nullptr;
        }
    }
};

}  // namespace bench
