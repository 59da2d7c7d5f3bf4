#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Assets.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace engine {

class Camera;
class RenderComponent;

// The screen's size in pixels as the world's Renderer sees it (1080 x 1920 without one).
struct Screen {
    static int Width(const World& world);
    static int Height(const World& world);
};

// Draws the world once a frame (Render hook): cameras with a target texture first, then the
// screen's cameras, each in increasing depth, then the screen-space UI on top. Without a
// device (tests of layout and input) it keeps only the screen size and the registries.
// Cameras and drawables add themselves when enabled, so add the Renderer to the world before
// the scene is built.
class Renderer : public WorldSystem {
  public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    // device may be null; it is not owned.
    explicit Renderer(RenderDevice* device, Assets assets = Assets());
    Renderer(int screenWidth, int screenHeight);
    ~Renderer() override;

    RenderDevice* device() const { return device_; }
    FontLibrary* fonts() { return fonts_.get(); }

    int screenWidth() const;
    int screenHeight() const;
    // Used without a device (the device's output decides otherwise).
    void SetScreenSize(int width, int height);

    void BeginFrame(World& world) override;
    void Render(World& world) override;
    void EndFrame(World& world) override;

    // Draws the whole frame now (Render does this once a frame).
    void DrawFrame();
    // Draws one camera into its target (or the screen) now.
    void RenderCamera(Camera& camera);
    // The current frame's picture: drawn first if this frame has not been drawn yet.
    std::shared_ptr<Texture> CaptureScreen();
    // The current frame as a PNG; false (with a logged error) when it cannot be written.
    bool SaveScreenshot(const std::string& path);
    // Starts painting, on other threads, the built-in pictures `camera` would draw now (see
    // Texture::PaintAhead): for a frame that will be drawn later, on demand.
    void PaintAhead(const Camera& camera) const;
    // The pixels of a render texture, read back into a texture: into `into` when it has the
    // target's size (see RenderDevice::ReadPixels).
    std::shared_ptr<Texture> ReadPixels(const std::shared_ptr<RenderTexture>& target,
                                        std::shared_ptr<Texture> into = nullptr);

    void Register(Camera* camera);
    void Unregister(Camera* camera);
    void Register(RenderComponent* drawable);
    void Unregister(RenderComponent* drawable);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<RenderComponent*>& drawables() const { return drawables_; }

    // On demand, a frame is drawn only when someone asks for its picture (a screenshot, a
    // clip recorder): headless runs that nobody watches then cost no drawing.
    void SetDrawOnDemand(bool onDemand) { drawOnDemand_ = onDemand; }
    bool drawOnDemand() const { return drawOnDemand_; }

    bool drawnThisFrame() const { return drawnThisFrame_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

  private:
    void DrawCamera(Camera& camera);
    void DrawOverlay();

    RenderDevice* device_ = nullptr;
    bool drawOnDemand_ = false;
    std::unique_ptr<FontLibrary> fonts_;
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    std::vector<Camera*> cameras_;
    static constexpr size_t kDrawablesAtFirst = 512;
    std::vector<RenderComponent*> drawables_;
    std::vector<RenderComponent*> scratch_;
    // What a camera draws, sorted; kept from frame to frame so that drawing allocates nothing.
    struct DrawItem {
        RenderComponent* d;
        float depth;
    };
    std::vector<DrawItem> items_;
    bool drawnThisFrame_ = false;
    uint64_t framesDrawn_ = 0;
    uint64_t endFrames_ = 0;
};

}  // namespace engine
