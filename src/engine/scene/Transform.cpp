/*
 * Computes world poses from parent-relative ones and edits the tree that links scene objects.
 * World values are not stored: reading one walks parent_ up to the root, and a world setter turns
 * its argument into the parent's space before it stores the local field. The setters write through
 * Assign, so a real change takes a new stamp from the pose clock. A link has two ends, parent_ and
 * the parent's children_, and both must change together.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_),
      poseStamp_(++poseClock_) {}

// Undoes TransformPoint from the outside in: the ancestors first, then this transform's
// translation, rotation and scale.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 q = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    // An axis scaled to zero cannot be undone and gives 0: q = (4, 3, 5) under scale (2, 0, 1)
    // becomes (2, 0, 5).
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z)};
}

Vector3 Transform::TransformVector(Vector3 local) const {
    Vector3 v = localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformVector(v) : v;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    Assign(localRotation_,
           (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized());
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self) delta = rotation() * delta;
    SetPosition(position() + delta);
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        Assign(localRotation_, (localRotation_ * q).normalized());
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        Assign(localRotation_, (localRotation_ * q).normalized());
    else
        SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Quaternion current = rotation();
    SetRotation(Quaternion::LookRotation(target - position(), worldUp, current));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on that
    // to refuse itself as parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    size_t slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject->name() == head) {
            if (slash == std::string_view::npos) return c;
            // When the rest of the path fails here, the search goes on to later siblings of the
            // same name.
            if (Transform* deeper = c->Find(name.substr(slash + 1))) return deeper;
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // The size no longer counts this one: moving A of A, B, C to index 5 clamps to 2 and gives B,
    // C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    ++hierarchyGeneration_;
    Touch();
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it != sib.end()) sib.erase(it);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // Read before detaching, because these values are computed through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    DetachFromParent();
    ++hierarchyGeneration_;
    Touch();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // A zero parent scale leaves the wanted scale as it is: 6 under a parent of 2 stores 3,
        // under 0 it stores 6.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        Assign(localScale_, Vector3{safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    // The new parent may be active where the old one was not, or the reverse.
    gameObject->world().RefreshActivation(gameObject);
}

}  // namespace engine
