// Pictures painted on first use: the size is there at once, the pixels only when read or drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"

using engine::Color;
using engine::Texture;

namespace {

TEST(DeferredTextureTest, PaintedOnceOnFirstReadAndNeverForItsSize) {
    int made = 0;
    auto t = Texture::Deferred(4, 3, [&made] {
        ++made;
        auto out = Texture::Create(4, 3);
        out->Fill(Color::white());
        return out;
    });
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 3);
    EXPECT_EQ(t->pitch(), 16);
    EXPECT_FALSE(t->ready());
    EXPECT_EQ(made, 0);
    const uint64_t version = t->version();
    EXPECT_EQ(t->GetPixel(3, 2), Color::white());
    EXPECT_TRUE(t->ready());
    // A device that uploaded nothing yet still sees the picture as new.
    EXPECT_EQ(t->version(), version);
    EXPECT_EQ(t->data()[0], 255);
    t->SetPixel(0, 0, Color::black());
    EXPECT_EQ(t->GetPixel(0, 0), Color::black());
    EXPECT_EQ(made, 1);
}

TEST(DeferredTextureTest, AWrongOrMissingPictureLeavesItTransparentAtItsOwnSize) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Texture>()> make;
    };
    const Case cases[] = {
        {"null", [] { return std::shared_ptr<Texture>(); }},
        {"wrong size",
         [] {
             auto t = Texture::Create(5, 5);
             t->Fill(Color::white());
             return t;
         }},
    };
    for (const Case& c : cases) {
        auto t = Texture::Deferred(2, 2, c.make);
        EXPECT_EQ(t->GetPixel32(1, 1), 0u) << c.what;
        EXPECT_EQ(t->width(), 2) << c.what;
        EXPECT_TRUE(t->ready()) << c.what;
    }
    // Filling replaces every pixel, so the maker is never run.
    bool ran = false;
    auto filled = Texture::Deferred(2, 2, [&ran] {
        ran = true;
        return Texture::Create(2, 2);
    });
    filled->Fill(Color::white());
    EXPECT_EQ(filled->GetPixel(1, 1), Color::white());
    EXPECT_FALSE(ran);
}

// Painting ahead: a pure maker runs once, on another thread, and the first read gets its
// picture; any other maker is left to the first read, on the reading thread.
TEST(DeferredTextureTest, APurePictureIsPaintedAheadOnceAndAnyOtherOnFirstRead) {
    std::atomic<int> made{0};
    std::atomic<bool> onReader{false};
    const std::thread::id reader = std::this_thread::get_id();
    auto maker = [&] {
        ++made;
        onReader = std::this_thread::get_id() == reader;
        auto t = Texture::Create(3, 2);
        t->Fill(Color(0.0f, 1.0f, 0.0f, 1.0f));
        return t;
    };
    auto pure = Texture::DeferredPure(3, 2, maker);
    pure->PaintAhead();
    pure->PaintAhead();  // once under way, asking again starts nothing
    EXPECT_EQ(pure->GetPixel(2, 1), Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(made.load(), 1);
    EXPECT_FALSE(onReader.load());
    pure->PaintAhead();  // made already: nothing
    EXPECT_EQ(made.load(), 1);

    auto other = Texture::Deferred(3, 2, maker);
    other->PaintAhead();
    EXPECT_FALSE(other->ready());
    EXPECT_EQ(other->GetPixel(0, 0), Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(made.load(), 2);
    EXPECT_TRUE(onReader.load());
}

// A scalable picture painted at other sizes: each size once while it is among the last two
// asked for, never its own size or a size below one, and none once its pixels were changed.
TEST(DeferredTextureTest, AScalablePictureIsPaintedAtTheSizesAskedFor) {
    std::vector<std::pair<int, int>> painted;
    auto t = Texture::DeferredScalable(4, 4, [&painted](int w, int h) {
        painted.push_back({w, h});
        auto out = Texture::Create(w, h);
        out->Fill(Color(static_cast<float>(w) / 10.0f, 0.0f, 0.0f, 1.0f));
        return out;
    });
    EXPECT_EQ(t->PaintedAt(4, 4), nullptr);
    EXPECT_EQ(t->PaintedAt(0, 6), nullptr);
    auto six = t->PaintedAt(6, 3);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->width(), 6);
    EXPECT_EQ(six->height(), 3);
    EXPECT_TRUE(painted.empty());  // deferred as the picture itself is
    EXPECT_EQ(six->GetPixel(5, 2), Color(0.6f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(t->PaintedAt(6, 3), six);
    auto eight = t->PaintedAt(8, 8);
    EXPECT_EQ(t->PaintedAt(6, 3), six);  // still among the last two
    auto nine = t->PaintedAt(9, 9);
    EXPECT_EQ(t->PaintedAt(6, 3), six);
    EXPECT_NE(t->PaintedAt(8, 8), eight);  // dropped for the two asked for since
    EXPECT_EQ(t->GetPixel(3, 3), Color(0.4f, 0.0f, 0.0f, 1.0f));
    t->SetPixel(0, 0, Color::white());
    EXPECT_EQ(t->PaintedAt(6, 3), nullptr);
    EXPECT_EQ(Texture::DeferredPure(4, 4, [] { return Texture::Create(4, 4); })->PaintedAt(6, 3),
              nullptr);
}

}  // namespace
