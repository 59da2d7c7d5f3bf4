/*
 * Computes the game's pictures pixel by pixel from formulas: balls, bomb, coin, backgrounds,
 * panels, rounded rectangles and discs. Each painter whose name ends in Now does the work at once,
 * and its namesake without the suffix returns a deferred texture that calls it later. Balls, bomb,
 * coin, panels and discs are layered on a float Canvas, back to front, and then converted to
 * bytes; backgrounds and rounded rectangles go straight into a texture. Shapes come from distances
 * turned into coverage, which gives smooth edges without oversampling. The one piece of mutable
 * shared state is the background cache, guarded by its mutex.
 */
#include "game/look/BuiltinArt.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/app/Parallel.h"

namespace beadline {

using engine::Color;
using engine::Texture;

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Eases from 0 at e0 to 1 at e1 with flat ends, and stays clamped outside. The edges must differ,
// or the division has no meaning. For edges 0.75 and 1 and x = 0.875, t is 0.5 and so is the
// result.
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

// A float canvas with "over" compositing; converted to a texture at the end.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Color::clear()) {}
    int w() const { return w_; }
    int h() const { return h_; }
    // Rows are stored one after another from the top. There is no bounds check here; Blend does it
    // before calling.
    Color& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    // Blends colour c with coverage a over the pixel.
    void Blend(int x, int y, Color c, float a) {
        // Pixels off the canvas are dropped silently, which lets callers draw shapes that run past
        // the edge, such as the bomb's fuse and spark.
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        Color& d = at(x, y);
        float sa = Clamp01(c.a * a);
        // Colours are kept unpremultiplied, so the weighted sum is divided by the resulting alpha.
        // Half coverage of an opaque colour over a shadow of alpha 0.35 gives 0.5 + 0.35 * 0.5 =
        // 0.675, and the colour's share is 0.5 / 0.675, about 0.74.
        float oa = sa + d.a * (1 - sa);
        // A fully transparent result would divide by zero below.
        if (oa <= 0) return;
        d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
        d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
        d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
        d.a = oa;
    }
    std::shared_ptr<Texture> ToTexture() const {
        auto t = Texture::Create(w_, h_);
        uint8_t* d = t->data();
        for (size_t i = 0; i < px_.size(); ++i) {
            const Color& c = px_[i];
            // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128. The clamp
            // comes first because shading may leave the 0 to 1 range, which a byte cannot hold.
            d[i * 4 + 0] = static_cast<uint8_t>(Clamp01(c.r) * 255.0f + 0.5f);
            d[i * 4 + 1] = static_cast<uint8_t>(Clamp01(c.g) * 255.0f + 0.5f);
            d[i * 4 + 2] = static_cast<uint8_t>(Clamp01(c.b) * 255.0f + 0.5f);
            d[i * 4 + 3] = static_cast<uint8_t>(Clamp01(c.a) * 255.0f + 0.5f);
        }
        t->MarkDirty();
        return t;
    }

  private:
    int w_, h_;
    std::vector<Color> px_;
};

// Cheap deterministic value noise for marbling and grain.
float Hash(int x, int y) {
    // Unsigned arithmetic makes the overflow wrap in a defined way, and negative coordinates
    // convert cleanly too. The low 16 bits of the mix give a value from 0 to 1, both ends
    // included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// std::fmod for a >= 0 and s > 0, bit for bit, without the library call: in double, the
// quotient's multiple of s and the difference are exact, and so is the one correction a
// rounded quotient may need.
float FmodAbove0(float a, float s) {
    const double q = std::floor(static_cast<double>(a) / static_cast<double>(s));
    double r = static_cast<double>(a) - q * static_cast<double>(s);
    if (r < 0.0)
        r += s;
    else if (r >= s)
        r -= s;
    return static_cast<float>(r);
}
// Blends the hashes of the four surrounding lattice points with eased weights, so neighbouring
// cells join without visible creases. At u = v = 1 the terms cancel down to d, the far corner.
float Noise(float x, float y) {
    // Floor rather than a plain cast, because ball coordinates go negative: -0.25 must fall in
    // cell -1 with a fraction of 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    float a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
float Fbm(float x, float y) {
    float s = 0, amp = 0.5f;
    for (int i = 0; i < 4; ++i) {
        s += amp * Noise(x, y);
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return s;
}

// The three tones DrawBall shades with: base is the lit body, dark the shadow side and rim, light
// the reflected light and the marble veins.
struct Palette {
    Color base, dark, light;
};

Palette BallPalette(BuiltinArt::BallStyle style, BuiltinArt::BallColor color) {
    using S = BuiltinArt::BallStyle;
    // The tables below run red, green, yellow, blue, purple, so the enumeration must keep that
    // order. A number outside it takes the nearest end entry instead of reading past the table.
    const int c = std::clamp(static_cast<int>(color), 0, 4);
    switch (style) {
        case S::Contrast: {
            // Okabe-Ito hues: told apart with every common colour-vision deficiency.
            const Color base[5] = {Color::FromHex(0xD55E00), Color::FromHex(0x009E73),
                                   Color::FromHex(0xF0E442), Color::FromHex(0x0072B2),
                                   Color::FromHex(0xCC79A7)};
            return {base[c], base[c] * 0.45f, Mix(base[c], Color::white(), 0.6f)};
        }
        case S::Pearl: {
            const Color base[5] = {Color::FromHex(0xF4A6B4), Color::FromHex(0x9EDDC0),
                                   Color::FromHex(0xF7E3A1), Color::FromHex(0x6FA8F5),
                                   Color::FromHex(0xB58BE6)};
            return {base[c], Mix(base[c], Color::FromHex(0x6B5B7B), 0.45f), Color::white()};
        }
        case S::Marble: {
            const Color base[5] = {Color::FromHex(0xC8102E), Color::FromHex(0x1E9E4A),
                                   Color::FromHex(0xF2B705), Color::FromHex(0x1F5FD0),
                                   Color::FromHex(0x8A2BB8)};
            return {base[c], base[c] * 0.35f, Mix(base[c], Color::white(), 0.7f)};
        }
        case S::Glossy:
        default: {
            const Color base[5] = {Color::FromHex(0xE8343B), Color::FromHex(0x35C24A),
                                   Color::FromHex(0xFFC928), Color::FromHex(0x2F7BF0),
                                   Color::FromHex(0xA64BE0)};
            return {base[c], base[c] * 0.4f, Mix(base[c], Color::white(), 0.55f)};
        }
    }
}

// Signed distance helpers for the symbols (in units of the ball radius, centre at 0).
float SdCircle(float x, float y, float r) {
    return std::sqrt(x * x + y * y) - r;
}
// Outside, the distance comes from the parts beyond the half sizes hx and hy; inside, those are 0
// and the nearer side counts. With both half sizes 0.27, the point (0.37, 0) gives 0.10 and the
// centre gives -0.27.
float SdBox(float x, float y, float hx, float hy) {
    float dx = std::fabs(x) - hx, dy = std::fabs(y) - hy;
    float ox = std::fmax(dx, 0.0f), oy = std::fmax(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.0f);
}
// Here r is half the side length. Symmetry folds the point onto one half and then onto one side,
// so a single segment has to be measured. The centre gives about -0.577 * r, its distance to a
// side.
float SdTriangle(float x, float y, float r) {
    // Equilateral, pointing up.
    const float k = std::sqrt(3.0f);
    x = std::fabs(x) - r;
    y = y + r / k;
    if (x + k * y > 0) {
        float nx = (x - k * y) / 2, ny = (-k * x - y) / 2;
        x = nx;
        y = ny;
    }
    x -= std::clamp(x, -2 * r, 0.0f);
    return -std::sqrt(x * x + y * y) * (y < 0 ? -1.0f : 1.0f);
}
// Turns the point by 45 degrees and takes the nearer of two crossed bars, so an upright plus
// becomes an X. The sizes are half sizes: len from the centre to an arm's end, thick from its
// middle line to its side.
float SdCross(float x, float y, float len, float thick) {
    float c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    float rx = x * c - y * s, ry = x * s + y * c;
    return std::fmin(SdBox(rx, ry, len, thick), SdBox(rx, ry, thick, len));
}

}  // namespace

const char* BuiltinArt::StyleName(BallStyle s) {
    switch (s) {
        case BallStyle::Glossy:
            return "glossy";
        case BallStyle::Marble:
            return "marble";
        case BallStyle::Contrast:
            return "contrast";
        case BallStyle::Pearl:
            return "pearl";
    }
    // Reached only by a value outside the enumeration, which is named as the default look.
    return "glossy";
}

bool BuiltinArt::ParseBallStyle(const std::string& name, BallStyle& out) {
    // Matches against StyleName, so reading and naming cannot disagree. A new style has to join
    // this list to be recognised. The match is exact, and `out` keeps its value when nothing fits.
    for (BallStyle s :
         {BallStyle::Glossy, BallStyle::Marble, BallStyle::Contrast, BallStyle::Pearl})
        if (name == StyleName(s)) {
            out = s;
            return true;
        }
    return false;
}

bool BuiltinArt::ParseBackgroundStyle(const std::string& name, BackgroundStyle& out) {
    // These spellings are what the data must use, case included. On an unknown name `out` is left
    // as it was.
    static const std::pair<const char*, BackgroundStyle> kNames[] = {
        {"dots", BackgroundStyle::Dots},
        {"stripes", BackgroundStyle::Stripes},
        {"hexes", BackgroundStyle::Hexes},
        {"waves", BackgroundStyle::Waves},
        {"rays", BackgroundStyle::Rays}};
    for (auto& [n, s] : kNames)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

namespace {

// A shaded ball in `style` with the palette given; `symbol` marks the colour-blind look.
std::shared_ptr<Texture> DrawBall(BuiltinArt::BallStyle style, const Palette& pal, bool symbol,
                                  BuiltinArt::BallColor color) {
    using BallStyle = BuiltinArt::BallStyle;
    using BallColor = BuiltinArt::BallColor;
    const int n = BuiltinArt::kBallSize;
    Canvas cv(n, n);
    // The margin of 1.5 pixels leaves room for the soft rim, which would otherwise be cut flat
    // where the ball meets the picture's edge.
    const float r = n * 0.5f - 1.5f;
    const float cx = n * 0.5f, cy = n * 0.5f;
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Measured at the pixel's centre and in units of the radius, so the shading numbers
            // below do not depend on the picture's size.
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            float d2 = dx * dx + dy * dy;
            float dist = std::sqrt(d2);
            // Multiplying by r turns the distance to the rim back into pixels: half a pixel inside
            // gives 1, on the rim 0.5, half a pixel outside 0.
            float coverage = Clamp01((1.0f - dist) * r + 0.5f);  // anti-aliased rim
            // Soft contact shadow just outside the rim.
            if (coverage <= 0.0f) continue;
            // Height of the sphere's surface above this pixel, which together with dx and dy is
            // the surface normal. Rim pixels can lie slightly beyond the radius, so the root needs
            // the guard.
            float dz = std::sqrt(std::fmax(0.0f, 1.0f - d2));
            float lambert = std::fmax(0.0f, dx * lx + dy * ly + dz * lz);
            Color body = pal.base;
            if (style == BallStyle::Marble) {
                // The colour number shifts the noise by 3 units per step, so balls of different
                // colours do not share the same veins. Adding dz bends the pattern with the
                // sphere's curve.
                float swirl = Fbm(dx * 2.2f + 3.0f * static_cast<int>(color), dy * 2.2f + dz);
                float band = 0.5f + 0.5f * std::sin((dx * 3.0f + dy * 2.0f + swirl * 6.0f));
                // Only the crests of the wave, above 0.55, become veins, and they take at most 65
                // percent of the light tone.
                body = Mix(pal.base, pal.light, SmoothStep(0.55f, 0.95f, band) * 0.65f);
            }
            if (style == BallStyle::Pearl) {
                float sheen = 0.5f + 0.5f * std::sin(dx * 4.0f - dy * 3.0f);
                body = Mix(pal.base, Color::FromHex(0xE8E0FF), sheen * 0.25f);
            }
            // The side turned from the light still gets 35 percent of the body colour, so it does
            // not sink to the plain dark tone. The weight reaches 1 at a lambert of about 0.87.
            Color shaded = Mix(pal.dark, body, 0.35f + 0.75f * lambert);
            // Rim light and ambient occlusion toward the edge give the sphere depth.
            float rim = SmoothStep(0.75f, 1.0f, dist);
            shaded = Mix(shaded, pal.dark, rim * 0.45f);
            // Reflected light from below.
            float bounce = SmoothStep(0.3f, 1.0f, dy) * SmoothStep(0.6f, 0.95f, dist);
            shaded = Mix(shaded, pal.light, bounce * 0.25f);
            // Specular highlight.
            float hx = dx + 0.38f, hy = dy + 0.42f;
            float highlight =
                std::exp(-(hx * hx + hy * hy) * (style == BallStyle::Pearl ? 9.0f : 18.0f));
            shaded =
                Mix(shaded, Color::white(), highlight * (style == BallStyle::Pearl ? 0.55f : 0.9f));
            // The tone mixes may have changed alpha along with the colour. The body is opaque, and
            // the rim's softness comes from coverage alone.
            shaded.a = 1.0f;
            cv.Blend(x, y, shaded, coverage);

            if (symbol) {
                // A symbol per colour, white with a dark outline, so the colour never has to be
                // seen to be told: red a cross, green a triangle, yellow a ring, blue a square,
                // purple a four-pointed star.
                float sd;
                switch (color) {
                    case BallColor::Red:
                        // Arms reach 0.42 of the radius along the diagonals and are 0.22 wide.
                        sd = SdCross(dx, dy, 0.42f, 0.11f);
                        break;
                    case BallColor::Green:
                        // The triangle helper points towards positive y, so dy is negated to point
                        // it up the screen. The 0.05 moves it down, since its tip lies farther
                        // from its centre than its base does. Subtracting 0.02 grows it and rounds
                        // the corners.
                        sd = SdTriangle(dx, -dy + 0.05f, 0.40f) - 0.02f;
                        break;
                    case BallColor::Blue:
                        // Subtracting 0.03 from the distance makes a square of half size 0.30 with
                        // rounded corners.
                        sd = SdBox(dx, dy, 0.27f, 0.27f) - 0.03f;
                        break;
                    case BallColor::Purple: {
                        // Four points on the axes: the level sets of |x|^p + |y|^p with p < 1.
                        const float ax = std::fabs(dx), ay = std::fabs(dy);
                        const float k = std::pow(ax, 0.6f) + std::pow(ay, 0.6f);
                        // On an axis the root undoes the power, so the tips lie at 0.44; on a
                        // diagonal the edge is already at about 0.14 in x and y, which pinches the
                        // sides inwards. This is no true distance, so the outline's width varies
                        // around the star.
                        sd = (std::pow(k, 1.0f / 0.6f) - 0.44f) * 0.7f;
                        break;
                    }
                    case BallColor::Yellow:
                    default:
                        // The distance to a circle of radius 0.30, less 0.10, leaves a band from
                        // 0.20 to 0.40.
                        sd = std::fabs(SdCircle(dx, dy, 0.30f)) - 0.10f;
                        break;
                }
                // The symbol's edges fade over 1.5 pixels, expressed in radii like the distances.
                float aa = 1.5f / r;
                float outline = Clamp01(0.5f - (sd - 0.07f) / aa);
                float fill = Clamp01(0.5f - sd / aa);
                // The dark shape is 0.07 larger and goes down first; the white one then covers its
                // middle and leaves a border. Reversed, the dark shape would hide the white.
                // Multiplying by coverage keeps both within the ball.
                cv.Blend(x, y, Color{0.08f, 0.08f, 0.12f, 0.85f}, outline * coverage);
                cv.Blend(x, y, Color::white(), fill * coverage);
            }
        }
    }
    return cv.ToTexture();
}

}  // namespace

std::shared_ptr<Texture> BuiltinArt::BallNow(BallStyle style, BallColor color) {
    return DrawBall(style, BallPalette(style, color), style == BallStyle::Contrast, color);
}

std::shared_ptr<Texture> BuiltinArt::GlossyBallNow(Color base) {
    // The tones are derived as in the Glossy palette. The colour argument affects only symbols and
    // marble veins, so its value makes no difference here.
    return DrawBall(BallStyle::Glossy, {base, base * 0.4f, Mix(base, Color::white(), 0.55f)}, false,
                    BallColor::Red);
}

std::shared_ptr<Texture> BuiltinArt::BombNow() {
    const int n = kBallSize;
    Canvas cv(n, n);
    const float r = n * 0.38f;
    // The body sits below the middle to leave room above it for the cap, fuse and spark. Those use
    // fixed pixel offsets, so they do not grow with kBallSize as the body does.
    const float cx = n * 0.5f, cy = n * 0.58f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            float dist = std::sqrt(dx * dx + dy * dy);
            float coverage = Clamp01((1.0f - dist) * r + 0.5f);
            if (coverage <= 0) continue;
            float dz = std::sqrt(std::fmax(0.0f, 1.0f - dx * dx - dy * dy));
            float lambert = std::fmax(0.0f, -0.45f * dx - 0.55f * dy + 0.7f * dz);
            Color c = Mix(Color::FromHex(0x0E0F1A), Color::FromHex(0x4A4E6A), lambert);
            float highlight =
                std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.4f) * (dy + 0.4f)) * 14.0f);
            c = Mix(c, Color::white(), highlight * 0.8f);
            cv.Blend(x, y, c, coverage);
        }
    // Cap and fuse.
    auto rect = [&](float x0, float y0, float x1, float y1, Color c) {
        // Corners are truncated to whole pixels and both ends are included, so the rectangle
        // covers one pixel more each way than the plain difference.
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
                cv.Blend(x, y, c, 1.0f);
    };
    rect(cx - 10, cy - r - 8, cx + 10, cy - r + 4, Color::FromHex(0x6B6F8A));
    // Each step moves 0.45 pixels to the right, so no column is skipped. The strokes are opaque,
    // so steps landing on the same column do not build up.
    for (int i = 0; i < 40; ++i) {
        float t = i / 40.0f;
        float fx = cx + 4 + t * 18, fy = cy - r - 8 - std::sin(t * kPi) * 10 - t * 6;
        for (int k = -2; k <= 2; ++k)
            cv.Blend(static_cast<int>(fx), static_cast<int>(fy) + k, Color::FromHex(0xC9A66B),
                     1.0f);
    }
    // Spark.
    float sx = cx + 22, sy = cy - r - 13;
    for (int y = -10; y <= 10; ++y)
        for (int x = -10; x <= 10; ++x) {
            float d = std::sqrt(static_cast<float>(x * x + y * y));
            // A round glow plus a four-armed star: the smaller of |x| and |y| is 0 along the axes,
            // so the arms stay bright there and fade out at 10 pixels.
            float a = std::exp(-d * d / 18.0f);
            float star = std::exp(-std::fmin(std::fabs(static_cast<float>(x)),
                                             std::fabs(static_cast<float>(y))) *
                                  1.2f) *
                         Clamp01(1 - d / 10);
            cv.Blend(static_cast<int>(sx) + x, static_cast<int>(sy) + y, Color::FromHex(0xFFD34D),
                     Clamp01(a + star));
        }
    return cv.ToTexture();
}

std::shared_ptr<Texture> BuiltinArt::CoinNow() {
    const int n = kCoinSize;
    Canvas cv(n, n);
    const float r = n * 0.5f - 1.5f, c0 = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f - c0) / r, dy = (y + 0.5f - c0) / r;
            float dist = std::sqrt(dx * dx + dy * dy);
            float coverage = Clamp01((1.0f - dist) * r + 0.5f);
            if (coverage <= 0) continue;
            // The weights 0.6 and 0.8 form a unit vector, so across the face this runs from 1 at
            // the upper left to 0 at the lower right.
            float shade = 0.5f - 0.5f * (dx * 0.6f + dy * 0.8f);
            Color c = Mix(Color::FromHex(0xC98A1B), Color::FromHex(0xFFE27A), shade);
            // Raised rim.
            float rim = SmoothStep(0.78f, 0.82f, dist) * (1 - SmoothStep(0.92f, 0.96f, dist));
            c = Mix(c, Color::FromHex(0xFFF2B8), rim * 0.6f);
            // Embossed star.
            float ang = std::atan2(dy, dx);
            // The star's edge swings between 0.26 and 0.58 of the radius five times around. With y
            // running down, the quarter-turn phase puts one point straight up.
            float star = 0.42f + 0.16f * std::cos(5 * ang + kPi / 2);
            if (dist < star) c = Mix(c, Color::FromHex(0xE3A82B), 0.7f);
            cv.Blend(x, y, c, coverage);
        }
    return cv.ToTexture();
}

std::shared_ptr<Texture> BuiltinArt::BackgroundNow(BackgroundStyle style, Color top, Color bottom,
                                                   int width, int height) {
    // Every pixel is opaque and written once: straight into the texture's bytes, rounded as a
    // canvas would (a start screen paints one at the window's size). A level's first frame
    // and the picture taken when a run is lost wait for it, so whatever depends only on the
    // column or only on the row is worked out once; each pixel still gets the very same sums.
    auto tex = Texture::Create(width, height);
    uint8_t* out = tex->data();
    auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const size_t columns = static_cast<size_t>(width);
    std::vector<float> u(columns), vx2(columns);
    // Per column and row parity (the dot and hex grids shift every other row).
    std::vector<float> shifted[2] = {std::vector<float>(columns), std::vector<float>(columns)};
    for (int x = 0; x < width; ++x) {
        u[x] = x / w;
        const float vx = u[x] - 0.5f;
        vx2[x] = vx * vx;
    }
    float s = 1.0f;
    if (style == BackgroundStyle::Dots) {
        // Nine dot cells fit across the width. Pattern sizes follow the width, so the same design
        // appears at any picture size.
        s = w / 9.0f;
        for (int odd = 0; odd < 2; ++odd)
            for (int x = 0; x < width; ++x) {
                // Offset from the middle of the dot cell, squared here because the row loop needs
                // only the sum of squares. Odd rows start half a cell along.
                const float px = FmodAbove0(x + odd * s * 0.5f, s) - s * 0.5f;
                shifted[odd][x] = px * px;
            }
    } else if (style == BackgroundStyle::Stripes) {
        s = w / 7.0f;
    } else if (style == BackgroundStyle::Hexes) {
        s = w / 8.0f;
        for (int odd = 0; odd < 2; ++odd)
            for (int x = 0; x < width; ++x) {
                const float ox = x / s + odd * 0.5f;
                // Distance from the middle of the cell as a fraction of its width: 0 in the
                // middle, 0.5 at its sides.
                shifted[odd][x] = std::fabs(ox - std::floor(ox) - 0.5f);
            }
    }
    // Rows are painted in blocks side by side; each pixel depends only on its own place.
    engine::ParallelBlocks(height, 64, [&](int firstRow, int endRow) {
        // Scratch space for one row, made inside the block so that blocks running together do not
        // overwrite each other. The column tables are shared but only read.
        std::vector<float> pattern(columns);
        for (int y = firstRow; y < endRow; ++y) {
            const float t = y / h, v = t;
            const Color row = Mix(top, bottom, t);
            switch (style) {
                case BackgroundStyle::Dots: {
                    const std::vector<float>& px2 = shifted[static_cast<int>(y / s) % 2];
                    const float py = FmodAbove0(static_cast<float>(y), s) - s * 0.5f;
                    const float py2 = py * py;
                    for (int x = 0; x < width; ++x) {
                        const float d = std::sqrt(px2[x] + py2);
                        // Dots have a radius of 0.12 cells with a one-pixel soft edge. At a width
                        // of 900 a cell is 100 pixels and the radius 12, so a pixel 12 away gets
                        // 0.5 * 0.6 = 0.3.
                        pattern[x] = Clamp01((s * 0.12f - d) + 0.5f) * 0.6f;
                    }
                    break;
                }
                case BackgroundStyle::Stripes:
                    for (int x = 0; x < width; ++x) {
                        // Adding 0.6 of the row slants the stripes: 10 rows further down, the
                        // pattern has moved 6 pixels to the left. Since this mixes row and column,
                        // it has no column table.
                        const float k = FmodAbove0(x + y * 0.6f, s) / s;
                        pattern[x] =
                            SmoothStep(0.45f, 0.5f, k) * (1 - SmoothStep(0.95f, 1.0f, k)) * 0.35f;
                    }
                    break;
                case BackgroundStyle::Hexes: {
                    // Rows are 0.866 of a cell high, the row spacing of a hexagonal grid.
                    const float qy = y / (s * 0.866f);
                    const int row2 = static_cast<int>(std::floor(qy));
                    const std::vector<float>& fx = shifted[row2 % 2];
                    const float fy = std::fabs(qy - row2 - 0.5f) * 0.9f;
                    for (int x = 0; x < width; ++x) {
                        // The larger of the two measures picks the nearest side, upright or
                        // slanted. It stays low within a cell, and values above 0.44 draw the
                        // outlines.
                        const float edge = std::fmax(fx[x] * 1.0f, fy + fx[x] * 0.45f);
                        pattern[x] = SmoothStep(0.44f, 0.48f, edge) * 0.45f;
                    }
                    break;
                }
                case BackgroundStyle::Waves: {
                    const float bend = std::sin(v * 7.0f) * 1.5f, rise = v * 30.0f;
                    for (int x = 0; x < width; ++x) {
                        const float wave = std::sin(u[x] * 10.0f + bend + rise);
                        pattern[x] = SmoothStep(0.85f, 0.95f, wave) * 0.35f;
                    }
                    break;
                }
                case BackgroundStyle::Rays:
                    for (int x = 0; x < width; ++x) {
                        const float ang = std::atan2(v - 0.35f, u[x] - 0.5f);
                        // Fourteen rays spread from a point halfway across and 35 percent down.
                        // The factor must stay a whole number, or a seam would show on the left
                        // where the angle jumps from pi to -pi.
                        const float ray = 0.5f + 0.5f * std::sin(ang * 14.0f);
                        pattern[x] = SmoothStep(0.6f, 0.7f, ray) * 0.22f;
                    }
                    break;
            }
            // Vignette and a little grain give depth without drawing the eye off the path.
            const float vy = v - 0.45f, vy2 = vy * vy;
            uint8_t* p = out + static_cast<size_t>(y) * columns * 4;
            for (int x = 0; x < width; ++x, p += 4) {
                // Measured in fractions of the width and height, so the dark border follows the
                // picture's proportions. Its centre lies slightly above the middle.
                const float vignette = SmoothStep(0.25f, 0.85f, std::sqrt(vx2[x] + vy2));
                // At most 0.0125 either way, about three byte levels. It depends on the pixel's
                // place alone, so repainting at the same size gives identical bytes whichever
                // thread runs the row.
                const float grain = (Hash(x, y) - 0.5f) * 0.025f;
                Color c = Mix(row, Color::white(), pattern[x] * 0.35f);
                c = Mix(c, Color::black(), vignette * 0.45f);
                p[0] = byte(c.r + grain);
                p[1] = byte(c.g + grain);
                p[2] = byte(c.b + grain);
                p[3] = 255;
            }
        }
    });
    tex->MarkDirty();
    return tex;
}

std::shared_ptr<Texture> BuiltinArt::PanelNow(int width, int height, int radius, Color fill,
                                              Color border, int borderWidth, bool shadow) {
    Canvas cv(width, height);
    // With a shadow the panel shrinks by 6 pixels on each side, so the visible panel is 12 smaller
    // than the texture both ways.
    const float inset = shadow ? 6.0f : 0.0f;
    auto sdRound = [&](float x, float y, float hx, float hy, float rr) {
        // The box is first shrunk by the corner radius and its distance then reduced by that
        // radius, which rounds the corners and leaves the straight sides in place.
        float qx = std::fabs(x) - hx + rr, qy = std::fabs(y) - hy + rr;
        float ox = std::fmax(qx, 0.0f), oy = std::fmax(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.0f) - rr;
    };
    const float hx = width * 0.5f - inset, hy = height * 0.5f - inset;
    // A radius above half the shorter side would turn the shrunken box inside out; limiting it
    // yields a pill shape at most.
    const float rr = std::fmin(static_cast<float>(radius), std::fmin(hx, hy));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float px = x + 0.5f - width * 0.5f, py = y + 0.5f - height * 0.5f;
            if (shadow) {
                // The shadow is the panel's own shape moved 3 pixels down. It fades from full
                // strength 4 pixels inside its edge to nothing 4 pixels outside, so the edge
                // itself gets half of 0.35.
                float sd = sdRound(px, py - 3.0f, hx, hy, rr);
                cv.Blend(x, y, Color{0, 0, 0, 0.35f}, Clamp01(1.0f - (sd + 4.0f) / 8.0f));
            }
            float d = sdRound(px, py, hx, hy, rr);
            float cover = Clamp01(0.5f - d);
            if (cover <= 0) continue;
            // A gentle top-to-bottom sheen.
            Color c = Mix(Mix(fill, Color::white(), 0.10f), fill * 0.92f, (y + 0.5f) / height);
            // The sheen's mixing and scaling may alter alpha; the panel keeps the opacity the
            // caller asked for.
            c.a = fill.a;
            cv.Blend(x, y, c, cover);
            if (borderWidth > 0) {
                // The border lies inside the panel's edge. With a width of 4, d = -2 gives full
                // strength, d = 0 and d = -4 give 0.5, and d = -5 gives none.
                float b = Clamp01(0.5f - std::fabs(d + borderWidth * 0.5f) + borderWidth * 0.5f);
                cv.Blend(x, y, border, b * cover);
            }
        }
    return cv.ToTexture();
}

std::shared_ptr<Texture> BuiltinArt::RoundedRectNow(int width, int height, float radius) {
    auto t = Texture::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Measures how far the pixel lies beyond the straight part of each side, so only
            // corners get both terms. The radius should be at least half a pixel, for a solid
            // inside, and at most half the shorter side, for round corners.
            float qx = std::fmax(std::fabs(px - width * 0.5f) - (width * 0.5f - radius), 0.0f);
            float qy = std::fmax(std::fabs(py - height * 0.5f) - (height * 0.5f - radius), 0.0f);
            float d = std::sqrt(qx * qx + qy * qy) - radius;
            float cover = Clamp01(0.5f - d);
            if (cover > 0.0f) t->SetPixel(x, y, Color(1, 1, 1, cover));
        }
    return t;
}

std::shared_ptr<Texture> BuiltinArt::DiscNow(int size, float softness) {
    Canvas cv(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Softness is the fraction of the radius over which the disc fades. The extra 1 / r
            // adds one pixel, so softness 0 still has a smooth edge and two different step limits.
            // For size 100 and softness 0.2 the fade starts at 0.78.
            float a = 1.0f - SmoothStep(1.0f - softness - 1.0f / r, 1.0f, d);
            cv.Blend(x, y, Color::white(), a);
        }
    return cv.ToTexture();
}

// Every picture is deferred: its size is fixed here, and it is painted only when first read
// or drawn (see Texture::Deferred), so a screen that is never shown costs nothing.
std::shared_ptr<Texture> BuiltinArt::Ball(BallStyle style, BallColor color) {
    // The arguments are captured by value because painting can happen after this call has
    // returned. The size stated here must match the one BallNow paints.
    return Texture::DeferredPure(kBallSize, kBallSize, [=] { return BallNow(style, color); });
}

std::shared_ptr<Texture> BuiltinArt::GlossyBall(Color base) {
    return Texture::DeferredPure(kBallSize, kBallSize, [=] { return GlossyBallNow(base); });
}

std::shared_ptr<Texture> BuiltinArt::Bomb() {
    return Texture::DeferredPure(kBallSize, kBallSize, [] { return BombNow(); });
}

std::shared_ptr<Texture> BuiltinArt::Coin() {
    return Texture::DeferredPure(kCoinSize, kCoinSize, [] { return CoinNow(); });
}

std::shared_ptr<Texture> BuiltinArt::Background(BackgroundStyle style, Color top, Color bottom,
                                                int width, int height) {
    // Every level's picture shows the same background at the same size: while one such
    // picture is alive, asking again shares it, so it is painted and uploaded once. Nothing
    // is kept alive by the cache itself.
    struct Key {
        // The key holds every input of BackgroundNow. A new input must be added here and to the
        // comparison, or differing pictures would be shared.
        BackgroundStyle style;
        Color top, bottom;
        int width, height;
        bool operator==(const Key& o) const {
            return style == o.style && top == o.top && bottom == o.bottom && width == o.width &&
                   height == o.height;
        }
    };
    static std::mutex guard;
    static std::vector<std::pair<Key, std::weak_ptr<Texture>>> painted;
    const Key key{style, top, bottom, width, height};
    // Held from the search to the insertion, so two threads asking for the same background cannot
    // both create it. Painting is deferred and does not happen in this call.
    std::lock_guard<std::mutex> lock(guard);
    // Dropping dead entries on each call keeps the list no longer than the pictures in use plus
    // those released since.
    std::erase_if(painted, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [k, picture] : painted)
        if (k == key)
            if (auto shared = picture.lock()) return shared;
    // Every pixel is worked out from where it lies across the picture, so it can be painted at
    // any size: a software renderer paints it at the size it covers on the screen and copies
    // it, instead of scaling this one pixel by pixel every frame.
    auto tex = Texture::DeferredScalable(
        width, height, [=](int w, int h) { return BackgroundNow(style, top, bottom, w, h); });
    // Stored as a weak pointer, so the picture is freed when its last user lets go, and a later
    // request makes a new one.
    painted.emplace_back(key, tex);
    return tex;
}

std::shared_ptr<Texture> BuiltinArt::Panel(int width, int height, int radius, Color fill,
                                           Color border, int borderWidth, bool shadow) {
    return Texture::DeferredPure(width, height, [=] {
        return PanelNow(width, height, radius, fill, border, borderWidth, shadow);
    });
}

std::shared_ptr<Texture> BuiltinArt::RoundedRect(int width, int height, float radius) {
    return Texture::DeferredPure(width, height,
                                 [=] { return RoundedRectNow(width, height, radius); });
}

std::shared_ptr<Texture> BuiltinArt::Disc(int size, float softness) {
    return Texture::DeferredPure(size, size, [=] { return DiscNow(size, softness); });
}

std::shared_ptr<Texture> BuiltinArt::Replaceable(const std::string& folder, const std::string& name,
                                                 std::shared_ptr<Texture> drawn) {
    std::string path = folder + "/" + name + ".png";
    // Only try files that exist, so a missing replacement is not reported as an error.
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        // The open serves only as a test of existence, so the handle is closed before the loader
        // is given the path.
        SDL_RWclose(rw);
        // A file that exists but cannot be loaded falls through to the drawn picture.
        if (auto loaded = Texture::LoadPNG(path)) return loaded;
    }
    return drawn;
}

}  // namespace beadline
