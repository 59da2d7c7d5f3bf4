/*
 * Joins names onto a root folder and opens the results through SDL's file layer.
 */
#include "engine/app/Assets.h"

#include <SDL.h>

namespace engine {

std::string Assets::DefaultRoot() {
    char* base = SDL_GetBasePath();
    if (!base) return "assets/";
    std::string root = std::string(base) + "assets/";
    // SDL hands over ownership of the base path string, so it is freed once copied.
    SDL_free(base);
    return root;
}

Assets::Assets(std::string root) : root_(std::move(root)) {
    // Path joins by plain concatenation; an empty root stays empty, keeping paths relative.
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

std::string Assets::Path(const std::string& relative) const {
    return root_ + relative;
}

SDL_RWops* Assets::Open(const std::string& relative) const {
    return SDL_RWFromFile(Path(relative).c_str(), "rb");
}

bool Assets::Exists(const std::string& relative) const {
    SDL_RWops* rw = Open(relative);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

}  // namespace engine
