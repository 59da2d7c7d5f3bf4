// Pictures of a headless run: the screenshot file, the captured frame and a camera's render
// texture must show what the scene drew, in the right places, on a machine with no display.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../GameTestSupport.h"
#include "../PresentTestKit.h"
#include "engine/ui/Text.h"

namespace beadline {
namespace {

using namespace engine;

const Color kBackground = Color::FromHex(0x203040);
const Color kLeft = Color::green();
const Color kRight = Color::red();
const Color kBanner = Color::FromHex(0xF0C020);

// 270 x 480 pixels, orthographic size 5: 48 pixels per world unit around (135, 240). Two
// squares of two units left and right of the centre, a banner over the top 50 pixels and a
// white label in the bottom 50.
void BuildScene(World& w) {
    Camera* cam = test::AddCamera(w, true);
    cam->backgroundColor = kBackground;
    test::AddFlatSprite(w, "Left", kLeft, {-1.5f, 0, 0}, 2.0f);
    test::AddFlatSprite(w, "Right", kRight, {1.5f, 0, 0}, 2.0f);

    Canvas* canvas = test::AddScreenCanvas(w);
    RectTransform* banner = test::AddNode(w, "Banner", canvas->transform);
    banner->Place({0.5f, 1.0f}, {1080, 200});
    banner->gameObject->AddComponent<Image>()->color = kBanner;
    RectTransform* label = test::AddNode(w, "Label", canvas->transform);
    label->Place({0.5f, 0.0f}, {1080, 200});
    auto* text = label->gameObject->AddComponent<Text>();
    text->text = "BEADLINE";
    text->fontSize = 120;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::white();
}

void ExpectSceneDrawn(const Texture& pic) {
    ASSERT_EQ(pic.width(), 270);
    ASSERT_EQ(pic.height(), 480);
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 135 - 72, 240), kLeft)) << "left square";
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 135 + 72, 240), kRight)) << "right square";
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 135, 240), kBackground)) << "gap";
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 5, 300), kBackground)) << "margin";
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 135, 480 - 25), kBanner)) << "banner";
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(pic, 135, 480 - 60), kBackground))
        << "below the banner";
    int white = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 270; ++x)
            if (test::NearColor(test::ScreenPixel(pic, x, y), Color::white(), 0.1f)) ++white;
    EXPECT_GT(white, 100) << "the label's glyphs";
}

TEST(HeadlessScreenshot, FileShowsTheDrawnScene) {
    test::TempDir dir;
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    ASSERT_TRUE(frame.loop->headless());
    ASSERT_TRUE(frame.renderer().fonts()->available());
    BuildScene(*frame.world);

    AppLoop::Stop stop;
    stop.frames = 3;
    stop.screenshotPath = dir.File("shot.png");
    stop.screenshotAt = 1.0 / 30.0;
    AppLoop::Result result = frame.loop->Run(*frame.world, stop);
    ASSERT_TRUE(result.screenshotWritten);

    auto file = Texture::LoadPNG(stop.screenshotPath);
    ASSERT_NE(file, nullptr);
    ExpectSceneDrawn(*file);
    // The frame in memory is the same picture.
    auto captured = frame.renderer().CaptureScreen();
    ASSERT_NE(captured, nullptr);
    ExpectSceneDrawn(*captured);
}

TEST(HeadlessScreenshot, UnwritablePathIsReportedAndLeavesNoFile) {
    test::TempDir dir;
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    BuildScene(*frame.world);
    frame.world->Step();
    const std::string path = dir.File("missing-folder/shot.png");
    EXPECT_FALSE(frame.renderer().SaveScreenshot(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A camera drawing into a texture sees only what it looks at, and its pixels read back.
TEST(HeadlessScreenshot, RenderTextureReadsBack) {
    test::HeadlessFrame frame;
    ASSERT_TRUE(frame.ok()) << frame.error;
    World& w = *frame.world;
    BuildScene(w);
    Camera* side = test::AddCamera(w, true, {1.5f, 0, -10});
    side->orthographicSize = 2.0f;
    side->backgroundColor = Color::black();
    side->targetTexture = RenderTexture::Create(64, 32);
    w.Step();

    auto pic = frame.renderer().ReadPixels(side->targetTexture);
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->width(), 64);
    ASSERT_EQ(pic->height(), 32);
    // 8 pixels per unit: the right square fills 16 x 16 pixels at the centre.
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*pic, 32, 16), kRight));
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*pic, 20, 16), Color::black()));
    // Screen-space UI belongs to the screen, not to a camera's texture.
    EXPECT_TRUE(test::NearColor(test::ScreenPixel(*pic, 32, 30), Color::black()));

    // Read into a picture made ready ahead when it has the target's size, else into a new one;
    // the pixels are the same either way.
    struct Case {
        const char* what;
        int w, h;
        bool used;
    };
    for (const Case& c : {Case{"its size", 64, 32, true}, Case{"another size", 32, 32, false}}) {
        auto into = Texture::CreateAhead(c.w, c.h);
        auto read = frame.renderer().ReadPixels(side->targetTexture, into);
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(read == into, c.used) << c.what;
        EXPECT_EQ(read->width(), 64) << c.what;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(read->GetPixel32(x, y), pic->GetPixel32(x, y)) << c.what;
    }
}

}  // namespace
}  // namespace beadline
