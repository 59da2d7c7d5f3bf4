#pragma once
#include <memory>

#include "engine/scene/GameObject.h"

namespace engine {
struct Sprite;
}

namespace beadline {

// One entry of the level collection: the level template and its picture for the level grid.
struct LevelTest {
    engine::Ref<engine::GameObject> level;
    std::shared_ptr<engine::Sprite> levelImage;
};

}  // namespace beadline
