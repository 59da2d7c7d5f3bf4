/*
 * Turns the registered cameras and drawables into a picture on the render device, and reads
 * pictures back as pixels. Both registries hold raw pointers, so an entry has to be unregistered
 * before its object goes away. BeginFrame clears the drawn flag; Render then draws at once or, on
 * demand, leaves the frame to CaptureScreen, which draws only while the flag is still clear.
 * DrawCamera filters and sorts the shared drawables afresh for each camera, and DrawOverlay takes
 * the screen overlays that it skips.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"

namespace engine {

int Screen::Width(const World& world) {
    const Renderer* r = world.GetSystem<Renderer>();
    return r ? r->screenWidth() : Renderer::kDefaultWidth;
}

int Screen::Height(const World& world) {
    const Renderer* r = world.GetSystem<Renderer>();
    return r ? r->screenHeight() : Renderer::kDefaultHeight;
}

Renderer::Renderer(RenderDevice* device, Assets assets)
    : device_(device), fonts_(std::make_unique<FontLibrary>(std::move(assets))) {}

Renderer::Renderer(int screenWidth, int screenHeight)
    : fonts_(std::make_unique<FontLibrary>(Assets())) {
    SetScreenSize(screenWidth, screenHeight);
}

Renderer::~Renderer() = default;

int Renderer::screenWidth() const {
    return device_ ? device_->outputWidth() : width_;
}
int Renderer::screenHeight() const {
    return device_ ? device_->outputHeight() : height_;
}

void Renderer::SetScreenSize(int width, int height) {
    // Sizes below one are raised to one, so a call with (0, 720) stores 1 x 720.
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

void Renderer::Register(Camera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
        cameras_.push_back(camera);
}

void Renderer::Unregister(Camera* camera) {
    auto it = std::find(cameras_.begin(), cameras_.end(), camera);
    if (it != cameras_.end()) cameras_.erase(it);
}

// Adding a drawable twice has no effect. The first one reserves room for 512, and a full list
// doubles, so 512 becomes 1024.
void Renderer::Register(RenderComponent* drawable) {
    if (std::find(drawables_.begin(), drawables_.end(), drawable) != drawables_.end()) return;
    // Pooled balls, the aim line and markers come and go all through a run: the list makes
    // room for many at once, so that a run with more of them out than ever so far does not
    // grow it in a frame of play.
    if (drawables_.size() == drawables_.capacity())
        drawables_.reserve(std::max<size_t>(kDrawablesAtFirst, drawables_.capacity() * 2));
    drawables_.push_back(drawable);
}

// The last entry fills the gap, which saves shifting the rest but changes the list's order. The
// picture does not depend on that order, because DrawCamera and DrawOverlay both sort what they
// take.
void Renderer::Unregister(RenderComponent* drawable) {
    auto it = std::find(drawables_.begin(), drawables_.end(), drawable);
    if (it == drawables_.end()) return;
    *it = drawables_.back();
    drawables_.pop_back();
}

void Renderer::BeginFrame(World&) {
    drawnThisFrame_ = false;
}

void Renderer::Render(World&) {
    if (!drawOnDemand_) DrawFrame();
}

void Renderer::EndFrame(World&) {
    // Uploads of textures nobody holds any more are freed now and then, not every frame.
    if (device_ && (++endFrames_ % 30) == 0) device_->Collect();
}

void Renderer::DrawFrame() {
    // Set before anything is drawn, so that a CaptureScreen called from inside a drawable does not
    // start the frame again. Without a device the frame still counts as drawn.
    drawnThisFrame_ = true;
    ++framesDrawn_;
    if (!device_) return;
    std::vector<Camera*> order = cameras_;
    // Targets first so that a screen camera or the UI can show what they drew this frame.
    std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) {
        // Depth is compared only between cameras of the same kind: one with a target at depth 5
        // still goes before a screen camera at depth -1.
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    device_->SetTarget(nullptr);
    device_->Clear(Color::black());
    for (Camera* c : order)
        DrawCamera(*c);
    // The last camera may have left its render texture bound, and the overlay belongs on the
    // screen.
    device_->SetTarget(nullptr);
    DrawOverlay();
}

// The drawn flag stays as it was, since one camera is not the whole frame: a later CaptureScreen
// still draws it if needed.
void Renderer::RenderCamera(Camera& camera) {
    if (!device_) return;
    DrawCamera(camera);
    device_->SetTarget(nullptr);
}

void Renderer::DrawCamera(Camera& camera) {
    device_->SetTarget(camera.targetTexture);
    if (camera.clearFlags == CameraClearFlags::SolidColor) device_->Clear(camera.backgroundColor);
    // Taken from the kept list (a camera drawn from inside a drawing gets a list of its own).
    std::vector<DrawItem> items;
    items.swap(items_);
    items.clear();
    items.reserve(drawables_.size());
    for (RenderComponent* d : drawables_) {
        if (d->IsScreenOverlay() || !d->isActiveAndEnabled()) continue;
        if (!(camera.cullingMask & Layers::Mask(d->gameObject->layer()))) continue;
        // A single point stands for the whole drawable, both for the far cut and for the sorting
        // below, so a large one is kept or dropped entirely by where that point lies.
        float z = camera.WorldToCameraPoint(d->SortPoint()).z;
        if (z > camera.farClipPlane) continue;
        items.push_back({d, z});
    }
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.d->sortingLayer != b.d->sortingLayer) return a.d->sortingLayer < b.d->sortingLayer;
        if (a.d->sortingOrder != b.d->sortingOrder) return a.d->sortingOrder < b.d->sortingOrder;
        // Farther drawables go first so that nearer ones paint over them: depth 12 before depth 5.
        // The instance id settles ties, which std::sort would otherwise leave in no fixed order.
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.d->GetInstanceID() < b.d->GetInstanceID();
    });
    DrawContext ctx{device_, &camera, fonts_.get()};
    for (const DrawItem& it : items)
        it.d->Draw(ctx);
    device_->SetClip(std::nullopt);
    // Gives the storage back for the next camera. After a nested call this takes out the list that
    // call left, which is freed on return.
    items.swap(items_);
}

// Applies the same overlay, enabled and layer tests as DrawCamera, but neither sorts nor cuts at
// the far plane.
void Renderer::PaintAhead(const Camera& camera) const {
    if (!device_) return;
    const DrawContext ctx{device_, &camera, fonts_.get()};
    for (RenderComponent* d : drawables_)
        if (!d->IsScreenOverlay() && d->isActiveAndEnabled() &&
            (camera.cullingMask & Layers::Mask(d->gameObject->layer())))
            d->PaintAhead(ctx);
}

// Overlays have no camera, so the context carries null and drawables must cope with that. Only
// sortingOrder and then the instance id decide the order; sortingLayer plays no part here.
void Renderer::DrawOverlay() {
    scratch_.clear();
    for (RenderComponent* d : drawables_)
        if (d->IsScreenOverlay() && d->isActiveAndEnabled()) scratch_.push_back(d);
    std::sort(scratch_.begin(), scratch_.end(),
              [](const RenderComponent* a, const RenderComponent* b) {
                  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
                  return a->GetInstanceID() < b->GetInstanceID();
              });
    DrawContext ctx{device_, nullptr, fonts_.get()};
    for (RenderComponent* d : scratch_)
        d->Draw(ctx);
    device_->SetClip(std::nullopt);
}

std::shared_ptr<Texture> Renderer::CaptureScreen() {
    if (!device_) return nullptr;
    if (!drawnThisFrame_) DrawFrame();
    device_->SetTarget(nullptr);
    return device_->ReadPixels();
}

bool Renderer::SaveScreenshot(const std::string& path) {
    if (!device_) {
        Log::Error("cannot take a screenshot: nothing is drawn in this run");
        return false;
    }
    auto tex = CaptureScreen();
    return tex && tex->SavePNG(path);
}

std::shared_ptr<Texture> Renderer::ReadPixels(const std::shared_ptr<RenderTexture>& target,
                                              std::shared_ptr<Texture> into) {
    // A null target gives null rather than the screen's pixels.
    if (!device_ || !target) return nullptr;
    device_->SetTarget(target);
    auto tex = device_->ReadPixels(std::nullopt, std::move(into));
    device_->SetTarget(nullptr);
    return tex;
}

}  // namespace engine
