#include "services/ServicesSystem.h"

namespace beadline::services {

ServicesSystem::ServicesSystem(std::unique_ptr<MobileServices> services)
    : services_(std::move(services)) {}

ServicesSystem::~ServicesSystem() {
    if (services_) services_->Shutdown();
}

MobileServices* ServicesSystem::Find(const engine::World& world) {
    ServicesSystem* system = world.GetSystem<ServicesSystem>();
    return system && system->services_ ? system->services_.get() : nullptr;
}

void ServicesSystem::BeginFrame(engine::World&) {
    services_->Pump();
}

void ServicesSystem::EndFrame(engine::World& world) {
    // Quitting must not wait for an export or an upload to finish.
    if (world.quitRequested() || world.app().quitRequested()) services_->Shutdown();
}

}  // namespace beadline::services
