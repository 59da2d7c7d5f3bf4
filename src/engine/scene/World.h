#pragma once
#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/app/App.h"
#include "engine/math/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace engine {

class World;

// What World::FindObjectsOfType found: the components of type T in creation order, as they
// were when the search was made. Cheap to copy (it shares the world's list).
template <class T>
class ObjectsOfType {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        explicit iterator(std::vector<void*>::const_iterator at) : at_(at) {}
        T* operator*() const { return static_cast<T*>(*at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

      private:
        std::vector<void*>::const_iterator at_;
    };

    explicit ObjectsOfType(std::shared_ptr<const std::vector<void*>> list)
        : list_(std::move(list)) {}
    iterator begin() const { return iterator(list_->begin()); }
    iterator end() const { return iterator(list_->end()); }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    T* operator[](size_t i) const { return static_cast<T*>((*list_)[i]); }
    operator std::vector<T*>() const { return std::vector<T*>(begin(), end()); }

  private:
    std::shared_ptr<const std::vector<void*>> list_;
};

// An engine service that takes part in the frame loop (input, physics, rendering, audio).
// Systems are called in the order they were added.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void BeginFrame(World&) {}  // gather input for this frame
    virtual void FixedStep(World&) {}   // after FixedUpdate, once per physics step
    virtual void Render(World&) {}      // after LateUpdate
    virtual void EndFrame(World&) {}    // after destroys and scene loads
    virtual void SceneUnloading(World&) {}
    // Once, when the world takes the system: a system that must reach its world later (to
    // hand it to a callback) keeps it from here.
    virtual void Added(World&) {}
};

// One world: the objects of the loaded scene and the ones kept across loads, the clocks,
// routines, random generators, the preference store and the app services. Main thread only.
// Tests may build several worlds side by side.
class World {
  public:
    using SceneBuilder = std::function<void(World&)>;

    explicit World(ClockMode mode = ClockMode::Virtual, uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    // Gameplay draws. Cosmetic draws (shakes, particles) use cosmeticRandom, so that effects
    // never change a run.
    Random& random() { return random_; }
    Random& cosmeticRandom() { return cosmeticRandom_; }
    void SetSeed(uint64_t seed);

    PrefsStore& prefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<PrefsStore> prefs);
    App& app() { return app_; }

    // --- objects ---
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A dormant tree root: it and everything under it never receive life-cycle calls.
    GameObject* CreateTemplate(std::string name);
    // Deep copy of `original` and its descendants with every component field; handles that
    // point inside the copied tree are remapped to the copy. Keeps the local pose.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    // The same, placed at a world position and rotation.
    GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    template <class T>
    T* Instantiate(const T* component, Vector3 position, Quaternion rotation,
                   Transform* parent = nullptr) {
        if (!component) return nullptr;
        GameObject* copy = Instantiate(component->gameObject, position, rotation, parent);
        return copy ? FindCopy(component, copy) : nullptr;
    }

    // Deferred to the end of the frame (or after `delay` seconds of game time).
    void Destroy(GameObject* object, double delay = 0.0);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Keeps a root object (and its tree) across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* Find(const std::string& name) const;
    template <class T>
    T* FindObjectOfType() const {
        // Remembered per type until the scene generation moves (nothing that could change the
        // answer happened): a lookup made by every ball every frame then costs no scan.
        static const size_t slot = NextTypeSlot();
        if (slot >= typeLookups_.size()) typeLookups_.resize(slot + 1);
        TypeLookup& cached = typeLookups_[slot];
        if (cached.generation == sceneGeneration_) return static_cast<T*>(cached.found);
        T* found = nullptr;
        for (size_t i = 0; i < behaviours_.size(); ++i)
            if (T* t = ClassMayBe<T>(cached.byClass, i))
                if (behaviours_[i]->gameObject->activeInHierarchy()) {
                    found = t;
                    break;
                }
        cached.found = found;
        cached.generation = sceneGeneration_;
        return found;
    }
    // Every component of type T on an active object, in creation order. The list is
    // remembered per type and made again only after a component that is a T came, went, or
    // its object changed activity, so a search made every frame scans the scene only when its
    // answer changed. The answer holds a share of that list and stays as it was when taken,
    // even if the scene changes while the caller walks it.
    template <class T>
    ObjectsOfType<T> FindObjectsOfType() const {
        static const size_t slot = NextTypeSlot();
        if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
        TypeList& cached = typeLists_[slot];
        if (!cached.asT) {
            cached.asT = [](Component* c) -> void* { return CastComponent<T>(c); };
            watchedLists_.push_back(slot);
        }
        if (cached.stale || !cached.found) {
            // A list still held by an earlier answer is left to it and the spare one (free once
            // its last holder let go) takes its place; otherwise it is refilled in place, so
            // that steady searches allocate nothing.
            if (cached.found && cached.found.use_count() > 1) {
                if (!cached.spare || cached.spare.use_count() > 1)
                    cached.spare = std::make_shared<std::vector<void*>>();
                cached.found.swap(cached.spare);
            } else if (!cached.found) {
                cached.found = std::make_shared<std::vector<void*>>();
            }
            if (!cached.membersKnown) {
                for (size_t i = 0; i < behaviours_.size(); ++i)
                    if (T* t = ClassMayBe<T>(cached.byClass, i))
                        cached.members.push_back({behaviours_[i], t});
                cached.membersKnown = true;
            }
            std::vector<void*>& found = *cached.found;
            found.clear();
            // Room for every T of the world, active or not: pooled copies that come into play
            // find their place there already, and the list grows only as its members do.
            if (found.capacity() < cached.members.capacity())
                found.reserve(cached.members.capacity());
            for (const TypeList::Member& m : cached.members)
                if (m.component->gameObject->activeInHierarchy()) found.push_back(m.asT);
            cached.stale = false;
        }
        return ObjectsOfType<T>(cached.found);
    }
    size_t objectCount() const;
    // The first active object with `tag` (in creation order) for which `accept` holds.
    template <class F>
    GameObject* FindWithTagWhere(const std::string& tag, F&& accept) const {
        for (const auto& go : objects_)
            if (go && !go->dormant_ && !go->destroyed_ && go->activeInHierarchy_ &&
                go->tag_ == tag && accept(go.get()))
                return go.get();
        return nullptr;
    }

    // Moves whenever an object comes or goes or changes activity, a component comes, goes or
    // is enabled or disabled, or a tag changes: lookups by these can keep their last answer
    // until it moves.
    static uint64_t SceneGeneration() { return sceneGeneration_; }
    // The main camera as last found, with the scene generation it was found under.
    struct CachedLookup {
        ObjectHandle found;
        bool any = false;
        uint64_t generation = ~0ull;
    };
    CachedLookup& mainCameraLookup() { return mainCameraLookup_; }

    // --- scenes ---
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Loads at the end of the current frame.
    void LoadScene(const std::string& name);
    // Loads now (start-up, tests). Returns false for an unknown scene.
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    bool loadingScene() const { return deferLifecycle_; }
    uint64_t sceneLoadCount() const { return sceneLoads_; }

    // --- frame loop ---
    void Step();
    void RunFrames(uint64_t frames);

    // --- systems ---
    template <class S, class... A>
    S* AddSystem(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S* raw = s.get();
        systemIndex_[std::type_index(typeid(S))] = raw;
        systemSlots_.clear();  // a second system of a type replaces the first
        systems_.push_back(std::move(s));
        raw->Added(*this);
        return raw;
    }
    template <class S>
    S* GetSystem() const {
        // Remembered per type once found (the index compares type names): components ask
        // for their systems many times a frame.
        static const size_t slot = NextTypeSlot();
        if (slot < systemSlots_.size() && systemSlots_[slot])
            return static_cast<S*>(systemSlots_[slot]);
        auto it = systemIndex_.find(std::type_index(typeid(S)));
        if (it == systemIndex_.end()) return nullptr;
        if (!tearingDown_) {
            if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
            systemSlots_[slot] = it->second;
        }
        return static_cast<S*>(it->second);
    }

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static inline uint64_t sceneGeneration_ = 0;
    static void TouchScene() { ++sceneGeneration_; }
    CachedLookup mainCameraLookup_;
    // FindObjectOfType's answers, one slot per component type asked about.
    struct TypeLookup {
        void* found = nullptr;  // the T* found, null for none
        uint64_t generation = ~0ull;
        std::vector<uint8_t> byClass;  // see ClassAnswers
    };
    static size_t NextTypeSlot() {
        static std::atomic<size_t> next{0};
        return next++;
    }
    mutable std::vector<TypeLookup> typeLookups_;
    // Whether components of a class are a T, by class number, learnt as the searches meet
    // them: 0 not known yet, 1 no, 2 yes. A search then reads the dense list of class numbers
    // beside behaviours_ and reaches only the components that are a T, not every component
    // of the scene (most of them pooled copies of something else).
    using ClassAnswers = std::vector<uint8_t>;
    // The T at place `i` of behaviours_, or null (none there, or not a T).
    template <class T>
    T* ClassMayBe(ClassAnswers& byClass, size_t i) const {
        const uint32_t id = behaviourClass_[i];
        if (id == kNoBehaviour) return nullptr;
        if (id == 0 || id >= Component::kClassIdLimit) return CastComponent<T>(behaviours_[i]);
        if (byClass.empty()) byClass.resize(Component::kClassIdLimit, 0);
        if (byClass[id] == 1) return nullptr;
        T* t = CastComponent<T>(behaviours_[i]);
        byClass[id] = t ? 2 : 1;
        return t;
    }
    // FindObjectsOfType's lists, one slot per component type asked about; each entry is a T*
    // of the slot's type.
    struct TypeList {
        std::shared_ptr<std::vector<void*>> found;
        std::shared_ptr<std::vector<void*>> spare;  // the one before, while an answer held it
        void* (*asT)(Component*) = nullptr;         // the component as a T, or null
        bool stale = true;
        std::vector<uint8_t> byClass;  // see ClassAnswers
        // Every T in the world, active or not, in creation order (once first asked for), with
        // its T pointer: a list made again reads only these, not every component of the scene,
        // and casts none of them.
        struct Member {
            Component* component;
            void* asT;
        };
        std::vector<Member> members;
        bool membersKnown = false;
    };
    mutable std::vector<TypeList> typeLists_;
    mutable std::vector<size_t> watchedLists_;  // slots asked about in this world
    // `c` came, goes or its object changed activity: the lists it belongs to are made again.
    void ListsChanged(Component* c) {
        for (size_t slot : watchedLists_) {
            TypeList& list = typeLists_[slot];
            if (!list.stale && list.asT(c)) list.stale = true;
        }
    }
    void ListsChanged(GameObject* go);
    // `c` joins or leaves the world: the lists of its types change, and so do their members.
    void ListsJoin(Component* c) {
        for (size_t slot : watchedLists_) {
            TypeList& list = typeLists_[slot];
            void* t = list.asT(c);
            if (!t) continue;
            list.stale = true;
            if (list.membersKnown) list.members.push_back({c, t});
        }
    }
    void ListsLeave(Component* c) {
        for (size_t slot : watchedLists_) {
            TypeList& list = typeLists_[slot];
            if (!list.asT(c)) continue;
            list.stale = true;
            auto at = std::find_if(list.members.begin(), list.members.end(),
                                   [c](const TypeList::Member& m) { return m.component == c; });
            if (at != list.members.end()) list.members.erase(at);
        }
    }

    void RegisterObject(std::unique_ptr<GameObject> go);
    void RegisterComponent(Component* c);
    void UnlistComponent(Component* c);
    template <class Call>
    void RunPass(int list, Call call);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void QueueStart(Component* c);
    void RefreshActivation(GameObject* root);
    void RunStartPass();
    void ProcessDestroys();
    void Compact();
    void UnloadScene();
    void DoLoad(const std::string& name);
    static void CollectSubtree(GameObject* root, std::vector<GameObject*>& out);
    template <class T>
    static T* FindCopy(const T* component, GameObject* copy) {
        // The copy has the same tree shape and component order as the original.
        const GameObject* src = component->gameObject;
        const auto& comps = src->components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].get() == component) return dynamic_cast<T*>(copy->components()[i].get());
        return nullptr;
    }
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };
    GameObject* CopyTree(const GameObject* original, Transform* parent, const Pose* pose);

    Time time_;
    Scheduler scheduler_;
    Random random_;
    Random cosmeticRandom_;
    std::unique_ptr<PrefsStore> prefs_;
    App app_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;  // creation order; null where destroyed
    // Beside behaviours_, each one's class number (kNoBehaviour where destroyed).
    std::vector<uint32_t> behaviourClass_;
    static constexpr uint32_t kNoBehaviour = ~0u;
    // Per frame callback (FixedUpdate, Update, LateUpdate): the components whose class
    // overrides it, in creation order; null where destroyed.
    std::vector<Component*> frameLists_[3];
    // Beside each list, one bit per entry: set while the component is started and enabled on
    // an active object (the only ones the pass calls). A pass reads these bits, 64 entries a
    // word, instead of every component, so the many pooled, inactive copies of a scene cost it
    // almost nothing. They must change together with started_ and enableCalled_ (see
    // SyncFrameLists).
    class LiveBits {
      public:
        size_t size() const { return size_; }
        void push_back(bool on) {
            if ((size_ & 63) == 0) words_.push_back(0);
            ++size_;
            set(size_ - 1, on);
        }
        void set(size_t i, bool on) {
            const uint64_t bit = uint64_t{1} << (i & 63);
            words_[i >> 6] = on ? (words_[i >> 6] | bit) : (words_[i >> 6] & ~bit);
        }
        bool operator[](size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
        // Keeps the first n entries.
        void resize(size_t n) {
            words_.resize((n + 63) / 64);
            size_ = n;
            if (n & 63) words_.back() &= (uint64_t{1} << (n & 63)) - 1;
        }
        // The first set entry at or after `i`, or size(). Reads the words as they are now, so
        // a bit set or cleared since the last call counts.
        size_t NextSet(size_t i) const {
            if (i >= size_) return size_;
            size_t w = i >> 6;
            uint64_t word = words_[w] & (~uint64_t{0} << (i & 63));
            while (word == 0) {
                if (++w >= words_.size()) return size_;
                word = words_[w];
            }
            const size_t at = (w << 6) + static_cast<size_t>(std::countr_zero(word));
            return at < size_ ? at : size_;
        }

      private:
        std::vector<uint64_t> words_;
        size_t size_ = 0;
    };
    LiveBits frameLive_[3];
    void SyncFrameLists(Component* c);
    std::vector<Ref<Component>> startQueue_;
    std::vector<Component*> loadedDuringScene_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroy_;
    // Kept from call to call, so that switching an object on or off allocates nothing.
    std::vector<GameObject*> subtreeScratch_;
    std::vector<GameObject*> destroyScratch_;  // the same for destroying a tree
    std::vector<TimedDestroy> timedScratch_;
    std::vector<Ref<GameObject>> dueScratch_;
    std::vector<Ref<Component>> componentDestroyScratch_;  // see ProcessDestroys
    std::vector<Ref<GameObject>> objectDestroyScratch_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    bool objectsDirty_ = false;
    bool behavioursDirty_ = false;

    std::map<std::string, SceneBuilder> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    bool deferLifecycle_ = false;
    uint64_t sceneLoads_ = 0;
    bool quitRequested_ = false;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::map<std::type_index, WorldSystem*> systemIndex_;
    mutable std::vector<WorldSystem*> systemSlots_;  // GetSystem's answers, by type slot
    bool tearingDown_ = false;  // systems are leaving: GetSystem reads the index only
};

}  // namespace engine
