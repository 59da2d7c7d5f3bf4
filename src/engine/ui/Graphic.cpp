/*
 * Works out an element's final colour and draws its textured quads, with an optional outline. A
 * subclass's DrawUI gets its colour from DrawColor and hands it with a local rectangle to
 * DrawLocalQuad, which transforms and projects the corners.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::DrawColor(const UIDrawContext& ctx) const {
    Color c = color * tint_;
    c.a *= ctx.alpha;
    return c;
}

// Made on first use and then shared by every caller, so its pixels must not be changed.
std::shared_ptr<Texture> Graphic::White() {
    // Immutable once made.
    static std::shared_ptr<Texture> white = [] {
        auto t = Texture::Create(4, 4);
        t->Fill(Color::white());
        return t;
    }();
    return white;
}

void Graphic::DrawLocalQuad(UIDrawContext& ctx, const std::shared_ptr<Texture>& texture,
                            const RectInt& src, float x0, float y0, float x1, float y1, Color c,
                            const Outline* outline) const {
    if (c.a <= 0.0f && !outline) return;
    auto draw = [&](Vector2 off, Color col) {
        // The offset is added in local space, so the outline scales and rotates with the element.
        Vector2 q[4] = {ctx.Project(transform->TransformPoint({x0 + off.x, y0 + off.y, 0})),
                        ctx.Project(transform->TransformPoint({x1 + off.x, y0 + off.y, 0})),
                        ctx.Project(transform->TransformPoint({x1 + off.x, y1 + off.y, 0})),
                        ctx.Project(transform->TransformPoint({x0 + off.x, y1 + off.y, 0}))};
        ctx.draw->device->DrawQuad(texture, src, q, col);
    };
    if (outline) {
        Color oc = outline->effectColor;
        if (outline->useGraphicAlpha) oc.a *= c.a;
        // With useGraphicAlpha, c.a already carries the group opacity when c comes from DrawColor;
        // multiplying again would fade the outline twice.
        oc.a *= outline->useGraphicAlpha ? 1.0f : ctx.alpha;
        if (oc.a > 0.0f) {
            float dx = outline->effectDistance.x, dy = outline->effectDistance.y;
            draw({dx, dy}, oc);
            draw({dx, -dy}, oc);
            draw({-dx, dy}, oc);
            draw({-dx, -dy}, oc);
        }
    }
    // Drawn last so that it covers the middle of the four outline copies.
    if (c.a > 0.0f) draw({0, 0}, c);
}

}  // namespace engine
