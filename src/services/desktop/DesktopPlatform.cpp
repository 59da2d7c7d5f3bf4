/*
 * Builds the desktop backend for this build, carrying over the achievement names and leaving the
 * other desktop settings at their defaults.
 */
#include "services/PlatformServices.h"
#include "services/desktop/DesktopServices.h"

namespace beadline::services {

std::unique_ptr<MobileServices> MakePlatformServices(engine::World& world,
                                                     const PlatformSettings& settings) {
    DesktopSettings desktop;
    desktop.achievements = settings.achievements;
    return std::make_unique<DesktopServices>(world, desktop);
}

}  // namespace beadline::services
