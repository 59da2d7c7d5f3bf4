/*
 * Runs the share screen, which shows either the run's clip or its screenshot and sends the one on
 * display. Awake measures the frame and creates the clip player; after that, enabling the screen
 * or switching format loads the matching content and fits the frame to its shape. Sharing a
 * picture is a single call, while a clip goes through export, upload and link, with callbacks
 * leading from one stage to the next. Those callbacks set the flags and stored results that Update
 * and the next press of Share read.
 */
#include "screens/ShareUIController.h"

#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/ScreenshotSharer.h"
#include "services/ClipPlayer.h"
#include "services/ServicesSystem.h"

namespace beadline {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    // Parts of the screen that are not assigned are skipped, here and in the checks below.
    if (go) go->SetActive(active);
}

engine::RectTransform* RectOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
}

// Rectangles come from the last layout; before the first frame nothing is laid out yet, so
// the outermost canvas lays the tree out now.
void LayoutNow(engine::GameObject* go) {
    engine::Canvas* root = nullptr;
    // The walk goes on past the first canvas: each later find is higher up, so the last one kept
    // is the outermost.
    for (engine::Transform* t = go ? go->transform : nullptr; t; t = t->parent())
        if (auto* c = t->gameObject->GetComponent<engine::Canvas>()) root = c;
    if (root) root->Layout();
}

// The size an element has now: its laid-out rectangle, or its fixed size when it has not been
// laid out.
engine::Vector2 SizeOf(engine::RectTransform* rt) {
    engine::Rect r = rt->rect();
    if (r.width > 0.0f && r.height > 0.0f) return {r.width, r.height};
    return rt->sizeDelta;
}

}  // namespace

services::MobileServices* ShareUIController::Services() const {
    return services::ServicesSystem::Find(world());
}

services::ClipPlayer* ShareUIController::player() const {
    return player_.get();
}

// The image that shows a format button's state: the one the button tints, else its own.
static engine::Image* ButtonImage(engine::Button* button) {
    if (!button) return nullptr;
    // The cast gives null both for a missing target and for one that is not an image, so either
    // case falls back to the search among the children.
    if (auto* target = dynamic_cast<engine::Image*>(button->targetGraphic.get())) return target;
    return button->GetComponentInChildren<engine::Image>(true);
}

void ShareUIController::Awake() {
    gifButtonImage_ = ButtonImage(gifButton.get());
    pngButtonImage_ = ButtonImage(pngButton.get());
    // Kept before the first Update, which overwrites the colour with a tinted one. Each tint
    // starts from this value; multiplying the current colour instead would darken the button frame
    // by frame.
    if (gifButtonImage_) gifButtonColor_ = gifButtonImage_->color;
    if (pngButtonImage_) pngButtonColor_ = pngButtonImage_->color;
    containerRect_ = RectOf(container.get());
    // Must run before the frame is measured, since SizeOf prefers the laid-out rectangle.
    LayoutNow(container.get());
    if (engine::RectTransform* frame = containerRect_.get()) {
        engine::Vector2 size = SizeOf(frame);
        // Measured once, before ScaleContainer first changes the frame. Later fits start from this
        // size, so a narrow picture does not leave a smaller box for the wide one shown after it.
        frameSize_ = size;
        if (staticImage)
            if (auto* rt = staticImage->rectTransform()) rt->sizeDelta = size;
        if (auto* rt = RectOf(clipPlayer.get())) rt->sizeDelta = size;
    }
    SetActive(modal, false);
    SetActive(noImageMsg, false);
    SetActive(noClipMsg, false);
    SetActive(statusbar, false);
    SetActive(giphyLogo, false);
    SetActive(qpLogo, false);
    SetActive(toolbar, true);
    if (clipPlayer) {
        // Without the services layer there is no player; player_ stays null, and the code that
        // uses it checks for that.
        if (services::MobileServices* ms = Services())
            player_ = ms->AddClipPlayer(clipPlayer.get());
        // AutoWidth is the one mode handed on to the player; with the others it does no scaling,
        // and the size comes from ScaleContainer.
        if (player_)
            player_->SetScaleMode(scaleMode == ScaleMode::AutoWidth
                                      ? services::ClipPlayerScaleMode::AutoWidth
                                      : services::ClipPlayerScaleMode::None);
        clipImage_ = clipPlayer->GetComponent<engine::Image>();
    }
    if (gifButton) gifButton->gameObject->SetActive(true);
    if (pngButton) pngButton->gameObject->SetActive(true);
}

void ShareUIController::OnEnable() {
    // ImageType must be set before the screen is enabled, and so must ImgTex for a picture, which
    // is loaded at once. AnimClip is read one frame later.
    if (ImageType == ImageFormat::GIF)
        StartRoutine(CRLoadClip(clipStartDelay));
    else
        LoadStaticImage();
}

void ShareUIController::Update() {
    // The blocker and the logos are worked out from the current state each frame, so the code that
    // changes a flag need not show or hide them itself.
    SetActive(modal, isExportingGif || isUploadingGif);
    ScreenshotSharer* sharer = ScreenshotSharer::Instance();
    SetActive(qpLogo, isExportingGif && sharer && sharer->enableAttributionMark);
    services::MobileServices* ms = Services();
    SetActive(giphyLogo, ms && ms->IsGiphyBusy());
    // A tint multiplies the button's own colour: white leaves it as drawn, grey dims it, and
    // its white label stays readable on either.
    if (gifButtonImage_)
        gifButtonImage_->color =
            gifButtonColor_ *
            (ImageType == ImageFormat::GIF ? buttonEnableColor : buttonDisableColor);
    if (pngButtonImage_)
        pngButtonImage_->color =
            pngButtonColor_ *
            (ImageType == ImageFormat::PNG ? buttonEnableColor : buttonDisableColor);
    DrawClipFrame();
}

void ShareUIController::DrawClipFrame() {
    services::ClipPlayer* p = player_.get();
    engine::Image* image = clipImage_.get();
    if (!p || !image || !p->isPlaying() || !p->clip()) return;
    const uint8_t* pixels = p->CurrentFrame();
    int index = p->CurrentFrameIndex();
    // A frame is copied only when it is new, which spares the copy and the upload while the clip
    // shows the same one; at 320 by 480 that is 614400 bytes. The pixel pointer is compared too,
    // because a different clip can stand at the same index.
    if (!pixels || (index == shownFrame_ && pixels == shownPixels_)) return;
    const services::Clip& clip = *p->clip();
    // The sprite is tied to its texture, so both are made anew when the clip's size changes.
    // Otherwise the same texture is rewritten, and MarkDirty reports the new pixels.
    if (!clipFrame_ || clipFrame_->width() != clip.width() ||
        clipFrame_->height() != clip.height()) {
        clipFrame_ = engine::Texture::Create(clip.width(), clip.height());
        image->sprite = engine::Sprite::Create(clipFrame_);
    }
    std::memcpy(clipFrame_->data(), pixels, size_t(clip.width()) * size_t(clip.height()) * 4);
    clipFrame_->MarkDirty();
    shownFrame_ = index;
    shownPixels_ = pixels;
}

engine::Routine ShareUIController::CRLoadClip(float startDelay) {
    if (staticImage) staticImage->gameObject->SetActive(false);
    SetActive(clipPlayer, true);
    // The clip player has just been activated; AnimClip is looked at only in the next frame, so it
    // may still be assigned until then.
    co_await engine::WaitNextFrame();
    if (!AnimClip) {
        SetActive(noClipMsg, true);
        co_return;
    }
    SetActive(noClipMsg, false);
    // A height of 0 would divide by zero. The casts keep the fraction: 320 by 480 gives about
    // 0.67, where integer division would give 0.
    if (AnimClip->height() > 0)
        ScaleContainer(float(AnimClip->width()) / float(AnimClip->height()));
    if (services::ClipPlayer* p = player_.get()) p->Play(AnimClip, startDelay, true);
}

void ShareUIController::LoadStaticImage() {
    // Stopped first, so DrawClipFrame has no playing clip to draw while the picture is shown.
    if (services::ClipPlayer* p = player_.get()) p->Stop();
    // Without a picture the frame shows only its message, not an empty image's white.
    if (staticImage) staticImage->SetEnabled(ImgTex != nullptr);
    if (!ImgTex) {
        SetActive(noImageMsg, true);
    } else if (staticImage) {
        SetActive(noImageMsg, false);
        // The sprite covers the whole texture, so its rectangle below gives the screenshot's own
        // width and height.
        auto sprite = engine::Sprite::Create(
            ImgTex, engine::RectInt{0, 0, ImgTex->width(), ImgTex->height()}, 100.0f, {0.5f, 0.5f});
        float spriteW = float(sprite->rect.w), spriteH = float(sprite->rect.h);
        staticImage->sprite = sprite;
        // The picture fills the frame, its shape kept; its size is set, not its scale, so
        // showing it again gives the same size.
        staticImage->transform->SetLocalScale(engine::Vector3::one());
        if (spriteH > 0.0f) ScaleContainer(spriteW / spriteH);
    }
    SetActive(clipPlayer, false);
    if (staticImage) staticImage->gameObject->SetActive(true);
}

engine::Vector2 ShareUIController::FitToFrame(float aspect) {
    engine::Vector2 box = frameSize_;
    // Used when Awake had no usable size to measure. Written as a negated comparison, the test
    // also catches NaN.
    if (!(box.x > 0.0f) || !(box.y > 0.0f)) {
        if (engine::RectTransform* frame = containerRect_.get()) box = SizeOf(frame);
    }
    // The scale mode says which side is kept; the other follows the aspect, and when that
    // would run out of the frame (a tall screenshot in a wide frame) both shrink to fit.
    engine::Vector2 size = scaleMode == ScaleMode::AutoHeight
                               ? engine::Vector2{box.x, box.x / aspect}
                               : engine::Vector2{box.y * aspect, box.y};
    // At most one of these two applies. In a 400 by 300 frame, aspect 0.5 with AutoHeight starts
    // at 400 by 800 and shrinks to 150 by 300; aspect 2 in another mode starts at 600 by 300 and
    // shrinks to 400 by 200.
    if (size.y > box.y) size = {box.y * aspect, box.y};
    if (size.x > box.x) size = {box.x, box.x / aspect};
    return size;
}

void ShareUIController::ScaleContainer(float aspect) {
    engine::RectTransform* frame = containerRect_.get();
    // FitToFrame divides by the aspect, so zero, negative and NaN values stop here and the frame
    // keeps its size.
    if (!frame || !(aspect > 0.0f)) return;
    const engine::Vector2 size = FitToFrame(aspect);
    frame->sizeDelta = size;
    // The picture and the clip player take the frame's size, so whichever is shown fills it
    // exactly.
    if (staticImage)
        if (auto* rt = staticImage->rectTransform()) rt->sizeDelta = size;
    if (auto* rt = RectOf(clipPlayer.get())) rt->sizeDelta = size;
}

void ShareUIController::SwitchFormat() {
    // Changed before loading, so the next Update tints the buttons for the new format.
    ImageType = ImageType == ImageFormat::GIF ? ImageFormat::PNG : ImageFormat::GIF;
    if (ImageType == ImageFormat::PNG)
        LoadStaticImage();
    else
        StartRoutine(CRLoadClip(clipStartDelay));
}

void ShareUIController::ChooseGif() {
    // Pressing the button of the format already shown does nothing, so a playing clip is not
    // started again.
    if (ImageType != ImageFormat::GIF) SwitchFormat();
}

void ShareUIController::ChoosePng() {
    if (ImageType != ImageFormat::PNG) SwitchFormat();
}

void ShareUIController::Share() {
    if (ImageType == ImageFormat::PNG)
        SharePicture();
    else
        ShareClip();
}

void ShareUIController::SharePicture() {
    if (!ImgTex) {
        engine::Log::Message("SharePNG failed: no captured screenshot.");
        return;
    }
    // The file name and the message template come from the sharer; the text is built now, with the
    // score of this moment.
    ScreenshotSharer* sharer = ScreenshotSharer::Instance();
    services::MobileServices* ms = Services();
    if (!sharer || !ms) return;
    services::ImageView view{ImgTex->data(), ImgTex->width(), ImgTex->height(), ImgTex->pitch(),
                             services::PixelLayout::RGBA32};
    ms->SharePicture(view, sharer->pngFilename, sharer->ShareText(), "");
}

void ShareUIController::ShareClip() {
    // The furthest result wins, so a repeated press resumes where the last one got to: with a link
    // it only shares, with a file it uploads, and only with neither does it export. To share a
    // different clip, both strings must be empty again, or the older result is used.
    if (!giphyUrl.empty())
        ShareLink(giphyUrl);
    else if (!gifPath.empty())
        UploadGif(gifPath);
    else if (AnimClip)
        ExportGif();
    else
        engine::Log::Warning("ShareGIF failed: nothing was recorded.");
}

void ShareUIController::ShareLink(const std::string& link) {
    if (link.empty()) {
        engine::Log::Warning("ShareURL failed: the given URL is invalid.");
        return;
    }
    if (services::MobileServices* ms = Services()) ms->ShareURL(link, "");
}

void ShareUIController::ExportGif() {
    if (!AnimClip) return;
    ScreenshotSharer* sharer = ScreenshotSharer::Instance();
    services::MobileServices* ms = Services();
    if (!sharer || !ms) return;
    services::GifExportOptions options;
    options.fileName = sharer->gifFilename;
    options.loop = sharer->gifLoop;
    options.quality = sharer->gifQuality;
    options.priority = sharer->gifThreadPriority;
    services::MobileServices::GifExportCallbacks callbacks;
    callbacks.progress = {this, [this](const services::ClipRef&, float fraction) {
                              ShowProgress(gifExportingText, fraction);
                          }};
    callbacks.completed = {this, [this](const services::ClipRef&, const std::string& path) {
                               // Kept so that a failed upload can be tried again from the file,
                               // without a second export.
                               gifPath = path;
                               // UploadGif sets the other flag within the same callback, so the
                               // blocker stays up from one stage to the next.
                               isExportingGif = false;
                               UploadGif(path);
                               ShowProgress(gifUploadingText, 0.0f);
                           }};
    // Not an answer the share screen was built for, but leaving the flag set would keep the
    // input blocker up for good; the player gets the toolbar back and may try again.
    callbacks.failed = {this, [this](const services::ClipRef&, const std::string& error) {
                            isExportingGif = false;
                            ShowToolbar();
                            engine::Log::Warning("GIF export failed: " + error);
                        }};
    ms->ExportGif(AnimClip, options, std::move(callbacks));
    // Keeps the blocker up until one of the two closing callbacks clears it, which also keeps a
    // second press from starting another export.
    isExportingGif = true;
    ShowProgress(gifExportingText, 0.0f);
}

void ShareUIController::UploadGif(const std::string& path) {
    ScreenshotSharer* sharer = ScreenshotSharer::Instance();
    services::MobileServices* ms = Services();
    if (!sharer || !ms) return;
    services::GiphyUploadParams params;
    params.localImagePath = path;
    params.tags = sharer->giphyUploadTags;
    services::MobileServices::GiphyUploadCallbacks callbacks;
    callbacks.progress = {this,
                          [this](float fraction) { ShowProgress(gifUploadingText, fraction); }};
    callbacks.completed = {this, [this](const std::string& link) {
                               engine::Log::Message("Giphy URL: " + link);
                               isUploadingGif = false;
                               // Stored before sharing, so the next press of Share sends the link
                               // again without a new upload.
                               giphyUrl = link;
                               ShowToolbar();
                               ShareLink(link);
                           }};
    callbacks.failed = {this, [this](const std::string& error) {
                            // gifPath is left alone, so the next press of Share goes straight back
                            // to uploading that file.
                            isUploadingGif = false;
                            ShowToolbar();
                            // Looked up again, because this runs later than the call that captured
                            // the request.
                            if (services::MobileServices* s = Services())
                                s->ShowAlert("Upload Failed",
                                             "Uploading to Giphy has failed with error " + error);
                        }};
    // Both values are needed for the player's own channel; with only one set, the call goes out
    // without either.
    if (!sharer->giphyUsername.empty() && !sharer->giphyApiKey.empty())
        ms->UploadToGiphy(sharer->giphyUsername, sharer->giphyApiKey, params, std::move(callbacks));
    else
        ms->UploadToGiphy(params, std::move(callbacks));
    isUploadingGif = true;
}

void ShareUIController::ShowProgress(const std::string& text, float fraction) {
    // Called for every progress step, so the bars are switched only when they are not yet in the
    // right state.
    if (toolbar && toolbar->activeSelf()) toolbar->SetActive(false);
    if (statusbar && !statusbar->activeSelf()) statusbar->SetActive(true);
    if (statusText) statusText->text = text;
    if (progressBar) progressBar->fillAmount = fraction;
}

void ShareUIController::ShowToolbar() {
    // Undoes ShowProgress once a stage ends the work, whether by success or failure; the text and
    // the fill are set afresh by the next ShowProgress.
    SetActive(toolbar, true);
    SetActive(statusbar, false);
}

}  // namespace beadline
