/*
 * Paints a few textures pixel by pixel, then builds one scene in a World and leaves it to run by
 * itself. BuildDemoScene works from back to front: cameras, backdrop, sprites and lines, effects,
 * then the screen UI, wiring small components to the objects they drive. After that the
 * components' Update methods move things, mostly from the world's clock, while button clicks reach
 * a single TapCounter. Layers decide which camera draws what, and sorting orders decide what
 * covers what.
 */
#include "demo/Demo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "game/look/BuiltinArt.h"
#include "game/look/UiKit.h"
#include "play/ShooterLooks.h"

using namespace engine;

namespace beadline {

namespace art {

namespace {
// Clamps first, because the cubic is a smooth 0 to 1 step only inside that range. It starts and
// ends flat: 0.25 gives about 0.156, 0.5 gives 0.5.
float Smooth01(float x) {
    x = Mathf::Clamp01(x);
    return x * x * (3 - 2 * x);
}
}  // namespace

// Tests sample points of each pixel against a ten-cornered outline. The share of samples inside
// becomes alpha, and the share of those that also lie in the inner face blends rim into fill.
std::shared_ptr<Texture> Star(int size, Color fill, Color rim) {
    auto t = Texture::Create(size, size);
    std::vector<Vector2> poly;
    for (int i = 0; i < 10; ++i) {
        // Corners are 36 degrees apart, starting straight up, so even ones are tips and odd ones
        // are notches. At size 192 the tips lie 92.16 pixels from the centre and the notches
        // 40.32.
        float a = Mathf::PI * 0.5f + i * Mathf::PI / 5.0f;
        float rr = (i % 2 == 0 ? 0.48f : 0.21f) * size;
        poly.push_back({size * 0.5f + std::cos(a) * rr, size * 0.5f + std::sin(a) * rr});
    }
    // Even-odd test: each edge crossed to the right of the point flips the answer. j trails i and
    // starts at the last corner, so the closing edge is tested too. The y comparison runs before
    // the division, so a level edge never divides by zero.
    auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const Vector2& a = poly[i];
            const Vector2& b = poly[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
    // Four by four samples a pixel give a smooth edge.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0, core = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // The outline is built with y pointing up, so y is flipped here and the tip
                    // lands in the low rows. For pixel (0, 0) at size 192 the first sample is
                    // (0.125, 191.875).
                    float fx = x + (sx + 0.5f) / 4.0f, fy = size - (y + (sy + 0.5f) / 4.0f);
                    if (!inside(fx, fy)) continue;
                    ++hits;
                    // Shrink toward the centre to find the inner face.
                    float cx = size * 0.5f + (fx - size * 0.5f) * 1.12f;
                    float cy = size * 0.5f + (fy - size * 0.5f) * 1.12f;
                    // The point tested here lies 12% farther from the centre than the sample, so
                    // core counts samples within a star 1/1.12, about 0.89, of the full size. The
                    // rest form the rim.
                    if (inside(cx, cy)) ++core;
                }
            // Pixels wholly outside are left as Texture::Create made them.
            if (!hits) continue;
            float k = hits > 0 ? static_cast<float>(core) / hits : 0.0f;
            Color c = Color::Lerp(rim, fill, k);
            float gy = static_cast<float>(y) / size;
            // Darkens toward the high rows. On the last row the blend nears 0.6, which leaves red
            // and blue at about 88% and green at 85%.
            c = Color::Lerp(c, c * Color(0.8f, 0.75f, 0.8f, 1.0f), gy * 0.6f);
            // Sixteen samples inside is opaque; four gives 0.25. It is set last because the
            // tinting above works on all of c.
            c.a = hits / 16.0f;
            t->SetPixel(x, y, c);
        }
    return t;
}

// Each row has one colour, so a narrow texture is enough and can be stretched sideways. Height
// must be at least 2, since the row is divided by height - 1.
std::shared_ptr<Texture> Gradient(int width, int height, Color top, Color bottom) {
    auto t = Texture::Create(width, height);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly bottom: with 256 rows, row 255 gives
        // 1.
        float f = Smooth01(static_cast<float>(y) / (height - 1));
        Color c = Color::Lerp(top, bottom, f);
        for (int x = 0; x < width; ++x)
            t->SetPixel(x, y, c);
    }
    return t;
}

namespace {

// Paints in white with the shape in alpha, so the Image that shows it can tint it to any colour.
std::shared_ptr<Texture> Ring(int size, float thickness) {
    auto t = Texture::Create(size, size);
    // The radius stops one pixel short of the border to leave room for the soft edge. A size of
    // 160 with thickness 16 gives a band from 63 to 79 pixels around the centre at 80.
    float c = size * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c));
            // A one-pixel ramp centred on the radius: with r = 79, a distance of 78.5 gives 1, 79
            // gives 0.5 and 79.5 gives 0. The inner edge uses the same ramp reversed, and the
            // smaller of the two keeps just the band.
            float outer = Mathf::Clamp01(r - d + 0.5f);
            float inner = Mathf::Clamp01(d - (r - thickness) + 0.5f);
            float a = std::fmin(outer, inner);
            if (a > 0) t->SetPixel(x, y, Color(1, 1, 1, a));
        }
    return t;
}

// Repaints a rounded rectangle in place, using its alpha as the mask. The layers go on in order:
// gradient, sheen, frame, emblem, so the emblem covers the others.
std::shared_ptr<Texture> Card(int w, int h) {
    auto t = BuiltinArt::RoundedRect(w, h, 22.0f);
    Color top = Color::FromHex(0x6D5DFC), bottom = Color::FromHex(0x2EC4B6);
    auto ball = BuiltinArt::GlossyBall(Color::FromHex(0xFFD166));
    const int bs = ball->width();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color base = t->GetPixel(x, y);
            if (base.a <= 0.0f) continue;
            float f = static_cast<float>(y) / h;
            Color c = Color::Lerp(top, bottom, f);
            // Diagonal sheen and a thin inner frame.
            float sheen =
                std::fmax(0.0f, 1.0f - std::fabs((x - y * 0.6f) - w * 0.2f) / (w * 0.18f));
            // The sheen peaks where x - 0.6y is 0.2w and fades out 0.18w to either side. On a card
            // 220 wide, that is x = 44 on row 0 and x = 104 on row 100, fading over about 40
            // pixels. The sum can pass 1, hence the clamps at the write.
            c = c + Color(0.12f, 0.12f, 0.14f, 0) * sheen;
            // Inside the 12-pixel inset but not inside the 16-pixel one, which leaves a line four
            // pixels wide: columns 13 to 16 on the left.
            bool frame = (x > 12 && x < w - 12 && y > 12 && y < h - 12) &&
                         !(x > 16 && x < w - 16 && y > 16 && y < h - 16);
            if (frame) c = Color::Lerp(c, Color::white(), 0.55f);
            // The emblem: a gold ball in the middle.
            int bx = x - (w - bs) / 2, by = y - (h - bs) / 2;
            // Where the card is larger than the ball, bx and by go negative or past bs, so this
            // depends on GetPixel accepting such positions and giving alpha 0 there.
            Color e = ball->GetPixel(bx, by);
            c = Color::Lerp(c, e, e.a);
            // Restores the mask's alpha after the blends, so the rounded corners keep their soft
            // edge.
            c.a = base.a;
            t->SetPixel(x, y,
                        Color(Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), c.a));
        }
    return t;
}

}  // namespace
}  // namespace art

namespace {

// The game's palette, under the names the showcase uses.
const Color& kCoral = kit::pal::Coral;
// A reference, not a copy, so the showcase follows any change to the palette.
const Color& kTeal = kit::pal::Teal;
const Color& kGold = kit::pal::Gold;
const Color& kViolet = kit::pal::Violet;
const Color& kSky = kit::pal::Sky;
const Color& kMint = kit::pal::Mint;

// --- small behaviours of the demo ---

struct Spinner : Component {
    float degreesPerSecond = 90.0f;
    // Scaled by the frame's time, so the speed does not depend on the frame rate: 90 degrees a
    // second is a full turn in four seconds.
    void Update() override { transform->Rotate({0, 0, -degreesPerSecond * time().deltaTime()}); }
};

// Sets the angle from the clock instead of adding to it, so rounding never builds up. A swing
// takes about 5.7 seconds, and an amplitude below 90 keeps the card from turning edge-on.
struct CardTurner : Component {
    float amplitude = 55.0f;
    float speed = 1.1f;
    void Update() override {
        float a = amplitude * std::sin(static_cast<float>(time().now()) * speed);
        transform->SetLocalEulerAngles({0, a, 0});
    }
};

struct BurstLoop : Component {
    float interval = 1.2f;
    // Zero makes the first Update burst at once.
    double next = 0.0;
    void Update() override {
        // The small slack lets a frame count as due when rounding has put the clock a hair short
        // of next.
        if (time().now() + 1e-9 < next) return;
        // Adds to the due time and not to the current time, so a late frame does not push back
        // later bursts. If next is far behind, there is one burst a frame until it catches up.
        next += interval;
        if (auto* ps = GetComponent<ParticleSystem>()) ps->Emit(48);
    }
};

// Balls that roll along the line strip.
struct TrackRider : Component {
    Ref<LineRenderer> track;
    float offset = 0.0f;
    float speed = 0.08f;
    void Update() override {
        // A segment needs two points; with fewer there is nothing to interpolate.
        if (!track || track->positionCount() < 2) return;
        // Wraps to the start after a full trip, which takes 12.5 seconds at speed 0.08.
        float f = std::fmod(offset + static_cast<float>(time().now()) * speed, 1.0f);
        // Turns the fraction into a point index with a remainder. With 160 points, 0.5 gives 79.5,
        // halfway between points 79 and 80. The min below guards the end, where rounding could
        // make i the last index.
        float idx = f * (track->positionCount() - 1);
        int i = static_cast<int>(idx);
        Vector3 a = track->GetPosition(i),
                b = track->GetPosition(std::min(i + 1, track->positionCount() - 1));
        // The small step in z brings the ball nearer the main camera than the line.
        transform->SetPosition(Vector3::Lerp(a, b, idx - i) + Vector3{0, 0, -0.1f});
    }
};

// Fills the header's ring over time.
struct RingFill : Component {
    Ref<Image> ring;
    Ref<Text> label;
    float period = 4.0f;
    void Update() override {
        // The ring is required, but the label is optional.
        if (!ring) return;
        // At three seconds of a four-second period this is 0.75 and the label reads 75%. The
        // percentage is cut, not rounded, so it runs from 0 to 99 and starts over.
        float f = std::fmod(static_cast<float>(time().now()) / period, 1.0f);
        ring->fillAmount = f;
        if (label) label->text = std::to_string(static_cast<int>(f * 100.0f)) + "%";
    }
};

// Counts taps on the demo's buttons and pops the counter.
struct TapCounter : Component {
    Ref<Text> label;
    Ref<Animator> pop;
    int taps = 0;
    // The count goes up even if the label or the animator is not set; those are just its display.
    void OnTap() {
        ++taps;
        if (label) label->text = "TAPS  " + std::to_string(taps);
        // The name must match the state that BuildDemoScene adds to this animator.
        if (pop) pop->Play("Pop");
    }
};

// A press on the play field (not on the UI) bursts sparks where it lands.
struct TapSparks : Component {
    Ref<ParticleSystem> sparks;
    void Update() override {
        Input* in = world().GetSystem<Input>();
        UIEventSystem* ui = world().GetSystem<UIEventSystem>();
        Camera* cam = Camera::main(world());
        // The UI system is left out of this test because the sparks work without one.
        if (!in || !cam || !sparks || !in->pointerPressed()) return;
        // A press on something interactable belongs to the UI, so it makes no sparks.
        if (ui && ui->pointerOverInteractable()) return;
        Vector2 p = in->pointerPosition();
        // Depth 10 is the distance from the camera at z = -10 to the play field at z = 0.
        Vector3 w = cam->ScreenToWorldPoint({p.x, p.y, 10.0f});
        // The emitter moves before Emit, so the burst starts at the press and not at the last one.
        sparks->transform->SetPosition({w.x, w.y, 0});
        sparks->Emit(36);
    }
};

}  // namespace

// Adds a complete set of objects at each call, so it is meant to run once for a world. Raw
// pointers are kept just long enough to wire components together.
void BuildDemoScene(World& w) {
    // --- world: cameras ---
    GameObject* camGo = w.CreateGameObject("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform->SetPosition({0, 0, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 9.6f;
    cam->backgroundColor = Color::FromHex(0x141A33);
    constexpr int kCardLayer = 8;
    // Leaves out the card's layer, or the card would be drawn flat here as well as in perspective.
    // The UI layer is left out too.
    cam->cullingMask = Layers::AllMask & ~Layers::Mask(kCardLayer) & ~Layers::Mask(Layers::UI);

    // A perspective camera framed like the main one at z = 0 draws the turning card on top.
    GameObject* persGo = w.CreateGameObject("Card Camera");
    persGo->transform->SetPosition({0, 0, -10});
    Camera* pers = persGo->AddComponent<Camera>();
    pers->orthographic = false;
    // Half the view's height over the distance gives half the angle: atan(0.96) is about 43.8
    // degrees, so the field of view is about 87.7. Change this together with orthographicSize or
    // the camera's distance.
    pers->fieldOfView = 2.0f * std::atan(9.6f / 10.0f) * Mathf::Rad2Deg;
    // Clearing would wipe out the main camera's picture beneath the card.
    pers->clearFlags = CameraClearFlags::Nothing;
    pers->cullingMask = Layers::Mask(kCardLayer);
    pers->depth = 1.0f;

    // --- world: backdrop ---
    auto grad = art::Gradient(8, 256, Color::FromHex(0x23305E), Color::FromHex(0x0C1020));
    GameObject* bg = w.CreateGameObject("Backdrop");
    bg->transform->SetPosition({0, 0, 20});
    bg->transform->SetLocalScale({60, 1, 1});
    auto* bgr = bg->AddComponent<SpriteRenderer>();
    // At this scale 256 pixels span 19.6 units, a little more than the 19.2 the main camera shows,
    // so no edge appears. The x scale of 60 widens the 8-pixel strip to about 37 units.
    bgr->sprite = Sprite::Create(grad, 256.0f / 19.6f);
    bgr->sortingOrder = -100;

    // One soft dot serves all three glows; scale and colour make them differ.
    auto glow = ParticleSystem::SoftDot();
    struct GlowSpec {
        Vector3 p;
        float size;
        Color c;
    };
    for (const GlowSpec& g : {GlowSpec{{-3.5f, 6.0f, 15}, 9.0f, kViolet.WithAlpha(0.16f)},
                              GlowSpec{{4.0f, 1.0f, 15}, 8.0f, kTeal.WithAlpha(0.12f)},
                              GlowSpec{{-1.0f, -5.0f, 15}, 10.0f, kCoral.WithAlpha(0.08f)}}) {
        GameObject* go = w.CreateGameObject("Glow");
        go->transform->SetPosition(g.p);
        go->transform->SetLocalScale({g.size, g.size, 1});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Create(glow, 32.0f);
        r->color = g.c;
        r->sortingOrder = -90;
    }

    // --- world: a grid of sprites ---
    const Color palette[6] = {kCoral, kTeal, kGold, kViolet, kSky, kMint};
    // Made once and shared by the grid, the track's riders and the collection's icons.
    std::shared_ptr<Sprite> balls[6];
    for (int i = 0; i < 6; ++i)
        balls[i] = Sprite::Create(BuiltinArt::GlossyBall(palette[i]), BuiltinArt::kBallSize / 1.1f);
    GameObject* grid = w.CreateGameObject("Sprite Grid");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) {
            GameObject* b = w.CreateGameObject("Ball", grid->transform);
            // Columns run from -3.75 to 3.75, centred on the screen, with the rows at 6.35 and
            // 5.05.
            b->transform->SetLocalPosition({-3.75f + col * 1.5f, 6.35f - row * 1.3f, 0});
            auto* r = b->AddComponent<SpriteRenderer>();
            // The second row is shifted by two colours, so no column shows the same ball twice.
            r->sprite = balls[(col + row * 2) % 6];
        }

    // --- world: the track, a line strip with balls rolling on it ---
    GameObject* trackGo = w.CreateGameObject("Track");
    // The shadow sits on the parent and the line on a child, so each has its own renderer. The
    // line's order of 1 and the riders' 2 stack them.
    auto* shadow = trackGo->AddComponent<LineRenderer>();
    auto* track =
        w.CreateGameObject("Track Line", trackGo->transform)->AddComponent<LineRenderer>();
    std::vector<Vector3> pts;
    for (int i = 0; i < 160; ++i) {
        // Dividing by 159 puts the last of the 160 points exactly at 4.9. Points are evenly spaced
        // in x, so riders keep a steady sideways speed and move faster along the slopes.
        float x = -4.9f + 9.8f * i / 159.0f;
        pts.push_back({x, 3.0f + 0.65f * std::sin(x * 1.25f + 0.6f), 0.5f});
    }
    track->SetPositions(pts);
    track->startWidth = track->endWidth = 0.3f;
    track->startColor = kTeal;
    track->endColor = kViolet;
    track->sortingOrder = 1;
    // The shadow is the same curve moved right, down and back, and drawn wider so it shows around
    // the line.
    std::vector<Vector3> shade = pts;
    for (Vector3& p : shade)
        p += Vector3{0.05f, -0.12f, 0.1f};
    shadow->SetPositions(shade);
    shadow->startWidth = shadow->endWidth = 0.42f;
    shadow->startColor = shadow->endColor = Color(0, 0, 0, 0.35f);
    for (int i = 0; i < 5; ++i) {
        GameObject* b = w.CreateGameObject("Rider");
        b->transform->SetLocalScale({0.55f, 0.55f, 1});
        auto* r = b->AddComponent<SpriteRenderer>();
        r->sprite = balls[(i * 2 + 1) % 6];
        r->sortingOrder = 2;
        auto* rider = b->AddComponent<TrackRider>();
        rider->track = track;
        // Spaces the riders 7% of the track apart, about 0.69 units in x.
        rider->offset = i * 0.07f;
    }

    // --- world: a spinning star and particle bursts ---
    GameObject* star = w.CreateGameObject("Star");
    star->transform->SetPosition({3.4f, 0.6f, 0});
    auto* sr = star->AddComponent<SpriteRenderer>();
    // 192 pixels at this scale make the star 1.7 units wide.
    sr->sprite = Sprite::Create(art::Star(192, kGold, Color::FromHex(0xF4A261)), 192.0f / 1.7f);
    star->AddComponent<Spinner>();

    // The game's bomb blast, set off again and again.
    ParticleSystem* ps = ShooterLooks::Explosion(w, 5);
    GameObject* burst = ps->gameObject;
    burst->transform->SetPosition({-3.4f, 0.6f, 0});
    // Must go on the object that holds the particle system, since BurstLoop looks for it with
    // GetComponent.
    burst->AddComponent<BurstLoop>();

    GameObject* sparksGo = w.CreateGameObject("Tap Sparks");
    auto* sparks = sparksGo->AddComponent<ParticleSystem>();
    // No burst of its own; the sparks come from TapSparks calling Emit.
    sparks->burstCount = 0;
    sparks->startColor = kSky;
    sparks->endColor = kViolet.WithAlpha(0.0f);
    sparks->startSize = 0.3f;
    sparks->drag = 2.0f;
    sparks->sortingOrder = 6;
    w.CreateGameObject("Tap Input")->AddComponent<TapSparks>()->sparks = sparks;

    // --- world: a card turning about its vertical axis, in perspective ---
    GameObject* card = w.CreateGameObject("Card");
    card->SetLayer(kCardLayer);
    card->transform->SetPosition({0, 0.6f, 0});
    auto* cr = card->AddComponent<SpriteRenderer>();
    // 220 by 300 pixels at 100 a unit make a card of 2.2 by 3 units.
    cr->sprite = Sprite::Create(art::Card(220, 300), 100.0f);
    card->AddComponent<CardTurner>();

    // --- world: a floating score on a world-space canvas ---
    GameObject* score = w.CreateGameObject("Floating Score");
    score->transform->SetPosition({1.6f, 4.3f, 0});
    // Brings canvas units down to world size: the 300 by 120 rectangle covers 3 by 1.2 units.
    score->transform->SetLocalScale({0.01f, 0.01f, 1});
    auto* wc = score->AddComponent<Canvas>();
    wc->renderMode = Canvas::RenderMode::WorldSpace;
    wc->sortingOrder = 10;
    auto* wrt = score->AddComponent<RectTransform>();
    wrt->sizeDelta = {300, 120};
    Text* plus =
        kit::Label(w, score->transform, "Points", "+30", 76, kGold, TextAnchor::MiddleCenter, true);
    // The main camera's mask leaves out the UI layer, so the label has to be on another one to be
    // seen.
    plus->gameObject->SetLayer(Layers::Default);
    auto* po = plus->gameObject->AddComponent<Outline>();
    po->effectColor = Color(0.35f, 0.12f, 0.05f, 0.7f);
    po->effectDistance = {3, -3};
    auto* rise = score->AddComponent<Animator>();
    AnimState rs = AnimState::RiseAndFade("Rise", 1.6f, 0.9f);
    rs.loop = true;
    rise->AddState(rs);

    // --- screen UI ---
    GameObject* canvasGo = w.CreateGameObject("Canvas");
    canvasGo->SetLayer(Layers::UI);
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<RectTransform>();
    Transform* root = canvasGo->transform;

    // Header: title, subtitle, a ring that fills.
    GameObject* header =
        kit::Panel(w, root, "Header", Color(0.05f, 0.07f, 0.15f, 0.62f), 36.0f)->gameObject;
    kit::RT(header)->SetAnchors({0, 1}, {1, 1});
    kit::RT(header)->pivot = {0.5f, 1.0f};
    // The width is relative to the stretched anchors: 60 less than the canvas, so 30 on each side.
    // The height is a plain 210.
    kit::RT(header)->sizeDelta = {-60, 210};
    kit::RT(header)->anchoredPosition = {0, -30};
    Text* title = kit::Label(w, header->transform, "Title", "BEADLINE", 84, Color::white(),
                             TextAnchor::MiddleLeft, true);
    kit::RT(title->gameObject)->Stretch(56, 60, 300, 0);
    title->gameObject->AddComponent<Outline>()->effectColor = Color(0.02f, 0.03f, 0.1f, 0.6f);
    Text* sub = kit::Label(w, header->transform, "Subtitle", "engine showcase", 36, kTeal,
                           TextAnchor::MiddleLeft, false);
    kit::RT(sub->gameObject)->Stretch(60, 18, 300, 130);

    GameObject* ringBack = kit::Node(w, "Ring Track", header->transform);
    kit::RT(ringBack)->Place({1.0f, 0.5f}, {150, 150}, {-40, 0});
    // The faint track and the gold ring share one texture, and the gold one stretches over its
    // parent, so the two line up exactly.
    auto ringTex = art::Ring(160, 16.0f);
    Image* rb = ringBack->AddComponent<Image>();
    rb->sprite = Sprite::Create(ringTex);
    rb->color = Color(1, 1, 1, 0.12f);
    GameObject* ringGo = kit::Node(w, "Ring", ringBack->transform);
    kit::RT(ringGo)->Stretch();
    Image* ring = ringGo->AddComponent<Image>();
    ring->sprite = Sprite::Create(ringTex);
    // RingFill drives fillAmount, which has a visible effect just for a filled image.
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->color = kGold;
    Text* pct = kit::Label(w, ringBack->transform, "Percent", "0%", 36, Color::white(),
                           TextAnchor::MiddleCenter, true);
    auto* rf = header->AddComponent<RingFill>();
    rf->ring = ring;
    rf->label = pct;

    // Bottom panel: buttons, a counter and a scrolling grid.
    GameObject* panel =
        kit::Panel(w, root, "Panel", Color(0.05f, 0.07f, 0.15f, 0.82f), 36.0f)->gameObject;
    kit::RT(panel)->SetAnchors({0, 0}, {1, 0});
    kit::RT(panel)->pivot = {0.5f, 0.0f};
    kit::RT(panel)->sizeDelta = {-60, 860};
    kit::RT(panel)->anchoredPosition = {0, 30};

    // Created before the buttons because they subscribe to it. Its label and animator are set
    // further down, once they exist.
    auto* counter = panel->AddComponent<TapCounter>();
    // The game's own chunky buttons, placed by their centres along the panel's top.
    auto button = [&](const char* name, const char* text, Color fill, Vector2 at, Vector2 size) {
        kit::ButtonLook look;
        look.text = text;
        look.fill = fill;
        look.size = size;
        Button* b = kit::MakeButton(w, panel->transform, name, look);
        kit::RT(b->gameObject)->Place({0.0f, 1.0f}, size, at);
        // Set after Place so that it has the last word, making `at` the button's centre. PLAY at x
        // = 200 and 320 wide covers 40 to 360, and SHOP starts at 390, a gap of 30.
        kit::RT(b->gameObject)->pivot = {0.5f, 0.5f};
        return b;
    };
    Button* play = button("Play", "PLAY", kTeal, {200, -105}, {320, 130});
    Button* shop = button("Shop", "SHOP", kCoral, {540, -105}, {300, 130});
    Button* locked = button("Locked", "LOCKED", kit::pal::Slate, {855, -105}, {270, 130});
    // This button also gets no click handler, so it never reaches the counter.
    locked->interactable = false;
    auto* pulse = play->gameObject->AddComponent<Animator>();
    pulse->AddState(AnimState::Pulse("Idle", 1.4f, 0.05f));
    play->onClick.Subscribe(counter, &TapCounter::OnTap);
    shop->onClick.Subscribe(counter, &TapCounter::OnTap);

    Text* section = kit::Label(w, panel->transform, "Section", "COLLECTION", 36,
                               Color(0.72f, 0.77f, 0.95f, 1), TextAnchor::MiddleLeft, true);
    kit::RT(section->gameObject)->SetAnchors({0, 1}, {1, 1});
    kit::RT(section->gameObject)->pivot = {0.5f, 1.0f};
    kit::RT(section->gameObject)->sizeDelta = {-100, 60};
    kit::RT(section->gameObject)->anchoredPosition = {0, -195};
    Text* taps = kit::Label(w, panel->transform, "Taps", "TAPS  0", 36, kGold,
                            TextAnchor::MiddleRight, true);
    kit::RT(taps->gameObject)->Place({1.0f, 1.0f}, {300, 60}, {-50, -195});
    // The label's first text matches what OnTap writes for a count of zero, so the format must be
    // changed in both places.
    counter->label = taps;
    auto* popper = taps->gameObject->AddComponent<Animator>();
    popper->AddState(AnimState::Idle("Idle"));
    popper->AddState(AnimState::Pop("Pop", 0.3f, 1.25f));
    counter->pop = popper;

    GameObject* view =
        kit::Panel(w, panel->transform, "Scroll View", Color(0.0f, 0.0f, 0.02f, 0.35f), 36.0f)
            ->gameObject;
    // The 270 clears the buttons, which end 170 below the panel's top, and the heading row, which
    // ends at 255.
    kit::RT(view)->Stretch(36, 36, 36, 270);
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* viewport = kit::Node(w, "Viewport", view->transform);
    // The 34 keeps cells clear of the scrollbar, which takes up 26 at the edge: 14 wide and 12 in.
    kit::RT(viewport)->Stretch(8, 8, 34, 8);
    // Clips the cells that scroll out of the viewport.
    viewport->AddComponent<RectMask2D>();
    GameObject* content = kit::Node(w, "Content", viewport->transform);
    kit::RT(content)->SetAnchors({0, 1}, {1, 1});
    // Anchored and pivoted at the top, so the content grows downward and its first row starts in
    // view.
    kit::RT(content)->pivot = {0.5f, 1.0f};
    kit::RT(content)->sizeDelta = {0, 0};
    auto* gl = content->AddComponent<GridLayoutGroup>();
    gl->cellSize = {284, 236};
    gl->spacing = {22, 22};
    gl->paddingTop = gl->paddingBottom = gl->paddingLeft = gl->paddingRight = 18;
    gl->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    gl->constraintCount = 3;
    gl->centerHorizontally = true;
    // The grid sets the content's height, which is why it starts at 0. Twelve cells in three
    // columns make four rows: 4 * 236 + 3 * 22 + 2 * 18 = 1046, taller than the viewport, so it
    // scrolls.
    gl->fitContentHeight = true;
    scroll->content = kit::RT(content);
    scroll->viewport = kit::RT(viewport);

    const char* names[12] = {"Coral", "Lagoon", "Sun",   "Orchid", "Sky",   "Mint",
                             "Ember", "Tide",   "Amber", "Plum",   "Frost", "Fern"};
    const int prices[12] = {0, 120, 250, 400, 600, 900, 1200, 1500, 2000, 2500, 3200, 4000};
    for (int i = 0; i < 12; ++i) {
        // The fill goes by index but the OWNED text goes by a price of 0, so moving the free item
        // means changing both.
        const Color fill = i == 0 ? Color(0.2f, 0.36f, 0.42f, 1) : Color(0.13f, 0.16f, 0.3f, 1);
        GameObject* cell =
            kit::Panel(w, content->transform, std::string("Cell ") + names[i], fill, 36.0f)
                ->gameObject;
        Button* cb = cell->AddComponent<Button>();
        cb->onClick.Subscribe(counter, &TapCounter::OnTap);
        GameObject* icon = kit::Node(w, "Icon", cell->transform);
        kit::RT(icon)->Place({0.5f, 1.0f}, {112, 112}, {0, -22});
        Image* ii = icon->AddComponent<Image>();
        ii->sprite = balls[i % 6];
        // Lets a press on the icon reach the cell's button behind it.
        ii->raycastTarget = false;
        Text* nm = kit::Label(w, cell->transform, "Name", names[i], 34, Color::white(),
                              TextAnchor::MiddleCenter, true);
        kit::RT(nm->gameObject)->Stretch(0, 56, 0, 136);
        std::string price = prices[i] == 0 ? "OWNED" : "\u2605 " + std::to_string(prices[i]);
        Text* pr = kit::Label(w, cell->transform, "Price", price, 28,
                              prices[i] == 0 ? kMint : kGold, TextAnchor::MiddleCenter, false);
        kit::RT(pr->gameObject)->Stretch(0, 14, 0, 184);
    }

    GameObject* bar =
        kit::Panel(w, view->transform, "Scrollbar", Color(1, 1, 1, 0.08f), 31.0f)->gameObject;
    kit::RT(bar)->SetAnchors({1, 0}, {1, 1});
    kit::RT(bar)->pivot = {1.0f, 0.5f};
    kit::RT(bar)->sizeDelta = {14, -40};
    kit::RT(bar)->anchoredPosition = {-12, 0};
    auto* sb = bar->AddComponent<Scrollbar>();
    GameObject* handle = kit::Node(w, "Handle", bar->transform);
    Image* hdl = handle->AddComponent<Image>();
    hdl->sprite = kit::RoundedSprite(31.0f);
    // Slicing keeps the rounded ends in shape when the handle's length changes.
    hdl->type = Image::Type::Sliced;
    hdl->color = Color(1, 1, 1, 0.45f);
    sb->handleRect = kit::RT(handle);
    // Completes the chain: the scroll view knows its bar, and the bar knows the handle it moves.
    scroll->verticalScrollbar = sb;
}

}  // namespace beadline
