#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {
class World;
}

namespace beadline {

// The engine showcase (`beadline --demo`): a grid of sprites, a spinning sprite, a line strip,
// particle bursts, a card turning in perspective, a floating world-space score, and a screen
// UI with text, buttons, a radial fill and a scrolling grid. Everything it shows is drawn by
// code at start-up.
void BuildDemoScene(engine::World& world);
constexpr const char* kDemoSceneName = "Demo";

// Picture makers for generated art, kept public for tests and benchmarks.
namespace art {
// A five-pointed star, `size` pixels across.
std::shared_ptr<engine::Texture> Star(int size, engine::Color fill, engine::Color rim);
// A vertical gradient from `top` to `bottom`.
std::shared_ptr<engine::Texture> Gradient(int width, int height, engine::Color top,
                                          engine::Color bottom);
}  // namespace art

}  // namespace beadline
