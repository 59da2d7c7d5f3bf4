#pragma once
#include <memory>
#include <string>

#include "base/GameState.h"
#include "base/Singleton.h"
#include "base/Subscriptions.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "services/Clip.h"
#include "services/ClipRecorder.h"
#include "services/ServiceTypes.h"

namespace beadline {

enum class SharedImageType : int32_t { PNG = 0, GIF = 1, Both = 2 };

// Records the clip of each run and captures the screen at the moment of losing, and holds the
// sharing settings (formats, message, file names, recording and export settings, the Giphy
// channel). Long-lived (the first instance serves until the application ends).
class ScreenshotSharer : public SingleInstance<ScreenshotSharer> {
  public:
    bool disableSharing = false;
    SharedImageType sharedImageFormat = SharedImageType::Both;
    std::string shareMessage = "Awesome! I've just scored [score] in [AppName]! [#AppName]";
    std::string gifFilename = "animated_screenshot";
    std::string pngFilename = "screenshot";
    bool gifAutoHeight = false;
    int gifWidth = 320;
    int gifHeight = 480;
    int gifFps = 15;
    float gifLength = 3.0f;
    int gifLoop = 0;
    int gifQuality = 80;
    services::ThreadPriority gifThreadPriority = services::ThreadPriority::BelowNormal;
    bool enableAttributionMark = false;
    // Secrets: set by the game data only, never shown, logged or traced.
    std::string giphyUsername;
    std::string giphyApiKey;
    std::string giphyUploadTags = "korvex, mobile, game";

    // Created at the first capture; later captures overwrite it and keep its size.
    const std::shared_ptr<engine::Texture>& CapturedScreenshot() const {
        return capturedScreenshot_;
    }
    const services::ClipRef& RecordedClip() const { return recordedClip_; }
    // The layer's recorder once this sharer has taken it.
    services::ClipRecorder* recorder = nullptr;

    // Premium features on and sharing not switched off.
    bool SharingAllowed() const;
    // The share text: "[score]" -> the score, "[AppName]" -> the app's name, "[#AppName]" ->
    // "#" and the name without blanks.
    static std::string BuildMessage(const std::string& message, int score,
                                    const std::string& appName);
    // The message with the current score and app name.
    std::string ShareText() const;
    // Copies the part of `from` that fits into `into`, both from their top-left corners; a
    // capture never writes past the texture, whatever the screen's size is now.
    static void CopyShared(const engine::Texture& from, engine::Texture& into);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnGameStateChanged(GameState newState, GameState oldState);
    void OnPlayerDied();
    engine::Routine CRCaptureScreenshot();
    engine::Routine CRPaintAhead();
    void PaintAhead();

    std::shared_ptr<engine::Texture> capturedScreenshot_;
    // The picture the lost run's frame is read back into, made ready ahead with the pictures
    // it shows (headless); taken by that capture.
    std::shared_ptr<engine::Texture> readBack_;
    services::ClipRef recordedClip_;
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
