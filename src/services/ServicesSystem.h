#pragma once
#include <memory>

#include "engine/scene/World.h"
#include "services/MobileServices.h"

namespace beadline::services {

// Plugs the mobile-services layer into a world's frame loop: answers are delivered at the
// start of every frame (after input), so components see them in that frame's Update. When the
// app is asked to quit, or the world goes away, the layer's worker threads are cancelled and
// joined. Requests and answers go to the game's trace as "Service" lines. The world destroys its
// objects before its systems, so the layer outlives every component that uses it.
//   auto* system = world.AddSystem<ServicesSystem>(std::make_unique<DesktopServices>(world));
//   MobileServices* services = ServicesSystem::Find(world);
class ServicesSystem : public engine::WorldSystem {
  public:
    explicit ServicesSystem(std::unique_ptr<MobileServices> services);
    ~ServicesSystem() override;

    MobileServices& services() { return *services_; }
    // The layer of a world, or null when it has none.
    static MobileServices* Find(const engine::World& world);

    // Whether the clip recorder is fed the frames. A headless run nobody watches turns it off
    // (each fed frame costs a full drawing); the recorder then keeps no clip.
    void SetFeedRecorder(bool feed) { feedRecorder_ = feed; }

    // Routes the layer's requests and answers into this world's trace.
    void Added(engine::World& world) override;
    void BeginFrame(engine::World& world) override;
    // Also hands the drawn frame to the clip recorder when it wants one.
    void EndFrame(engine::World& world) override;

  private:
    void FeedRecorder(engine::World& world);

    std::unique_ptr<MobileServices> services_;
    bool feedRecorder_ = true;
};

}  // namespace beadline::services
