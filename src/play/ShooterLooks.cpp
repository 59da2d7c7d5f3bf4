/*
 * Builds in code the visuals that go with a shooter: aim line and marker, shot trail, floating
 * score text, particle effects, track end, next-ball preview and hint. Build turns the balls'
 * sorting order into one set of drawing orders and passes it to the builders, which create objects
 * in the world and store references to them on the player. Nothing here animates or positions the
 * pieces during play. Those not wanted at once are left disabled or inactive, for other code to
 * show through the player's references. The two particle effects can also be made on their own,
 * with no player.
 */
#include "play/ShooterLooks.h"

#include "engine/math/Color.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/PathEnd.h"
#include "play/PlayerController.h"
#include "play/ShotTrail.h"

using namespace engine;

namespace beadline {

namespace {

// Drawing orders around the balls': the aim and the trail just under the balls (so a ball
// covers the line's end and the tail's head), effects over them, the score text over all.
struct Orders {
    // Offsets from the balls' order; a higher number draws later, so on top. With balls at 10, the
    // next ball is at 8, trail and aim at 9, the hole at 11, effects at 15 and score text at 20.
    // Halos and the danger glow go one below their base order, here 7 or 8, so moving an offset
    // means checking for those too.
    int trail, aim, next, hole, effect, scoreText;
    explicit Orders(int ball)
        : trail(ball - 1),
          aim(ball - 1),
          next(ball - 2),
          hole(ball + 1),
          effect(ball + 5),
          scoreText(ball + 10) {}
};

// Shared palette. kAimFar tints the far end of the aim line, the marker's halo and the fading end
// of the shot trail, so changing it recolours all three.
const Color kAimColor = Color::FromHex(0xFFFFFF);
const Color kAimFar = Color::FromHex(0x9FD8FF);
const Color kGold = Color::FromHex(0xFFC93C);
const Color kFlame = Color::FromHex(0xE8373F);

// The line sits on the player's own object, so it is hidden by disabling the component;
// deactivating the object would switch off the PlayerController with it. World space keeps its
// points independent of how the shooter is turned.
void BuildAimLine(PlayerController& player, const Orders& order) {
    auto* line = player.gameObject->AddComponent<LineRenderer>();
    line->useWorldSpace = true;
    line->startWidth = 0.22f;
    line->endWidth = 0.08f;
    line->startColor = kAimColor.WithAlpha(0.9f);
    line->endColor = kAimFar.WithAlpha(0.25f);
    line->sortingOrder = order.aim;
    line->SetPositionCount(2);
    line->SetEnabled(false);
    player.line = line;
}

void BuildMarker(World& world, PlayerController& player, const Orders& order) {
    GameObject* marker = world.CreateGameObject("Aim Marker");
    // Set before the halo child exists, so the child gets its own SetLayer call below.
    marker->SetLayer(Layers::IgnoreRaycast);
    marker->transform->SetLocalScale({0.8f, 0.8f, 1.0f});
    // The loaded ball's own picture, see-through: where the shot will land.
    auto* ghost = marker->AddComponent<SpriteRenderer>();
    ghost->color = Color::white().WithAlpha(0.55f);
    ghost->sortingOrder = order.aim;
    GameObject* halo = world.CreateGameObject("Halo", marker->transform);
    halo->SetLayer(Layers::IgnoreRaycast);
    // Relative to the marker: 1.6 * 0.8 = 1.28 in world scale, so the glow shows round the ghost's
    // edge.
    halo->transform->SetLocalScale({1.6f, 1.6f, 1.0f});
    auto* glow = halo->AddComponent<SpriteRenderer>();
    glow->sprite = Sprite::Create(ParticleSystem::SoftDot(), 32.0f);
    glow->color = kAimFar.WithAlpha(0.35f);
    glow->sortingOrder = order.aim - 1;
    marker->SetActive(false);
    player.hitPoint = marker;
}

// Two layers on one object: loose sparks and a solid tapering strip. Both end at zero alpha, so
// they fade out instead of popping.
void BuildTrail(World& world, PlayerController& player, const Orders& order) {
    GameObject* trail = world.CreateGameObject("Shot Trail");
    trail->SetLayer(Layers::IgnoreRaycast);
    auto* sparks = trail->AddComponent<ParticleSystem>();
    sparks->shape = ParticleShape::Box;
    sparks->boxSize = {0.35f, 0.35f, 0.0f};
    sparks->looping = true;
    sparks->playOnAwake = true;
    // A steady stream with no burst: 60 per second living about 0.32 s keeps roughly 19 sparks
    // alive.
    sparks->rateOverTime = 60.0f;
    sparks->burstCount = 0;
    sparks->startLifetime = 0.32f;
    sparks->lifetimeVariation = 0.4f;
    sparks->startSpeed = 0.35f;
    sparks->speedVariation = 1.0f;
    sparks->startSize = 0.35f;
    sparks->endSizeFactor = 0.1f;
    sparks->startColor = Color::white().WithAlpha(0.6f);
    sparks->endColor = kAimFar.WithAlpha(0.0f);
    sparks->drag = 3.0f;
    sparks->sortingOrder = order.trail;
    auto* tail = trail->AddComponent<LineRenderer>();
    tail->useWorldSpace = true;
    tail->startWidth = 0.72f;
    tail->endWidth = 0.06f;
    tail->startColor = Color::white().WithAlpha(0.55f);
    tail->endColor = kAimFar.WithAlpha(0.0f);
    tail->sortingOrder = order.trail;
    // ShotTrail drives the strip through this pointer, so both components belong to the same
    // object and are hidden together.
    trail->AddComponent<ShotTrail>()->strip = tail;
    trail->SetActive(false);
    player.trail = trail;
}

// Made as a template to be copied for each score. The root carries a CanvasGroup, so one alpha
// fades both lines and their outlines together.
void BuildScoreText(World& world, PlayerController& player, const Orders& order) {
    GameObject* text = world.CreateTemplate("Score Text");
    // 100 canvas units make one world unit: the points read about one ball high, the combo
    // line below them a little smaller.
    text->transform->SetLocalScale({0.01f, 0.01f, 1.0f});
    auto* canvas = text->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    canvas->sortingOrder = order.scoreText;
    text->AddComponent<RectTransform>()->sizeDelta = {420.0f, 200.0f};
    text->AddComponent<CanvasGroup>();
    // Adds one outlined text line filling the canvas less the given top and bottom insets, and
    // returns the label so the caller can set its text.
    auto line = [&](const char* name, float fontSize, Color color, float top, float bottom) {
        GameObject* go = world.CreateGameObject(name, text->transform);
        go->AddComponent<RectTransform>()->Stretch(0.0f, top, 0.0f, bottom);
        auto* label = go->AddComponent<Text>();
        label->fontSize = fontSize;
        label->bold = true;
        label->color = color;
        label->alignment = TextAnchor::MiddleCenter;
        label->wrap = false;
        // A dark edge all round, so the text reads over any background and any ball.
        auto* edge = go->AddComponent<Outline>();
        edge->effectColor = Color(0.05f, 0.03f, 0.12f, 0.95f);
        edge->effectDistance = {4.0f, -4.0f};
        return label;
    };
    // The insets split the 200-unit height without overlap: points keep the upper 200 - 80 = 120
    // units, the combo line the lower 200 - 120 = 80. Change the canvas height and these must
    // change with it.
    line("Points", 104.0f, kGold, 0.0f, 80.0f)->text = "+0";
    line("Combo", 60.0f, Color::white(), 120.0f, 0.0f)->text = "";
    player.addScore = text;
}

// The next ball: its own look (set each frame from the pool's templates), smaller, under the
// chain's balls so it never hides one.
void BuildNextBall(World& world, PlayerController& player, const Orders& order) {
    GameObject* next = world.CreateGameObject("Next Ball");
    next->SetLayer(Layers::IgnoreRaycast);
    auto* sr = next->AddComponent<SpriteRenderer>();
    sr->sortingOrder = order.next;
    GameObject* ring = world.CreateGameObject("Halo", next->transform);
    ring->SetLayer(Layers::IgnoreRaycast);
    // Scales with the next ball, so the halo keeps its proportion whatever size the preview is
    // given.
    ring->transform->SetLocalScale({1.5f, 1.5f, 1.0f});
    auto* glow = ring->AddComponent<SpriteRenderer>();
    glow->sprite = Sprite::Create(ParticleSystem::SoftDot(), 32.0f);
    glow->color = Color::white().WithAlpha(0.28f);
    glow->sortingOrder = order.next - 1;
    next->SetActive(false);
    player.nextBallView = next;
}

// How to shoot, over the shooter, for a player who has never fired.
void BuildHint(World& world, PlayerController& player, const Orders& order) {
    GameObject* hint = world.CreateGameObject("Shot Hint");
    hint->SetLayer(Layers::IgnoreRaycast);
    hint->transform->SetLocalScale({0.01f, 0.01f, 1.0f});
    auto* canvas = hint->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    canvas->sortingOrder = order.scoreText;
    // At the 0.01 scale this is 9 by 1.3 world units. Wrapping is off, so longer wording would run
    // past the box instead of breaking into a second line.
    hint->AddComponent<RectTransform>()->sizeDelta = {900.0f, 130.0f};
    GameObject* go = world.CreateGameObject("Label", hint->transform);
    go->AddComponent<RectTransform>()->Stretch(0.0f, 0.0f, 0.0f, 0.0f);
    auto* label = go->AddComponent<Text>();
    label->fontSize = 84.0f;
    label->bold = true;
    label->color = kGold;
    label->alignment = TextAnchor::MiddleCenter;
    label->wrap = false;
    label->text = "hold, aim, release";
    auto* edge = go->AddComponent<Outline>();
    edge->effectColor = Color(0.05f, 0.03f, 0.12f, 0.95f);
    edge->effectDistance = {4.0f, -4.0f};
    hint->SetActive(false);
    player.hint = hint;
}

void BuildEffects(World& world, PlayerController& player, const Orders& order) {
    player.scoreEffect = ShooterLooks::ScoreSparkle(world, order.effect);
    player.explosionEffect = ShooterLooks::Explosion(world, order.effect);
}

// The end of the track: a hole over the balls, so they go into it; they fade as they sink.
void BuildPathEnd(World& world, PlayerController& player, const Orders& order) {
    GameObject* hole = world.CreateGameObject("Path End");
    auto* sr = hole->AddComponent<SpriteRenderer>();
    constexpr int kPixels = 128;
    // The second argument is pixels per world unit, so the hole is 128 / (128 / 2.2) = 2.2 units
    // wide; kPixels changes only its sharpness.
    sr->sprite = Sprite::Create(PathEnd::HoleTexture(kPixels), kPixels / 2.2f);
    sr->sortingOrder = order.hole;
    // Under the balls and the shooter's pieces: it lights the field round the hole without
    // veiling a ball.
    GameObject* glow = world.CreateGameObject("Danger Glow", hole->transform);
    glow->transform->SetLocalPosition({0.0f, 0.0f, 0.01f});
    glow->transform->SetLocalScale({5.0f, 5.0f, 1.0f});
    auto* gr = glow->AddComponent<SpriteRenderer>();
    gr->sprite = Sprite::Create(ParticleSystem::SoftDot(), 32.0f);
    gr->sortingOrder = order.next - 1;
    // Inactive in its own right as well as through its parent: showing the hole does not light the
    // glow, which needs its own activation.
    glow->SetActive(false);
    hole->SetActive(false);
    // PathEnd lives on the player's object and not on the hole, which starts inactive and would
    // keep a component on it from running.
    auto* end = player.gameObject->AddComponent<PathEnd>();
    end->player = &player;
    end->hole = hole;
    end->dangerGlow = glow;
}

}  // namespace

// Has a material of its own because its picture is changed during play; on a shared material that
// change would show in other users too. The white start colour leaves the picture untinted, and it
// fades towards gold.
ParticleSystem* ShooterLooks::ScoreSparkle(World& world, int sortingOrder) {
    GameObject* sparkleGo = world.CreateGameObject("Score Effect");
    auto* sparkle = sparkleGo->AddComponent<ParticleSystem>();
    sparkle->shape = ParticleShape::Box;
    sparkle->boxSize = {1.0f, 0.6f, 0.0f};
    sparkle->burstCount = 28;
    sparkle->startLifetime = 0.6f;
    sparkle->lifetimeVariation = 0.4f;
    sparkle->startSpeed = 2.4f;
    sparkle->speedVariation = 0.6f;
    sparkle->startSize = 0.42f;
    sparkle->endSizeFactor = 0.15f;
    sparkle->startColor = Color::white();
    sparkle->endColor = kGold.WithAlpha(0.0f);
    sparkle->gravity = 2.0f;
    sparkle->drag = 1.5f;
    // The balls give the material their own picture before each burst.
    sparkle->material = Material::Create();
    sparkle->sortingOrder = sortingOrder;
    return sparkle;
}

ParticleSystem* ShooterLooks::Explosion(World& world, int sortingOrder) {
    GameObject* blastGo = world.CreateGameObject("Explosion Effect");
    auto* blast = blastGo->AddComponent<ParticleSystem>();
    blast->shape = ParticleShape::Sphere;
    blast->radius = 1.0f;
    blast->burstCount = 110;
    blast->startLifetime = 0.8f;
    blast->lifetimeVariation = 0.5f;
    // Without drag, a particle at this base speed would cover 4.5 * 0.8 = 3.6 units in its base
    // lifetime; the drag below pulls the blast in tighter.
    blast->startSpeed = 4.5f;
    blast->speedVariation = 0.7f;
    blast->startSize = 0.55f;
    blast->endSizeFactor = 0.1f;
    blast->startColor = Color::FromHex(0xFFF1A8);
    blast->endColor = kFlame.WithAlpha(0.0f);
    blast->drag = 2.2f;
    blast->sortingOrder = sortingOrder;
    return blast;
}

// Meant to run once per player: a second call would create a new set of objects and overwrite the
// references, leaving the first set in the world. The builders don't read each other's results, so
// their order is free. PathEnd keeps a pointer to the player.
void ShooterLooks::Build(World& world, PlayerController& player, int ballOrder) {
    const Orders order(ballOrder);
    BuildAimLine(player, order);
    BuildMarker(world, player, order);
    BuildTrail(world, player, order);
    BuildScoreText(world, player, order);
    BuildEffects(world, player, order);
    BuildPathEnd(world, player, order);
    BuildNextBall(world, player, order);
    BuildHint(world, player, order);
}

}  // namespace beadline
