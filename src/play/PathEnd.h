#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Texture;
}

namespace beadline {

class PlayerController;

// The end of the track as a place: a hole drawn where the track goes through the play-field
// plane, and balls that fade into it as they sink behind the plane. The balls' own pictures
// are drawn over the plane's (their order is higher), so without this they would pile up in
// sight at the end of the path.
class PathEnd : public engine::Component {
  public:
    engine::Ref<PlayerController> player;
    engine::Ref<engine::GameObject> hole;
    // How deep behind the plane (world units along z) a ball has faded out completely.
    float fadeDepth = 0.4f;

    // The hole's picture: a dark well with a white lip (tinted with the track's colour when
    // placed), `size` pixels across.
    static std::shared_ptr<engine::Texture> HoleTexture(int size,
                                                        engine::Color rim = engine::Color::white());

    void LateUpdate() override;

  private:
    // Where the track goes through the plane.
    bool FindMouth(engine::Vector3& mouth) const;

    const void* placedFor_ = nullptr;
    size_t placedPoints_ = 0;
};

}  // namespace beadline
