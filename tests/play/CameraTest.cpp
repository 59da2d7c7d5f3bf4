// Camera sizing for every screen shape, following and shaking; ordering balls along the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "play/BallController.h"
#include "play/CameraController.h"
#include "play/CameraWidthControl.h"
#include "play/PlayFieldFit.h"
#include "play/Sort.h"

namespace beadline {
namespace {

using engine::GameObject;
using engine::Vector3;

// The size follows from the screen's height over its width: 1800 * 1920 / 1080 gives a
// screenHeight of 3200, and dividing by 200 gives an orthographic half height of 16. The visible
// width is then 2 * 16 * 1080 / 1920 = 18 units.
TEST(CameraWidthControl, ShowsEighteenUnitsAcrossOnEveryScreen) {
    test::GameWorld w;
    // The renderer, with its screen size, has to exist before the control is added, because the
    // first checks run without a Step.
    auto* renderer = w->AddSystem<engine::Renderer>(1080, 1920);
    GameObject* go = w->CreateGameObject("Main Camera");
    auto* cam = go->AddComponent<engine::Camera>();
    auto* control = go->AddComponent<CameraWidthControl>();
    // Sized at creation already.
    EXPECT_NEAR(control->ratio, 1920.0f / 1080.0f, 1e-5f);
    EXPECT_NEAR(control->screenHeight, 3200.0f, 1e-2f);
    EXPECT_NEAR(control->size, 16.0f, 1e-4f);
    EXPECT_NEAR(cam->orthographicSize, 16.0f, 1e-4f);

    // A turned screen takes effect in the next frame; the width stays 18 units.
    renderer->SetScreenSize(1920, 1080);
    w->Step();
    // Turned, the half height drops to 1800 * 0.5625 / 200 = 5.0625, and 2 * 5.0625 * 1920 / 1080
    // is 18 again.
    EXPECT_NEAR(cam->orthographicSize, 1800.0f * 1080.0f / 1920.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(2.0f * cam->orthographicSize * 1920.0f / 1080.0f, 18.0f, 1e-3f);
}

// Every shape of screen shows the whole field box between the HUD and the banner: the box's
// corners map to pixels inside the free band, and the box touches the band on one axis.
TEST(CameraWidthControl, FitsThePlayFieldBetweenTheHudAndTheBannerOnEveryShape) {
    test::GameWorld w;
    auto* renderer = w->AddSystem<engine::Renderer>(540, 960);
    GameObject* go = w->CreateGameObject("Main Camera");
    auto* cam = go->AddComponent<engine::Camera>();
    auto* control = go->AddComponent<CameraWidthControl>();
    const engine::Rect field{-9, -16, 18, 32};
    // One fit serves all the shapes below: the field is set once, and each later resize must be
    // picked up by the Step alone.
    control->FitPlayField(field);
    const engine::Rect box = PlayFieldFit::WithMargin(field);
    struct Shape {
        int w, h;
    } shapes[] = {{540, 960},   {360, 800},  {412, 915},  {800, 700}, {540, 600},
                  {1920, 1080}, {768, 1024}, {1024, 768}, {200, 1000}};
    for (Shape sh : shapes) {
        renderer->SetScreenSize(sh.w, sh.h);
        w->Step();
        // Read the centre only after the Step, when the new screen size has taken effect. The test
        // places the camera there itself, since the corner projections below depend on its
        // position.
        const engine::Vector2 c = control->CameraCenter();
        go->transform->SetPosition({c.x, c.y, -10});
        const float s = PlayFieldFit::CanvasScale(float(sh.w), float(sh.h));
        // Screen y grows upwards, so the HUD is taken off the screen height while the banner is
        // measured from zero. The scale turns both heights into pixels for this shape.
        const float top = sh.h - PlayFieldFit::kHudHeight * s;
        const float bottom = PlayFieldFit::kBannerHeight * s;
        const Vector3 lo = cam->WorldToScreenPoint({box.xMin(), box.yMin(), 0});
        const Vector3 hi = cam->WorldToScreenPoint({box.xMax(), box.yMax(), 0});
        SCOPED_TRACE(std::to_string(sh.w) + "x" + std::to_string(sh.h));
        EXPECT_GE(lo.x, -0.5f);
        EXPECT_LE(hi.x, sh.w + 0.5f);
        EXPECT_GE(lo.y, bottom - 0.5f);
        EXPECT_LE(hi.y, top + 0.5f);
        // Both opposite edges must come within a pixel of their limits; touching just one would
        // also pass for a box that is too small but off centre.
        const bool fillsWidth = lo.x < 1.0f && hi.x > sh.w - 1.0f;
        const bool fillsBand = lo.y < bottom + 1.0f && hi.y > top - 1.0f;
        EXPECT_TRUE(fillsWidth || fillsBand) << "as large as fits";
        EXPECT_NEAR((lo.x + hi.x) * 0.5f, sh.w * 0.5f, 0.5f) << "centred across";
    }
}

TEST(PlayFieldFit, AFieldTooLargeForTheReferenceScreenFallsUnderTheSmallestScale) {
    EXPECT_GT(PlayFieldFit::ReferenceScale(18.5f, 32.5f), PlayFieldFit::kMinUnitsPerWorldUnit);
    // Each failing case enlarges one side only, first the height and then the width, so both axes
    // are shown to limit the scale.
    EXPECT_LT(PlayFieldFit::ReferenceScale(18.5f, 60.0f), PlayFieldFit::kMinUnitsPerWorldUnit);
    EXPECT_LT(PlayFieldFit::ReferenceScale(40.0f, 32.5f), PlayFieldFit::kMinUnitsPerWorldUnit);
}

TEST(CameraController, KeepsItsOffsetAndEndsAShakeWhereItBegan) {
    test::GameWorld w;
    GameObject* player = w->CreateGameObject("Player");
    player->transform->SetPosition({1, 2, 0});
    GameObject* go = w->CreateGameObject("Camera");
    go->transform->SetPosition({1, 5, -10});
    auto* camera = go->AddComponent<CameraController>();
    camera->playerTransform = player->transform;
    // The first Step records the offset: (1, 5, -10) minus (1, 2, 0) is (0, 3, -10). Moving the
    // player earlier would change what is kept.
    w->Step();
    EXPECT_EQ(camera->originalDistance, (Vector3{0, 3, -10}));

    player->transform->SetPosition({4, 4, 0});
    camera->FixPosition();
    EXPECT_EQ(go->transform->position(), (Vector3{4, 7, -10}));

    const Vector3 start = go->transform->position();
    camera->ShakeCamera();
    bool moved = false;
    // 0.1 of budget at 0.3 per second: about a third of a second.
    for (int frame = 0; frame < 5; ++frame) {
        // Measured before each Step, so the first pass sees the camera right after ShakeCamera.
        // The moved flag gathers over the frames, as a single offset may be zero.
        float off = Vector3::Distance(go->transform->position(), start);
        EXPECT_LE(off, camera->shakeAmount + 1e-5f);
        moved |= off > 0.0f;
        w->Step();
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(camera->currentShakeDuration, 0.0f);
    // At 0.3 per second this spends another 0.09, which together with the five frames above
    // exceeds the budget of 0.1.
    w.RunSeconds(0.3);
    EXPECT_LE(camera->currentShakeDuration, 0.0f);
    // Exact equality: the shake must put the starting position back, not leave a small drift.
    EXPECT_EQ(go->transform->position(), start);
}

TEST(Sort, OrdersBallsFromTheSpawnEnd) {
    test::GameWorld w;
    std::vector<GameObject*> balls;
    // The repeated 7 provides the tie, for which Compare must return 0.
    for (int id : {7, 3, 7}) {
        GameObject* b = w->CreateGameObject("Ball");
        b->AddComponent<BallController>()->currentWayPointID = id;
        balls.push_back(b);
    }
    EXPECT_EQ(Sort::Compare(balls[0], balls[1]), 1);
    EXPECT_EQ(Sort::Compare(balls[1], balls[0]), -1);
    EXPECT_EQ(Sort::Compare(balls[0], balls[2]), 0);
    std::vector<GameObject*> sorted = balls;
    // Less has to be false for equal ids, as the standard sort requires a strict ordering. The
    // smallest waypoint id comes first.
    std::stable_sort(sorted.begin(), sorted.end(), Sort::Less);
    std::vector<int> ids;
    for (GameObject* b : sorted)
        ids.push_back(b->GetComponent<BallController>()->currentWayPointID);
    EXPECT_EQ(ids, (std::vector<int>{3, 7, 7}));
}

}  // namespace
}  // namespace beadline
