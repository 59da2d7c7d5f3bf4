/*
 * Fills the picture list from the frame templates before the shared single-instance step.
 */
#include "state/BackGroundManager.h"

#include "base/Singleton.h"
#include "engine/scene/World.h"

namespace beadline {

void BackGroundManager::Awake() {
    // One slot per frame keeps the indexes aligned; a null or childless frame leaves null.
    backGrounds.assign(backGroundFrame.size(), nullptr);
    for (size_t i = 0; i < backGroundFrame.size(); ++i) {
        engine::GameObject* frame = backGroundFrame[i].get();
        if (frame && frame->transform->childCount() > 0)
            backGrounds[i] = frame->transform->GetChild(0)->gameObject;
    }
    SingleInstance::Awake();
}

}  // namespace beadline
