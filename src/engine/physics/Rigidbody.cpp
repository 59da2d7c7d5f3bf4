#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody::Rigidbody() {
    ++generation_;
}

Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), isKinematic(other.isKinematic) {
    ++generation_;
}

// Out of line so that the class's vtable lives in one object file.
Rigidbody::~Rigidbody() {
    ++generation_;
}

void Rigidbody::OnDestroy() {
    ++generation_;
}

}  // namespace engine
