// The cheap ways of drawing must look like the plain ones: a strip copied from the picture made
// of it, and a round sprite drawn unturned.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../PresentTestKit.h"
#include "engine/render/LineRenderer.h"

namespace beadline {
namespace {

using namespace engine;

// The largest difference of any channel between two pictures of one size, in 8-bit steps.
int LargestDifference(const Texture& a, const Texture& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            for (int k = 0; k < 32; k += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> k) & 255) -
                                                 static_cast<int>((q >> k) & 255)));
        }
    return worst;
}

// A strip that crosses itself, fades from one colour to another and half leaves the screen,
// over a sprite, so the copy must compose overlaps, colours and the soft edge as drawn.
TEST(CheapDrawingTest, AStripCopiedFromItsPictureLooksAsDrawn) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    test::AddCamera(w, true)->backgroundColor = Color::FromHex(0x203040);
    test::AddFlatSprite(w, "Under", Color::FromHex(0xE04060), {0, 0, 1}, 3.0f);
    auto* line = w.CreateGameObject("Strip")->AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i < 200; ++i) {
        const float t = static_cast<float>(i) / 199.0f * 4.0f * 3.14159265f;
        points.push_back({std::sin(t) * 2.2f + t * 0.3f, std::sin(2 * t) * 1.5f, 0});
    }
    line->SetPositions(points);
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = Color(0.9f, 0.8f, 0.3f, 0.7f);
    line->endColor = Color(0.2f, 0.9f, 0.8f, 0.9f);
    Renderer& r = frame.renderer();
    r.SetDrawOnDemand(true);  // only the frames drawn below
    w.Step();

    r.DrawFrame();  // drawn as triangles: the strip is new
    auto drawn = r.CaptureScreen();
    r.DrawFrame();  // the same again: from its picture from now on
    auto copied = r.CaptureScreen();
    r.DrawFrame();
    auto again = r.CaptureScreen();
    ASSERT_TRUE(drawn && copied && again);
    // Rounding to 8 bits twice on the soft edge moves a channel by a few steps at most; a
    // copy that darkened the edges or lost an overlap would move it by tens.
    EXPECT_LE(LargestDifference(*drawn, *copied), 6);
    EXPECT_EQ(LargestDifference(*copied, *again), 0);

    // A strip that changes is drawn where it is now, not from the old picture.
    line->startWidth = line->endWidth = 0.1f;
    r.DrawFrame();
    auto thinner = r.CaptureScreen();
    EXPECT_GT(LargestDifference(*copied, *thinner), 40);
}

TEST(CheapDrawingTest, AnUprightSpriteDrawsUnturnedWhereverItIsTurned) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    test::AddCamera(w, true);
    // Not round at all, so any turn would show.
    auto tex = Texture::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tex->SetPixel(x, y, Color(x / 15.0f, y / 15.0f, 0.5f, 1.0f));
    auto sprite = Sprite::Create(tex, 8.0f);
    auto* sr = w.CreateGameObject("Ball")->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    w.Step();
    Renderer& r = frame.renderer();
    r.DrawFrame();
    auto unturned = r.CaptureScreen();

    sr->transform->SetEulerAngles({0, 0, 90});
    r.DrawFrame();
    auto turned = r.CaptureScreen();
    EXPECT_GT(LargestDifference(*unturned, *turned), 100);

    sprite->upright = true;
    for (float angle : {90.0f, 37.0f, 180.0f}) {
        sr->transform->SetEulerAngles({0, 0, angle});
        r.DrawFrame();
        auto shown = r.CaptureScreen();
        EXPECT_EQ(LargestDifference(*unturned, *shown), 0) << angle;
    }
}

}  // namespace
}  // namespace beadline
