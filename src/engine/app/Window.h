#pragma once
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// Where the frames go: a resizable, high-DPI aware window with SDL's accelerated renderer
// for play, or an off-screen surface with SDL's software renderer for headless runs (video
// driver "dummy"). Both give an SDL_Renderer, so the drawing code is the same.
class Window {
  public:
    struct Options {
        std::string title = "Beadline";
        int width = 540;  // window size in SDL's units (points on high-DPI screens)
        int height = 960;
        bool vsync = true;
    };

    // A real window; null with the reason in `error` when there is no display or SDL cannot
    // make one.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    // The off-screen surface of a headless run, width x height pixels.
    static std::unique_ptr<Window> OpenHeadless(int width, int height, std::string& error);
    // False when no display can be reached (no DISPLAY or WAYLAND_DISPLAY on a Unix desktop,
    // or the dummy video driver forced); `why` says which.
    static bool DisplayAvailable(std::string& why);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const { return surface_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* sdlWindow() const { return window_; }
    // Size in SDL's window units (mouse coordinates) and in pixels (what is drawn).
    int windowWidth() const;
    int windowHeight() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Shows the frame drawn since the last call and starts the next one.
    void Present();

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool videoInit_ = false;
};

}  // namespace engine
