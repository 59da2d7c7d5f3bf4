// Back-to-front order, read from the pixels of a headless frame: a ball that sinks behind the
// play-field plane at the end of its path must vanish behind it, whatever order the objects
// were made in and through either kind of camera; an explicit sorting order still wins.
#include <gtest/gtest.h>

#include "../PresentTestKit.h"

namespace beadline {
namespace {

using namespace engine;

const Color kPlane = Color::blue();
const Color kBall = Color::red();

struct OrderCase {
    const char* name;
    bool orthographic;
    float ballZ;           // the plane lies at z = 0; larger z is farther from the camera
    int ballSortingOrder;  // the plane's is 0
    bool ballMadeFirst;
    Color expected;  // at the centre of the frame, where both overlap
};

class DrawOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DrawOrder, NearerSpriteCoversFartherOne) {
    const OrderCase& c = GetParam();
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    test::AddCamera(w, c.orthographic);

    SpriteRenderer* ball = nullptr;
    if (c.ballMadeFirst) ball = test::AddFlatSprite(w, "Ball", kBall, {0, 0, c.ballZ}, 1.0f);
    test::AddFlatSprite(w, "Plane", kPlane, {0, 0, 0}, 8.0f);
    if (!c.ballMadeFirst) ball = test::AddFlatSprite(w, "Ball", kBall, {0, 0, c.ballZ}, 1.0f);
    ball->sortingOrder = c.ballSortingOrder;

    w.Step();
    auto picture = frame.renderer().CaptureScreen();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*picture, 135, 240), c.expected));
    // Beside the ball only the plane shows: the ball was drawn small, not as a full-screen fill.
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*picture, 135 + 60, 240), kPlane));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, DrawOrder,
    ::testing::Values(OrderCase{"OrthoBehindMadeFirst", true, 1.0f, 0, true, kPlane},
                      OrderCase{"OrthoBehindMadeLast", true, 1.0f, 0, false, kPlane},
                      OrderCase{"OrthoInFront", true, -1.0f, 0, true, kBall},
                      OrderCase{"PerspectiveBehindMadeFirst", false, 1.0f, 0, true, kPlane},
                      OrderCase{"PerspectiveBehindMadeLast", false, 1.0f, 0, false, kPlane},
                      OrderCase{"PerspectiveInFront", false, -1.0f, 0, false, kBall},
                      OrderCase{"SortingOrderBeatsDistance", true, 1.0f, 1, true, kBall}),
    [](const auto& p) { return std::string(p.param.name); });

// A sprite on a layer the camera does not see, or past its far plane, is not drawn at all.
TEST(DrawOrderCulling, MaskAndFarPlaneHideSprites) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    Camera* cam = test::AddCamera(w, true);
    cam->farClipPlane = 50.0f;
    cam->cullingMask = ~Layers::Mask(9);
    SpriteRenderer* hidden = test::AddFlatSprite(w, "OtherLayer", kBall, {-2, 0, 0}, 1.0f);
    hidden->gameObject->SetLayer(9);
    test::AddFlatSprite(w, "TooFar", kBall, {2, 0, 60}, 1.0f);
    test::AddFlatSprite(w, "Seen", kPlane, {0, 3, 0}, 1.0f);

    w.Step();
    auto picture = frame.renderer().CaptureScreen();
    ASSERT_NE(picture, nullptr);
    // 48 pixels per unit around the centre (135, 240).
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*picture, 135 - 96, 240), Color::black()));
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*picture, 135 + 96, 240), Color::black()));
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*picture, 135, 240 + 144), kPlane));
}

}  // namespace
}  // namespace beadline
