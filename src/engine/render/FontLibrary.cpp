/*
 * Opens font faces on demand and uses them to measure and rasterise single lines of text. Every
 * text call goes through Face, which keeps one entry per clamped size and weight until the
 * destructor closes them. When a face is missing, widths are 0, line metrics fall back to the
 * requested pixel size and no texture is made.
 */
#include "engine/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

FontLibrary::FontLibrary(Assets assets) : assets_(std::move(assets)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::Warning(std::string("text is off: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Faces have to be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [key, f] : faces_)
        if (f) TTF_CloseFont(f);
    faces_.clear();
    if (ttfReady_) TTF_Quit();
}

bool FontLibrary::available() const {
    return ttfReady_ && !warned_;
}

TTF_Font* FontLibrary::Face(int pixels, bool bold) {
    if (!ttfReady_) return nullptr;
    // Clamping before the key is built makes sizes 400 and 1000 share one entry.
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    auto key = std::make_pair(pixels, bold);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    const char* file = bold ? kBold : kRegular;
    TTF_Font* f = nullptr;
    // The argument 1 hands the stream to SDL_ttf, which closes it even when opening fails.
    if (SDL_RWops* rw = assets_.Open(file)) f = TTF_OpenFontRW(rw, 1, pixels);
    if (!f && !warned_) {
        warned_ = true;
        Log::Warning("cannot load the font " + assets_.Path(file) + ": " + SDL_GetError() +
                     "; text is not drawn");
    }
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A failed open is stored as null, so later calls for that key return at once without trying
    // the file again.
    faces_[key] = f;
    return f;
}

int FontLibrary::MeasureWidth(const std::string& utf8, int pixels, bool bold) {
    TTF_Font* f = Face(pixels, bold);
    if (!f || utf8.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontLibrary::LineSkip(int pixels, bool bold) {
    TTF_Font* f = Face(pixels, bold);
    return f ? TTF_FontLineSkip(f) : pixels;
}

int FontLibrary::LineHeight(int pixels, bool bold) {
    TTF_Font* f = Face(pixels, bold);
    return f ? TTF_FontHeight(f) : pixels;
}

std::shared_ptr<Texture> FontLibrary::RenderLine(const std::string& utf8, int pixels, bool bold) {
    TTF_Font* f = Face(pixels, bold);
    if (!f || utf8.empty()) return nullptr;
    return Texture::TakeSurface(
        TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
}

}  // namespace engine
