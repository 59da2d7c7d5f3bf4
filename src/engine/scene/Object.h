#pragma once
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;

// A handle names one slot of the object table and the generation the slot had when the object
// was made. Destroying an object bumps the slot's generation, so every handle to it then
// resolves to none; a reused slot never resurrects an old handle. Generation 0 is "none".
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool operator==(const ObjectHandle&) const = default;
    constexpr uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
};

// Process-wide table from handles to live objects. Main thread only. It never shrinks and
// outlives every world, so a handle kept in a static event stays safe to test after the world
// that made its object is gone.
class ObjectTable {
  public:
    static ObjectHandle Allocate(Object* object);
    static void Release(ObjectHandle handle);
    static Object* Resolve(ObjectHandle handle) {
        // Every Ref read comes here: the table is reached through a plain pointer, set the
        // first time the table is made, rather than a call to the function that makes it.
        const std::vector<Slot>* table = table_;
        const auto& slots = table ? *table : Slots();
        if (handle.index >= slots.size()) return nullptr;
        const Slot& s = slots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    // Fills a reserved slot with its object (used when a copy is made under a remap).
    static void Bind(ObjectHandle handle, Object* object);
    static size_t LiveCount();

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        bool used = false;
    };
    static std::vector<Slot>& Slots();
    static inline const std::vector<Slot>* table_ = nullptr;  // Slots(), once made
    static std::vector<uint32_t>& FreeList();
    static size_t& Live();
};

// While a remap is installed, copying an Object takes the slot reserved for its source, and
// copying a Ref whose target is a key of the map points the copy at the mapped object. This
// is how a copied tree's internal references end up pointing inside the copy.
class HandleRemap {
  public:
    HandleRemap();
    ~HandleRemap();
    HandleRemap(const HandleRemap&) = delete;
    HandleRemap& operator=(const HandleRemap&) = delete;

    void Map(ObjectHandle from, ObjectHandle to) { map_[from.Packed()] = to; }
    ObjectHandle Lookup(ObjectHandle h) const {
        auto it = map_.find(h.Packed());
        return it == map_.end() ? h : it->second;
    }
    bool Contains(ObjectHandle h) const { return map_.count(h.Packed()) != 0; }
    static HandleRemap* Current() { return current_; }

  private:
    std::unordered_map<uint64_t, ObjectHandle> map_;
    HandleRemap* previous_ = nullptr;
    static inline HandleRemap* current_ = nullptr;
};

// Base of every scene object and component: a name and a stable identity.
class Object {
  public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectHandle handle() const { return handle_; }
    // A serial number in creation order, stable for the object's life; runs that make the
    // same objects in the same order give the same ids.
    uint64_t GetInstanceID() const { return instanceId_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // True until the object is destroyed (for a deferred destroy: until it is carried out).
    bool alive() const { return ObjectTable::Resolve(handle_) == this; }

    // Marks the object dead: handles resolve to none from now on. Memory is freed later by
    // the owner, so a callback still running on this object can return safely.
    void ReleaseHandle();

    static uint64_t NextInstanceId();

  protected:
    // Takes an identity reserved beforehand with ObjectTable::Allocate(nullptr).
    explicit Object(ObjectHandle reserved);

  public:
    static void ResetInstanceIds(uint64_t next = 1);

  private:
    ObjectHandle handle_;
    uint64_t instanceId_ = 0;
    std::string name_;
};

// A handle to an Object-derived T. It compares equal to none once its object is destroyed,
// so `if (ball)` is the game's "if the ball exists". Dereferencing none asserts.
template <class T>
class Ref {
  public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    Ref(T* object)
        : handle_(object ? static_cast<const Object*>(object)->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& other) : handle_(RemapIfCopying(other.handle_)) {}
    Ref& operator=(const Ref& other) = default;
    Ref& operator=(std::nullptr_t) {
        handle_ = {};
        return *this;
    }

    T* get() const { return static_cast<T*>(ObjectTable::Resolve(handle_)); }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced a none handle");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectHandle handle() const { return handle_; }

    // Two handles are equal when they name the same live object, or are both none (a handle
    // to a destroyed object equals none).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    static ObjectHandle RemapIfCopying(ObjectHandle h) {
        HandleRemap* r = HandleRemap::Current();
        return r ? r->Lookup(h) : h;
    }
    ObjectHandle handle_;
};

// Checked downcast of a handle; none when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>()(r.handle().Packed());
    }
};
