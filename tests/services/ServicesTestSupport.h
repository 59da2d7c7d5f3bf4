#pragma once
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "services/Clip.h"
#include "services/ServiceTypes.h"

namespace beadline::services::servicestest {

// A fresh folder, removed with everything in it at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() /
               ("beadline-services-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

// Polls until the condition holds. The deadline only ends a test that hangs; nothing here
// measures time.
template <class Pred>
bool WaitFor(Pred pred, double seconds = 120.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::vector<uint8_t> SolidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                      uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

inline ImageView View(const std::vector<uint8_t>& rgba, int w, int h) {
    return ImageView{rgba.data(), w, h, w * 4, PixelLayout::RGBA32};
}

// A clip of `count` frames; frame i is solid with red = i * step, blue = 255 - red.
inline ClipRef SyntheticClip(int w, int h, int count, int fps, int step = 20) {
    auto frames = std::make_shared<ClipFrames>();
    frames->width = w;
    frames->height = h;
    frames->fps = fps;
    for (int i = 0; i < count; ++i) {
        auto red = static_cast<uint8_t>((i * step) % 256);
        frames->frames.push_back(SolidRgba(w, h, red, 0, static_cast<uint8_t>(255 - red)));
    }
    return std::make_shared<Clip>(std::move(frames));
}

// Tests that touch SDL run on its dummy drivers even when started by hand.
inline void UseDummySdlDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace beadline::services::servicestest
