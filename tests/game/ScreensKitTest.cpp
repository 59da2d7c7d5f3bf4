// The look kit's pictures: every icon draws a recognisable mark inside its square, the same
// pixels as sampling every pixel of it, and the sliced panels keep their corners.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/look/UiKit.h"

namespace beadline {
namespace {

using kit::Icon;

constexpr int kIconCount = static_cast<int>(Icon::Pause) + 1;

TEST(ScreensKitTest, EveryIconDrawsAMarkInsideItsSquare) {
    const int size = 96;
    const int count = kIconCount;
    // With BEADLINE_ICON_SHEET set, the icons are also written side by side for a look.
    const char* sheetPath = std::getenv("BEADLINE_ICON_SHEET");
    auto sheet = engine::Texture::Create(size * count, size);
    for (int i = 0; i < count; ++i) {
        auto tex = kit::IconTexture(static_cast<Icon>(i), size);
        ASSERT_TRUE(tex);
        int covered = 0, edge = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float a = tex->GetPixel(x, y).a;
                if (a > 0.5f) ++covered;
                if (a > 0.02f && (x == 0 || y == 0 || x == size - 1 || y == size - 1)) ++edge;
                if (sheetPath) sheet->SetPixel(i * size + x, y, engine::Color(a, a, a, 1));
            }
        float share = static_cast<float>(covered) / (size * size);
        EXPECT_GT(share, 0.06f) << "icon " << i << " is nearly empty";
        EXPECT_LT(share, 0.75f) << "icon " << i << " fills its square";
        EXPECT_EQ(edge, 0) << "icon " << i << " touches the border";
    }
    if (sheetPath) {
        EXPECT_TRUE(sheet->SavePNG(sheetPath));
    }
}

// The painter skips the parts wholly inside or outside a shape; that must never change a
// pixel, at small sizes (where blocks are cut by the border) and large ones alike.
TEST(ScreensKitTest, IconsMatchTheirFullySampledPictures) {
    for (int size : {8, 13, 37, 64, 96, 150, 256})
        for (int i = 0; i < kIconCount; ++i) {
            const auto icon = static_cast<Icon>(i);
            auto fast = kit::IconTexture(icon, size);
            auto full = kit::IconTextureSampledFully(icon, size);
            ASSERT_EQ(fast->width(), full->width());
            const size_t bytes = static_cast<size_t>(full->pitch()) * full->height();
            EXPECT_EQ(0, std::memcmp(fast->data(), full->data(), bytes))
                << "icon " << i << " at " << size << " pixels";
        }
}

TEST(ScreensKitTest, RoundedSpritesSliceAtTheirRadius) {
    for (float radius : {5.0f, 30.0f, 44.0f}) {
        auto sprite = kit::RoundedSprite(radius);
        ASSERT_TRUE(sprite && sprite->texture);
        const auto& t = *sprite->texture;
        // Corners are clear, the middle solid, and the border keeps the whole curve.
        EXPECT_LT(t.GetPixel(0, 0).a, 0.05f) << radius;
        EXPECT_GT(t.GetPixel(t.width() / 2, t.height() / 2).a, 0.99f) << radius;
        EXPECT_GE(sprite->border.left, radius) << radius;
        EXPECT_LE(sprite->border.left * 2, static_cast<float>(t.width())) << radius;
    }
}

}  // namespace
}  // namespace beadline
