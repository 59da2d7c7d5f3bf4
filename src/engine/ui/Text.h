#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label in DejaVu Sans (regular or bold), laid out in the element's rectangle. Lines are
// rasterised once per (text, pixel size, wrap width) and kept, so a label that does not change
// costs one quad per line per frame; a colour change needs no new raster.
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 40.0f;  // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wraps at the rectangle's width (words that do not fit alone are broken); otherwise lines
    // run past it.
    bool wrap = true;
    float lineSpacing = 1.0f;

    Text() { raycastTarget = false; }

    void DrawUI(UIDrawContext& ctx) override;

    // Lines of the last layout (for tests and for sizing).
    const std::vector<std::string>& lines() const { return cache_.lines; }
    int rasterPixels() const { return cache_.pixels; }
    // Number of rasterisations so far; static text stays at one.
    int rasterCount() const { return rasterCount_; }

  private:
    struct Cache {
        std::string text;
        int pixels = 0;
        bool bold = false;
        int wrapPixels = -1;
        std::vector<std::string> lines;
        std::vector<std::shared_ptr<Texture>> textures;
        int lineSkip = 0;
        int lineHeight = 0;
    };
    void Rebuild(FontLibrary& fonts, int pixels, int wrapPixels);

    Cache cache_;
    int rasterCount_ = 0;
};

}  // namespace engine
