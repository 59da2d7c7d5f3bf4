#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace beadline {

// The single-instance rule of the long-lived managers: the first instance serves until the
// application ends and survives scene loads; a copy (brought by a reloaded scene) destroys its
// own object at once. Returns false for such a copy, which must then do nothing more.
template <class T>
bool KeepFirstInstance(T* self, engine::Ref<T>& instance) {
    if (instance && instance.get() != self) {
        self->world().DestroyImmediate(self->gameObject);
        return false;
    }
    instance = self;
    self->world().DontDestroyOnLoad(self->gameObject);
    return true;
}

// Clears the instance on destruction if it is this one.
template <class T>
void ReleaseInstance(T* self, engine::Ref<T>& instance) {
    if (instance.get() == self) instance = nullptr;
}

}  // namespace beadline
