#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale of a scene object, relative to its parent. Every scene object
// has exactly one, its first component. World values are computed through the parents.
class Transform : public Component {
  public:
    Transform() : poseStamp_(++poseClock_) {}
    // Moves whenever any transform changes parent: lets lookups up the hierarchy keep their
    // last answer until it moves.
    static uint64_t HierarchyGeneration() { return hierarchyGeneration_; }
    // The process-wide clock every pose change takes its stamp from: while it stands still,
    // no transform anywhere moved, turned, scaled or changed parent.
    static uint64_t PoseClock() { return poseClock_; }
    // Changes whenever this transform's world pose or scale may have changed: a change of its
    // own pose or scale, of an ancestor's, or of its parent. Every change takes a new value of
    // one process-wide clock, so the largest stamp on the way to the root only grows; a reader
    // that keeps the last value it saw knows whether to read the pose again. Setting a value
    // equal (bit for bit) to the current one is no change.
    uint64_t worldPoseStamp() const {
        uint64_t stamp = poseStamp_;
        for (const Transform* t = parent_; t; t = t->parent_)
            stamp = stamp > t->poseStamp_ ? stamp : t->poseStamp_;
        return stamp;
    }
    // A copy keeps the local pose; its place in a hierarchy is set by the copier.
    Transform(const Transform& other);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { Assign(localPosition_, p); }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { Assign(localRotation_, q.normalized()); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { Assign(localScale_, s); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { Assign(localRotation_, Quaternion::Euler(e)); }

    // Read several times a frame for every ball and collider: kept inline, so a transform
    // without a parent costs a load.
    Vector3 position() const {
        return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    }
    void SetPosition(Vector3 p) {
        Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p);
    }
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // Product of the scales up the hierarchy (exact for unrotated or uniformly scaled parents).
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Vector3 TransformPoint(Vector3 local) const {
        const Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
        return parent_ ? parent_->TransformPoint(p) : p;
    }
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const {
        return Quaternion::Inverse(rotation()) * world;
    }
    // Local vector (with scale) to world, no translation.
    Vector3 TransformVector(Vector3 local) const;

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    // Turns forward toward the target; an up parallel to the view direction keeps the rotation.
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    // Keeps the world pose unless worldPositionStays is false. Refuses cycles.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c" of names.
    Transform* Find(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Last among the parent's children (the count is the parent's, not this one's own).
    void SetAsLastSibling() {
        if (parent_) SetSiblingIndex(parent_->childCount() - 1);
    }
    bool IsChildOf(const Transform* ancestor) const;
    const std::vector<Transform*>& children() const { return children_; }

  private:
    static inline uint64_t hierarchyGeneration_ = 0;
    static inline uint64_t poseClock_ = 0;
    void Touch() { poseStamp_ = ++poseClock_; }
    // Always stores the new value (a zero keeps its sign), stamping only a real change.
    template <class T>
    void Assign(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) != 0) Touch();
        field = value;
    }
    friend class GameObject;
    friend class World;
    void DetachFromParent();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t poseStamp_ = 0;
};

}  // namespace engine
