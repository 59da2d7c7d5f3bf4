#pragma once
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace beadline {

// The game's built-in art, drawn by code at start-up so the game needs no image files. Every
// picture has a name; a PNG of that name under the art folder replaces the drawn one.
class BuiltinArt {
  public:
    enum class BallColor { Red = 0, Green = 1, Yellow = 2, Blue = 3, Purple = 4 };
    // Ball looks: a set of five balls per character (levels play the first three to five).
    enum class BallStyle {
        Glossy,    // shiny candy spheres
        Marble,    // swirled glass
        Contrast,  // colour-blind friendly: distinct hues, each with its own symbol
        Pearl,     // soft pastel pearls
    };
    // Background looks.
    enum class BackgroundStyle { Dots, Stripes, Hexes, Waves, Rays };

    static constexpr int kBallSize = 128;  // pixels; balls are drawn one world unit wide
    static constexpr int kCoinSize = 96;

    // Each picture below is painted the first time it is read or drawn, not when asked for.

    static std::shared_ptr<engine::Texture> Ball(BallStyle style, BallColor color);
    // A shiny ball of any colour (the showcase's swatches), shaded like the glossy look.
    static std::shared_ptr<engine::Texture> GlossyBall(engine::Color base);
    static std::shared_ptr<engine::Texture> Bomb();
    static std::shared_ptr<engine::Texture> Coin();
    static std::shared_ptr<engine::Texture> Background(BackgroundStyle style, engine::Color top,
                                                       engine::Color bottom, int width, int height);
    // A rounded panel: fill, an optional border and a soft drop shadow inside the bounds.
    static std::shared_ptr<engine::Texture> Panel(int width, int height, int radius,
                                                  engine::Color fill, engine::Color border,
                                                  int borderWidth, bool shadow = true);
    // A rounded rectangle in white (tint it) with an anti-aliased edge.
    static std::shared_ptr<engine::Texture> RoundedRect(int width, int height, float radius);
    // A white disc with soft edge (markers, particles).
    static std::shared_ptr<engine::Texture> Disc(int size, float softness = 0.15f);

    // Loads `<folder>/<name>.png` when present; otherwise `drawn`.
    static std::shared_ptr<engine::Texture> Replaceable(const std::string& folder,
                                                        const std::string& name,
                                                        std::shared_ptr<engine::Texture> drawn);

    static const char* StyleName(BallStyle s);
    static bool ParseBallStyle(const std::string& name, BallStyle& out);
    static bool ParseBackgroundStyle(const std::string& name, BackgroundStyle& out);

  private:
    // The painting itself, run by the deferred pictures above.
    static std::shared_ptr<engine::Texture> BallNow(BallStyle style, BallColor color);
    static std::shared_ptr<engine::Texture> GlossyBallNow(engine::Color base);
    static std::shared_ptr<engine::Texture> BombNow();
    static std::shared_ptr<engine::Texture> CoinNow();
    static std::shared_ptr<engine::Texture> BackgroundNow(BackgroundStyle style, engine::Color top,
                                                          engine::Color bottom, int width,
                                                          int height);
    static std::shared_ptr<engine::Texture> PanelNow(int width, int height, int radius,
                                                     engine::Color fill, engine::Color border,
                                                     int borderWidth, bool shadow);
    static std::shared_ptr<engine::Texture> RoundedRectNow(int width, int height, float radius);
    static std::shared_ptr<engine::Texture> DiscNow(int size, float softness);
};

}  // namespace beadline
