#pragma once
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite (or a plain colour without one) filling the element's rectangle.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 = from the left, 1 = from the right. Vertical: 0 = from the bottom,
    // 1 = from the top. Radial360: 0 = from the top, 1 = right, 2 = bottom, 3 = left.
    using FillOrigin = int;

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    float fillAmount = 1.0f;    // 0..1 of the picture shown in Filled mode
    bool fillClockwise = true;  // Radial360
    // Keeps the sprite's proportions inside the rectangle (Simple mode).
    bool preserveAspect = false;

    void DrawUI(UIDrawContext& ctx) override;

  private:
    void DrawFilled(UIDrawContext& ctx, const std::shared_ptr<Texture>& tex, const RectInt& src,
                    Color c);
    void DrawSliced(UIDrawContext& ctx, const std::shared_ptr<Texture>& tex, const RectInt& src,
                    Color c);
};

}  // namespace engine
