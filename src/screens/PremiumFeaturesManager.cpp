#include "screens/PremiumFeaturesManager.h"

#include "base/Singleton.h"
#include "services/ServicesSystem.h"

namespace beadline {

void PremiumFeaturesManager::Awake() {
    SingleInstance::Awake();
    // Asked in either case: a copy brought by a reload asks again, which the layer ignores
    // once it is initialised.
    if (enablePremiumFeatures)
        if (services::MobileServices* ms = services::ServicesSystem::Find(world()))
            ms->Initialize();
}

}  // namespace beadline
