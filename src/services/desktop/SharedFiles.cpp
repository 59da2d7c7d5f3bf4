/*
 * Names new files and writes pixels out as PNG. Both halves share one convention: a picture is
 * built at its final path plus ".part", and the name search counts such a partial file as taken,
 * so a name whose file is still being written is not handed out again.
 */
#include "services/desktop/SharedFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <ctime>
#include <filesystem>

namespace beadline::services {

namespace fs = std::filesystem;

std::string SharedFiles::NewPath(const std::string& folder, const std::string& prefix,
                                 const std::string& extension, int64_t unixMicros,
                                 uint64_t& serial) {
    std::time_t seconds = static_cast<std::time_t>(unixMicros / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    for (;;) {
        // The caller keeps serial, and it moves on past taken numbers too: with serial 4 and
        // number 4 taken, the name gets 5 and serial ends at 6.
        std::string name = prefix + "-" + stamp + "-" + std::to_string(serial++) + extension;
        std::string path = (fs::path(folder) / name).string();
        std::error_code ec;
        if (!fs::exists(path, ec) && !fs::exists(path + ".part", ec)) return path;
    }
}

bool SharedFiles::WritePng(const ImageView& image, const std::string& path, std::string& error) {
    if (!image.valid()) {
        error = "no picture";
        return false;
    }
    Uint32 format =
        image.layout == PixelLayout::RGB24 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32;
    // SDL only reads the pixels here; the cast drops const for its signature.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.pixels), image.width, image.height, image.bytesPerPixel() * 8,
        image.pitch, format);
    if (!surface) {
        error = std::string("cannot wrap the picture: ") + SDL_GetError();
        return false;
    }
    std::error_code ec;
    // The result is not tested here; without the folder, IMG_SavePNG fails below and that error is
    // reported.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string part = path + ".part";
    int rc = IMG_SavePNG(surface, part.c_str());
    // The surface only borrows image.pixels, so the caller's buffer outlives it.
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace beadline::services
