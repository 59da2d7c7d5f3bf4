#pragma once
#include <string>

struct SDL_RWops;

namespace engine {

// Where the game's data and fonts are read from. Everything goes through SDL_RWops so that
// the same code reads from the app package on phones.
class Assets {
  public:
    // SDL's base path (the executable's folder) + "assets/"; "assets/" when SDL cannot say.
    static std::string DefaultRoot();

    explicit Assets(std::string root = DefaultRoot());
    const std::string& root() const { return root_; }
    // root + relative path. The relative path is taken as given: callers pass names they
    // built themselves, never outside input.
    std::string Path(const std::string& relative) const;
    // Opened for reading, or null (SDL_GetError says why).
    SDL_RWops* Open(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

  private:
    std::string root_;
};

}  // namespace engine
