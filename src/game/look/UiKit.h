#pragma once
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class World;
class GameObject;
class Transform;
class RectTransform;
class Image;
class Button;
class Animator;
}  // namespace engine

// The look of every screen: one palette, one type scale, rounded panels, chunky buttons that
// sink when pressed, icons drawn by code and the small animations the screens share. Screens
// are built from these pieces only, so a change of look is a change here.
namespace beadline::kit {

// --- palette ---
// A deep night-blue stage with warm candy accents that match the balls.
namespace pal {
inline const engine::Color Night = engine::Color::FromHex(0x10142B);   // backdrop
inline const engine::Color Deep = engine::Color::FromHex(0x1A2046);    // panels
inline const engine::Color Panel = engine::Color::FromHex(0x262E5E);   // raised panels
inline const engine::Color Raised = engine::Color::FromHex(0x343E7A);  // cells, wells
inline const engine::Color Line = engine::Color::FromHex(0x4A56A0);    // borders
inline const engine::Color Ink = engine::Color::FromHex(0xFFFFFF);     // main text
inline const engine::Color Muted = engine::Color::FromHex(0xAEB6E6);   // secondary text
inline const engine::Color Coral = engine::Color::FromHex(0xFF5D73);   // danger, hearts
inline const engine::Color Teal = engine::Color::FromHex(0x2EC4B6);    // go, play
inline const engine::Color Gold = engine::Color::FromHex(0xFFC93C);    // coins, rewards
inline const engine::Color Orange = engine::Color::FromHex(0xFF8C42);  // restart, hot
inline const engine::Color Violet = engine::Color::FromHex(0x9B5DE5);  // collections
inline const engine::Color Sky = engine::Color::FromHex(0x4CC9F0);     // services
inline const engine::Color Mint = engine::Color::FromHex(0x7BE495);    // owned, on
inline const engine::Color Slate = engine::Color::FromHex(0x5A6390);   // off, disabled
inline const engine::Color Scrim{0.03f, 0.04f, 0.10f, 0.72f};          // behind pop-ups
}  // namespace pal

// --- type scale (canvas units; the canvas is 1080 x 1920) ---
namespace type {
inline constexpr float Hero = 150.0f;     // the title, a new best score
inline constexpr float Display = 110.0f;  // the score
inline constexpr float Heading = 68.0f;   // panel titles
inline constexpr float Button = 54.0f;    // button labels
inline constexpr float Body = 44.0f;
inline constexpr float Small = 34.0f;
inline constexpr float Tiny = 28.0f;
}  // namespace type

inline constexpr float kRadius = 44.0f;  // corner radius of panels and buttons
inline constexpr float kLip = 12.0f;     // depth of a button's lower edge

// --- pictures drawn by code (white unless said; tint with the image colour) ---
enum class Icon {
    Play,
    Restart,
    Home,
    Settings,
    Star,
    Trophy,
    Medal,
    Share,
    SoundOn,
    SoundOff,
    MusicOn,
    MusicOff,
    Gift,
    Video,
    Lock,
    Check,
    Close,
    Left,
    Right,
    Palette,
    Heart,
    Crown,
    Bird,  // the short-message social page
    Book,  // the friends' social page
    Mail,
    Grid,
    Camera,
    Pause,
};
// An icon `size` pixels square, anti-aliased, white on transparent.
std::shared_ptr<engine::Texture> IconTexture(Icon icon, int size = 128);
// The same picture with every pixel sampled (IconTexture skips what lies wholly inside or
// outside the shape): what IconTexture must match pixel for pixel.
std::shared_ptr<engine::Texture> IconTextureSampledFully(Icon icon, int size);
// A rounded rectangle in white for Sliced images; its border equals the radius.
std::shared_ptr<engine::Sprite> RoundedSprite(float radius = kRadius);
// A gold coin with its rim, `size` pixels across (in colour).
std::shared_ptr<engine::Sprite> CoinSprite(int size = 96);
// A soft white glow (centre opaque, fading to the edge).
std::shared_ptr<engine::Sprite> GlowSprite(int size = 128);
// Vertical gradient, for full-screen backdrops.
std::shared_ptr<engine::Sprite> GradientSprite(engine::Color top, engine::Color bottom);

// --- building blocks ---
// A UI node on the UI layer with a RectTransform (defaults: centred, 100 x 100).
engine::GameObject* Node(engine::World& w, const std::string& name, engine::Transform* parent);
engine::RectTransform* RT(engine::GameObject* go);
// Fixed size at an anchor point of the parent (the pivot sits on the anchor).
engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 size,
                             engine::Vector2 position = {0, 0});

// A label filling its parent (or placed afterwards).
engine::Text* Label(engine::World& w, engine::Transform* parent, const std::string& name,
                    const std::string& text, float size, engine::Color color = pal::Ink,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = true);
// Gives a label a soft dark edge so it reads over any background.
void Shade(engine::Text* text, float strength = 0.45f);

// A rounded panel filling its parent; place it with RT() afterwards.
engine::Image* Panel(engine::World& w, engine::Transform* parent, const std::string& name,
                     engine::Color fill, float radius = kRadius);
// A full-screen scrim that also swallows taps meant for what lies beneath.
engine::Image* Scrim(engine::World& w, engine::Transform* parent,
                     const std::string& name = "Scrim");
engine::Image* IconImage(engine::World& w, engine::Transform* parent, Icon icon,
                         engine::Color tint = pal::Ink, float size = 72.0f,
                         const std::string& name = "Icon");

struct ButtonLook {
    std::string text;  // may be empty for an icon button
    engine::Color fill = pal::Teal;
    engine::Vector2 size{420, 150};
    bool hasIcon = false;
    Icon icon = Icon::Play;
    float textSize = type::Button;
    float iconSize = 0.0f;  // 0: from the button's height
    bool circle = false;    // round icon button
};

// A chunky button: a darker lip under a lighter face that sinks when pressed, a sheen, an
// optional icon before the label. Every click plays the button sound. The returned Button is
// on the root node; its face is the child "Face", the label the child "Label" of the face.
engine::Button* MakeButton(engine::World& w, engine::Transform* parent, const std::string& name,
                           const ButtonLook& look);
// The label of a button made by MakeButton (or null).
engine::Text* ButtonLabel(engine::Button* button);

// A rounded pill with a coin (or an icon) and a number; returns the number's label.
engine::Text* Counter(engine::World& w, engine::Transform* parent, const std::string& name,
                      engine::Vector2 size, bool coin, Icon icon = Icon::Star,
                      engine::Color iconTint = pal::Gold);

// --- animations ---
// A pop when the node appears ("Pop", entered at start and by Play).
engine::Animator* AddPop(engine::GameObject* go, float overshoot = 1.15f);
// Breathing scale forever.
engine::Animator* AddPulse(engine::GameObject* go, float period = 1.3f, float amount = 0.05f);
// A fade in at start ("FadeIn"); "FadeOut" can be played.
engine::Animator* AddFade(engine::GameObject* go, float duration = 0.25f);
// The states behind the triggers "activate" and "deactivate": an active button breathes and
// an inactive one rests. Setting a trigger every frame does not restart the state.
engine::Animator* AddActivation(engine::GameObject* go);
// The score's "NewScore" state: a quick bump each time it is played.
engine::Animator* AddNewScore(engine::GameObject* go);

// Moves a button's face down onto its lip while the button is held: the press is seen before
// the click lands.
class PressFeedback : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::RectTransform> face;
    float depth = kLip * 0.75f;
    void LateUpdate() override;

  private:
    float shown_ = 0.0f;
};

// Plays the button sound on every click of the button on the same object.
class ClickSound : public engine::Component {
  public:
    void Awake() override;
    void OnDestroy() override;
    void Play();

  private:
    engine::Ref<engine::Button> bound_;
};

}  // namespace beadline::kit
