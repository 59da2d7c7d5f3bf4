// The settings panel: sound and music switches, links, the version.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"
#include "game/screens/ScreenParts.h"

using namespace engine;

namespace beadline::screens {

namespace {

// Builds one labelled switch out of two buttons, ON and OFF, lying on the same spot. Both call the
// same `toggle`, so a tap flips the setting whichever is showing. The buttons are returned through
// `onBtn` and `offBtn`, normally fields of the screen manager; neither is hidden here. `y` is the
// offset from the panel's top edge, negative downwards.
GameObject* SwitchRow(Build& b, Transform* parent, const std::string& label, float y, Icon on,
                      Icon off, Op toggle, Ref<GameObject>& onBtn, Ref<GameObject>& offBtn) {
    World& w = b.w;
    GameObject* row = Node(w, label + " Row", parent);
    RT(row)->Place({0.5f, 1.0f}, {700, 150}, {0, y});
    Image* well = row->AddComponent<Image>();
    well->sprite = kit::RoundedSprite(36);
    well->type = Image::Type::Sliced;
    well->color = pal::Panel;
    well->raycastTarget = false;
    Text* t =
        kit::Label(w, row->transform, "Label", label, type::Body, pal::Ink, TextAnchor::MiddleLeft);
    // The right inset of 300 keeps the label off the buttons, which take 250 plus a margin of 20,
    // with 30 to spare.
    RT(t->gameObject)->Stretch(40, 0, 300, 0);
    Button* bOn = PillButton(w, row->transform, "On", "ON", pal::Teal, on, {250, 116}, type::Body);
    Button* bOff =
        PillButton(w, row->transform, "Off", "OFF", pal::Slate, off, {250, 116}, type::Body);
    for (Button* btn : {bOn, bOff}) {
        RT(btn->gameObject)->Place({1, 0.5f}, {250, 116}, {-20, 4});
        RT(btn->gameObject)->pivot = {1, 0.5f};
        Bind(btn, b.ui, toggle);
    }
    onBtn = bOn->gameObject;
    offBtn = bOff->gameObject;
    return row;
}

}  // namespace

void BuildSettings(Build& b, GameObject* main) {
    World& w = b.w;
    // As tall as its rows: the switches, the social buttons, the version (and on phones the
    // rating button), with no empty half below them.
    Platform platform = w.app().platform();
    // Decides both the panel's height and whether the rating button is made, so the two cannot
    // disagree.
    const bool phone = platform == Platform::Android || platform == Platform::IOS;
    GameObject* root = Node(w, "Settings", main->transform);
    // The play options sit under the sound switches, a row each.
    constexpr float kOptions = 400.0f;
    // 1440 high on phones and 1280 elsewhere. The extra 160 makes room for the rating button,
    // which is 130 high and anchored to the bottom, while the rows above hang from the top and
    // stay put.
    GameObject* panel =
        Modal(w, root, "SETTINGS", {820, (phone ? 1040.0f : 880.0f) + kOptions}, pal::Slate);
    b.ui->settingsUI = root;
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    Bind(close, b.ui, &UIManager::HideSettingsUI);
    // The rows step down by 180: 150 for the row and 30 of gap. Another row needs its own step and
    // a larger `kOptions`, which raises the panel's height and moves the social buttons down by
    // the same amount.
    SwitchRow(b, panel->transform, "SOUND", -250, Icon::SoundOn, Icon::SoundOff,
              &UIManager::ToggleSound, b.ui->soundOnBtn, b.ui->soundOffBtn);
    SwitchRow(b, panel->transform, "MUSIC", -430, Icon::MusicOn, Icon::MusicOff,
              &UIManager::ToggleMusic, b.ui->musicOnBtn, b.ui->musicOffBtn);
    SwitchRow(b, panel->transform, "SWAP", -610, Icon::Check, Icon::Close, &UIManager::ToggleSwap,
              b.ui->swapOnBtn, b.ui->swapOffBtn);
    SwitchRow(b, panel->transform, "FAIR COLOURS", -790, Icon::Check, Icon::Close,
              &UIManager::ToggleFairColors, b.ui->fairColorsOnBtn, b.ui->fairColorsOffBtn);
    Text* follow = kit::Label(w, panel->transform, "Follow", "FOLLOW US", type::Small, pal::Muted);
    // Everything below the switches subtracts `kOptions`, so this label lands at -980, under the
    // last row at -790.
    RT(follow->gameObject)->Place({0.5f, 1.0f}, {700, 60}, {0, -580 - kOptions});
    Button* bird = RoundButton(w, panel->transform, "Twitter", pal::Sky, Icon::Bird, 140);
    // The two round buttons are 140 wide with centres 200 apart, which leaves 60 between them.
    RT(bird->gameObject)->Place({0.5f, 1.0f}, {140, 147}, {-100, -660 - kOptions});
    Bind(bird, b.ui, &UIManager::OpenTwitterPage);
    Button* friends = RoundButton(w, panel->transform, "Facebook", pal::Violet, Icon::Book, 140);
    RT(friends->gameObject)->Place({0.5f, 1.0f}, {140, 147}, {100, -660 - kOptions});
    Bind(friends, b.ui, &UIManager::OpenFacebookPage);
    if (phone) {
        Button* rate = PillButton(w, panel->transform, "Rate", "RATE US", pal::Gold, Icon::Star,
                                  {460, 130}, type::Body);
        RT(rate->gameObject)->Place({0.5f, 0.0f}, {460, 130}, {0, 60});
        Bind(rate, b.ui, &UIManager::RateApp);
    }
    // Starting from a std::string makes the plus join text; two plain literals could not be added
    // this way.
    Text* version = kit::Label(w, panel->transform, "Version", std::string("v") + BEADLINE_VERSION,
                               type::Tiny, pal::Muted.WithAlpha(0.6f));
    RT(version->gameObject)->Place({0.5f, 0.0f}, {400, 40}, {0, 16});
}

}  // namespace beadline::screens
