#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

// A scene object: name, tag, layer (0..31), its own active flag, a transform and components.
// It is active in the hierarchy only when it and all its ancestors are active. Objects are
// made and owned by a World; game code keeps Ref<GameObject> handles, never raw pointers
// across frames.
class GameObject : public Object {
  public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    ~GameObject() override;

    Transform* transform = nullptr;

    World& world() const { return *world_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // A template (or a part of one) is dormant: its components never receive life-cycle calls.
    bool isTemplate() const { return dormant_; }
    bool destroyRequested() const { return destroyRequested_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->callbacks_ = Component::CallbacksOf<T>();
        c->classId_ = Component::ClassIdOf<T>();
        if constexpr (std::is_copy_constructible_v<T>) {
            c->clone_ = [](const Component& src) -> Component* {
                return new T(static_cast<const T&>(src));
            };
        }
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    // First component that is a T (its class or a base or interface of it).
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            Component* raw = c.get();
            // The exact-type test is the fast path: one program has one type_info per class,
            // so comparing addresses suffices (operator== may compare names, a strcmp per
            // component). Anything else, and an interface that is not a component, is found
            // by the cast.
            if constexpr (std::is_base_of_v<Component, T>)
                if (&typeid(*raw) == &typeid(T)) return static_cast<T*>(raw);
            if (T* t = CastComponent<T>(raw)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T* t) { out.push_back(t); });
        return out;
    }
    // GetComponents without the list: calls `fn` on each in order. `fn` must not add or
    // remove components of this object.
    template <class T, class F>
    void ForEachComponent(F&& fn) const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* t = CastComponent<T>(c.get())) fn(t);
    }
    // This object first, then its descendants depth-first (active ones only unless asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform->children()) {
            GameObject* go = child->gameObject;
            if (!includeInactive && !go->activeInHierarchy()) continue;
            if (T* t = go->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go;
             go = go->transform->parent() ? go->transform->parent()->gameObject : nullptr)
            if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Component;
    friend class Transform;
    // A copy made by the world takes the identity reserved for it.
    GameObject(World& world, std::string name, ObjectHandle reserved);
    void Attach(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !dormant_) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (Transform* child : transform->children())
            child->gameObject->CollectInChildren(out, includeInactive);
    }

    World* world_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool dormant_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    bool dontDestroyOnLoad_ = false;
    size_t index_ = SIZE_MAX;  // place in the world's object list
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
