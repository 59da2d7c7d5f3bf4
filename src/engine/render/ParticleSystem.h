#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

namespace engine {

enum class ParticleShape {
    Box,     // start anywhere in a box of boxSize around the object; fly off in the x-y plane
    Sphere,  // start anywhere in a ball of `radius`; fly outward from its centre
};

// Cosmetic particles: each has a lifetime, a speed, a size and a colour that runs from
// startColor to endColor (fading to endColor's alpha) over its life; gravity pulls them
// along -y. Particles live in world space once emitted, so moving the emitter leaves them.
// Random draws come from the world's cosmetic generator, so effects never change a run.
class ParticleSystem : public RenderComponent {
  public:
    ParticleShape shape = ParticleShape::Sphere;
    Vector3 boxSize{1, 1, 0};
    float radius = 0.5f;

    float startLifetime = 1.0f;
    float lifetimeVariation = 0.25f;  // fraction: a lifetime is drawn in [1 - v, 1] x startLifetime
    float startSpeed = 3.0f;
    float speedVariation = 0.5f;  // fraction, as for the lifetime
    float startSize = 0.25f;      // world units
    float endSizeFactor = 0.2f;   // the size at the end of life, as a factor of the start
    Color startColor = Color::white();
    Color endColor = Color::white().WithAlpha(0.0f);
    float gravity = 0.0f;  // world units per second squared, downward
    float drag = 0.0f;     // fraction of speed lost per second

    float rateOverTime = 0.0f;  // particles per second while playing
    int burstCount = 20;        // emitted at once by Play()
    float duration = 1.0f;      // seconds of emission after Play() (rate only)
    bool looping = false;
    bool playOnAwake = false;
    int maxParticles = 1000;

    // One texture for every particle (a soft dot is used without one).
    std::shared_ptr<Material> material;

    void Play();
    void Stop(bool clear = false);
    void Emit(int count);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.25f;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void Start() override;
    void Update() override;
    void Draw(DrawContext& ctx) override;

    // A white disc with a soft edge, shared by every particle system without a texture.
    static std::shared_ptr<Texture> SoftDot();

  private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::vector<ScreenVertex> verts_;
    std::vector<int> indices_;
};

}  // namespace engine
