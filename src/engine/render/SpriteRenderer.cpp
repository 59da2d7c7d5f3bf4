/*
 * Places a textured quad in the world, projects it and hands it to the device, either as one quad
 * or as a grid of small triangles. DrawnTexture picks the picture and LocalQuad its size, both
 * preferring the sprite over the material's texture, and they have to agree on that choice.
 * WorldCorners moves the quad into the world, ScreenCorners applies flips and rejects what cannot
 * be seen, and Flat chooses the way of drawing. Draw and PaintAhead share these steps, so the
 * picture prepared early matches the one drawn later as long as nothing moves.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace engine {

std::shared_ptr<Texture> SpriteRenderer::DrawnTexture(RectInt& src) const {
    if (sprite && sprite->texture) {
        src = sprite->rect;
        return sprite->texture;
    }
    if (material && material->mainTexture) {
        src = {0, 0, material->mainTexture->width(), material->mainTexture->height()};
        return material->mainTexture;
    }
    return nullptr;
}

bool SpriteRenderer::LocalQuad(Vector2& min, Vector2& max) const {
    Vector2 size, pivot{0.5f, 0.5f};
    if (sprite && sprite->texture) {
        size = sprite->worldSize();
        pivot = sprite->pivot;
    } else if (material && material->mainTexture) {
        // Without a sprite there is no scale to read, so 100 pixels make one unit and the pivot
        // stays in the centre.
        size = {material->mainTexture->width() / 100.0f, material->mainTexture->height() / 100.0f};
    } else {
        return false;
    }
    // The pivot ends up at the local origin. A size of 2 x 1 with a centred pivot runs from (-1,
    // -0.5) to (1, 0.5); with pivot (0, 0) it runs from (0, 0) to (2, 1).
    min = {-pivot.x * size.x, -pivot.y * size.y};
    max = min + size;
    return true;
}

bool SpriteRenderer::WorldCorners(Vector3 out[4]) const {
    Vector2 lo, hi;
    if (!LocalQuad(lo, hi)) return false;
    out[0] = transform->TransformPoint({lo.x, lo.y, 0});
    out[1] = transform->TransformPoint({hi.x, lo.y, 0});
    out[2] = transform->TransformPoint({hi.x, hi.y, 0});
    out[3] = transform->TransformPoint({lo.x, hi.y, 0});
    return true;
}

Bounds SpriteRenderer::bounds() const {
    Vector3 c[4];
    if (!WorldCorners(c)) return {transform->position(), Vector3::zero()};
    Vector3 lo = c[0], hi = c[0];
    // All four corners count, because after a rotation any of them can be the outermost.
    for (int i = 1; i < 4; ++i) {
        lo = Vector3::Min(lo, c[i]);
        hi = Vector3::Max(hi, c[i]);
    }
    return Bounds::FromMinMax(lo, hi);
}

bool SpriteRenderer::ScreenCorners(const DrawContext& ctx, int targetW, int targetH, Vector3 s[4],
                                   Vector3 w[4]) const {
    if (!WorldCorners(w)) return false;
    // Flips swap which corners the texture's edges land on.
    if (flipX) {
        std::swap(w[0], w[1]);
        std::swap(w[2], w[3]);
    }
    if (flipY) {
        std::swap(w[0], w[3]);
        std::swap(w[1], w[2]);
    }
    // Tested before projecting, since a perspective projection has no usable result for points
    // behind the camera. One such corner drops the whole quad.
    for (int i = 0; i < 4; ++i)
        if (!ctx.InFront(w[i])) return false;
    for (int i = 0; i < 4; ++i)
        s[i] = ctx.Project(w[i]);
    float minX = s[0].x, maxX = s[0].x, minY = s[0].y, maxY = s[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, s[i].x);
        maxX = std::max(maxX, s[i].x);
        minY = std::min(minY, s[i].y);
        maxY = std::max(maxY, s[i].y);
    }
    // Compares the bounding box only, so a turned quad that just misses the target's corner may
    // still pass. It is then drawn without showing.
    return !(maxX < 0 || maxY < 0 || minX > targetW || minY > targetH);
}

// With equal depths or no perspective, the projection keeps the texture evenly spaced and one quad
// is exact. A card turned so that its sides lie at depths 9.5 and 10.5 needs the grid.
bool SpriteRenderer::Flat(const DrawContext& ctx, const Vector3 s[4]) {
    bool flat = std::fabs(s[0].z - s[1].z) < 1e-4f && std::fabs(s[0].z - s[2].z) < 1e-4f &&
                std::fabs(s[0].z - s[3].z) < 1e-4f;
    return !ctx.camera || ctx.camera->orthographic || flat;
}

void SpriteRenderer::PaintAhead(const DrawContext& ctx) const {
    RectInt src;
    std::shared_ptr<Texture> tex = DrawnTexture(src);
    if (!tex) return;
    // The picture a frame drawn now would show: through the camera onto its own target.
    Vector3 s[4], w[4];
    if (ctx.device && ctx.camera &&
        ScreenCorners(ctx, ctx.camera->pixelWidth(), ctx.camera->pixelHeight(), s, w) &&
        Flat(ctx, s)) {
        // The device may choose another picture for this size on screen, so it gets the corners
        // and the upright flag that Draw would use. In the other cases the texture itself is
        // painted.
        const Vector2 c[4] = {s[0].xy(), s[1].xy(), s[2].xy(), s[3].xy()};
        tex = ctx.device->DrawnPicture(tex, src, c, sprite && sprite->upright,
                                       ctx.camera->pixelHeight());
    }
    tex->PaintAhead();
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    RectInt src;
    std::shared_ptr<Texture> tex = DrawnTexture(src);
    if (!tex) return;
    // The material's colour tints a sprite too, not just the material's own texture.
    Color tint = material ? color * material->color : color;
    if (tint.a <= 0.0f) return;
    RenderDevice& dev = *ctx.device;
    Vector3 w[4], s[4];
    if (!ScreenCorners(ctx, dev.targetWidth(), dev.targetHeight(), s, w)) return;
    if (Flat(ctx, s)) {
        Vector2 c[4] = {s[0].xy(), s[1].xy(), s[2].xy(), s[3].xy()};
        dev.DrawQuad(tex, src, c, tint, sprite && sprite->upright);
        return;
    }
    // Perspective with depth across the quad: SDL maps textures affinely per triangle, so a
    // grid of small projected cells keeps the picture from bending along the diagonal.
    constexpr int kCells = 8;
    std::vector<ScreenVertex> verts;
    verts.reserve((kCells + 1) * (kCells + 1));
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Pixel positions become fractions of the texture: a rect at x 64, 64 wide, in a texture 256
    // wide gives u from 0.25 to 0.5.
    float u0 = src.x / tw, u1 = (src.x + src.w) / tw, v0 = src.y / th, v1 = (src.y + src.h) / th;
    for (int j = 0; j <= kCells; ++j) {
        float fy = static_cast<float>(j) / kCells;
        for (int i = 0; i <= kCells; ++i) {
            float fx = static_cast<float>(i) / kCells;
            // Points are spread evenly in the world and projected one by one, which gives the
            // foreshortening; spreading them between the screen corners would lose it. As w
            // already has the flips, the texture coordinates need none. The v value starts at v1
            // because fy grows upward while texture rows run down.
            Vector3 bottom = Vector3::LerpUnclamped(w[0], w[1], fx);
            Vector3 top = Vector3::LerpUnclamped(w[3], w[2], fx);
            Vector3 p = Vector3::LerpUnclamped(bottom, top, fy);
            verts.push_back(
                {ctx.Project(p).xy(), tint, {u0 + (u1 - u0) * fx, v1 + (v0 - v1) * fy}});
        }
    }
    std::vector<int> idx;
    idx.reserve(kCells * kCells * 6);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // Each row holds 9 vertices, so the one above a is a + 9. The first cell has corners
            // 0, 1, 9 and 10 and gives the triangles 0, 1, 10 and 0, 10, 9.
            int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    dev.DrawTriangles(tex, verts, idx);
}

}  // namespace engine
