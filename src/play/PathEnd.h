#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Texture;
}

namespace beadline {

class BallController;
class PlayerController;

// The end of the track as a place: a hole drawn where the track goes through the play-field
// plane, and balls that fade into it as they sink behind the plane. The balls' own pictures
// are drawn over the plane's (their order is higher), so without this they would pile up in
// sight at the end of the path.
//
// It also warns of the loss: while the chain's front ball is within `dangerSpacings` ball
// spacings of the end of the path, the hole pulses red and the `danger` sound plays, at most
// once every `dangerSoundInterval` seconds of game time (a paused game stays quiet).
class PathEnd : public engine::Component {
  public:
    engine::Ref<PlayerController> player;
    engine::Ref<engine::GameObject> hole;
    // A red glow round the hole, shown while the chain is in danger (a child of the hole).
    engine::Ref<engine::GameObject> dangerGlow;
    // How deep behind the plane (world units along z) a ball has faded out completely.
    float fadeDepth = 0.4f;
    float dangerSpacings = 5.0f;
    float dangerSoundInterval = 1.6f;

    // The front chain ball's distance to the end of the path along it, in its spacings; a
    // large value without a chain.
    float FrontBallSpacings() const;
    bool inDanger() const { return inDanger_; }

    // The hole's picture: a dark well with a white lip (tinted with the track's colour when
    // placed), `size` pixels across.
    static std::shared_ptr<engine::Texture> HoleTexture(int size,
                                                        engine::Color rim = engine::Color::white());

    void LateUpdate() override;

  private:
    // Where the track goes through the plane.
    bool FindMouth(engine::Vector3& mouth) const;

    // The path's waypoints ready for measuring balls' distances to the end, or null without a
    // path to measure along.
    struct ToEnd {
        const std::vector<engine::Vector3>* points = nullptr;
        const engine::GameObject* path = nullptr;
        size_t lossAt = 0;
    };
    ToEnd MeasureToEnd() const;
    // The smaller of `best` and one ball's distance to the end in its spacings, the ball
    // standing at `at`; `best` for one that does not count (a shot, a bomb, one of another
    // path or one that has shrunk away).
    static float Nearer(const ToEnd& end, const std::vector<float>& toEnd,
                        const BallController& ball, engine::Vector3 at, float best);

    // `front` is FrontBallSpacings() now; it is only read while a run is played.
    void Warn(float front);
    // A run is being played and not yet lost: the only time the warning is given.
    bool Playing() const;

    const void* placedFor_ = nullptr;
    size_t placedPoints_ = 0;
    engine::Color rimColor_ = engine::Color::white();
    // Path length from each waypoint to the last one, for the path it was measured on.
    mutable std::vector<float> toEnd_;
    mutable const void* measuredFor_ = nullptr;
    mutable size_t measuredPoints_ = 0;
    bool inDanger_ = false;
    double lastWarning_ = -1.0e9;
};

}  // namespace beadline
