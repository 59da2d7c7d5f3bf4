// The end of the path measures how far the chain's front ball is from the loss: along the path,
// in the ball's own spacings, counting only balls of the chain on the shooter's path.
#include "play/PathEnd.h"

#include <gtest/gtest.h>

#include <functional>

#include "ChainTestKit.h"

namespace beadline::test::chain {
namespace {

class PathEndTest : public ChainField {};

TEST_F(PathEndTest, TheFrontBallsDistanceToTheLossIsMeasuredAlongThePathInItsSpacings) {
    // The corner path's loss comes once a ball passes (20, 10), 10 short of its last point;
    // three balls at arc 17, 16 and 15 head for (20, 0), that is 13, 14 and 15 from the loss.
    auto* end = w.CreateGameObject("Path End")->AddComponent<PathEnd>();
    end->player = shooter;
    engine::GameObject* elsewhere = w.CreateGameObject("Another Path");
    struct Case {
        const char* what;
        std::function<void(std::vector<BallController*>&)> change;
        float spacings;
    };
    const Case cases[] = {
        {"as laid", [](auto&) {}, 13.0f},
        {"the front one is a shot", [](auto& b) { b[0]->isShootBall = true; }, 14.0f},
        {"the front one is a bomb", [](auto& b) { b[0]->isBoomBall = true; }, 14.0f},
        {"the front one has shrunk away", [](auto& b) { b[0]->scaleMagnitude = 0.0f; }, 14.0f},
        {"the front one is on another path", [&](auto& b) { b[0]->pathName = elsewhere; }, 14.0f},
        {"a larger ball counts in its own spacings", [](auto& b) { b[1]->scaleMagnitude = 2.0f; },
         7.0f},
        {"large balls, the last made nearest, just short of its waypoint",
         [](auto& b) {
             b[0]->scaleMagnitude = 4.0f;
             b[2]->scaleMagnitude = 4.0f;
             b[2]->transform->SetPosition({19.5f, 0.0f, 0.0f});
         },
         10.5f / 4.0f},
        {"the last made is past the loss's waypoint", [](auto& b) { b[2]->currentWayPointID = 4; },
         0.0f},
        {"a shot past the loss's waypoint",
         [](auto& b) {
             b[2]->currentWayPointID = 4;
             b[2]->isShootBall = true;
         },
         13.0f},
        {"none counts",
         [](auto& b) {
             for (auto* x : b)
                 x->isShootBall = true;
         },
         1.0e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto balls = Chain({R, G, Y}, 17.0f);
        for (BallController* b : balls)
            b->pathName = shooter->path;
        c.change(balls);
        EXPECT_NEAR(end->FrontBallSpacings(), c.spacings, 1e-4f);
        for (BallController* b : balls)
            w.DestroyImmediate(b->gameObject);
    }
}

}  // namespace
}  // namespace beadline::test::chain
