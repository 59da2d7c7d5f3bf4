#pragma once
#include <cstdint>
#include <string>

#include "services/ServiceTypes.h"

namespace beadline::services {

// Files the desktop backend writes for the player: shared pictures and exported clips. Their
// names are made here from a fixed prefix, the time and a counter, never from text that came
// from outside, so no name can leave its folder or replace another file.
class SharedFiles {
  public:
    // "<folder>/<prefix>-<yyyyMMdd-HHmmss>-<n><extension>" for the UTC instant, with n the
    // first number from `serial` up whose file (and its partial file) does not exist yet.
    static std::string NewPath(const std::string& folder, const std::string& prefix,
                               const std::string& extension, int64_t unixMicros, uint64_t& serial);

    // Writes PNG through SDL_image under a temporary name and renames it, so a failed write
    // never leaves half a picture. False with the reason in `error`.
    static bool WritePng(const ImageView& image, const std::string& path, std::string& error);
};

}  // namespace beadline::services
