// Screen-to-world and back: the aim line, the shooter's touch point and the world-space score
// texts all pass through these conversions, so a drift in either direction misplaces them.
#include <gtest/gtest.h>

#include <cmath>

#include "../PresentTestKit.h"
#include "engine/math/Quaternion.h"

namespace beadline {
namespace {

using namespace engine;

constexpr float kTolerance = 1e-3f;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Known values on the 1080 x 1920 reference screen, camera ten units in front of the play
// field: orthographic size 5 shows ten units over 1920 pixels; a 60 degree perspective shows
// 2 * 10 * tan(30) units over the same height.
TEST(CameraConversion, KnownPointsOnTheReferenceScreen) {
    test::ScreenWorld w;
    Camera* ortho = test::AddCamera(*w.world, true);
    ortho->orthographicSize = 5.0f;
    ExpectNear(ortho->WorldToScreenPoint({1, 2, 0}), {540 + 192, 960 + 384, 10}, kTolerance,
               "orthographic");
    ExpectNear(ortho->WorldToScreenPoint({1, 2, 30}), {540 + 192, 960 + 384, 40}, kTolerance,
               "orthographic ignores depth");

    Camera* persp = test::AddCamera(*w.world, false);
    persp->fieldOfView = 60.0f;
    const float ppu = 1920.0f / (2.0f * 10.0f * std::tan(30.0f * Mathf::Deg2Rad));
    ExpectNear(persp->WorldToScreenPoint({1, -1, 0}), {540 + ppu, 960 - ppu, 10}, 0.01f,
               "perspective");
    // Twice as far, half as far from the centre on screen.
    ExpectNear(persp->WorldToScreenPoint({1, -1, 10}), {540 + ppu / 2, 960 - ppu / 2, 20}, 0.01f,
               "perspective at depth");
}

struct RoundTripCase {
    const char* name;
    bool orthographic;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
    Vector3 world;
};

class CameraRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// world -> screen -> world gives the point back, and the ray through its screen point passes
// through it, whatever the camera's placement.
TEST_P(CameraRoundTrip, WorldToScreenAndBack) {
    const RoundTripCase& c = GetParam();
    test::ScreenWorld w(540, 960);
    Camera* cam = test::AddCamera(*w.world, c.orthographic, c.cameraPosition);
    cam->transform->SetEulerAngles(c.cameraEuler);

    Vector3 screen = cam->WorldToScreenPoint(c.world);
    ASSERT_GT(screen.z, 0.0f) << "the point is in front of the camera";
    ExpectNear(cam->ScreenToWorldPoint(screen), c.world, kTolerance, "round trip");

    Ray ray = cam->ScreenPointToRay(screen);
    Vector3 toPoint = c.world - ray.origin;
    float along = Vector3::Dot(toPoint, ray.direction);
    ExpectNear(ray.GetPoint(along), c.world, kTolerance, "ray passes through the point");
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(
        RoundTripCase{"OrthographicStraight", true, {0, 0, -10}, {0, 0, 0}, {1.5f, -3.25f, 0}},
        RoundTripCase{"OrthographicRolled", true, {2, 1, -10}, {0, 0, 30}, {-2, 4, 5}},
        RoundTripCase{"PerspectiveStraight", false, {0, 0, -10}, {0, 0, 0}, {1.5f, -3.25f, 0}},
        RoundTripCase{"PerspectiveDeep", false, {0, 0, -10}, {0, 0, 0}, {-4, 6, 40}},
        RoundTripCase{"PerspectiveTurned", false, {1, -2, -8}, {10, 25, 5}, {3, 1, 4}}),
    [](const auto& p) { return std::string(p.param.name); });

// The screen centre at a view distance lies on the camera's forward axis, and a camera with a
// target texture measures its screen in the texture's pixels, not the window's.
TEST(CameraConversion, CentreAndTargetTextureSize) {
    test::ScreenWorld w(540, 960);
    Camera* cam = test::AddCamera(*w.world, false, {0, 0, -10});
    cam->transform->SetEulerAngles({0, 90, 0});
    ExpectNear(cam->ScreenToWorldPoint({270, 480, 4}), {4, 0, -10}, kTolerance,
               "forward of a camera turned about y");

    Camera* ortho = test::AddCamera(*w.world, true);
    ortho->orthographicSize = 2.0f;
    ortho->targetTexture = RenderTexture::Create(200, 100);
    EXPECT_EQ(ortho->pixelWidth(), 200);
    EXPECT_EQ(ortho->pixelHeight(), 100);
    ExpectNear(ortho->WorldToScreenPoint({1, 1, 0}), {100 + 25, 50 + 25, 10}, kTolerance,
               "target texture");
}

}  // namespace
}  // namespace beadline
