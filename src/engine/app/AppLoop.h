#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Assets.h"
#include "engine/app/Window.h"
#include "engine/time/Time.h"

namespace engine {

class World;
class Input;
class Renderer;
class RenderDevice;
class UIEventSystem;

// Runs a world frame by frame on a window or headless.
//
// One frame is Step: events, the world's step, the screenshot, presenting. The platform
// calls it: on desktops Run's own loop, sleeping until the next frame is due; in the browser
// the page's animation frames (WebLoop), which never wait. Both keep the same clocks: the
// game's target frame rate and its fixed physics steps are the world's, not the display's.
//
// Windowed: the real clock, paced to the target frame rate, events fed to Input, the frame
// presented. Losing focus, being minimised or going to the background asks the game to pause
// (App::RequestPause). Minimised or in the background the game clock stops; on
// SDL_APP_WILLENTERBACKGROUND and SDL_APP_TERMINATING the clock stops and the preference
// store is saved. Closing the window ends the run.
// Headless: the virtual clock, the software renderer on an off-screen surface, no sleeping.
// In the browser a headless run keeps the virtual clock (a seed gives the same run on every
// load) but still draws on the page's canvas, several frames per animation frame.
class AppLoop {
  public:
    struct Options {
        bool headless = false;
        Window::Options window;
        std::string assetRoot;  // empty: next to the executable
    };
    struct Stop {
        std::optional<uint64_t> frames;  // run this many frames
        std::optional<double> seconds;   // or until game time reaches this
        std::string screenshotPath;      // written once game time reaches screenshotAt
        double screenshotAt = 0.0;
        std::function<bool()> until;  // or once this says so (checked after each frame)
        // The step time of every frame from this game time on is kept for the result's
        // median (none kept when unset).
        std::optional<double> measureFrom;
    };
    struct Result {
        uint64_t frames = 0;
        double gameSeconds = 0.0;
        double wallSeconds = 0.0;
        // Of the wall time, what the world's steps took: the game's own frames, without
        // presenting, drawing on a canvas or waiting for the display. The same work on every
        // platform, so builds compare like for like.
        double stepSeconds = 0.0;
        // With Stop::measureFrom: the median step time of the frames measured, and how many.
        double stepMedianSeconds = 0.0;
        uint64_t measuredFrames = 0;
        bool closed = false;  // the window was closed or the app asked to quit
        bool screenshotWritten = false;
    };

    // Opens the window, or the off-screen surface when headless. A windowed run that finds
    // no display, or cannot open a window, says so in `notice` and goes headless.
    static std::unique_ptr<AppLoop> Create(const Options& options, std::string& notice,
                                           std::string& error);
    ~AppLoop();

    // The virtual clock, no real audio, a fixed wall clock: the run repeats exactly.
    bool headless() const { return window_->headless() || virtualClock_; }
    ClockMode clockMode() const { return headless() ? ClockMode::Virtual : ClockMode::Real; }
    Window& window() { return *window_; }
    RenderDevice& device() { return *device_; }

    // Adds Input, Renderer and UIEventSystem to the world, in that order. Call before the
    // scene is built: drawables and cameras find the Renderer when they are enabled.
    void Attach(World& world);
    Input* input() const { return input_; }
    Renderer* renderer() const { return renderer_; }
    UIEventSystem* ui() const { return ui_; }

    // Runs until the stop condition, a quit request, or the window closing. With a
    // screenshot asked for, the run goes on at least until it is taken. Desktops only: the
    // browser cannot wait for the end of a run.
    Result Run(World& world, const Stop& stop);

    // The same on every platform: runs the frames until the run ends, then calls `ended` with
    // the result, as the last thing the loop does (ended may destroy the loop, the world and
    // whatever it holds). On desktops this happens before Start returns. In the browser Start
    // returns at once, the page's animation frames go on after the caller has returned, and
    // `ended` is called from the last of them: everything the run uses must live on the heap
    // (owned by `ended` itself, for instance), never in the caller's stack frame.
    using Ended = std::function<void(const Result&)>;
    void Start(World& world, const Stop& stop, Ended ended);

    // The pieces of Run, for a platform that drives the frames itself.
    void Begin(const Stop& stop);
    // One frame (or nothing, while the app is in the background). False once the run must
    // end; then Finish gives the result.
    bool Step(World& world);
    Result Finish(World& world);
    // Seconds until the next frame is due on the real clock; 0 when it is due now and always
    // on the virtual clock.
    double SecondsUntilDue() const;
    // In the background or minimised: nothing to draw and the clock stopped.
    bool idle() const { return minimised_ || background_; }
    // The browser: every frame is drawn even on the virtual clock (Step draws the last one of a
    // batch itself).
    bool drawsOnCanvas() const { return canvas_; }

  private:
    using Clock = std::chrono::steady_clock;
    AppLoop() = default;
    // The browser: the window's size taken from the page.
    static Window::Options PageWindow(Window::Options options);
    // False when the run must end.
    bool PumpEvents(World& world);
    // Focus lost, minimised, in the background: the game is asked to pause.
    void RequestPause(World& world);
    void UpdateMapping();

    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDevice> device_;
    Assets assets_;
    Input* input_ = nullptr;
    Renderer* renderer_ = nullptr;
    UIEventSystem* ui_ = nullptr;
    bool minimised_ = false;
    bool background_ = false;
    bool canvas_ = false;
    bool virtualClock_ = false;

    Stop stop_;
    Result result_;
    bool wantShot_ = false;
    bool ended_ = false;
    Clock::time_point start_;
    Clock::time_point deadline_;
    std::vector<float> measured_;
};

}  // namespace engine
