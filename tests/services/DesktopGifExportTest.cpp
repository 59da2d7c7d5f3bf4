// GIF export on the desktop: a real file that giflib reads back frame by frame, a clip released
// while its export runs, and quitting in the middle of an export.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;
namespace fs = std::filesystem;

namespace {

// What one reading of a file yields. The defaults describe a file that could not be opened, so a
// test then fails on the numbers and not on a null pointer. A loop of -1 means no repeat block was
// found, which differs from 0, the count for endless repetition.
struct GifReadBack {
    int width = 0, height = 0, frames = 0, loop = -1;
    std::vector<GifColorType> firstPixel;  // of every frame
    std::vector<int> delays;
};

GifReadBack ReadGif(const std::string& path) {
    GifReadBack r;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK) {
        r.width = gif->SWidth;
        r.height = gif->SHeight;
        r.frames = gif->ImageCount;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& img = gif->SavedImages[i];
            // A frame's own palette overrides the file's shared one, so the index has to be looked
            // up in the right table.
            const ColorMapObject* map =
                img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
            // The raster holds palette indexes, not colours; its first entry is the top left
            // pixel.
            r.firstPixel.push_back(map->Colors[img.RasterBits[0]]);
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            r.delays.push_back(gcb.DelayTime);
            // giflib stores the repeat data as the block after the application header, hence the
            // bound of e + 1.
            for (int e = 0; e + 1 < img.ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = img.ExtensionBlocks[e];
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0") {
                    const ExtensionBlock& data = img.ExtensionBlocks[e + 1];
                    // Byte 0 is the sub-block id; the count follows in two bytes, low one first,
                    // so 5 and 1 give 5 + 256 = 261.
                    r.loop = data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
        }
    }
    // Closing frees the images and palettes, which is why the colours were copied out before.
    DGifCloseFile(gif, &error);
    return r;
}

class ServicesDesktopGifExport : public ::testing::Test {
  protected:
    void SetUp() override {
        servicestest::UseDummySdlDrivers();
        settings.dataFolder = dir.str();
        services = std::make_unique<DesktopServices>(world, settings);
        services->Initialize();
    }
    // Either ending sets done; an empty error tells success from failure.
    struct Outcome {
        bool done = false;
        std::string path, error;
        std::vector<float> progress;
    };
    // The callbacks hold a reference to the outcome, so it must stay alive as long as an answer
    // can still be pumped.
    MobileServices::GifExportCallbacks Callbacks(Outcome& o) {
        MobileServices::GifExportCallbacks c;
        c.progress = [&o](ClipRef, float f) { o.progress.push_back(f); };
        c.completed = [&o](ClipRef, std::string p) {
            o.done = true;
            o.path = std::move(p);
        };
        c.failed = [&o](ClipRef, std::string e) {
            o.done = true;
            o.error = std::move(e);
        };
        return c;
    }
    bool PumpUntil(const Outcome& o) {
        // Polling also pumps, since answers are delivered there; without that the flag would stay
        // false.
        return servicestest::WaitFor([&] {
            services->Pump();
            return o.done;
        });
    }
    servicestest::TempDir dir;
    engine::World world;
    DesktopSettings settings;
    // Declared last and so destroyed first, while the folder, world and settings it was built on
    // still exist.
    std::unique_ptr<DesktopServices> services;
};

TEST_F(ServicesDesktopGifExport, AShortClipBecomesAGifThatGiflibReadsBack) {
    // Six frames at 15 fps whose red grows by 40 each time, from 0 to 200.
    ClipRef clip = servicestest::SyntheticClip(16, 12, 6, 15, 40);
    Outcome o;
    services->ExportGif(clip, GifExportOptions{"../../escape", 0, 80, ThreadPriority::BelowNormal},
                        Callbacks(o));
    ASSERT_TRUE(PumpUntil(o));
    ASSERT_TRUE(o.error.empty()) << o.error;
    // The file lands in the clips folder under its own name, whatever the hint said.
    EXPECT_EQ(fs::path(o.path).parent_path(), fs::path(services->clipsFolder()));
    EXPECT_EQ(o.path.find("escape"), std::string::npos);
    EXPECT_FALSE(fs::exists(o.path + ".part"));
    ASSERT_FALSE(o.progress.empty());
    EXPECT_FLOAT_EQ(o.progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(o.progress.begin(), o.progress.end()));

    GifReadBack gif = ReadGif(o.path);
    EXPECT_EQ(gif.width, 16);
    EXPECT_EQ(gif.height, 12);
    ASSERT_EQ(gif.frames, 6);
    EXPECT_EQ(gif.loop, 0);  // repeats forever
    int total = 0;
    for (int i = 0; i < 6; ++i) {
        // Frame i is solid red = 40 i, blue = 255 - red; giflib keeps 5 bits per channel.
        EXPECT_NEAR(gif.firstPixel[i].Red, 40 * i, 8) << i;
        // Dropping the low three bits loses at most 7: a blue of 255 comes back as 248.
        EXPECT_NEAR(gif.firstPixel[i].Blue, 255 - 40 * i, 8) << i;
        total += gif.delays[i];
    }
    // GIF delays are whole hundredths and a frame lasts 6.67 of them, so a fixed 6 or 7 would
    // total 36 or 42; the exact 40 requires uneven delays.
    EXPECT_EQ(total, 40);  // six frames at 15 fps: 0.4 s
}

TEST_F(ServicesDesktopGifExport, ReleasingTheClipDuringItsExportLeavesTheExportWhole) {
    ClipRef clip = servicestest::SyntheticClip(320, 480, 30, 15, 8);
    Outcome o;
    services->ExportGif(clip, GifExportOptions{}, Callbacks(o));
    // No pump has run yet, so the export is still unanswered when the clip is released.
    services->ReleaseClip(clip);
    EXPECT_TRUE(clip->released());
    ASSERT_TRUE(PumpUntil(o));
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(ReadGif(o.path).frames, 30);

    // Once released, a clip has nothing to export: that is a failure, not an empty file.
    Outcome again;
    services->ExportGif(clip, GifExportOptions{}, Callbacks(again));
    ASSERT_TRUE(PumpUntil(again));
    EXPECT_FALSE(again.error.empty());
}

TEST_F(ServicesDesktopGifExport, QuittingCancelsAndJoinsTheExporter) {
    ClipRef clip = servicestest::SyntheticClip(640, 960, 45, 15, 5);
    Outcome o;
    services->ExportGif(clip, GifExportOptions{}, Callbacks(o));
    EXPECT_EQ(services->runningJobs(), 1u);
    // Shutdown has to wait for the worker: the count is checked right after it, with no polling.
    services->Shutdown();
    EXPECT_EQ(services->runningJobs(), 0u);
    EXPECT_EQ(services->pendingAnswers(), 0u);
    services->Pump();
    EXPECT_FALSE(o.done);  // no answer after quitting
    // A cancelled export leaves no partial file behind.
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(services->clipsFolder(), ec))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST(ServicesDesktopQuit, TheFrameThatQuitsJoinsTheExporter) {
    servicestest::UseDummySdlDrivers();
    servicestest::TempDir dir;
    engine::World world;
    DesktopSettings settings;
    settings.dataFolder = dir.str();
    auto owned = std::make_unique<DesktopServices>(world, settings);
    // Taken before the move; the world owns the services from then on.
    DesktopServices* desktop = owned.get();
    world.AddSystem<ServicesSystem>(std::move(owned));
    bool answered = false;
    MobileServices::GifExportCallbacks callbacks;
    callbacks.completed = [&](ClipRef, std::string) { answered = true; };
    desktop->ExportGif(servicestest::SyntheticClip(640, 960, 45, 15, 5), GifExportOptions{},
                       std::move(callbacks));
    world.Step();
    world.app().Quit();
    // The shutdown is expected within this one frame after the request to quit.
    world.Step();
    EXPECT_TRUE(desktop->isShutDown());
    EXPECT_EQ(desktop->runningJobs(), 0u);
    world.Step();
    EXPECT_FALSE(answered);
}

}  // namespace
