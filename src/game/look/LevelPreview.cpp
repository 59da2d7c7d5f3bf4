/*
 * Builds a throwaway scene from a level's data, frames it with an orthographic camera and renders
 * it into a texture. BuildLevelThumbnail does this work for every route: an immediate picture, one
 * drawn when first read, and a PNG on disk. The scene lives in a local world, so only the texture
 * outlasts the call. A path that cannot be built is the failure the routes have in common. The
 * when-read route copies its inputs and puts back the device and id state it disturbs, because it
 * may run long after the request.
 */
#include "game/look/LevelPreview.h"

#include <cmath>
#include <optional>

#include "engine/app/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/look/BuiltinArt.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "play/PlayFieldFit.h"

namespace beadline {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Guides draw above the track and the balls' plane, in this order.
constexpr int kGuideOrder = 10;
constexpr int kShooterOrder = 11;

engine::LineRenderer* Strip(engine::World& world, const std::string& name, Color color, float width,
                            std::vector<Vector3> points, bool loop, int order) {
    GameObject* go = world.CreateGameObject(name);
    auto* line = go->AddComponent<engine::LineRenderer>();
    // Points are given in world space, so the new object's own transform does not shift them.
    line->useWorldSpace = true;
    line->startColor = line->endColor = color;
    line->startWidth = line->endWidth = width;
    line->loop = loop;
    line->sortingOrder = order;
    line->SetPositions(points);
    return line;
}

// Points run counter-clockwise in the XY plane and the first is not repeated at the end, so the
// strip must be drawn with loop on to close the ring.
std::vector<Vector3> Circle(Vector3 centre, float radius) {
    std::vector<Vector3> pts;
    // Small rings need fewer corners: a handle of radius 0.1 gets 12 points, 30 degrees apart,
    // while a control point of radius 0.5 gets 32.
    const int n = radius < 0.2f ? 12 : 32;
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(centre + Vector3{std::cos(a) * radius, std::sin(a) * radius, 0});
    }
    return pts;
}

}  // namespace

namespace {

// Builds the level's picture scene and, with `draw`, draws it into `picture`. False when the
// path cannot be built.
bool BuildLevelThumbnail(engine::RenderDevice& device, const LevelDef& level,
                         const LevelPictureOptions& options, bool draw,
                         std::shared_ptr<engine::Texture>* picture) {
    // LevelThumbnailWhenRead applies the same minimum of 8; keep the two alike, or the size a
    // deferred texture announces will differ from the picture it receives.
    const int w = options.width < 8 ? 8 : options.width;
    const int h = options.height < 8 ? 8 : options.height;
    engine::World world(engine::ClockMode::Virtual, 1);
    auto* renderer = world.AddSystem<engine::Renderer>(&device);

    GameObject* root = LevelData::Build(world, level, 0, false);
    // The path is built at once because its points are needed below to frame the camera. Failing
    // here leaves `picture` untouched.
    EditorPathScript* path = LevelData::BuildPathNow(root);
    if (!path || path->pathPoints.empty()) return false;

    // The play field with its background, sized to the plane.
    GameObject* plane = path->plane.get();
    if (auto* sr = plane ? plane->GetComponent<engine::SpriteRenderer>() : nullptr) {
        // The texture keeps the plane's proportions. A plane 9 wide and 16 high gives 180 x 320
        // pixels; at 180 / 9 = 20 pixels per unit the sprite then covers exactly 9 x 16 units.
        const int texW = 180,
                  texH = static_cast<int>(180.0f * level.planeHeight / level.planeWidth);
        std::shared_ptr<engine::Texture> tex;
        if (options.background)
            tex = BuiltinArt::Background(options.background->style, options.background->top,
                                         options.background->bottom, texW, texH);
        else
            tex =
                BuiltinArt::Background(BuiltinArt::BackgroundStyle::Dots, Color::FromHex(0x2B3A67),
                                       Color::FromHex(0x141B33), texW, texH);
        sr->sprite = engine::Sprite::Create(tex, static_cast<float>(texW) / level.planeWidth);
    }

    const Color guide = level.colorLineRender;
    if (options.guides) {
        const engine::Transform* p = path->transform;
        for (int i = 0; i < p->childCount(); ++i) {
            const engine::Transform* cp = p->GetChild(i);
            const Vector3 at = cp->position();
            // Each control point after the first is joined to the one before it, so n points give
            // n - 1 straight guides.
            if (i > 0)
                Strip(world, "guide", guide.WithAlpha(0.5f), 0.04f,
                      {p->GetChild(i - 1)->position(), at}, false, kGuideOrder);
            Strip(world, "guide", guide, 0.06f, Circle(at, 0.5f), true, kGuideOrder);
            // Only the first two children of a control point are drawn as its handles.
            for (int k = 0; k < cp->childCount() && k < 2; ++k) {
                const Vector3 handle = cp->GetChild(k)->position();
                Strip(world, "guide", guide.WithAlpha(0.8f), 0.03f, {at, handle}, false,
                      kGuideOrder);
                Strip(world, "guide", guide, 0.03f, Circle(handle, 0.1f), true, kGuideOrder);
            }
        }
    }
    // This option brings in the shooter marker as well as the walls.
    if (options.walls) {
        const Vector3 origin = root->transform->position();
        for (const BoxDef& wall : level.walls) {
            // Half extents turn centre and size into corners: a 2 x 1 wall centred on (3, 0) spans
            // (2, -0.5) to (4, 0.5) from the root. Depth is ignored, and the outline lies at the
            // centre's z.
            const Vector3 c = origin + wall.center, e = wall.size * 0.5f;
            Strip(world, "wall", Color(0.85f, 0.85f, 0.9f, 0.9f), 0.08f,
                  {c + Vector3{-e.x, -e.y, 0}, c + Vector3{e.x, -e.y, 0}, c + Vector3{e.x, e.y, 0},
                   c + Vector3{-e.x, e.y, 0}},
                  true, kGuideOrder);
        }
        GameObject* shooter = world.CreateGameObject("shooter");
        shooter->transform->SetPosition(origin + level.shooter);
        auto* sr = shooter->AddComponent<engine::SpriteRenderer>();
        // 64 pixels at 64 per unit make the marker one world unit wide.
        sr->sprite = engine::Sprite::Create(BuiltinArt::Disc(64), 64.0f);
        sr->color = Color(1, 1, 1, 0.85f);
        sr->sortingOrder = kShooterOrder;
    }

    // The game's view of the whole play field (walls, track, shooter), fitted to the picture
    // whatever its shape, from in front of the play field; a picture has no HUD or banner.
    GameObject* camObject = world.CreateGameObject("Preview Camera");
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->orthographic = true;
    // The level stands at the origin here, so its own space is the world's.
    const engine::Rect box =
        PlayFieldFit::WithMargin(LevelData::PlayFieldBox(level, path->pathPoints));
    const PlayFieldFit fit = PlayFieldFit::Compute(box.width, box.height, static_cast<float>(w),
                                                   static_cast<float>(h), 0.0f, 0.0f);
    cam->orthographicSize = fit.orthographicSize;
    cam->backgroundColor = Color::FromHex(0x0B0F1A);
    // Without a plane object, the level's own plane position supplies the depth.
    const float planeZ = plane ? plane->transform->position().z : level.planePosition.z;
    // The camera centres on the fitted box and stands back towards lower z, at the distance a
    // default-constructed GameManager holds.
    camObject->transform->SetPosition(
        Vector3{box.center().x, box.center().y, planeZ - GameManager().distanceFromCamera});

    // A trial run ends here, before `picture` is touched, which is why DeferLevelThumbnail may
    // pass null for it.
    if (!draw) return true;
    cam->targetTexture = engine::RenderTexture::Create(w, h);
    renderer->RenderCamera(*cam);
    *picture = renderer->ReadPixels(cam->targetTexture);
    return true;
}

}  // namespace

// The result of the build can be ignored: on failure `picture` is still null, and that is what the
// caller gets.
std::shared_ptr<engine::Texture> RenderLevelThumbnail(engine::RenderDevice& device,
                                                      const LevelDef& level,
                                                      const LevelPictureOptions& options) {
    std::shared_ptr<engine::Texture> picture;
    BuildLevelThumbnail(device, level, options, true, &picture);
    return picture;
}

// The device is held by pointer, not copied, so it must still exist when the texture is first
// read.
std::shared_ptr<engine::Texture> LevelThumbnailWhenRead(engine::RenderDevice& device,
                                                        const LevelDef& level,
                                                        const LevelPictureOptions& options) {
    const int w = options.width < 8 ? 8 : options.width;
    const int h = options.height < 8 ? 8 : options.height;
    // Copies: the picture may be drawn after the caller's level data and scene have gone.
    std::optional<BackgroundDef> background;
    if (options.background) background = *options.background;
    return engine::Texture::Deferred(
        w, h, [device = &device, level, background, opts = options, w, h]() mutable {
            // The copied options still hold the caller's background pointer. It is redirected to
            // the closure's own copy here, at run time, since an address taken earlier would go
            // stale if the closure were copied or moved.
            opts.background = background ? &*background : nullptr;
            // The first read can fall in the middle of other drawing, so the target and clip in
            // force are saved here and restored after the render.
            const std::shared_ptr<engine::RenderTexture> target = device->target();
            const std::optional<engine::ScreenRect> clip = device->clip();
            const uint64_t nextId = engine::Object::NextInstanceId();
            std::shared_ptr<engine::Texture> made = RenderLevelThumbnail(*device, level, opts);
            // The preview's world is already gone, so its ids can be handed out again. Later
            // objects get the same ids whether or not this picture was drawn.
            engine::Object::ResetInstanceIds(nextId);
            device->SetTarget(target);
            device->SetClip(clip);
            // If the path fails at this point, the plain background stands in; with no background
            // given, the result stays null.
            if (!made && background)
                made = BuiltinArt::Background(background->style, background->top,
                                              background->bottom, w, h);
            return made;
        });
}

std::shared_ptr<engine::Texture> DeferLevelThumbnail(engine::RenderDevice& device,
                                                     const LevelDef& level,
                                                     const LevelPictureOptions& options) {
    // The scene is built once now just to test the path, and again when the picture is read. The
    // caller therefore learns of a bad path at once, as null.
    if (!BuildLevelThumbnail(device, level, options, false, nullptr)) return nullptr;
    return LevelThumbnailWhenRead(device, level, options);
}

bool WriteLevelPreview(const LevelDef& level, const std::string& pngPath,
                       const LevelPictureOptions& options, std::string& error) {
    auto window = engine::Window::OpenHeadless(options.width, options.height, error);
    if (!window) return false;
    // Declared after the window, so it is destroyed before the window whose renderer it uses.
    engine::RenderDevice device(window->renderer());
    std::shared_ptr<engine::Texture> picture = RenderLevelThumbnail(device, level, options);
    if (!picture) {
        error = level.file + ": path: the path cannot be built, so there is nothing to draw";
        return false;
    }
    if (!picture->SavePNG(pngPath)) {
        error = pngPath + ": the picture could not be written";
        return false;
    }
    return true;
}

}  // namespace beadline
