/*
 * Draws a label as one textured quad per line, rasterising again only when the cached inputs
 * differ. DrawUI derives a pixel size and wrap width from the canvas scale, has Rebuild split the
 * text and render the lines when needed, then places the quads by alignment. Measuring and
 * wrapping happen in raster pixels and placement in canvas units, with unitsPerPx converting
 * between them.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FontLibrary.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Splits at explicit newlines, then greedily at spaces so each line fits `wrap` pixels; a
// word wider than a line alone is broken between UTF-8 characters.
std::vector<std::string> WrapLines(FontLibrary& fonts, const std::string& text, int px, bool bold,
                                   int wrap) {
    std::vector<std::string> out;
    size_t start = 0;
    // With <=, a text ending in a newline still yields its final empty line: "a\n" gives "a" and
    // "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrap <= 0 || fonts.MeasureWidth(para, px, bold) <= wrap) {
            out.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                std::string word =
                    para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                i = sp == std::string::npos ? para.size() : sp + 1;
                std::string trial = line.empty() ? word : line + " " + word;
                if (fonts.MeasureWidth(trial, px, bold) <= wrap) {
                    line = trial;
                    continue;
                }
                if (!line.empty()) out.push_back(line);
                line.clear();
                // Break an over-long word character by character.
                while (!word.empty() && fonts.MeasureWidth(word, px, bold) > wrap) {
                    size_t cut = 0, next = 0;
                    while (next < word.size()) {
                        size_t n = next + 1;
                        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them keeps n
                        // at the end of a whole character.
                        while (n < word.size() &&
                               (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80)
                            ++n;
                        // The first character is accepted even if it is too wide. Without cut > 0,
                        // nothing would be erased and the outer loop would not end.
                        if (cut > 0 && fonts.MeasureWidth(word.substr(0, n), px, bold) > wrap)
                            break;
                        cut = next = n;
                    }
                    out.push_back(word.substr(0, cut));
                    word.erase(0, cut);
                }
                // What remains of a broken word starts the next line, and following words may
                // still join it.
                line = word;
            }
            if (!line.empty()) out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

// Stores the inputs that DrawUI compares along with the results, so another setting that affects
// the raster must be added in both places. lines and textures share their indices.
void Text::Rebuild(FontLibrary& fonts, int pixels, int wrapPixels) {
    cache_.text = text;
    cache_.pixels = pixels;
    cache_.bold = bold;
    cache_.wrapPixels = wrapPixels;
    cache_.lines = WrapLines(fonts, text, pixels, bold, wrapPixels);
    cache_.textures.clear();
    for (const std::string& l : cache_.lines)
        cache_.textures.push_back(fonts.RenderLine(l, pixels, bold));
    cache_.lineSkip = fonts.LineSkip(pixels, bold);
    cache_.lineHeight = fonts.LineHeight(pixels, bold);
    ++rasterCount_;
}

void Text::DrawUI(UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    FontLibrary* fonts = ctx.draw->fonts;
    if (!rt || !fonts || text.empty() || fontSize <= 0.0f) return;
    Color c = DrawColor(ctx);
    if (c.a <= 0.0f) return;

    // The raster size follows the canvas scale, not transient element scaling (a pop), so an
    // animated label keeps its glyphs.
    int px = std::clamp(static_cast<int>(std::lround(fontSize * ctx.pixelsPerUnit)),
                        FontLibrary::kMinPixels, FontLibrary::kMaxPixels);
    // Taken from the rounded and clamped px, so the label keeps its canvas size: fontSize 40 at
    // 0.51 pixels per unit rasterises at 20 pixels if the limits allow, and each covers 2 units.
    float unitsPerPx = fontSize / static_cast<float>(px);
    Rect r = rt->rect();
    // Rounded down so that lines do not exceed the rectangle, but at least 1, because 0 turns
    // wrapping off.
    int wrapPx = wrap ? std::max(1, static_cast<int>(std::floor(r.width / unitsPerPx))) : 0;
    if (cache_.text != text || cache_.pixels != px || cache_.bold != bold ||
        cache_.wrapPixels != wrapPx)
        Rebuild(*fonts, px, wrapPx);

    int n = static_cast<int>(cache_.lines.size());
    if (n == 0) return;
    float skip = cache_.lineSkip * lineSpacing * unitsPerPx;
    // The last line counts with its full height instead of a skip, so lineSpacing does not add
    // space below the block.
    float height = skip * (n - 1) + cache_.lineHeight * unitsPerPx;
    int a = static_cast<int>(alignment);
    // TextAnchor lists three columns per row, which this relies on: LowerCenter is 7, giving
    // column 1 and row 2.
    int col = a % 3, row = a / 3;
    float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + height * 0.5f : r.yMin() + height);
    const Outline* outline = GetComponent<Outline>();
    for (int i = 0; i < n; ++i) {
        const auto& tex = cache_.textures[static_cast<size_t>(i)];
        // A line without a texture draws nothing but keeps its place, since y1 depends on i alone.
        if (!tex) continue;
        float w = tex->width() * unitsPerPx, h = tex->height() * unitsPerPx;
        float x0 = col == 0 ? r.xMin() : (col == 1 ? r.center().x - w * 0.5f : r.xMax() - w);
        float y1 = top - skip * i;
        DrawLocalQuad(ctx, tex, {0, 0, tex->width(), tex->height()}, x0, y1 - h, x0 + w, y1, c,
                      outline);
    }
}

}  // namespace engine
