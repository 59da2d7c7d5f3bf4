#include "engine/physics/Rigidbody.h"

namespace engine {

// Out of line so that the class's vtable lives in one object file.
Rigidbody::~Rigidbody() = default;

}  // namespace engine
