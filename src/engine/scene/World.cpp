/*
 * Owns the scene's objects and systems and drives them frame by frame. Step runs the start, fixed,
 * frame and late callbacks with the scheduled routines between them, then carries out destroys and
 * a pending scene load, and compacts. A destroy empties list slots and parks the memory in a
 * graveyard, so loops and callbacks under way keep valid pointers and indexes until Compact.
 * Objects and components store their own slot numbers, which must change together with the lists.
 * While deferLifecycle_ is set, nothing is woken.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

World::World(ClockMode mode, uint64_t seed)
    : time_(mode),
      scheduler_(time_),
      random_(seed),
      cosmeticRandom_(seed ^ 0xC0FFEEull),
      prefs_(PrefsStore::InMemory()),
      app_(time_) {}

World::~World() {
    // Tear down as a scene unload does, so components see OnDisable and OnDestroy and no
    // routine outlives its owner.
    for (auto& s : systems_)
        s->SceneUnloading(*this);
    // Indexed, since a handler may create objects and make objects_ reallocate. Only roots are
    // destroyed here, as each takes its subtree along, and objects kept across scene loads go too.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go && !go->transform->parent()) DestroyImmediate(go);
    }
    scheduler_.Compact();
    graveyard_.clear();
    componentGraveyard_.clear();
    objects_.clear();
    // A system going away may still call into the world (a services layer cancelling its
    // work reports it to the trace): each one leaves the index before it is destroyed, so it
    // finds the ones already gone as absent, never as freed memory.
    tearingDown_ = true;
    systemSlots_.clear();
    for (auto& s : systems_) {
        for (auto it = systemIndex_.begin(); it != systemIndex_.end(); ++it) {
            if (it->second != s.get()) continue;
            systemIndex_.erase(it);
            // The erased iterator is no longer valid, so the loop must stop here.
            break;
        }
        s.reset();
    }
    systems_.clear();
}

void World::SetSeed(uint64_t seed) {
    random_.SetSeed(seed);
    // Same xor as in the constructor: reseeding gives both generators the seeds that a world built
    // with this value would have.
    cosmeticRandom_.SetSeed(seed ^ 0xC0FFEEull);
}

void World::SetPrefs(std::unique_ptr<PrefsStore> prefs) {
    // A null store falls back to the in-memory one the constructor uses.
    prefs_ = prefs ? std::move(prefs) : PrefsStore::InMemory();
}

// --- objects ---

void World::RegisterObject(std::unique_ptr<GameObject> go) {
    TouchScene();
    // Lets DestroyImmediate find the slot without a search; Compact rewrites it when the object
    // moves.
    go->index_ = objects_.size();
    objects_.push_back(std::move(go));
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    // A child made under a template is part of the template, so tag and name lookups skip it as
    // well.
    raw->dormant_ = parent && parent->gameObject->dormant_;
    RegisterObject(std::move(go));
    raw->transform = raw->AddComponent<Transform>();
    // Linked directly rather than through SetParent: a new object has no world pose to keep, and
    // its active state is worked out below without waking anything.
    if (parent) {
        raw->transform->parent_ = parent;
        parent->children_.push_back(raw->transform);
    }
    Transform* p = raw->transform->parent();
    raw->activeInHierarchy_ = raw->activeSelf_ && (!p || p->gameObject->activeInHierarchy_);
    return raw;
}

GameObject* World::CreateTemplate(std::string name) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    // Dormant objects are hidden from lookups and their components are not woken; they serve as
    // sources for Instantiate.
    raw->dormant_ = true;
    RegisterObject(std::move(go));
    raw->transform = raw->AddComponent<Transform>();
    raw->activeInHierarchy_ = raw->activeSelf_;
    return raw;
}

void World::ListsChanged(GameObject* go) {
    if (watchedLists_.empty()) return;
    for (const auto& c : go->components_)
        if (c.get() != go->transform) ListsChanged(c.get());
}

void World::RegisterComponent(Component* c) {
    ListsJoin(c);
    // behaviours_ and behaviourClass_ run in parallel, and orderIndex_ is the position in both.
    c->orderIndex_ = behaviours_.size();
    behaviours_.push_back(c);
    behaviourClass_.push_back(c->classId_);
    for (int l = 0; l < 3; ++l) {
        // Bit l stands for list l, which Step runs as 0 FixedUpdate, 1 Update and 2 LateUpdate. A
        // callbacks_ value of 6 puts the component in lists 1 and 2.
        if (!(c->callbacks_ & (1 << l))) continue;
        c->frameIndex_[l] = frameLists_[l].size();
        frameLists_[l].push_back(c);
        // Not live yet: SyncFrameLists sets the bit once the component is both started and
        // enabled.
        frameLive_[l].push_back(false);
    }
    if (deferLifecycle_) loadedDuringScene_.push_back(c);
}

void World::UnlistComponent(Component* c) {
    ListsLeave(c);
    // The pointer is compared as well as the index, because a component of a dormant copy was
    // never registered and its index proves nothing. The slot is emptied, not erased, so the
    // positions stored in other components stay right until Compact.
    if (c->orderIndex_ < behaviours_.size() && behaviours_[c->orderIndex_] == c) {
        behaviours_[c->orderIndex_] = nullptr;
        behaviourClass_[c->orderIndex_] = kNoBehaviour;
        behavioursDirty_ = true;
    }
    for (int l = 0; l < 3; ++l) {
        std::vector<Component*>& list = frameLists_[l];
        if (c->frameIndex_[l] < list.size() && list[c->frameIndex_[l]] == c) {
            list[c->frameIndex_[l]] = nullptr;
            frameLive_[l].set(c->frameIndex_[l], false);
        }
    }
}

void World::SyncFrameLists(Component* c) {
    // RunPass looks only at this bit, so a change to one of these flags on a listed component has
    // to be followed by a call here.
    const bool live = c->started_ && c->enableCalled_ && !c->destroyed_;
    for (int l = 0; l < 3; ++l) {
        const size_t i = c->frameIndex_[l];
        if (i < frameLists_[l].size() && frameLists_[l][i] == c) frameLive_[l].set(i, live);
    }
}

void World::CollectSubtree(GameObject* root, std::vector<GameObject*>& out) {
    // Parents come before their children; CopyTree and RefreshActivation depend on that order.
    out.push_back(root);
    for (Transform* c : root->transform->children())
        CollectSubtree(c->gameObject, out);
}

GameObject* World::CopyTree(const GameObject* original, Transform* parent, const Pose* pose) {
    std::vector<GameObject*> sources;
    // The whole source tree is listed before anything is copied. If the new parent lies inside the
    // original, the copy becomes part of that tree, and a live walk would run into it.
    CollectSubtree(const_cast<GameObject*>(original), sources);

    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    {
        // Installed for this block only, so that handlers woken further down copy their Refs
        // unchanged.
        HandleRemap remap;
        // Reserve an identity for every object and component of the copy first, so that
        // handles copied below can already point at their copies.
        for (GameObject* src : sources) {
            remap.Map(src->handle(), ObjectTable::Allocate(nullptr));
            for (const auto& c : src->components_)
                if (!c->destroyed_) remap.Map(c->handle(), ObjectTable::Allocate(nullptr));
        }
        std::unordered_map<const GameObject*, GameObject*> copyOf;
        // Dormancy comes from the new parent and not from the source: a copy of a template comes
        // to life unless it is placed under another dormant object.
        bool dormant = parent && parent->gameObject->dormant_;
        for (GameObject* src : sources) {
            auto go = std::unique_ptr<GameObject>(
                new GameObject(*this, src->name(), remap.Lookup(src->handle())));
            go->tag_ = src->tag_;
            go->layer_ = src->layer_;
            go->activeSelf_ = src->activeSelf_;
            go->dormant_ = dormant;
            GameObject* raw = go.get();
            RegisterObject(std::move(go));
            copyOf[src] = raw;
            copies.push_back(raw);

            for (const auto& c : src->components_) {
                if (c->destroyed_) continue;
                Component* clone = nullptr;
                if (c.get() == src->transform) {
                    clone = new Transform(*src->transform);
                } else if (c->clone_) {
                    clone = c->clone_(*c);
                } else {
                    Log::Error("component on '" + src->name() +
                               "' cannot be copied (not copy-constructible); skipped");
                    // No object will take the identity reserved for this component, so it is given
                    // back.
                    ObjectTable::Release(remap.Lookup(c->handle()));
                    continue;
                }
                clone->gameObject = raw;
                if (c.get() == src->transform) {
                    raw->transform = static_cast<Transform*>(clone);
                }
                clone->transform = raw->transform;
                raw->components_.emplace_back(clone);
            }
            Transform* t = raw->transform;
            // The root goes under the parent passed in. For any other object the parent came
            // earlier in sources, so copyOf already holds its copy.
            Transform* p =
                src == original ? parent : copyOf[src->transform->parent()->gameObject]->transform;
            if (p) {
                t->parent_ = p;
                p->children_.push_back(t);
            }
        }
    }
    // The root is placed before anything wakes, so Awake sees the final pose.
    if (pose && !copies.empty()) {
        copies.front()->transform->SetPosition(pose->position);
        copies.front()->transform->SetRotation(pose->rotation);
    }
    // Components are registered in tree order, then woken, as a copy comes to life whole.
    for (GameObject* go : copies) {
        for (auto& c : go->components_) {
            c->transform = go->transform;
            // Dormant copies stay out of the behaviour and frame lists. During a scene build,
            // registering also notes the component for DoLoad to wake.
            if (c.get() != go->transform && !go->dormant_) RegisterComponent(c.get());
        }
        Transform* p = go->transform->parent();
        // Copies are in tree order, so the parent's state is already settled here.
        go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject->activeInHierarchy_);
        ListsChanged(go);
    }
    for (GameObject* go : copies) {
        if (go->dormant_ || deferLifecycle_ || !go->activeInHierarchy_) continue;
        // Indexed, and with the size read again each turn, because an Awake may add components to
        // its own object.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            // An earlier handler may have switched the object off or destroyed it; its remaining
            // components are then left alone.
            if (go->destroyRequested_ || !go->activeInHierarchy_) break;
            Component* c = go->components_[i].get();
            if (c != go->transform) ActivateComponent(c);
        }
    }
    return copies.empty() ? nullptr : copies.front();
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent) {
    if (!original || original->destroyed_) return nullptr;
    // Without a pose the root keeps the source's local values, now relative to the new parent.
    return CopyTree(original, parent, nullptr);
}

GameObject* World::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    if (!original || original->destroyed_) return nullptr;
    Pose pose{position, rotation};
    return CopyTree(original, parent, &pose);
}

void World::Destroy(GameObject* object, double delay) {
    if (!object || object->destroyed_) return;
    if (delay > 0.0) {
        // The object is not marked, so it lives on normally and may still be destroyed earlier,
        // which turns this entry into none. At time 10 with a delay of 2.5 it goes in the first
        // ProcessDestroys at 12.5 or later.
        timedDestroy_.push_back({Ref<GameObject>(object), time_.now() + delay});
        return;
    }
    if (object->destroyRequested_) return;
    // Keeps the object from being queued twice and its components from being woken. Components
    // already running still get their callbacks until ProcessDestroys.
    object->destroyRequested_ = true;
    pendingDestroy_.push_back(Ref<GameObject>(object));
}

void World::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // An object cannot exist without its transform, so destroying the transform destroys the whole
    // object.
    if (component == component->gameObject->transform) {
        Destroy(component->gameObject);
        return;
    }
    // Queuing a component twice does no harm: after the first destroy the second handle resolves
    // to none.
    pendingComponentDestroy_.push_back(Ref<Component>(component));
}

void World::DeactivateComponent(Component* c) {
    TouchScene();
    if (!c->enableCalled_) return;
    // Cleared before the callback, so a handler that switches the component off again does not get
    // a second OnDisable. started_ stays set, so enabling it later does not repeat Start.
    c->enableCalled_ = false;
    SyncFrameLists(c);
    c->OnDisable();
}

void World::DestroyImmediate(GameObject* object) {
    if (!object || object->destroyed_) return;
    TouchScene();
    // OnDisable and OnDestroy handlers may destroy other objects at once: a nested call takes
    // the scratch list over, so this call works on its own copy in that case.
    std::vector<GameObject*> subtree;
    subtree.swap(destroyScratch_);
    subtree.clear();
    CollectSubtree(object, subtree);
    // The whole subtree is marked before the first callback. A handler that destroys any of these
    // objects again then returns at once, and lookups by tag or name no longer find them.
    for (GameObject* go : subtree) {
        go->destroyRequested_ = true;
        go->destroyed_ = true;
    }
    // Callbacks first, while every handle still resolves.
    for (GameObject* go : subtree) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c == go->transform || c->destroyed_) continue;
            DeactivateComponent(c);
        }
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c == go->transform) continue;
            scheduler_.StopAll(c);
            scheduler_.ForgetOwner(c);
        }
    }
    for (GameObject* go : subtree) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c == go->transform || c->destroyed_) continue;
            // OnDestroy pairs with Awake: a component that never woke does not get it.
            if (c->awoken_) c->OnDestroy();
        }
    }
    // Only the root is cut from its parent; the links inside the subtree stay as they are.
    object->transform->DetachFromParent();
    for (GameObject* go : subtree) {
        go->activeInHierarchy_ = false;
        for (auto& c : go->components_) {
            // A routine started by OnDisable/OnDestroy must not outlive its owner either.
            if (c.get() != go->transform) {
                scheduler_.StopAll(c.get());
                scheduler_.ForgetOwner(c.get());
            }
            c->destroyed_ = true;
            UnlistComponent(c.get());
            c->ReleaseHandle();
        }
        go->ReleaseHandle();
        if (go->index_ < objects_.size() && objects_[go->index_].get() == go) {
            // Moving the pointer out leaves an empty slot, so loops over objects_ and the other
            // objects' index_ values stay right. The object itself lives until the graveyard is
            // cleared, as one of its callbacks may be on the stack.
            graveyard_.push_back(std::move(objects_[go->index_]));
            objectsDirty_ = true;
        }
    }
    // A lookup made by an OnDestroy handler above still saw the tree; its answer is stale now.
    TouchScene();
    subtree.clear();
    // A nested call may already have put its own buffer back; the larger of the two is kept.
    if (subtree.capacity() > destroyScratch_.capacity()) subtree.swap(destroyScratch_);
}

void World::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_) return;
    TouchScene();
    GameObject* go = c->gameObject;
    if (c == go->transform) {
        DestroyImmediate(go);
        return;
    }
    // Set before the handlers, so a nested destroy of the same component returns at once.
    c->destroyed_ = true;
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        SyncFrameLists(c);
        c->OnDisable();
    }
    scheduler_.StopAll(c);
    scheduler_.ForgetOwner(c);
    if (c->awoken_) c->OnDestroy();
    // Repeated because OnDestroy may have started a routine.
    scheduler_.StopAll(c);
    UnlistComponent(c);
    TouchScene();  // after the handlers, which may have looked the scene up
    c->ReleaseHandle();
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
            // Parked rather than freed, since the call may come from one of this component's own
            // callbacks.
            componentGraveyard_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    }
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) return;
    // UnloadScene looks at the flag on roots only, and a child goes down with its root, so the
    // flag would not save it.
    if (object->transform->parent()) {
        Log::Warning("only root objects can be kept across scene loads: '" + object->name() + "'");
        return;
    }
    object->dontDestroyOnLoad_ = true;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    // Returns the first match in creation order, which Compact preserves. Inactive objects are not
    // found.
    for (const auto& go : objects_)
        if (go && !go->dormant_ && !go->destroyed_ && go->activeInHierarchy_ && go->tag_ == tag)
            return go.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& go : objects_)
        if (go && !go->dormant_ && !go->destroyed_ && go->activeInHierarchy_ && go->tag_ == tag)
            out.push_back(go.get());
    return out;
}

GameObject* World::Find(const std::string& name) const {
    for (const auto& go : objects_)
        if (go && !go->dormant_ && !go->destroyed_ && go->activeInHierarchy_ && go->name() == name)
            return go.get();
    return nullptr;
}

size_t World::objectCount() const {
    size_t n = 0;
    // Inactive and dormant objects count too; emptied slots and destroyed objects do not.
    for (const auto& go : objects_)
        n += (go && !go->destroyed_) ? 1 : 0;
    return n;
}

// --- life cycle ---

void World::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    // One place in the queue at a time, however often the component is switched off and on before
    // the start pass.
    c->startQueued_ = true;
    startQueue_.push_back(Ref<Component>(c));
}

void World::ActivateComponent(Component* c) {
    TouchScene();
    // During a scene build this does nothing; DoLoad calls again once the scene is whole.
    if (deferLifecycle_ || c->destroyed_) return;
    GameObject* go = c->gameObject;
    if (go->dormant_ || go->destroyRequested_) return;
    if (!c->awoken_) {
        // Set before the call, so that an activation triggered from inside Awake does not run it
        // twice.
        c->awoken_ = true;
        c->Awake();
        // A component that destroyed its object (a singleton copy) gets nothing more.
        if (c->destroyed_ || go->destroyRequested_) return;
    }
    // Read after Awake, which may have disabled the component or its object, or already enabled it
    // through a nested call.
    if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy_) {
        c->enableCalled_ = true;
        SyncFrameLists(c);
        c->OnEnable();
        if (!c->destroyed_) QueueStart(c);
    }
}

void World::RefreshActivation(GameObject* root) {
    TouchScene();
    // OnEnable and OnDisable handlers may switch other objects: a nested call takes the
    // scratch list over, so this call works on its own copy in that case.
    std::vector<GameObject*> subtree;
    subtree.swap(subtreeScratch_);
    subtree.clear();
    CollectSubtree(root, subtree);
    // Each parent is settled before its children. Say root R is switched on, its child A is off by
    // itself and A's child B is on: R becomes active, A stays inactive, and B stays inactive
    // because of A.
    for (GameObject* go : subtree) {
        if (go->destroyed_) continue;
        Transform* p = go->transform->parent();
        bool should = go->activeSelf_ && (!p || p->gameObject->activeInHierarchy_);
        if (should == go->activeInHierarchy_) continue;
        go->activeInHierarchy_ = should;
        // A handler of an object earlier in the tree may have looked the scene up already.
        TouchScene();
        ListsChanged(go);
        if (go->dormant_ || deferLifecycle_) continue;
        if (should) {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                // Checked before each component, because a handler may switch the object back off
                // or destroy it midway.
                if (!go->activeInHierarchy_ || go->destroyRequested_) break;
                Component* c = go->components_[i].get();
                if (c != go->transform) ActivateComponent(c);
            }
        } else {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c != go->transform) DeactivateComponent(c);
            }
            // Deactivation stops every routine of the object's components.
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c != go->transform) scheduler_.StopAll(c);
            }
        }
    }
    subtree.clear();
    if (subtree.capacity() > subtreeScratch_.capacity()) subtree.swap(subtreeScratch_);
}

void World::RunStartPass() {
    // Components that come to life during the pass start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (!c) continue;
        // Cleared even when the component is skipped below: one that was disabled while waiting
        // can then be queued again by its next OnEnable.
        c->startQueued_ = false;
        if (c->started_ || !c->enableCalled_ || c->destroyed_) continue;
        c->started_ = true;
        SyncFrameLists(c);
        c->Start();
    }
    startQueue_.clear();
}

// --- destroys and scenes ---

void World::ProcessDestroys() {
    if (!timedDestroy_.empty()) {
        std::vector<TimedDestroy>& keep = timedScratch_;
        std::vector<Ref<GameObject>>& due = dueScratch_;
        keep.clear();
        due.clear();
        for (auto& t : timedDestroy_) {
            if (!t.object) continue;
            if (time_.now() >= t.due)
                due.push_back(t.object);
            else
                keep.push_back(t);
        }
        timedDestroy_.swap(keep);
        keep.clear();
        // Destroy handlers may ask for more timed destroys: they land in timedDestroy_.
        for (auto& r : due)
            if (GameObject* go = r.get()) DestroyImmediate(go);
        due.clear();
    }
    // OnDestroy handlers may ask for more destroys; carry those out too. The lists being
    // worked through trade places with the pending ones, so both keep their storage.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        std::vector<Ref<Component>>& comps = componentDestroyScratch_;
        comps.clear();
        comps.swap(pendingComponentDestroy_);
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyImmediate(c);
        // Components go before objects in each round; what their handlers add to the pending lists
        // waits for the object pass below or the next round.
        comps.clear();
        std::vector<Ref<GameObject>>& objs = objectDestroyScratch_;
        objs.clear();
        objs.swap(pendingDestroy_);
        for (auto& r : objs)
            if (GameObject* go = r.get()) DestroyImmediate(go);
        objs.clear();
    }
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

void World::LoadScene(const std::string& name) {
    // Only the name is noted and Step loads it at the end of the frame, so the caller's objects
    // outlast the running callback. Of several requests in one frame the last wins.
    pendingScene_ = name;
}

void World::UnloadScene() {
    // Systems are told first, while the scene's objects still exist.
    for (auto& s : systems_)
        s->SceneUnloading(*this);
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // A kept root keeps its whole subtree, because children are not considered on their own.
        if (go && !go->destroyed_ && !go->transform->parent() && !go->dontDestroyOnLoad_)
            DestroyImmediate(go);
    }
}

void World::DoLoad(const std::string& name) {
    UnloadScene();
    activeScene_ = name;
    ++sceneLoads_;
    // Objects built by the scene wake together once the whole scene exists, so that each
    // component's Awake can find the others.
    deferLifecycle_ = true;
    loadedDuringScene_.clear();
    // Indexing would add an entry for an unknown name, so both callers check that the scene is
    // registered first.
    scenes_[name](*this);
    deferLifecycle_ = false;
    std::vector<Component*> loaded;
    loaded.swap(loadedDuringScene_);
    // Handles instead of raw pointers: an Awake may destroy a component further down the list,
    // which then resolves to none.
    std::vector<Ref<Component>> refs(loaded.begin(), loaded.end());
    for (auto& r : refs) {
        Component* c = r.get();
        // Components of inactive objects stay asleep until RefreshActivation switches their object
        // on.
        if (!c || !c->gameObject->activeInHierarchy_) continue;
        ActivateComponent(c);
    }
}

bool World::LoadSceneNow(const std::string& name) {
    // Unlike LoadScene this unloads and builds before it returns, so the old objects get their
    // OnDestroy inside this call. An unknown name leaves the current scene untouched.
    if (!scenes_.count(name)) {
        Log::Error("unknown scene '" + name + "'");
        return false;
    }
    DoLoad(name);
    return true;
}

// --- frame loop ---

void World::Compact() {
    scheduler_.Compact();
    if (behavioursDirty_) {
        // Entries slide down in order, so creation order survives: in A, empty, C the last moves
        // from slot 2 to 1 and its orderIndex_ becomes 1.
        size_t w = 0;
        for (size_t r = 0; r < behaviours_.size(); ++r) {
            if (!behaviours_[r]) continue;
            behaviours_[w] = behaviours_[r];
            behaviourClass_[w] = behaviourClass_[r];
            behaviours_[w]->orderIndex_ = w;
            ++w;
        }
        behaviours_.resize(w);
        behaviourClass_.resize(w);
        // The one dirty flag covers these lists too, because UnlistComponent empties them along
        // with the behaviour slot.
        for (int l = 0; l < 3; ++l) {
            std::vector<Component*>& list = frameLists_[l];
            LiveBits& live = frameLive_[l];
            size_t lw = 0;
            for (size_t r = 0; r < list.size(); ++r) {
                if (!list[r]) continue;
                list[lw] = list[r];
                // The live bit has to move with its component, or the next pass would call the
                // wrong ones.
                live.set(lw, live[r]);
                list[lw]->frameIndex_[l] = lw;
                ++lw;
            }
            list.resize(lw);
            live.resize(lw);
        }
        behavioursDirty_ = false;
    }
    if (objectsDirty_) {
        size_t w = 0;
        for (size_t r = 0; r < objects_.size(); ++r) {
            if (!objects_[r]) continue;
            if (w != r) objects_[w] = std::move(objects_[r]);
            objects_[w]->index_ = w;
            ++w;
        }
        objects_.resize(w);
        objectsDirty_ = false;
    }
    // Frees what was destroyed since the last call, so no callback of a destroyed object may still
    // be running; Step gets here after its passes, destroys and scene load.
    graveyard_.clear();
    componentGraveyard_.clear();
}

// One frame callback on every started, enabled component whose class overrides it, in
// creation order. Components made during the pass join its end, as in the full list. Each
// entry's state is read when the pass reaches it, so a callback that switches a later
// component on or off decides whether that one is called in this pass.
template <class Call>
void World::RunPass(int list, Call call) {
    // Held by reference, so changes made by callbacks show at once. UnlistComponent clears the bit
    // with the slot, so a set bit has a component behind it, and slots do not move before Compact.
    const LiveBits& live = frameLive_[list];
    for (size_t i = live.NextSet(0); i < live.size(); i = live.NextSet(i + 1))
        call(frameLists_[list][i]);
}

void World::Step() {
    time_.BeginFrame();
    for (auto& s : systems_)
        s->BeginFrame(*this);

    RunStartPass();

    // A frame may hold several fixed steps or none, as the clock decides.
    while (time_.NextFixedStep()) {
        RunPass(0, [](Component* c) { c->FixedUpdate(); });
        for (auto& s : systems_)
            s->FixedStep(*this);
        scheduler_.Run(Scheduler::Phase::FixedStep);
    }
    time_.EndFixedSteps();

    // Components enabled during the fixed steps get their Start before the first Update.
    RunStartPass();

    RunPass(1, [](Component* c) { c->Update(); });

    scheduler_.Run(Scheduler::Phase::Frame);

    RunPass(2, [](Component* c) { c->LateUpdate(); });
    for (auto& s : systems_)
        s->Render(*this);

    scheduler_.Run(Scheduler::Phase::EndOfFrame);

    // Destroys wait until the frame's callbacks, routines and rendering are done, so an object
    // destroyed with Destroy stays usable for the rest of the frame.
    ProcessDestroys();
    if (!pendingScene_.empty()) {
        std::string name;
        // The name is taken out before loading, so a LoadScene call made while the new scene wakes
        // is kept for the next frame.
        name.swap(pendingScene_);
        if (scenes_.count(name))
            DoLoad(name);
        else
            Log::Error("unknown scene '" + name + "'");
        // Carries out destroys requested while the new scene was built and woken, before its first
        // frame.
        ProcessDestroys();
    }
    Compact();
    for (auto& s : systems_)
        s->EndFrame(*this);
}

void World::RunFrames(uint64_t frames) {
    // Quit is tested between frames, so a frame under way is finished.
    for (uint64_t i = 0; i < frames && !quitRequested_ && !app_.quitRequested(); ++i)
        Step();
}

}  // namespace engine
