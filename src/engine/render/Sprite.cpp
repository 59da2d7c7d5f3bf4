/*
 * Builds sprites whose pixel rect is kept inside their texture, with the whole-texture overload
 * going through the rect overload, and converts that rect to world units.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit,
                                       Vector2 pivot) {
    RectInt r;
    if (texture) r = {0, 0, texture->width(), texture->height()};
    return Create(std::move(texture), r, pixelsPerUnit, pivot);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, RectInt rect,
                                       float pixelsPerUnit, Vector2 pivot) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        // Position is clamped before size because the room left depends on it: in a texture 100
        // wide, x 80 with w 50 gives w 20, and x 120 gives x 100 with w 0.
        rect.x = std::clamp(rect.x, 0, texture->width());
        rect.y = std::clamp(rect.y, 0, texture->height());
        rect.w = std::clamp(rect.w, 0, texture->width() - rect.x);
        rect.h = std::clamp(rect.h, 0, texture->height() - rect.y);
    } else {
        rect = {};
    }
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return s;
}

Vector2 Sprite::worldSize() const {
    // The field is public and may change after Create, so the fallback is repeated to keep the
    // divisor positive.
    float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return {rect.w / ppu, rect.h / ppu};
}

}  // namespace engine
