// Our own triangle filler must take the pixels SDL's software renderer takes and give them the
// colours it gives, so that a strip's picture copied over a frame looks as the strip drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../PresentTestKit.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TrianglePicture.h"

namespace beadline {
namespace {

using namespace engine;

// Two triangles sharing a diagonal, corners given bottom-left origin on a target 20 high.
struct Quad {
    const char* what;
    Vector2 lo, hi;
    // The pixels taken, in rows from the top: columns [x0, x1), rows [y0, y1).
    int x0, x1, y0, y1;
};

// A square's diagonal runs through pixel centres, so the top-left rule is what keeps both
// triangles from taking them; corners between pixels are cut toward zero in SDL's top-left
// space, as the software renderer cuts them.
TEST(TrianglePictureTest, TwoTrianglesTakeEachPixelOnceAndOnlyInside) {
    const Quad cases[] = {
        {"square on whole pixels", {2, 2}, {8, 8}, 2, 8, 12, 18},
        {"corners between pixels", {2.9f, 2.2f}, {8.4f, 8.99f}, 2, 8, 11, 17},
        {"wide, off the area's left", {-3, 5}, {12, 7}, 0, 12, 13, 15},
    };
    const Color c(0.8f, 0.4f, 0.2f, 0.5f);
    for (const Quad& q : cases) {
        const std::vector<ScreenVertex> v = {{{q.lo.x, q.lo.y}, c},
                                             {{q.hi.x, q.lo.y}, c},
                                             {{q.hi.x, q.hi.y}, c},
                                             {{q.lo.x, q.hi.y}, c}};
        // Both windings: a strip's quads come in either.
        for (const std::vector<int>& idx :
             {std::vector<int>{0, 1, 2, 0, 2, 3}, std::vector<int>{0, 2, 1, 0, 3, 2}}) {
            auto pic = TrianglePicture::Paint(v, idx, 20, {0, 0, 16, 20});
            ASSERT_EQ(pic->width(), 16);
            ASSERT_EQ(pic->height(), 20);
            int wrong = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool inside = x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1;
                    const uint32_t want = inside ? 0xCC663380u : 0u;
                    if (pic->GetPixel32(x, y) != want) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << q.what << (idx[1] == 1 ? "" : ", other winding");
        }
    }
}

// A fan of triangles with a colour and an alpha of its own at every corner, drawn over an
// opaque frame by SDL and copied from our picture over the same frame: where one triangle
// covers a pixel the two are the same to the bit; where two overlap (the second case), the
// composition is rounded once more.
TEST(TrianglePictureTest, ItsPictureOverAFrameIsWhatSdlDrawsThere) {
    test::HeadlessFrame frame(96, 64);
    ASSERT_TRUE(frame.ok()) << frame.error;
    RenderDevice& device = *frame.renderer().device();
    auto target = RenderTexture::Create(96, 64);
    const Color frameColor = Color::FromHex(0x304870);

    std::vector<ScreenVertex> fan;
    for (int i = 0; i <= 12; ++i) {
        const float a = static_cast<float>(i) / 12.0f * 3.0f;
        fan.push_back({{48.3f, 30.6f}, Color(0.9f, 0.2f, 0.1f, 1.0f)});
        fan.push_back({{48.3f + std::cos(a) * 40.0f, 30.6f + std::sin(a) * 28.0f},
                       Color(0.1f, 0.8f, 0.4f * i / 12.0f, 0.3f + 0.05f * i)});
    }
    std::vector<int> single, overlapping;
    for (int i = 0; i + 1 < 13; ++i) {
        single.insert(single.end(), {2 * i, 2 * i + 1, 2 * i + 3});
        // Every other triangle turned the other way round and widened over its neighbour.
        overlapping.insert(overlapping.end(), {2 * i, i % 2 ? 2 * i + 5 : 2 * i + 3, 2 * i + 1});
    }
    overlapping.resize(overlapping.size() - 3);
    struct Case {
        const char* what;
        const std::vector<int>* indices;
        int tolerance;
    };
    for (const Case& c : {Case{"one triangle a pixel", &single, 0},
                          Case{"overlapping triangles", &overlapping, 2}}) {
        device.SetTarget(target);
        device.Clear(frameColor);
        device.DrawTriangles(nullptr, fan, *c.indices);
        auto drawn = device.ReadPixels();

        const RectInt area{3, 1, 90, 60};
        auto picture = TrianglePicture::Paint(fan, *c.indices, 64, area);
        device.Clear(frameColor);
        const Vector2 corners[4] = {{3, 1}, {93, 1}, {93, 61}, {3, 61}};
        device.DrawQuad(picture, {0, 0, 90, 60}, corners, Color::white());
        auto copied = device.ReadPixels();
        device.SetTarget(nullptr);
        ASSERT_TRUE(drawn && copied);
        EXPECT_LE(test::LargestDifference(*drawn, *copied), c.tolerance) << c.what;
        int shown = 0;  // the fan covers much of the frame, or the comparison says little
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                shown += drawn->GetPixel32(x, y) != drawn->GetPixel32(0, 0);
        EXPECT_GT(shown, 96 * 64 / 5) << c.what;
    }
}

}  // namespace
}  // namespace beadline
