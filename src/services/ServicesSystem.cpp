#include "services/ServicesSystem.h"

#include "base/Trace.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace beadline::services {

ServicesSystem::ServicesSystem(std::unique_ptr<MobileServices> services)
    : services_(std::move(services)) {}

void ServicesSystem::Added(engine::World& world) {
    // Every request and answer becomes a "Service" line of the world's trace. The layer keeps
    // credentials out of its fields, so nothing secret reaches the trace. The world outlives
    // its systems' calls into it (it drops each system from its index before destroying it).
    if (services_)
        services_->SetTraceSink([&world](const std::string& call, const nlohmann::json& fields) {
            Trace::EmitWith(world, "Service", [&] {
                Trace::Fields line = Trace::Fields::object();
                line["call"] = call;
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    line[it.key()] = Trace::Fields::parse(it.value().dump());
                return line;
            });
        });
}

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
    FeedRecorder(world);
    // Quitting must not wait for an export or an upload to finish.
    if (world.quitRequested() || world.app().quitRequested()) services_->Shutdown();
}

void ServicesSystem::FeedRecorder(engine::World& world) {
    // Peeks without the traced GetRecorder: this runs every frame.
    ClipRecorder* recorder = services_->recorder();
    if (!feedRecorder_ || !recorder || !recorder->WantsFrame()) return;
    engine::Renderer* renderer = world.GetSystem<engine::Renderer>();
    if (!renderer || !renderer->device()) return;
    // The frame as the player saw it; the recorder scales it down to the clip size.
    std::shared_ptr<engine::Texture> frame = renderer->CaptureScreen();
    if (!frame) return;
    recorder->AddFrame(ImageView{frame->data(), frame->width(), frame->height(), frame->pitch(),
                                 PixelLayout::RGBA32});
}

}  // namespace beadline::services
