/*
 * Draws a sprite, or plain white tinted by the colour, into the element's rectangle. DrawUI
 * settles the colour, texture and source pixels, then picks one of three routes: a single quad,
 * nine quads with fixed borders, or a partial fill. The quad routes go through DrawLocalQuad,
 * while the radial fill builds its own triangles. Local y runs upward and texture rows run
 * downward, so each route that cuts the source flips the vertical axis.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::DrawUI(UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = DrawColor(ctx);
    if (c.a <= 0.0f) return;
    std::shared_ptr<Texture> tex = sprite && sprite->texture ? sprite->texture : White();
    RectInt src =
        sprite && sprite->texture ? sprite->rect : RectInt{0, 0, tex->width(), tex->height()};
    if (type == Type::Filled) {
        DrawFilled(ctx, tex, src, c);
        return;
    }
    // A sliced image without a sprite or borders falls through to the single quad.
    if (type == Type::Sliced && sprite && !sprite->border.empty()) {
        DrawSliced(ctx, tex, src, c);
        return;
    }
    Rect r = rt->rect();
    float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
    if (preserveAspect && src.w > 0 && src.h > 0 && r.width > 0 && r.height > 0) {
        float aspect = static_cast<float>(src.w) / src.h;
        // The rectangle is wider than the sprite, so height limits the size. A square sprite in a
        // 200 x 100 rectangle becomes 100 x 100, with 50 left free on each side.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            x0 = r.center().x - w * 0.5f;
            x1 = x0 + w;
        } else {
            float h = r.width / aspect;
            y0 = r.center().y - h * 0.5f;
            y1 = y0 + h;
        }
    }
    // Only this route passes the outline on; the sliced and filled ones draw without it.
    DrawLocalQuad(ctx, tex, src, x0, y0, x1, y1, c, GetComponent<Outline>());
}

void Image::DrawSliced(UIDrawContext& ctx, const std::shared_ptr<Texture>& tex, const RectInt& src,
                       Color c) {
    Rect r = rectTransform()->rect();
    const SpriteBorder& b = sprite->border;
    // Borders are sprite pixels; a canvas unit shows 100 / pixelsPerUnit of them, and they
    // shrink together when the rectangle is smaller than both borders.
    float unit = 100.0f / sprite->pixelsPerUnit;
    // `unit` is canvas units per sprite pixel: at 50 pixels per unit it is 2, so a 10-pixel border
    // is 20 units wide.
    float l = b.left * unit, rr = b.right * unit, bo = b.bottom * unit, t = b.top * unit;
    // Borders totalling 60 in a width of 30 are halved, which leaves no room for the middle
    // column. The two axes shrink independently.
    float sx = (l + rr) > r.width && (l + rr) > 0 ? r.width / (l + rr) : 1.0f;
    float sy = (bo + t) > r.height && (bo + t) > 0 ? r.height / (bo + t) : 1.0f;
    l *= sx;
    rr *= sx;
    bo *= sy;
    t *= sy;
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
    // Source columns left to right, rows bottom to top (texture rows run downward).
    int sxs[4] = {src.x, src.x + static_cast<int>(b.left),
                  src.x + src.w - static_cast<int>(b.right), src.x + src.w};
    int sys[4] = {src.y + src.h, src.y + src.h - static_cast<int>(b.bottom),
                  src.y + static_cast<int>(b.top), src.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // sys falls as j rises, so the piece's top row is sys[j + 1] and its height is sys[j]
            // - sys[j + 1].
            RectInt s{sxs[i], sys[j + 1], sxs[i + 1] - sxs[i], sys[j] - sys[j + 1]};
            // Drops pieces with no source pixels or no area, such as the column of a zero border.
            if (s.w <= 0 || s.h <= 0 || xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            DrawLocalQuad(ctx, tex, s, xs[i], ys[j], xs[i + 1], ys[j + 1], c, nullptr);
        }
}

void Image::DrawFilled(UIDrawContext& ctx, const std::shared_ptr<Texture>& tex, const RectInt& src,
                       Color c) {
    float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0.0f) return;
    Rect r = rectTransform()->rect();
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
        RectInt s = src;
        // Rectangle and source are cut by the same fraction, so the picture is revealed and not
        // squeezed. At 0.25, a width of 200 with 64 source pixels draws 50 units from 16 pixels.
        if (fillMethod == FillMethod::Horizontal) {
            int w = static_cast<int>(std::lround(src.w * amount));
            float fw = r.width * amount;
            if (fillOrigin == 1) {
                x0 = x1 - fw;
                s.x = src.x + src.w - w;
            } else {
                x1 = x0 + fw;
            }
            s.w = std::max(w, 1);
        } else {
            int h = static_cast<int>(std::lround(src.h * amount));
            float fh = r.height * amount;
            if (fillOrigin == 1) {
                y0 = y1 - fh;  // from the top: the texture's first rows
            } else {
                y1 = y0 + fh;
                // Filling from the bottom takes the last texture rows: 16 of 64 start at src.y +
                // 48.
                s.y = src.y + src.h - h;
            }
            s.h = std::max(h, 1);
        }
        DrawLocalQuad(ctx, tex, s, x0, y0, x1, y1, c, nullptr);
        return;
    }
    // Radial: a fan from the centre whose rim runs along the rectangle's edge.
    Vector2 centre = r.center();
    // Angles run counter-clockwise from the right, so origins 0 to 3 start at 90, 0, -90 and -180
    // degrees. A clockwise fill therefore needs the negative sweep below.
    float start = Mathf::PI * 0.5f - static_cast<float>(fillOrigin % 4) * Mathf::PI * 0.5f;
    float sweep = amount * 2.0f * Mathf::PI * (fillClockwise ? -1.0f : 1.0f);
    // A full turn has 96 steps of 3.75 degrees; small fills still get 4.
    int steps = std::max(4, static_cast<int>(std::ceil(amount * 96)));
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    auto vertexAt = [&](Vector2 local) {
        float fx = r.width > 0 ? (local.x - r.xMin()) / r.width : 0.5f;
        float fy = r.height > 0 ? (local.y - r.yMin()) / r.height : 0.5f;
        // Coordinates are fractions of the whole texture, since the sprite may be only a part of
        // it.
        Vector2 uv{(src.x + fx * src.w) / tw, (src.y + (1.0f - fy) * src.h) / th};
        return ScreenVertex{ctx.Project(transform->TransformPoint({local.x, local.y, 0})), c, uv};
    };
    std::vector<ScreenVertex> v;
    std::vector<int> idx;
    // Vertex 0 is the centre that every triangle shares, which puts the rim point of step i at
    // index i + 1.
    v.push_back(vertexAt(centre));
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    for (int i = 0; i <= steps; ++i) {
        float a = start + sweep * static_cast<float>(i) / steps;
        Vector2 d{std::cos(a), std::sin(a)};
        // Stretch the direction until it meets the rectangle's border.
        float kx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
        float ky = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
        // The smaller factor belongs to the side met first. In a 200 x 100 rectangle at 45
        // degrees, kx is about 141 and ky about 71, so the rim point lies at (50, 50) from the
        // centre, on the top edge.
        float k = std::min(kx, ky);
        v.push_back(vertexAt(centre + d * k));
        // Step 0 has no earlier rim point to join, so triangles begin at step 1.
        if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
    }
    ctx.draw->device->DrawTriangles(tex, v, idx);
}

}  // namespace engine
