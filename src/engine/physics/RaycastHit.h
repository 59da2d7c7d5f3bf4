#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;

// The first thing a cast met. `point` lies on the hit collider's surface, `normal` is that
// surface's outward unit normal there, `distance` is how far the cast origin travelled along
// the direction until the hit. The pointers are valid until the object is destroyed.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

}  // namespace engine
