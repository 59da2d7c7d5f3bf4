/*
 * Simulates short-lived particles and draws them as screen-aligned squares in one batch. Play and
 * Update both create particles through Emit, which stops at maxParticles. Update emits first, then
 * ages and moves the whole list, then removes the expired, so a particle it emits already moves in
 * that frame. Stopping ends emission only: unless cleared, live particles run out their lifetimes.
 * Draw rebuilds the vertex and index lists from the current particles, reusing their storage
 * between frames.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

std::shared_ptr<Texture> ParticleSystem::SoftDot() {
    // Immutable once made; sharing one across worlds is safe.
    static std::shared_ptr<Texture> dot = [] {
        constexpr int n = 32;
        auto t = Texture::Create(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque out to d = 0.65, transparent from d = 1, with a smoothstep between: d =
                // 0.825 gives a = 0.5 and an alpha of 0.25 * 2 = 0.5.
                float a = Mathf::Clamp01((1.0f - d) / 0.35f);
                t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
            }
        return t;
    }();
    return dot;
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Random& rnd = world().cosmeticRandom();
    Vector3 origin = transform->position();
    Quaternion rot = transform->rotation();
    Vector3 scale = transform->lossyScale();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vector3 offset, dir;
        if (shape == ParticleShape::Box) {
            offset = {rnd.Range(-0.5f, 0.5f) * boxSize.x, rnd.Range(-0.5f, 0.5f) * boxSize.y,
                      rnd.Range(-0.5f, 0.5f) * boxSize.z};
            float a = rnd.Range(0.0f, 2.0f * Mathf::PI);
            dir = {std::cos(a), std::sin(a), 0.0f};
        } else {
            // Rejection sampling gives a uniform point in the ball.
            Vector3 u;
            // About 52% of points in the cube fall inside the ball, so 16 misses in a row are very
            // rare; the last point is then kept.
            for (int tries = 0; tries < 16; ++tries) {
                u = {rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f)};
                if (u.sqrMagnitude() <= 1.0f) break;
            }
            offset = u * radius;
            dir = u.normalized();
            // A point at the very centre has no outward direction, so it flies up.
            if (dir == Vector3::zero()) dir = Vector3::up();
        }
        // Scale applies before rotation, along the emitter's own axes. It stretches the spawn area
        // only; the velocity below is rotated but not scaled.
        p.position = origin + rot * Vector3::Scale(offset, scale);
        float speed = startSpeed * (1.0f - speedVariation * rnd.value());
        p.velocity = rot * dir * speed;
        // The floor keeps the lifetime above zero, because Draw divides the age by it.
        p.lifetime = std::fmax(0.01f, startLifetime * (1.0f - lifetimeVariation * rnd.value()));
        p.size = startSize;
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() {
    float dt = time().deltaTime();
    if (playing_) {
        playTime_ += dt;
        if (rateOverTime > 0.0f) {
            // Carries the fraction of a particle over to later frames: at 20 per second and dt =
            // 0.016 the debt grows by 0.32, so the fourth frame reaches 1.28, emits one and keeps
            // 0.28. The whole part is taken off before Emit, so particles refused by the cap are
            // not owed later.
            emitDebt_ += rateOverTime * dt;
            int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
        }
        if (playTime_ >= duration) {
            if (looping) {
                playTime_ = 0.0f;
                if (burstCount > 0) Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    // Clamped so that strong drag or a long frame stops a particle instead of reversing it: drag 3
    // with dt 0.5 would give -0.5.
    float keep = std::fmax(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

void ParticleSystem::Draw(DrawContext& ctx) {
    if (particles_.empty()) return;
    std::shared_ptr<Texture> tex =
        material && material->mainTexture ? material->mainTexture : SoftDot();
    Color tint = material ? material->color : Color::white();
    verts_.clear();
    indices_.clear();
    for (const Particle& p : particles_) {
        if (!ctx.InFront(p.position)) continue;
        float t = Mathf::Clamp01(p.age / p.lifetime);
        Color c = Color::Lerp(startColor, endColor, t) * tint;
        if (c.a <= 0.0f) continue;
        Vector3 s = ctx.Project(p.position);
        float ppu = ctx.camera ? ctx.camera->PixelsPerUnitAt(s.z) : 1.0f;
        float half = 0.5f * p.size * Mathf::LerpUnclamped(1.0f, endSizeFactor, t) * ppu;
        // Skips squares less than half a pixel wide.
        if (half < 0.25f) continue;
        int base = static_cast<int>(verts_.size());
        // Corners run counter-clockwise from the bottom-left; v is 1 at the bottom because v = 0
        // is the texture's top row.
        verts_.push_back({{s.x - half, s.y - half}, c, {0, 1}});
        verts_.push_back({{s.x + half, s.y - half}, c, {1, 1}});
        verts_.push_back({{s.x + half, s.y + half}, c, {1, 0}});
        verts_.push_back({{s.x - half, s.y + half}, c, {0, 0}});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    ctx.device->DrawTriangles(tex, verts_, indices_);
}

}  // namespace engine
