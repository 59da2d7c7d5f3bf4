#pragma once
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/Clip.h"

namespace beadline {

namespace services {
class ClipPlayer;
class MobileServices;
}  // namespace services

enum class ImageFormat : int32_t { GIF = 0, PNG = 1 };
enum class ScaleMode : int32_t { AutoHeight = 0, AutoWidth = 1 };

// The share screen opened at game over: previews the still picture or the clip, switches
// between them, and shares. Sharing the clip runs export, upload and link sharing in one go,
// with a progress bar; a failed upload is retried by the next Share without exporting again.
// Belongs to the game scene, so its export and upload results last until the next restart.
class ShareUIController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::GameObject> modal;
    engine::Ref<engine::Image> staticImage;
    engine::Ref<engine::GameObject> noImageMsg;
    engine::Ref<engine::GameObject> clipPlayer;
    engine::Ref<engine::GameObject> noClipMsg;
    engine::Ref<engine::GameObject> toolbar;
    engine::Ref<engine::GameObject> statusbar;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Button> gifButton;
    engine::Ref<engine::Button> pngButton;
    engine::Ref<engine::GameObject> giphyLogo;
    engine::Ref<engine::GameObject> qpLogo;
    ScaleMode scaleMode = ScaleMode::AutoHeight;
    engine::Color buttonEnableColor = engine::Color::white();
    engine::Color buttonDisableColor{0.5f, 0.5f, 0.5f, 1.0f};
    std::string gifExportingText = "GENERATING GIF";
    std::string gifUploadingText = "UPLOADING TO GIPHY";
    float clipStartDelay = 0.5f;

    // --- run time ---
    ImageFormat ImageType = ImageFormat::GIF;
    std::shared_ptr<engine::Texture> ImgTex;
    services::ClipRef AnimClip;
    std::string gifPath;
    std::string giphyUrl;
    bool isExportingGif = false;
    bool isUploadingGif = false;

    void SwitchFormat();
    // What the two format buttons do: switch only when the other format is showing.
    void ChooseGif();
    void ChoosePng();
    void Share();

    // The clip player added to `clipPlayer` at creation (null without the services layer).
    services::ClipPlayer* player() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    services::MobileServices* Services() const;
    engine::Routine CRLoadClip(float startDelay);
    void LoadStaticImage();
    void ScaleContainer(float aspect);
    void ShareClip();
    void SharePicture();
    void ShareLink(const std::string& link);
    void ExportGif();
    void UploadGif(const std::string& path);
    void ShowProgress(const std::string& text, float fraction);
    void ShowToolbar();
    // Shows the clip player's current frame in the preview.
    void DrawClipFrame();

    engine::Ref<engine::Image> gifButtonImage_;
    engine::Ref<engine::Image> pngButtonImage_;
    engine::Ref<engine::RectTransform> containerRect_;
    // The preview frame's size as laid out: every picture or clip is fitted inside it.
    engine::Vector2 frameSize_;
    // The format buttons' own colours, which the state tints (multiplies).
    engine::Color gifButtonColor_ = engine::Color::white();
    engine::Color pngButtonColor_ = engine::Color::white();
    // Fits a picture of that aspect inside the frame and sizes the preview nodes to it.
    engine::Vector2 FitToFrame(float aspect);
    engine::Ref<services::ClipPlayer> player_;
    engine::Ref<engine::Image> clipImage_;
    std::shared_ptr<engine::Texture> clipFrame_;
    int shownFrame_ = -1;
    const uint8_t* shownPixels_ = nullptr;
};

}  // namespace beadline
