#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/app/Assets.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's two faces (DejaVu Sans regular and bold) at any pixel size, read from
// <assets>/fonts/ through SDL_RWops. Rasterises one line of UTF-8 text into a white texture
// (tinted when drawn), so a label's colour can change without new glyphs.
class FontLibrary {
  public:
    static constexpr const char* kRegular = "fonts/DejaVuSans.ttf";
    static constexpr const char* kBold = "fonts/DejaVuSans-Bold.ttf";
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 400;

    explicit FontLibrary(Assets assets);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when the font files could not be read (a warning was logged once).
    bool available() const;

    // Width in pixels of one line (0 when no font).
    int MeasureWidth(const std::string& utf8, int pixels, bool bold);
    // Distance between baselines of two lines.
    int LineSkip(int pixels, bool bold);
    int LineHeight(int pixels, bool bold);
    // The line in white on transparent; null for empty text or when no font.
    std::shared_ptr<Texture> RenderLine(const std::string& utf8, int pixels, bool bold);

    size_t openFaceCount() const { return faces_.size(); }

  private:
    TTF_Font* Face(int pixels, bool bold);

    Assets assets_;
    bool ttfReady_ = false;
    bool warned_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> faces_;
};

}  // namespace engine
