/*
 * Gives scene objects identities that can be tested after the object is gone. An object takes a
 * table slot when constructed, and releasing it advances the slot's generation before the index is
 * reused. A copy made under a remap takes the slot reserved for its source, while other copies
 * take a new one. Slots, free list and counters are statics shared by the whole process, without
 * locking.
 */
#include "engine/scene/Object.h"

namespace engine {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    // Slot 0 is never used, so a zero handle is always none.
    static std::vector<Slot> slots(1);
    table_ = &slots;
    return slots;
}
std::vector<uint32_t>& ObjectTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}
size_t& ObjectTable::Live() {
    static size_t live = 0;
    return live;
}

ObjectHandle ObjectTable::Allocate(Object* object) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    // Taken only now, since growing the vector above may move the slots.
    Slot& s = slots[index];
    s.object = object;
    s.used = true;
    ++Live();
    return {index, s.generation};
}

void ObjectTable::Bind(ObjectHandle handle, Object* object) {
    auto& slots = Slots();
    assert(handle.index < slots.size() && slots[handle.index].generation == handle.generation);
    slots[handle.index].object = object;
}

void ObjectTable::Release(ObjectHandle handle) {
    auto& slots = Slots();
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& s = slots[handle.index];
    // A second release does nothing: slot 7 released at generation 1 moves to 2, so the
    // destructor's call after ReleaseHandle no longer matches.
    if (!s.used || s.generation != handle.generation) return;
    s.object = nullptr;
    s.used = false;
    // Skip generation 0 on wrap-around: it means "none".
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(handle.index);
    --Live();
}

size_t ObjectTable::LiveCount() {
    return Live();
}

// Remaps nest like a stack, so they must be destroyed in reverse order of creation.
HandleRemap::HandleRemap() : previous_(current_) {
    current_ = this;
}
HandleRemap::~HandleRemap() {
    current_ = previous_;
}

namespace {
uint64_t& InstanceCounter() {
    static uint64_t next = 1;
    return next;
}
}  // namespace

uint64_t Object::NextInstanceId() {
    return InstanceCounter()++;
}
void Object::ResetInstanceIds(uint64_t next) {
    InstanceCounter() = next;
}

Object::Object() : handle_(ObjectTable::Allocate(this)), instanceId_(NextInstanceId()) {}

Object::Object(const Object& other) : instanceId_(NextInstanceId()), name_(other.name_) {
    HandleRemap* remap = HandleRemap::Current();
    if (remap && remap->Contains(other.handle_)) {
        handle_ = remap->Lookup(other.handle_);
        ObjectTable::Bind(handle_, this);
    } else {
        handle_ = ObjectTable::Allocate(this);
    }
}

Object::Object(ObjectHandle reserved) : handle_(reserved), instanceId_(NextInstanceId()) {
    // A slot reserved with a null object resolves to none until this call.
    ObjectTable::Bind(handle_, this);
}

Object::~Object() {
    ObjectTable::Release(handle_);
}

void Object::ReleaseHandle() {
    ObjectTable::Release(handle_);
}

}  // namespace engine
