#include "screens/ScreenshotSharer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Singleton.h"
#include "base/Trace.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "screens/AppInfo.h"
#include "screens/PremiumFeaturesManager.h"
#include "services/ServicesSystem.h"
#include "state/ScoreManager.h"

namespace beadline {

namespace {

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains `what` is not
    // replaced again and the loop ends. `what` must not be empty: it would match without end.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void ScreenshotSharer::OnEnable() {
    if (isCopy_) return;
    subscriptions_.Add(GameManager::GameStateChanged, this, &ScreenshotSharer::OnGameStateChanged);
    subscriptions_.Add(PlayerController::PlayerDied, this, &ScreenshotSharer::OnPlayerDied);
}

void ScreenshotSharer::OnDisable() {
    subscriptions_.Clear();
}

void ScreenshotSharer::OnDestroy() {
    if (recordedClip_) {
        // The clip goes back through the layer while there is one, and is released directly
        // otherwise.
        if (services::MobileServices* ms = services::ServicesSystem::Find(world()))
            ms->ReleaseClip(recordedClip_);
        else
            recordedClip_->Release();
    }
    recordedClip_ = nullptr;
    SingleInstance::OnDestroy();
}

bool ScreenshotSharer::SharingAllowed() const {
    return PremiumFeaturesManager::Enabled() && !disableSharing;
}

std::string ScreenshotSharer::BuildMessage(const std::string& message, int score,
                                           const std::string& appName) {
    std::string text = message;
    ReplaceAll(text, "[score]", std::to_string(score));
    ReplaceAll(text, "[AppName]", appName);
    // Only spaces are dropped: "Two Words" becomes "#TwoWords". "[AppName]" does not match inside
    // "[#AppName]" because of the "#", so the earlier replacement leaves this token whole.
    std::string tag = "#";
    for (char c : appName)
        if (c != ' ') tag += c;
    ReplaceAll(text, "[#AppName]", tag);
    return text;
}

std::string ScreenshotSharer::ShareText() const {
    ScoreManager* score = ScoreManager::Instance();
    AppInfo* app = AppInfo::Instance();
    return BuildMessage(shareMessage, score ? score->Score() : 0, app ? app->APP_NAME : "");
}

void ScreenshotSharer::OnGameStateChanged(GameState newState, GameState) {
    services::MobileServices* ms = services::ServicesSystem::Find(world());
    if (newState == GameState::Playing && SharingAllowed() &&
        (sharedImageFormat == SharedImageType::PNG || sharedImageFormat == SharedImageType::Both))
        StartRoutine(CRPaintAhead());
    if (newState == GameState::Playing && SharingAllowed() &&
        (sharedImageFormat == SharedImageType::GIF || sharedImageFormat == SharedImageType::Both)) {
        if (!ms) return;
        if (recordedClip_) ms->ReleaseClip(recordedClip_);
        recorder = ms->GetRecorder();
        if (!recorder) {
            services::RecorderSetup setup;
            setup.autoHeight = gifAutoHeight;
            setup.width = gifWidth;
            setup.height = gifHeight;
            setup.fps = gifFps;
            // Rounded half away from zero; a NaN or huge length from the data is not cast.
            double length = std::isfinite(gifLength) ? std::round(double(gifLength)) : 0.0;
            setup.lengthSeconds = static_cast<int>(std::clamp(length, -1.0e6, 1.0e6));
            recorder = ms->AddRecorder(setup);
        }
        recorder->StartRecording();
    } else if (newState == GameState::GameOver) {
        // The layer owns the recorder; ask it again rather than trust a pointer kept across
        // frames.
        if (recorder && ms && ms->GetRecorder() == recorder)
            recordedClip_ = recorder->StopRecording();
    }
}

void ScreenshotSharer::OnPlayerDied() {
    if (!SharingAllowed()) return;
    if (sharedImageFormat == SharedImageType::PNG || sharedImageFormat == SharedImageType::Both)
        StartRoutine(CRCaptureScreenshot());
}

// A run that draws only on demand (headless) draws one frame: the picture taken when the run
// is lost. The built-in pictures it will show are painted ahead on other threads while the
// run goes on, so that frame does not wait for them: the field at once, the balls once the
// first of them are out, and the picture the frame is read back into. A window draws them
// with its first frames anyway.
engine::Routine ScreenshotSharer::CRPaintAhead() {
    PaintAhead();
    co_await engine::WaitSeconds(1.0);
    PaintAhead();
}

void ScreenshotSharer::PaintAhead() {
    engine::Renderer* renderer = world().GetSystem<engine::Renderer>();
    engine::Camera* camera = engine::Camera::main(world());
    if (!renderer || !renderer->device() || !renderer->drawOnDemand() || !camera) return;
    renderer->PaintAhead(*camera);
    const int w = engine::Screen::Width(world()), h = engine::Screen::Height(world());
    // The picture read back into is made on another thread. The target the frame is drawn
    // into is the renderer's to make, on this one, so the capture makes it itself: made here,
    // a run that is won would pay for it all the same.
    if (!readBack_ || readBack_->width() != w || readBack_->height() != h)
        readBack_ = engine::Texture::CreateAhead(w, h);
}

void ScreenshotSharer::CopyShared(const engine::Texture& from, engine::Texture& into) {
    int w = std::min(from.width(), into.width());
    int h = std::min(from.height(), into.height());
    // Copied row by row because the two textures may differ in pitch; a pixel takes 4 bytes.
    // Pixels of `into` outside the shared part keep their values.
    for (int y = 0; y < h; ++y)
        std::memcpy(into.data() + size_t(y) * size_t(into.pitch()),
                    from.data() + size_t(y) * size_t(from.pitch()), size_t(w) * 4);
    into.MarkDirty();
}

engine::Routine ScreenshotSharer::CRCaptureScreenshot() {
    co_await engine::WaitEndOfFrame();
    engine::Renderer* renderer = world().GetSystem<engine::Renderer>();
    engine::Camera* camera = engine::Camera::main(world());
    if (!renderer || !renderer->device() || !camera) co_return;
    const int w = engine::Screen::Width(world()), h = engine::Screen::Height(world());
    std::shared_ptr<engine::RenderTexture> target = engine::RenderTexture::Create(w, h);
    // The camera draws into the target only for this one render and gets its own target back
    // at once, so the screen never misses a frame of play.
    std::shared_ptr<engine::RenderTexture> previous = camera->targetTexture;
    camera->targetTexture = target;
    renderer->RenderCamera(*camera);
    camera->targetTexture = previous;
    std::shared_ptr<engine::Texture> pixels = renderer->ReadPixels(target, std::move(readBack_));
    readBack_.reset();
    if (!pixels) co_return;
    // The first capture keeps the pixels as read; later ones copy into that same picture, so
    // whoever shows it sees the newest.
    if (!capturedScreenshot_)
        capturedScreenshot_ = std::move(pixels);
    else
        CopyShared(*pixels, *capturedScreenshot_);
    Trace::Emit(
        world(), "Screenshot",
        {{"width", capturedScreenshot_->width()}, {"height", capturedScreenshot_->height()}});
}

}  // namespace beadline
