/*
 * Runs a World frame by frame behind a window, paced by the real clock or, when headless, without
 * waiting. Create makes the window and device, Attach adds the systems that use them, and Begin
 * must come before the first Step. Step handles events, advances the world, presents and moves
 * deadline_ on; Finish turns the gathered counts into a Result. Outside the browser, Run ties
 * these together and does the sleeping.
 */
#include "engine/app/AppLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

// Returns null with error set when no window can be made at all. Falling back from a real window
// to a headless one is not an error and just fills notice.
std::unique_ptr<AppLoop> AppLoop::Create(const Options& options, std::string& notice,
                                         std::string& error) {
    std::unique_ptr<AppLoop> loop(new AppLoop());
    loop->assets_ = Assets(options.assetRoot.empty() ? Assets::DefaultRoot() : options.assetRoot);
#ifdef __EMSCRIPTEN__
    // The browser always has its canvas; a headless run there keeps the virtual clock and
    // draws on the canvas too.
    loop->window_ = Window::Open(PageWindow(options.window), error);
    if (!loop->window_) return nullptr;
    loop->canvas_ = true;
    loop->virtualClock_ = options.headless;
    (void)notice;
#else
    if (!options.headless) {
        std::string why;
        if (Window::DisplayAvailable(why)) {
            // Reuses why, so the notice gives the reason whether the display was missing or the
            // window failed to open.
            loop->window_ = Window::Open(options.window, why);
        }
        if (!loop->window_) notice = "cannot open a window (" + why + "); running headless instead";
    }
    if (!loop->window_) {
        loop->window_ = Window::OpenHeadless(options.window.width, options.window.height, error);
        if (!loop->window_) return nullptr;
    }
#endif
    // Comes after the window because the device draws with the window's renderer.
    loop->device_ = std::make_unique<RenderDevice>(loop->window_->renderer());
    return loop;
}

AppLoop::~AppLoop() {
    // The device's textures belong to the window's renderer: free them first.
    device_.reset();
    window_.reset();
}

void AppLoop::Attach(World& world) {
    input_ = world.AddSystem<Input>();
    renderer_ = world.AddSystem<Renderer>(device_.get(), assets_);
    ui_ = world.AddSystem<UIEventSystem>();
    // Last, because it needs input_.
    UpdateMapping();
}

void AppLoop::UpdateMapping() {
    if (input_)
        input_->SetScreenMapping(window_->windowWidth(), window_->windowHeight(),
                                 window_->pixelWidth(), window_->pixelHeight());
}

void AppLoop::RequestPause(World& world) {
    // A run on the virtual clock (headless, the bot, a replay) must repeat exactly: no window
    // event may pause it.
    if (!headless()) world.app().RequestPause();
}

// Empties the whole queue even after a quit event, so later events in it are still handled.
bool AppLoop::PumpEvents(World& world) {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keepGoing = false;
                break;
            case SDL_APP_TERMINATING:
                world.time().SetPaused(true);
                // Saved at once, since the system may end the process without another chance.
                world.prefs().Save();
                keepGoing = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                // Kept apart from minimised_, so coming back from one state does not cancel the
                // other.
                background_ = true;
                RequestPause(world);
                world.time().SetPaused(true);
                world.prefs().Save();
                // The release may never arrive while the app is away, which would leave the
                // pointer held down.
                if (input_) input_->CancelPointer();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                background_ = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimised_ = true;
                        RequestPause(world);
                        if (input_) input_->CancelPointer();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        RequestPause(world);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateMapping();
                        break;
                    default:
                        break;
                }
                break;
            default:
                if (input_) input_->HandleEvent(e);
                break;
        }
    }
    // Written at every pump, so a pause set elsewhere through SetPaused lasts just until the next
    // one.
    world.time().SetPaused(minimised_ || background_);
    return keepGoing;
}

void AppLoop::Begin(const Stop& stop) {
    stop_ = stop;
    result_ = {};
    wantShot_ = !stop.screenshotPath.empty();
    ended_ = false;
    measured_.clear();
    // The deadline equals the start, so the first frame is due at once.
    start_ = deadline_ = Clock::now();
}

double AppLoop::SecondsUntilDue() const {
    if (headless()) return 0.0;
    return std::max(0.0, std::chrono::duration<double>(deadline_ - Clock::now()).count());
}

bool AppLoop::Step(World& world) {
    // Once a run has ended, further calls do nothing until Begin.
    if (ended_) return false;
    if (!PumpEvents(world) || world.quitRequested() || world.app().quitRequested()) {
        result_.closed = true;
        ended_ = true;
        return false;
    }
    if (!headless() && idle()) {
        // Nothing to show and the clock is stopped; the next frame after coming back is due
        // at once, not after a burst of catching up.
        deadline_ = Clock::now();
        return true;
    }
    const auto stepStart = Clock::now();
    world.Step();
    // Times the world's step alone, without events, screenshot or Present.
    const double stepTook = std::chrono::duration<double>(Clock::now() - stepStart).count();
    result_.stepSeconds += stepTook;
    ++result_.frames;
    double now = world.time().now();
    // The slack covers rounding: a sum of many frame steps can land just short of the wanted time.
    if (stop_.measureFrom && now >= *stop_.measureFrom - 1e-9)
        measured_.push_back(static_cast<float>(stepTook));
    // Taken before Present, while the finished frame can still be read from the renderer.
    if (wantShot_ && !result_.screenshotWritten && now >= stop_.screenshotAt - 1e-9) {
        result_.screenshotWritten = renderer_ && renderer_->SaveScreenshot(stop_.screenshotPath);
        // Giving up here also clears shotPending below; otherwise a failed shot would keep the run
        // going forever.
        if (!result_.screenshotWritten) wantShot_ = false;  // the error has been logged
    }
    if (!canvas_ || !headless()) window_->Present();

    bool framesDone = stop_.frames && result_.frames >= *stop_.frames;
    bool timeDone =
        (stop_.seconds && now >= *stop_.seconds - 1e-9) || (stop_.until && stop_.until());
    bool shotPending = wantShot_ && !result_.screenshotWritten;
    // A pending screenshot outlasts the limits: with a limit of 60 frames and a shot at two
    // seconds, a run at 60 frames a second goes on to about frame 120.
    if ((framesDone || timeDone) && !shotPending) {
        ended_ = true;
        return false;
    }

    if (!headless()) {
        double step = world.time().FrameStep();
        // No target rate means no pacing: the deadline stays put and the next frame is due at
        // once.
        if (world.time().targetFrameRate() <= 0) step = 0.0;
        // Steps from the last deadline, not from now, so oversleeping does not add up.
        deadline_ +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
        auto t = Clock::now();
        // A frame 30 ms late is made up by shorter waits; one 250 ms late is written off.
        if (deadline_ < t && t - deadline_ > std::chrono::milliseconds(100))
            deadline_ = t;  // far behind (a stall): do not race to catch up
    }
    return true;
}

AppLoop::Result AppLoop::Finish(World& world) {
    result_.gameSeconds = world.time().now();
    result_.wallSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // A median, not a mean: frames that another process on the machine delayed do not count.
    result_.measuredFrames = measured_.size();
    if (!measured_.empty()) {
        auto mid = measured_.begin() + static_cast<std::ptrdiff_t>(measured_.size() / 2);
        // Puts just the middle value in place, which is cheaper than a full sort but leaves
        // measured_ reordered. With an even count it takes the upper of the two: of 1, 2, 3, 4 it
        // gives 3.
        std::nth_element(measured_.begin(), mid, measured_.end());
        result_.stepMedianSeconds = *mid;
    }
    return result_;
}

#ifndef __EMSCRIPTEN__
AppLoop::Result AppLoop::Run(World& world, const Stop& stop) {
    Begin(stop);
    while (Step(world)) {
        if (headless()) continue;
        if (idle()) {
            // Wait for the app to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        std::this_thread::sleep_until(deadline_);
    }
    return Finish(world);
}

// Blocks until the run is over, then calls ended if there is one.
void AppLoop::Start(World& world, const Stop& stop, Ended ended) {
    Result result = Run(world, stop);
    if (ended) ended(result);
}
#endif

}  // namespace engine
