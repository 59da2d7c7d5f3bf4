#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;

// One point of a contact, seen from the object being told: `point` lies on the other
// collider's surface, `normal` is a unit vector pointing from the other collider toward this
// one (the way this object would be pushed out), `separation` is the signed distance between
// the shapes there (negative: they overlap by that much).
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
};

// What OnCollisionEnter / OnCollisionExit receive: the other collider and its object, and at
// enter the contact points (none at exit). The pointers are valid during the call; keep a Ref
// to hold on to them.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace engine
