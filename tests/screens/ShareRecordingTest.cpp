// The sharer records each run and captures the screen at the moment of losing; the screenshot
// texture keeps its first size whatever the screen does later.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "../services/ServicesTestSupport.h"
#include "engine/app/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "play/PlayerController.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/ScreenshotSharer.h"

using namespace beadline;
namespace st = beadline::services::servicestest;

namespace {

// The base for the recording tests. It has no renderer, so frames reach the recorder only through
// Feed; Capture below adds real drawing.
struct Recording : test::ServicesWorld {
    ScreenshotSharer* sharer = nullptr;
    void SetUp() override {
        // The sharer records only while this manager exists, as the test that destroys it shows.
        Add<PremiumFeaturesManager>("premium");
        sharer = Add<ScreenshotSharer>("sharer");
        w->Step();
    }
    // Hands one solid 64 x 96 picture to the recorder per world step. The picture has the 2:3
    // shape of the 320 x 480 recorder, and the null check lets it run before a recorder exists.
    void Feed(int frames) {
        auto px = st::SolidRgba(64, 96, 200, 10, 10);
        for (int i = 0; i < frames; ++i) {
            if (sharer->recorder) sharer->recorder->AddFrame(st::View(px, 64, 96));
            w->Step();
        }
    }
};

// Entering Playing starts the recording and entering GameOver turns it into the clip, so the
// states have to be raised in that order.
TEST_F(Recording, EachRunIsRecordedAndTheLastClipKept) {
    RaiseState(GameState::Playing, GameState::Prepare);
    const auto* add = scripted->LastRequest("AddRecorder");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->fields["width"], 320);
    EXPECT_EQ(add->fields["height"], 480);
    EXPECT_EQ(add->fields["fps"], 15);
    EXPECT_EQ(add->fields["length"], 3);
    EXPECT_EQ(add->fields["autoHeight"], false);
    ASSERT_NE(sharer->recorder, nullptr);
    EXPECT_TRUE(sharer->recorder->isRecording());
    Feed(30);
    RaiseState(GameState::GameOver, GameState::Playing);
    // Holding a reference here lets the test ask the clip whether it was released after the sharer
    // has moved on.
    services::ClipRef first = sharer->RecordedClip();
    ASSERT_TRUE(first);
    EXPECT_GT(first->frameCount(), 0u);
    EXPECT_EQ(first->width(), 320);

    // The next run releases the old clip (still referenced until replaced) and reuses the
    // recorder with its first setup.
    sharer->gifWidth = 100;
    RaiseState(GameState::Playing, GameState::GameOver);
    EXPECT_TRUE(first->released());
    // Between the start of a run and its end the sharer still returns the previous clip, already
    // released; a caller must check released() before using its frames.
    EXPECT_EQ(sharer->RecordedClip(), first);
    EXPECT_EQ(scripted->CountRequests("AddRecorder"), 1);
    Feed(5);
    RaiseState(GameState::GameOver, GameState::Playing);
    EXPECT_NE(sharer->RecordedClip(), first);
    // The width is still 320 although gifWidth is now 100, since the recorder made for the first
    // run is used again.
    EXPECT_EQ(sharer->RecordedClip()->width(), 320);

    // Destroying the sharer frees its clip.
    services::ClipRef last = sharer->RecordedClip();
    w->DestroyImmediate(sharer->gameObject);
    EXPECT_TRUE(last->released());
}

// Each block lifts the previous obstacle before setting the next, so one reason at a time stops
// the recording. The request count is a running total, so 0 at the end covers all three runs.
TEST_F(Recording, NothingIsRecordedForPicturesOnlyOrWithoutPremiumFeatures) {
    sharer->sharedImageFormat = SharedImageType::PNG;
    PlayOneRun();
    EXPECT_EQ(scripted->CountRequests("AddRecorder"), 0);
    EXPECT_FALSE(sharer->RecordedClip());

    sharer->sharedImageFormat = SharedImageType::GIF;
    sharer->disableSharing = true;
    PlayOneRun();
    EXPECT_EQ(scripted->CountRequests("AddRecorder"), 0);

    sharer->disableSharing = false;
    w->DestroyImmediate(w->Find("premium"));
    PlayOneRun();
    EXPECT_EQ(scripted->CountRequests("AddRecorder"), 0);
}

// The sizes cover an equal pair, a larger source, a smaller source and a crossed pair. For 8 x 2
// into 2 x 8 only the 2 x 2 corner turns red.
TEST(ScreenshotCopy, OnlyTheRegionBothShareIsCopied) {
    struct Case {
        int fromW, fromH, intoW, intoH;
    } cases[] = {{4, 4, 4, 4}, {6, 8, 4, 4}, {3, 2, 5, 5}, {8, 2, 2, 8}};
    for (const Case& c : cases) {
        auto from = engine::Texture::Create(c.fromW, c.fromH);
        from->Fill(engine::Color::red());
        auto into = engine::Texture::Create(c.intoW, c.intoH);
        into->Fill(engine::Color::blue());
        ScreenshotSharer::CopyShared(*from, *into);
        // The copy must not resize its target.
        EXPECT_EQ(into->width(), c.intoW);
        for (int y = 0; y < c.intoH; ++y)
            for (int x = 0; x < c.intoW; ++x) {
                // Both pictures are aligned at pixel (0, 0), so a pixel is shared when it lies
                // inside the source; the loops already stay inside the target.
                bool shared = x < c.fromW && y < c.fromH;
                EXPECT_EQ(into->GetPixel(x, y),
                          shared ? engine::Color::red() : engine::Color::blue())
                    << x << "," << y;
            }
    }
}

// Drawn for real with SDL's software renderer.
struct Capture : Recording {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderDevice> device;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        st::UseDummySdlDrivers();
        std::string error;
        // The first capture takes its 60 x 80 size from this window.
        window = engine::Window::OpenHeadless(60, 80, error);
        ASSERT_TRUE(window) << error;
        device = std::make_unique<engine::RenderDevice>(window->renderer());
        w->AddSystem<engine::Renderer>(device.get());
        engine::GameObject* cam = w->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        // Nothing else is drawn, so any captured pixel has the background colour, and changing
        // that colour tells one capture from the next.
        camera->backgroundColor = engine::Color::green();
        // Called last so that the step inside it already runs with a renderer and a camera in
        // place.
        Recording::SetUp();
    }
    // Left to the destructors the order would be wrong: members of this struct are destroyed
    // before those of its base, so the device would go while the world still existed.
    void TearDown() override {
        w.world.reset();  // the world goes before the device it draws with
        device.reset();
    }
};

TEST_F(Capture, TheFirstDeathMakesTheTextureAndLaterOnesKeepItsSize) {
    PlayerController::PlayerDied.Raise();
    // The event only asks for a capture; the texture appears once the next frame has been drawn.
    EXPECT_FALSE(sharer->CapturedScreenshot());
    w->Step();
    auto shot = sharer->CapturedScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 60);
    EXPECT_EQ(shot->height(), 80);
    EXPECT_EQ(shot->GetPixel(30, 40), engine::Color::green());
    EXPECT_EQ(camera->targetTexture, nullptr);  // the camera has its own target back

    // The screen grows wider and shorter: the capture fills what fits, nothing past it.
    std::string error;
    auto wide = engine::Window::OpenHeadless(90, 50, error);
    ASSERT_TRUE(wide) << error;
    auto wideDevice = std::make_unique<engine::RenderDevice>(wide->renderer());
    w->AddSystem<engine::Renderer>(wideDevice.get());
    camera->backgroundColor = engine::Color::red();
    PlayerController::PlayerDied.Raise();
    w->Step();
    // The same texture object is refilled, so anyone holding it sees the new picture.
    EXPECT_EQ(sharer->CapturedScreenshot(), shot);
    EXPECT_EQ(shot->width(), 60);
    EXPECT_EQ(shot->height(), 80);
    // The two captures overlap in 60 x 50 pixels. Row 20 lies inside and turns red; row 70 lies
    // below and keeps the green of the first capture.
    EXPECT_EQ(shot->GetPixel(30, 20), engine::Color::red());
    EXPECT_EQ(shot->GetPixel(30, 70), engine::Color::green());
    // wideDevice is a local and would be gone before TearDown runs, so the world that draws with
    // it has to be reset here. The second reset in TearDown then finds nothing to do.
    w.world.reset();
    wideDevice.reset();
}

// Unlike the tests with Feed, frames come from the drawn screen here.
TEST_F(Capture, TheLayerFeedsDrawnFramesToTheRecorder) {
    RaiseState(GameState::Playing, GameState::Prepare);
    w.RunSeconds(1.0);
    RaiseState(GameState::GameOver, GameState::Playing);
    ASSERT_TRUE(sharer->RecordedClip());
    // One second at 15 frames per second gives about 15 frames; 14 leaves room for one lost at the
    // edge of the interval.
    EXPECT_GE(sharer->RecordedClip()->frameCount(), 14u);
    const uint8_t* px = sharer->RecordedClip()->Frame(0);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[1], 255);  // green, scaled down to the clip size
}

}  // namespace
