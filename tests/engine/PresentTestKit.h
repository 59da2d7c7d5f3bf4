#pragma once
// Shared scaffolding of the presentation tests: a headless frame to draw into, a world with
// only the screen size for layout and pointer routing, flat sprites, UI nodes, and pixel reads
// in the engine's screen space (origin at the bottom-left, y up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/AppLoop.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"

namespace beadline::test {

// The largest difference of any channel between two pictures of one size, in 8-bit steps.
inline int LargestDifference(const engine::Texture& a, const engine::Texture& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            for (int k = 0; k < 32; k += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> k) & 255) -
                                                 static_cast<int>((q >> k) & 255)));
        }
    return worst;
}

// A world drawn by the software renderer on an off-screen surface, with Input, Renderer and
// UIEventSystem attached the way the app attaches them.
struct HeadlessFrame {
    // Declared before the world: the world's drawables may still hold the device's textures
    // while they go, so the device must outlive them.
    std::unique_ptr<engine::AppLoop> loop;
    std::unique_ptr<engine::World> world;
    std::string error;

    explicit HeadlessFrame(int width = 270, int height = 480) {
        engine::AppLoop::Options options;
        options.headless = true;
        options.window.width = width;
        options.window.height = height;
        std::string notice;
        loop = engine::AppLoop::Create(options, notice, error);
        world = std::make_unique<engine::World>(engine::ClockMode::Virtual, 1);
        world->time().SetTargetFrameRate(30);
        if (loop) loop->Attach(*world);
    }
    ~HeadlessFrame() { world.reset(); }

    bool ok() const { return loop != nullptr; }
    engine::Renderer& renderer() { return *loop->renderer(); }
};

// A world without a drawing device: the Renderer keeps only the screen size, which is all
// the layout and the pointer routing need.
struct ScreenWorld {
    std::unique_ptr<engine::World> world;
    engine::Input* input = nullptr;
    engine::Renderer* renderer = nullptr;
    engine::UIEventSystem* ui = nullptr;

    explicit ScreenWorld(int width = 1080, int height = 1920) {
        world = std::make_unique<engine::World>(engine::ClockMode::Virtual, 1);
        world->time().SetTargetFrameRate(30);
        input = world->AddSystem<engine::Input>();
        renderer = world->AddSystem<engine::Renderer>(width, height);
        ui = world->AddSystem<engine::UIEventSystem>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            world->Step();
    }
};

// A texture of one colour, `pixels` wide, drawn one world unit wide.
inline std::shared_ptr<engine::Sprite> FlatSprite(engine::Color c, int pixels = 16) {
    auto tex = engine::Texture::Create(pixels, pixels);
    tex->Fill(c);
    tex->MarkDirty();
    return engine::Sprite::Create(tex, static_cast<float>(pixels));
}

// A square sprite of `size` world units centred at `position`.
inline engine::SpriteRenderer* AddFlatSprite(engine::World& world, const std::string& name,
                                             engine::Color c, engine::Vector3 position,
                                             float size) {
    engine::GameObject* go = world.CreateGameObject(name);
    go->transform->SetPosition(position);
    go->transform->SetLocalScale({size, size, 1.0f});
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->sprite = FlatSprite(c);
    return sr;
}

// A camera at `position` looking along +z.
inline engine::Camera* AddCamera(engine::World& world, bool orthographic,
                                 engine::Vector3 position = {0, 0, -10}) {
    engine::GameObject* go = world.CreateGameObject("Camera");
    go->transform->SetPosition(position);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->orthographic = orthographic;
    cam->backgroundColor = engine::Color::black();
    return cam;
}

inline engine::Canvas* AddScreenCanvas(engine::World& world) {
    engine::GameObject* go = world.CreateGameObject("Canvas");
    auto* canvas = go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::RectTransform>();
    return canvas;
}

inline engine::RectTransform* AddNode(engine::World& world, const std::string& name,
                                      engine::Transform* parent) {
    return world.CreateGameObject(name, parent)->AddComponent<engine::RectTransform>();
}

// The pixel at a screen point of a picture read back from the device (rows top to bottom).
inline engine::Color ScreenPixel(const engine::Texture& picture, int x, int y) {
    return picture.GetPixel(x, picture.height() - 1 - y);
}

// Channels within `tolerance` of each other, printed as 8-bit values on failure.
inline ::testing::AssertionResult NearColor(engine::Color actual, engine::Color expected,
                                            float tolerance = 0.04f) {
    bool near = std::fabs(actual.r - expected.r) <= tolerance &&
                std::fabs(actual.g - expected.g) <= tolerance &&
                std::fabs(actual.b - expected.b) <= tolerance &&
                std::fabs(actual.a - expected.a) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rgba(" << int(actual.R8()) << ", " << int(actual.G8()) << ", " << int(actual.B8())
           << ", " << int(actual.A8()) << ") instead of rgba(" << int(expected.R8()) << ", "
           << int(expected.G8()) << ", " << int(expected.B8()) << ", " << int(expected.A8()) << ")";
}

}  // namespace beadline::test
