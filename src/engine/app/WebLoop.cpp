// The browser's side of the app loop: the page's animation frames drive AppLoop::Step.
// Compiled only for the web; desktops use the loop in AppLoop.cpp.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// EM_ASM's inline JavaScript names its arguments $0, $1 ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#pragma clang diagnostic ignored "-Wgnu-zero-variadic-macro-arguments"

#include <chrono>
#include <cstdio>

#include "engine/app/AppLoop.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// The page runs one game; the exported functions below reach it through this. Cleared when
// the run ends, before its objects go.
struct WebRun {
    AppLoop* loop = nullptr;
    World* world = nullptr;
    AppLoop::Ended ended;
};
WebRun page;

// A frame of the real clock may come this much before its due time: animation frames arrive
// at the display's rate (60 Hz and up) with some jitter, and a frame due a hair after one of
// them must not wait a whole display frame more.
constexpr double kEarlySeconds = 0.004;
// The virtual clock runs several game frames per animation frame, for this long at most, and
// draws the last of them.
constexpr double kVirtualBudgetSeconds = 0.010;
constexpr int kVirtualMaxFrames = 8;

void Ended(WebRun& run) {
    emscripten_cancel_main_loop();
    AppLoop::Result r = run.loop->Finish(*run.world);
    Log::Message("run ended after " + std::to_string(r.frames) + " frames, " +
                 std::to_string(r.gameSeconds) + " s of game time");
    // The run's owner may destroy the loop and the world: nothing of them is touched after,
    // and the callback itself is moved out of the page first, so that it outlives its call.
    AppLoop::Ended ended = std::move(run.ended);
    run = {};
    if (ended) ended(r);
    ended = nullptr;
    std::fflush(nullptr);
    // clang-format off
    EM_ASM({
        if (Module.onRunEnded) Module.onRunEnded($0, $1, $2, $3);
    }, static_cast<double>(r.frames), r.gameSeconds, r.stepSeconds, r.stepMedianSeconds);
    // clang-format on
}

void AnimationFrame(void* arg) {
    WebRun& run = *static_cast<WebRun*>(arg);
    if (!run.loop) return;
    AppLoop& loop = *run.loop;
    bool more = true;
    if (loop.headless()) {
        using Clock = std::chrono::steady_clock;
        auto t0 = Clock::now();
        int n = 0;
        do {
            more = loop.Step(*run.world);
            ++n;
        } while (more && n < kVirtualMaxFrames &&
                 std::chrono::duration<double>(Clock::now() - t0).count() < kVirtualBudgetSeconds);
        if (loop.renderer()) loop.renderer()->DrawFrame();
        loop.window().Present();
    } else {
        if (loop.SecondsUntilDue() > kEarlySeconds) return;
        more = loop.Step(*run.world);
    }
    static bool firstShown = false;
    if (!firstShown) {
        firstShown = true;
        // clang-format off
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
        // clang-format on
    }
    // Lines written to files on the console (a trace on /dev/stdout) show up as they come.
    std::fflush(nullptr);
    if (!more) Ended(run);
}

}  // namespace

Window::Options AppLoop::PageWindow(Window::Options options) {
    // The canvas fills the page; the window is made at the page's size in CSS pixels, and
    // SDL's high-DPI flag gives it the device's pixels.
    // clang-format off
    int w = EM_ASM_INT({ return window.innerWidth | 0; });
    int h = EM_ASM_INT({ return window.innerHeight | 0; });
    // clang-format on
    if (w > 0 && h > 0) {
        options.width = w;
        options.height = h;
    }
    return options;
}

void AppLoop::Start(World& world, const Stop& stop, Ended ended) {
    Begin(stop);
    // A run on the virtual clock draws only the last frame of each batch itself.
    if (headless() && renderer_) renderer_->SetDrawOnDemand(true);
    page.loop = this;
    page.world = &world;
    page.ended = std::move(ended);
    // Returns at once: the page's animation frames call AnimationFrame from now on, after the
    // caller (and main) have returned. Nothing is unwound, so exceptions work as anywhere.
    emscripten_set_main_loop_arg(AnimationFrame, &page, 0, 0);
}

}  // namespace engine

// Called by the page's own code.
extern "C" {

// The browser's back action (the page's history) is the back key.
EMSCRIPTEN_KEEPALIVE void beadline_back() {
    if (engine::page.loop && engine::page.loop->input()) engine::page.loop->input()->InjectBack();
}

// A stored integer preference (0 when absent), for the page and its tests: what a reload
// kept.
EMSCRIPTEN_KEEPALIVE int beadline_pref_int(const char* key) {
    if (!engine::page.world || !key) return 0;
    return engine::page.world->prefs().GetInt(key, 0);
}

// The store is kept in the browser's storage (false: progress is not kept).
EMSCRIPTEN_KEEPALIVE int beadline_prefs_persistent() {
    return engine::page.world && engine::page.world->prefs().persistent() ? 1 : 0;
}

}  // extern "C"
#endif
