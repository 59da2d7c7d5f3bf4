#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/MobileServices.h"

namespace engine {
class World;
}

namespace beadline::services {

// What the game tells the platform's backend as it starts.
struct PlatformSettings {
    // The game's achievements, listed locked until earned where the backend shows its own
    // achievements screen.
    std::vector<std::string> achievements;
};

// The backend this build plays with, chosen when the build is configured
// (BEADLINE_SERVICES_BACKEND): the desktop's by default. Tests make the scripted one
// themselves.
std::unique_ptr<MobileServices> MakePlatformServices(engine::World& world,
                                                     const PlatformSettings& settings);

}  // namespace beadline::services
