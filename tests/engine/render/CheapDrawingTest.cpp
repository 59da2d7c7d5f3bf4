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
    EXPECT_LE(test::LargestDifference(*drawn, *copied), 6);
    EXPECT_EQ(test::LargestDifference(*copied, *again), 0);

    // A strip that changes is drawn where it is now, not from the old picture.
    line->startWidth = line->endWidth = 0.1f;
    r.DrawFrame();
    auto thinner = r.CaptureScreen();
    EXPECT_GT(test::LargestDifference(*copied, *thinner), 40);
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
    EXPECT_GT(test::LargestDifference(*unturned, *turned), 100);

    sprite->upright = true;
    for (float angle : {90.0f, 37.0f, 180.0f}) {
        sr->transform->SetEulerAngles({0, 0, angle});
        r.DrawFrame();
        auto shown = r.CaptureScreen();
        EXPECT_EQ(test::LargestDifference(*unturned, *shown), 0) << angle;
    }
}

}  // namespace
}  // namespace beadline

namespace beadline {
namespace {

using namespace engine;

// An opaque picture at full alpha is copied instead of blended: known opaque only when every
// pixel is, again after an edit, and a picture drawn translucent still blends.
TEST(CheapDrawingTest, AnOpaquePictureIsCopiedAndAnyOtherBlended) {
    test::HeadlessFrame frame(64, 64);
    ASSERT_TRUE(frame.ok()) << frame.error;
    RenderDevice& device = *frame.renderer().device();
    auto target = RenderTexture::Create(64, 64);
    const Color under = Color::FromHex(0xE02020), over = Color::FromHex(0x2040C0);
    struct Case {
        const char* what;
        float pixelAlpha;  // of one pixel; all others are opaque
        float tintAlpha;
        bool opaque;
    };
    const Case cases[] = {
        {"opaque picture, full alpha", 1.0f, 1.0f, true},
        {"opaque picture, half alpha", 1.0f, 0.5f, true},
        {"one pixel translucent", 0.99f, 1.0f, false},
    };
    const Vector2 corners[4] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    for (const Case& c : cases) {
        auto tex = Texture::Create(8, 8);
        tex->Fill(over);
        tex->SetPixel(7, 7, over.WithAlpha(c.pixelAlpha));
        device.SetTarget(target);
        device.Clear(under);
        device.DrawQuad(tex, {0, 0, 8, 8}, corners, Color::white().WithAlpha(c.tintAlpha));
        auto shown = device.ReadPixels();
        device.SetTarget(nullptr);
        EXPECT_EQ(device.UploadedOpaque(*tex), c.opaque) << c.what;
        const Color expected = Color::Lerp(under, over, c.tintAlpha);
        EXPECT_TRUE(test::NearColor(test::ScreenPixel(*shown, 10, 10), expected, 0.01f)) << c.what;
        EXPECT_TRUE(test::NearColor(test::ScreenPixel(*shown, 40, 40), under, 0.0f)) << c.what;
    }
    // Made translucent after its upload, the same picture blends from its next drawing on.
    auto tex = Texture::Create(8, 8);
    tex->Fill(over);
    device.SetTarget(target);
    device.DrawQuad(tex, {0, 0, 8, 8}, corners, Color::white());
    EXPECT_TRUE(device.UploadedOpaque(*tex));
    tex->Fill(over.WithAlpha(0.5f));
    device.Clear(under);
    device.DrawQuad(tex, {0, 0, 8, 8}, corners, Color::white());
    auto shown = device.ReadPixels();
    device.SetTarget(nullptr);
    EXPECT_FALSE(device.UploadedOpaque(*tex));
    EXPECT_TRUE(
        test::NearColor(test::ScreenPixel(*shown, 10, 10), Color::Lerp(under, over, 0.5f), 0.01f));
}

// A smooth pattern the software renderer would scale is painted at the size it covers and
// copied: one-pixel stripes stay one pixel wide however far the picture is stretched, and a
// part of a picture, or a turned one, is drawn from the picture itself.
TEST(CheapDrawingTest, AScalablePictureIsDrawnPaintedAtTheSizeItCovers) {
    test::HeadlessFrame frame(64, 64);
    ASSERT_TRUE(frame.ok()) << frame.error;
    RenderDevice& device = *frame.renderer().device();
    std::vector<std::pair<int, int>> painted;
    auto stripes = Texture::DeferredScalable(8, 8, [&painted](int w, int h) {
        painted.push_back({w, h});
        auto t = Texture::Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, x % 2 ? Color::white() : Color::black());
        return t;
    });
    const Vector2 corners[4] = {{0, 0}, {40, 0}, {40, 24}, {0, 24}};
    EXPECT_EQ(device.DrawnPicture(stripes, {0, 0, 8, 8}, corners, false, 64)->width(), 40);
    EXPECT_EQ(device.DrawnPicture(stripes, {0, 0, 4, 8}, corners, false, 64), stripes);
    const Vector2 mirrored[4] = {corners[1], corners[0], corners[3], corners[2]};
    EXPECT_EQ(device.DrawnPicture(stripes, {0, 0, 8, 8}, mirrored, false, 64), stripes);

    auto target = RenderTexture::Create(64, 64);
    device.SetTarget(target);
    device.Clear(Color::FromHex(0x808080));
    device.DrawQuad(stripes, {0, 0, 8, 8}, corners, Color::white());
    device.DrawQuad(stripes, {0, 0, 8, 8}, corners, Color::white());
    auto shown = device.ReadPixels();
    device.SetTarget(nullptr);
    ASSERT_EQ(painted.size(), 1u);  // once, at the size drawn, and never at its own
    EXPECT_EQ(painted[0], std::make_pair(40, 24));
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(test::ScreenPixel(*shown, x, 12), x % 2 ? Color::white() : Color::black()) << x;
    EXPECT_EQ(test::ScreenPixel(*shown, 45, 12), Color::FromHex(0x808080));
}

// A strip painted ahead on another thread is copied from the first frame on, and looks as the
// same strip drawn as triangles.
TEST(CheapDrawingTest, AStripPaintedAheadLooksAsDrawn) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    Camera* camera = test::AddCamera(w, true);
    camera->backgroundColor = Color::FromHex(0x203040);
    auto* line = w.CreateGameObject("Strip")->AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i < 120; ++i) {
        const float t = static_cast<float>(i) / 119.0f * 3.0f * 3.14159265f;
        points.push_back({std::cos(t) * (3.5f - t * 0.3f), std::sin(t) * (3.5f - t * 0.3f), 0});
    }
    line->SetPositions(points);
    line->startWidth = 0.6f;
    line->endWidth = 0.3f;
    line->startColor = Color(0.9f, 0.8f, 0.3f, 0.8f);
    line->endColor = Color(0.2f, 0.9f, 0.8f, 1.0f);
    Renderer& r = frame.renderer();
    r.SetDrawOnDemand(true);
    w.Step();

    r.DrawFrame();  // new: drawn as triangles
    auto drawn = r.CaptureScreen();
    line->startWidth = 0.2f;
    r.DrawFrame();  // changed: drawn as triangles again
    line->startWidth = 0.6f;
    r.PaintAhead(*camera);
    r.DrawFrame();  // back as it was, painted ahead: copied
    auto copied = r.CaptureScreen();
    ASSERT_TRUE(drawn && copied);
    EXPECT_LE(test::LargestDifference(*drawn, *copied), 2);
}

}  // namespace
}  // namespace beadline
