// Built-in art: shapes where they belong, distinct looks, replaceable by a PNG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../GameTestSupport.h"
#include "game/look/BuiltinArt.h"

using namespace beadline;
using Style = BuiltinArt::BallStyle;
using BallColor = BuiltinArt::BallColor;

namespace {

TEST(BuiltinArtTest, BallsAreRoundOpaqueInsideAndDistinct) {
    // A style added to the enum is not picked up by itself; it has to be listed here and in the
    // sheet below.
    for (Style s : {Style::Glossy, Style::Marble, Style::Contrast, Style::Pearl}) {
        auto red = BuiltinArt::Ball(s, BallColor::Red);
        auto green = BuiltinArt::Ball(s, BallColor::Green);
        const int n = BuiltinArt::kBallSize;
        EXPECT_EQ(red->width(), n);
        EXPECT_EQ(red->GetPixel(n / 2, n / 2).a, 1.0f) << BuiltinArt::StyleName(s);
        EXPECT_EQ(red->GetPixel(1, 1).a, 0.0f);  // corners outside the sphere are clear
        EXPECT_EQ(red->GetPixel(n - 2, n - 2).a, 0.0f);
        // Red and green differ clearly where the body shows.
        engine::Color a = red->GetPixel(n / 2 + 20, n / 2 + 30),
                      b = green->GetPixel(n / 2 + 20, n / 2 + 30);
        // Adds the differences in red and green and leaves blue out, so two balls that differ only
        // in blue would fail.
        EXPECT_GT(std::fabs(a.r - b.r) + std::fabs(a.g - b.g), 0.3f) << BuiltinArt::StyleName(s);
    }
}

// With BEADLINE_ART_SHEET set, writes every piece into one picture to look at.
TEST(BuiltinArtTest, SheetAndReplacement) {
    test::TempDir dir;
    // The sheet is 1120 by 1040: four rows of 140 for the ball styles, then 480 for the
    // backgrounds.
    auto sheet = engine::Texture::Create(8 * 140, 4 * 140 + 480);
    sheet->Fill(engine::Color::FromHex(0x202030));
    // Blends a piece over what is already there by its alpha, so clear corners keep the sheet's
    // colour. Nothing is clipped, so each piece has to be placed where it fits.
    auto blit = [&](const engine::Texture& t, int ox, int oy) {
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                engine::Color c = t.GetPixel(x, y), d = sheet->GetPixel(ox + x, oy + y);
                sheet->SetPixel(ox + x, oy + y, engine::Color::Lerp(d, c.WithAlpha(1), c.a));
            }
    };
    int row = 0;
    for (Style s : {Style::Glossy, Style::Marble, Style::Contrast, Style::Pearl}) {
        // Colours fill columns 0 to 2; the bomb and coin go into column 3, at x 420.
        for (int c = 0; c < 3; ++c)
            blit(*BuiltinArt::Ball(s, static_cast<BallColor>(c)), c * 140, row * 140);
        ++row;
    }
    blit(*BuiltinArt::Bomb(), 3 * 140, 0);
    blit(*BuiltinArt::Coin(), 3 * 140, 140);
    blit(*BuiltinArt::Panel(300, 120, 28, engine::Color::FromHex(0x3A86FF), engine::Color::white(),
                            4),
         4 * 140, 0);
    blit(*BuiltinArt::Disc(64), 4 * 140, 160);
    using B = BuiltinArt::BackgroundStyle;
    int i = 0;
    // Steps of 210 leave gaps of 10 between pictures 200 wide. The fifth starts at x 840 and ends
    // before 1040, inside the sheet.
    for (B b : {B::Dots, B::Stripes, B::Hexes, B::Waves, B::Rays}) {
        blit(*BuiltinArt::Background(b, engine::Color::FromHex(0x2B1B54),
                                     engine::Color::FromHex(0x0F3B57), 200, 460),
             i * 210, 4 * 140 + 10);
        ++i;
    }
    // Only the saving depends on the variable. Every piece is drawn in a normal run too.
    if (const char* out = std::getenv("BEADLINE_ART_SHEET")) {
        EXPECT_TRUE(sheet->SavePNG(out));
    }

    // A PNG of the same name replaces the drawn picture.
    auto custom = engine::Texture::Create(4, 4);
    custom->Fill(engine::Color::red());
    ASSERT_TRUE(custom->SavePNG(dir.File("coin.png")));
    auto drawn = BuiltinArt::Coin();
    // The width of 4 tells the custom picture from the drawn coin.
    EXPECT_EQ(BuiltinArt::Replaceable(dir.str(), "coin", drawn)->width(), 4);
    // The folder has no bomb.png, so the very same texture must come back: this compares pointers,
    // not pixels.
    EXPECT_EQ(BuiltinArt::Replaceable(dir.str(), "bomb", drawn), drawn);
}

}  // namespace
