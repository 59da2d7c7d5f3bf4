/*
 * Builds the share screen as a tree of nodes under the canvas and hands the parts to one
 * ShareUIController, which then runs the screen. The order of creation matters twice: later
 * siblings draw over earlier ones, and the controller is added last, to a root that is still
 * inactive, so its fields are filled before it wakes. Several parts share one place, and the
 * controller is given each of them to switch between. The second half registers the tuning keys of
 * the sharer and of this screen, with their limits, and keeps credentials out of error texts.
 */
#include "game/screens/ShareScreen.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Tuning.h"
#include "game/look/UiKit.h"
#include "screens/ScreenshotSharer.h"
#include "screens/ShareUIController.h"

namespace beadline {

using engine::GameObject;
namespace pal = kit::pal;

namespace {

// Makes a toolbar button of fixed height, placed by its centre relative to the toolbar's middle.
// The share icon is always set in the look but takes effect only when `icon` is true.
engine::Button* ToolButton(engine::World& w, engine::Transform* parent, const char* name,
                           const char* text, engine::Color fill, engine::Vector2 position,
                           bool icon = false, float width = 240.0f) {
    kit::ButtonLook look;
    look.text = text;
    look.fill = fill;
    look.size = {width, 140};
    look.hasIcon = icon;
    look.icon = kit::Icon::Share;
    engine::Button* b = kit::MakeButton(w, parent, name, look);
    kit::Place(b->gameObject, {0.5f, 0.5f}, look.size, position);
    return b;
}

}  // namespace

// Returns the controller with the root still inactive; the caller stores both and shows the screen
// later. The child name "Close" is looked up by BuildScreens, which silently skips the binding
// when it finds nothing, so renaming the button would leave it dead.
ShareUIController* BuildShareScreen(engine::World& w, engine::Transform* canvas) {
    GameObject* root = kit::Node(w, "ShareUI", canvas);
    // Built asleep, so that the controller wakes with its fields set and the screen manager's
    // picture and clip in place.
    root->SetActive(false);
    kit::RT(root)->Stretch();
    kit::Scrim(w, root->transform);

    GameObject* card = kit::Node(w, "Card", root->transform);
    kit::RT(card)->sizeDelta = {960, 1560};
    kit::Panel(w, card->transform, "Back", pal::Deep, kit::kRadius + 8);
    engine::Text* title =
        kit::Label(w, card->transform, "Title", "SHARE YOUR RUN", kit::type::Heading, pal::Sky);
    kit::Place(title->gameObject, {0.5f, 1.0f}, {900, 130}, {0, -30});

    GameObject* container = kit::Node(w, "Container", card->transform);
    kit::RT(container)->sizeDelta = {760, 1060};
    kit::RT(container)->anchoredPosition = {0, 40};
    kit::Panel(w, container->transform, "Frame", pal::Raised, 24.0f);
    // The still picture and the clip are siblings in one frame. The controller gets the still as
    // its Image but the clip as a node.
    GameObject* still = kit::Node(w, "StaticImage", container->transform);
    auto* stillImage = still->AddComponent<engine::Image>();
    stillImage->raycastTarget = false;
    GameObject* clip = kit::Node(w, "ClipPlayer", container->transform);
    auto* clipImage = clip->AddComponent<engine::Image>();
    clipImage->raycastTarget = false;
    clipImage->preserveAspect = true;  // the node keeps the frame's first size

    engine::Text* noImage = kit::Label(w, card->transform, "NoImageMsg", "NO SCREENSHOT YET",
                                       kit::type::Body, pal::Muted);
    // Both messages sit at the same offset as the container, 40 above the card's middle, so they
    // appear centred in the frame. They also lie on each other, so they should not be shown
    // together.
    kit::Place(noImage->gameObject, {0.5f, 0.5f}, {700, 120}, {0, 40});
    engine::Text* noClip = kit::Label(w, card->transform, "NoClipMsg", "NO CLIP RECORDED",
                                      kit::type::Body, pal::Muted);
    kit::Place(noClip->gameObject, {0.5f, 0.5f}, {700, 120}, {0, 40});

    GameObject* toolbar = kit::Node(w, "Toolbar", card->transform);
    kit::Place(toolbar, {0.5f, 0.0f}, {900, 160}, {0, 60});
    // The share button is wide enough for its icon and label.
    engine::Button* gif =
        ToolButton(w, toolbar->transform, "GifButton", "GIF", pal::Violet, {-320, 0}, false, 220);
    engine::Button* png =
        ToolButton(w, toolbar->transform, "PngButton", "PNG", pal::Violet, {-80, 0}, false, 220);
    engine::Button* share =
        ToolButton(w, toolbar->transform, "ShareButton", "SHARE", pal::Teal, {260, 0}, true, 360);

    GameObject* statusbar = kit::Node(w, "Statusbar", card->transform);
    // Same anchor and offset as the toolbar: the status bar takes its place during an export or
    // upload, so the card needs no extra room for it.
    kit::Place(statusbar, {0.5f, 0.0f}, {860, 160}, {0, 60});
    engine::Text* status =
        kit::Label(w, statusbar->transform, "StatusText", "", kit::type::Small, pal::Ink);
    kit::Place(status->gameObject, {0.5f, 1.0f}, {860, 70});
    GameObject* track = kit::Node(w, "Track", statusbar->transform);
    kit::Place(track, {0.5f, 0.0f}, {860, 56}, {0, 10});
    kit::Panel(w, track->transform, "Back", pal::Raised, 28.0f);
    GameObject* fill = kit::Node(w, "ProgressBar", track->transform);
    kit::RT(fill)->Stretch();
    auto* bar = fill->AddComponent<engine::Image>();
    bar->color = pal::Gold;
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    // Progress is shown through the fill amount, from 0 for empty to 1 for full, while the node
    // keeps the track's full size. It starts empty.
    bar->fillAmount = 0.0f;
    bar->raycastTarget = false;

    engine::Text* giphy =
        kit::Label(w, card->transform, "GiphyLogo", "GIPHY", kit::type::Small, pal::Mint);
    kit::Place(giphy->gameObject, {0.0f, 1.0f}, {240, 80}, {40, -150});
    engine::Text* mark =
        kit::Label(w, card->transform, "QpLogo", "MOBILE SERVICES", kit::type::Tiny, pal::Muted);
    kit::Place(mark->gameObject, {1.0f, 1.0f}, {320, 80}, {-40, -150});

    // Over everything but the close button: no second export or upload can start.
    engine::Image* modal = kit::Scrim(w, root->transform, "Modal");
    // Thinner than the screen's own scrim, so that the preview and the progress stay readable
    // through it.
    modal->color = modal->color.WithAlpha(0.25f);

    kit::ButtonLook closeLook;
    closeLook.fill = pal::Coral;
    closeLook.size = {120, 126};
    closeLook.hasIcon = true;
    closeLook.icon = kit::Icon::Close;
    closeLook.circle = true;
    // A child of the root and not of the card, made after the blocker so that it stays on top and
    // can still be tapped during an export. Its centre is 40 inside the card's top right corner
    // (half sizes 480 and 780), so it sticks out by 20 and 23. No click handler is attached here.
    engine::Button* close = kit::MakeButton(w, root->transform, "Close", closeLook);
    kit::Place(close->gameObject, {0.5f, 0.5f}, closeLook.size, {440, 740});

    auto* ui = root->AddComponent<ShareUIController>();
    ui->container = container;
    ui->modal = modal->gameObject;
    ui->staticImage = stillImage;
    ui->noImageMsg = noImage->gameObject;
    ui->clipPlayer = clip;
    ui->noClipMsg = noClip->gameObject;
    ui->toolbar = toolbar;
    ui->statusbar = statusbar;
    ui->statusText = status;
    ui->progressBar = bar;
    ui->gifButton = gif;
    ui->pngButton = png;
    ui->giphyLogo = giphy->gameObject;
    ui->qpLogo = mark->gameObject;
    // These clicks go straight to the controller. The format buttons are also stored as fields,
    // while the share button is known to the controller only by its click.
    gif->onClick.Subscribe(ui, &ShareUIController::ChooseGif);
    png->onClick.Subscribe(ui, &ShareUIController::ChoosePng);
    share->onClick.Subscribe(ui, &ShareUIController::Share);
    return ui;
}

namespace {

// A secret: a wrong value is named by its type only, never echoed into the error.
template <class C>
std::function<bool(C*, const nlohmann::json&, std::string&)> Secret(std::string C::*member) {
    // The returned check captures which member to fill, so one function serves both credentials.
    // It writes `err` only on failure, and then leaves the target untouched.
    return [member](C* obj, const nlohmann::json& v, std::string& err) {
        // The type is tested first because get_ref throws on a value that is not a string. A text
        // of exactly the maximum length still passes.
        if (!v.is_string() ||
            v.get_ref<const std::string&>().size() > TuningTable::kMaxTextLength) {
            // A JSON number such as 42 gives "got number" and an overlong text gives "got a longer
            // one"; the value itself appears in neither.
            err = std::string("expected a text in quotes of at most ") +
                  std::to_string(TuningTable::kMaxTextLength) + " characters, got " +
                  (v.is_string() ? "a longer one" : v.type_name());
            return false;
        }
        // A null object means the value is only checked and stored nowhere.
        if (obj) obj->*member = v.get<std::string>();
        return true;
    };
}

}  // namespace

// Ties each key in the tuning data to a member, so renaming a key here orphans it in existing
// data. At their upper bounds the clip settings give 1080 x 1920 pixels, 30 frames a second for 10
// seconds: 300 frames, or about 622 million pixels, and raising one bound raises that ceiling in
// proportion. The two credentials use a custom check so that their errors pass through Secret.
void RegisterShareTuning(TuningRegistry& r) {
    using S = ScreenshotSharer;
    // The clip recorder keeps width x height x fps x length frames: the bounds keep that in
    // the hundreds of megabytes at most.
    r.Add<S>("ScreenshotSharer")
        .Add("disableSharing", &S::disableSharing)
        .AddEnum("sharedImageFormat", &S::sharedImageFormat, {"PNG", "GIF", "Both"})
        .Add("shareMessage", &S::shareMessage)
        .Add("gifFilename", &S::gifFilename)
        .Add("pngFilename", &S::pngFilename)
        .Add("gifAutoHeight", &S::gifAutoHeight)
        .Add("gifWidth", &S::gifWidth, 16, 1080)
        .Add("gifHeight", &S::gifHeight, 16, 1920)
        .Add("gifFps", &S::gifFps, 1, 30)
        .Add("gifLength", &S::gifLength, 0.1f, 10.0f)
        .Add("gifLoop", &S::gifLoop, -1, 65535)
        .Add("gifQuality", &S::gifQuality, 1, 100)
        .AddEnum("gifThreadPriority", &S::gifThreadPriority,
                 {"Low", "BelowNormal", "Normal", "AboveNormal", "High"})
        .Add("enableAttributionMark", &S::enableAttributionMark)
        .AddCustom<S>("giphyUsername", "a text (a credential, never shown)",
                      Secret(&S::giphyUsername))
        .AddCustom<S>("giphyApiKey", "a text (a credential, never shown)", Secret(&S::giphyApiKey))
        .Add("giphyUploadTags", &S::giphyUploadTags);
    using U = ShareUIController;
    // The screen's own table, separate from the sharer's, since these values live in the
    // controller that BuildShareScreen makes.
    r.Add<U>("ShareUIController")
        .AddEnum("scaleMode", &U::scaleMode, {"AutoHeight", "AutoWidth"})
        .Add("buttonEnableColor", &U::buttonEnableColor)
        .Add("buttonDisableColor", &U::buttonDisableColor)
        .Add("gifExportingText", &U::gifExportingText)
        .Add("gifUploadingText", &U::gifUploadingText)
        .Add("clipStartDelay", &U::clipStartDelay, 0.0f, 60.0f);
}

}  // namespace beadline
