#include "engine/app/AppLoop.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

std::unique_ptr<AppLoop> AppLoop::Create(const Options& options, std::string& notice,
                                         std::string& error) {
    std::unique_ptr<AppLoop> loop(new AppLoop());
    loop->assets_ = Assets(options.assetRoot.empty() ? Assets::DefaultRoot() : options.assetRoot);
    if (!options.headless) {
        std::string why;
        if (Window::DisplayAvailable(why)) {
            loop->window_ = Window::Open(options.window, why);
        }
        if (!loop->window_) notice = "cannot open a window (" + why + "); running headless instead";
    }
    if (!loop->window_) {
        loop->window_ = Window::OpenHeadless(options.window.width, options.window.height, error);
        if (!loop->window_) return nullptr;
    }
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
    UpdateMapping();
}

void AppLoop::UpdateMapping() {
    if (input_)
        input_->SetScreenMapping(window_->windowWidth(), window_->windowHeight(),
                                 window_->pixelWidth(), window_->pixelHeight());
}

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
                world.prefs().Save();
                keepGoing = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                background_ = true;
                world.time().SetPaused(true);
                world.prefs().Save();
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
                        if (input_) input_->CancelPointer();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimised_ = false;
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
    world.time().SetPaused(minimised_ || background_);
    return keepGoing;
}

AppLoop::Result AppLoop::Run(World& world, const Stop& stop) {
    using Clock = std::chrono::steady_clock;
    Result result;
    auto start = Clock::now();
    auto deadline = start;
    bool wantShot = !stop.screenshotPath.empty();
    uint64_t frames = 0;
    for (;;) {
        if (!PumpEvents(world)) {
            result.closed = true;
            break;
        }
        if (world.quitRequested() || world.app().quitRequested()) {
            result.closed = true;
            break;
        }
        if (!headless() && (minimised_ || background_)) {
            // Nothing to show and the clock is stopped: wait for the app to come back.
            SDL_WaitEventTimeout(nullptr, 100);
            deadline = Clock::now();
            continue;
        }
        world.Step();
        ++frames;
        double now = world.time().now();
        if (wantShot && !result.screenshotWritten && now >= stop.screenshotAt - 1e-9) {
            result.screenshotWritten = renderer_ && renderer_->SaveScreenshot(stop.screenshotPath);
            if (!result.screenshotWritten) wantShot = false;  // the error has been logged
        }
        window_->Present();

        bool framesDone = stop.frames && frames >= *stop.frames;
        bool timeDone =
            (stop.seconds && now >= *stop.seconds - 1e-9) || (stop.until && stop.until());
        bool shotPending = wantShot && !result.screenshotWritten;
        if ((framesDone || timeDone) && !shotPending) break;

        if (!headless()) {
            double step = world.time().FrameStep();
            if (world.time().targetFrameRate() <= 0) step = 0.0;
            deadline +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
            auto t = Clock::now();
            if (deadline > t) {
                std::this_thread::sleep_until(deadline);
            } else if (t - deadline > std::chrono::milliseconds(100)) {
                deadline = t;  // far behind (a stall): do not race to catch up
            }
        }
    }
    result.frames = frames;
    result.gameSeconds = world.time().now();
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

}  // namespace engine
