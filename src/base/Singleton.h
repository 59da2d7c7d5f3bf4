#pragma once
#include "engine/scene/Component.h"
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

// Which instance of a single-instance component serves when a second one wakes.
enum class InstanceRule {
    // The first serves and survives scene loads; the newcomer removes its own object (the
    // long-lived managers).
    FirstWins,
    // The newcomer serves and removes the older one's object (the game manager and the
    // pop-up, which belong to the scene that made them).
    NewestWins,
};

// A component of which one instance serves at a time, reached through Instance(). It applies
// its rule in Awake and lets go in OnDestroy; a component that needs more in either calls
// this base's first (in OnDestroy: last). A copy that removed itself has isCopy_ set and must
// do nothing more: it never gets OnEnable, but code after the base's Awake still runs.
template <class T, InstanceRule Rule = InstanceRule::FirstWins>
class SingleInstance : public engine::Component {
  public:
    static T* Instance() { return instance_.get(); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        if constexpr (Rule == InstanceRule::FirstWins) {
            isCopy_ = !KeepFirstInstance(self, instance_);
        } else {
            if (instance_ && instance_.get() != self)
                world().DestroyImmediate(instance_->gameObject);
            instance_ = self;
        }
    }
    void OnDestroy() override { ReleaseInstance(static_cast<T*>(this), instance_); }

  protected:
    static inline engine::Ref<T> instance_;
    bool isCopy_ = false;
};

}  // namespace beadline
