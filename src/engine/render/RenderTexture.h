#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

// An off-screen picture a camera can draw into (Camera::targetTexture). The pixels live on
// the render device; read them back with Renderer::ReadPixels.
class RenderTexture {
  public:
    static std::shared_ptr<RenderTexture> Create(int width, int height) {
        return std::make_shared<RenderTexture>(width, height);
    }
    RenderTexture(int width, int height);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }

  private:
    int width_;
    int height_;
    uint64_t id_;
};

}  // namespace engine
