#include "engine/render/TrianglePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// A corner as SDL's software renderer takes it: in its top-left space, cut toward zero to a
// whole pixel, counted in halves of a pixel so that pixel centres fall on whole numbers.
struct Corner {
    int64_t x, y;
    int64_t r, g, b, a;
};

// Far beyond any target a corner is held at half a million pixels: the products below then
// stay exact in a double, and the cut never overflows an int.
constexpr float kFar = 524288.0f;

Corner ToCorner(const ScreenVertex& v, int targetHeight) {
    auto cut = [](float f) -> int64_t {
        f = std::isnan(f) ? 0.0f : std::clamp(f, -kFar, kFar);
        return static_cast<int64_t>(static_cast<int>(f)) * 2;
    };
    return {cut(v.position.x), cut(static_cast<float>(targetHeight) - v.position.y),
            v.color.R8(),      v.color.G8(),
            v.color.B8(),      v.color.A8()};
}

// Twice the signed area of a, b, c: which side of a-b the point c lies on.
int64_t Cross(const Corner& a, const Corner& b, int64_t cx, int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Whether a pixel centre exactly on edge a-b belongs to this triangle: on top and left edges
// it does, so two triangles sharing an edge never both take a pixel on it.
bool TopLeft(const Corner& a, const Corner& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t n, int64_t d) {  // d > 0
    return -FloorDiv(-n, d);
}

// A straight-colour pixel composed over what earlier triangles left there.
void Over(uint8_t* p, int r, int g, int b, int a) {
    if (p[3] == 0 || a == 255) {
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
        return;
    }
    const float as = a / 255.0f, ad = p[3] / 255.0f;
    const float ao = as + ad * (1.0f - as);
    const float ks = as / ao, kd = ad * (1.0f - as) / ao;
    const int src[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::lround(std::min(255.0f, src[i] * ks + p[i] * kd)));
    p[3] = static_cast<uint8_t>(std::lround(std::min(255.0f, ao * 255.0f)));
}

}  // namespace

std::shared_ptr<Texture> TrianglePicture::Paint(const std::vector<ScreenVertex>& vertices,
                                                const std::vector<int>& indices, int targetHeight,
                                                const RectInt& area) {
    auto out = Texture::Create(area.w, area.h);
    uint8_t* pixels = out->data();
    const size_t pitch = static_cast<size_t>(out->pitch());
    // The area in SDL's space: columns [ax0, ax1), rows [ay0, ay1).
    const int64_t ax0 = area.x, ax1 = ax0 + out->width();
    const int64_t ay0 = static_cast<int64_t>(targetHeight) - (area.y + out->height());
    const int64_t ay1 = ay0 + out->height();
    const int64_t count = static_cast<int64_t>(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
        const Corner d0 = ToCorner(vertices[static_cast<size_t>(i0)], targetHeight);
        const Corner d1 = ToCorner(vertices[static_cast<size_t>(i1)], targetHeight);
        const Corner d2 = ToCorner(vertices[static_cast<size_t>(i2)], targetHeight);
        const int64_t signedArea = Cross(d0, d1, d2.x, d2.y);
        if (signedArea == 0) continue;
        const bool clockwise = signedArea > 0;

        // The pixels whose centres the corners' box holds, within the area.
        const int64_t minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
        const int64_t minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
        const int64_t x0 = std::max(minX >> 1, ax0);
        const int64_t x1 = std::min((minX >> 1) + ((maxX - minX) >> 1), ax1);
        const int64_t y0 = std::max(minY >> 1, ay0);
        const int64_t y1 = std::min((minY >> 1) + ((maxY - minY) >> 1), ay1);
        if (x1 <= x0 || y1 <= y0) continue;

        // Edge values at the first pixel centre and their steps per pixel, signed so that the
        // inside is where all three are at least zero (less one off the top-left edges).
        const int64_t sign = clockwise ? 1 : -1;
        const int64_t cx = 2 * x0 + 1, cy = 2 * y0 + 1;
        int64_t e[3] = {sign * Cross(d1, d2, cx, cy), sign * Cross(d2, d0, cx, cy),
                        sign * Cross(d0, d1, cx, cy)};
        const int64_t perColumn[3] = {sign * 2 * (d1.y - d2.y), sign * 2 * (d2.y - d0.y),
                                      sign * 2 * (d0.y - d1.y)};
        const int64_t perRow[3] = {sign * 2 * (d2.x - d1.x), sign * 2 * (d0.x - d2.x),
                                   sign * 2 * (d1.x - d0.x)};
        const int64_t bias[3] = {TopLeft(d1, d2, clockwise) ? 0 : -1,
                                 TopLeft(d2, d0, clockwise) ? 0 : -1,
                                 TopLeft(d0, d1, clockwise) ? 0 : -1};
        // A channel is its three corners weighted by the edge values over the area, rounded
        // down. The weighted sums are whole numbers a double holds exactly, and adding a half
        // before the division keeps the rounding down exact through the reciprocal.
        const double inverseArea = 1.0 / static_cast<double>(clockwise ? signedArea : -signedArea);
        const int64_t c[4][3] = {
            {d0.r, d1.r, d2.r}, {d0.g, d1.g, d2.g}, {d0.b, d1.b, d2.b}, {d0.a, d1.a, d2.a}};
        double step[4];
        for (int k = 0; k < 4; ++k)
            step[k] = static_cast<double>(perColumn[0] * c[k][0] + perColumn[1] * c[k][1] +
                                          perColumn[2] * c[k][2]);

        for (int64_t y = y0; y < y1; ++y) {
            // The run of columns inside all three edges, worked out rather than tested.
            int64_t first = 0, last = x1 - x0 - 1;
            for (int i = 0; i < 3; ++i) {
                const int64_t v = e[i] + bias[i];
                if (perColumn[i] > 0)
                    first = std::max(first, CeilDiv(-v, perColumn[i]));
                else if (perColumn[i] < 0)
                    last = std::min(last, FloorDiv(v, -perColumn[i]));
                else if (v < 0)
                    last = -1;
            }
            if (first <= last) {
                double sum[4];
                for (int k = 0; k < 4; ++k) {
                    int64_t s = 0;
                    for (int i = 0; i < 3; ++i)
                        s += (e[i] + perColumn[i] * first) * c[k][i];
                    sum[k] = static_cast<double>(s) + 0.5;
                }
                uint8_t* p = pixels + static_cast<size_t>(y - ay0) * pitch +
                             static_cast<size_t>(x0 + first - ax0) * 4;
                for (int64_t x = first; x <= last; ++x, p += 4) {
                    const int a = static_cast<int>(sum[3] * inverseArea);
                    if (a > 0)
                        Over(p, static_cast<int>(sum[0] * inverseArea),
                             static_cast<int>(sum[1] * inverseArea),
                             static_cast<int>(sum[2] * inverseArea), a);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += step[k];
                }
            }
            for (int i = 0; i < 3; ++i)
                e[i] += perRow[i];
        }
    }
    out->MarkDirty();
    return out;
}

}  // namespace engine
