#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <typeinfo>

#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// Boxes keep a thin margin (Bullet rounds their edges by it in casts); spheres are exact, as
// Bullet's sphere is a point with its radius as margin. Touching is decided on the distance
// between the real shapes, never on margins.
constexpr float kBoxMargin = 0.001f;

// How far ahead of its motion a broadphase leaf reaches, in half sizes of its box: a chain ball
// moving about a twentieth of a unit a frame stays inside its leaf for several frames, and one
// three times as fast for a few (a whole half size ahead cost the fewest instructions at both
// speeds: 0.5 re-inserts the fast chain's leaves twice as often, 2 adds more pairs than it
// saves).
constexpr float kPrediction = 1.0f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Collider::WorldShape& s) {
    return Finite(s.center) && Finite(s.halfExtents) && std::isfinite(s.radius) &&
           std::isfinite(s.rotation.x) && std::isfinite(s.rotation.y) &&
           std::isfinite(s.rotation.z) && std::isfinite(s.rotation.w);
}

// Creation order of colliders: instance ids, then handles to keep the order total.
auto OrderKey(const Collider* c) {
    return std::make_tuple(c->GetInstanceID(), c->handle().Packed());
}
bool Earlier(const Collider* a, const Collider* b) {
    return OrderKey(a) < OrderKey(b);
}

enum class PairKind : uint8_t { None, Trigger, Collision };

// ra and rb: the colliders' bodies as found at this step's sync.
PairKind Evaluate(const Collider& a, const Collider& b, Rigidbody* ra, Rigidbody* rb) {
    if (ra && ra == rb) return PairKind::None;  // parts of one body
    if (a.isTrigger || b.isTrigger) return (ra || rb) ? PairKind::Trigger : PairKind::None;
    if ((ra && !ra->isKinematic) || (rb && !rb->isKinematic)) return PairKind::Collision;
    return PairKind::None;
}

struct PairKey {
    uint64_t a = 0, b = 0;  // packed handles, `a` the earlier collider
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const noexcept {
        return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

// A touching pair, by the Bullet sides of its colliders and the lives those had when it began:
// a collider that left the world since has ended that life, and its old pair is then forgotten
// silently. Proxies live as long as the physics world, so the pointers stay valid.
struct TrackedPair {
    ColliderProxy* a = nullptr;  // the earlier collider's
    ColliderProxy* b = nullptr;
    uint64_t lifeA = 0, lifeB = 0;
    PairKind kind = PairKind::None;
    uint64_t seenStep = 0;  // the last step whose detection found it touching
};

// The touching pairs: a dense list, walked every step, and an open-addressing index by key.
// Both keep their storage, so a pair that begins or ends allocates nothing once the table has
// grown to the scene's size.
class PairTable {
  public:
    size_t size() const { return items_.size(); }
    TrackedPair& at(size_t i) { return items_[i].pair; }
    const TrackedPair& at(size_t i) const { return items_[i].pair; }

    TrackedPair* Find(const PairKey& key) {
        if (slots_.empty()) return nullptr;
        for (size_t s = Home(key);; s = (s + 1) & mask_) {
            const int32_t i = slots_[s];
            if (i < 0) return nullptr;
            if (items_[static_cast<size_t>(i)].key == key)
                return &items_[static_cast<size_t>(i)].pair;
        }
    }
    // Adds the pair, or replaces the one with the same key.
    void Put(const PairKey& key, TrackedPair pair) {
        if (TrackedPair* old = Find(key)) {
            *old = std::move(pair);
            return;
        }
        if ((items_.size() + 1) * 2 > slots_.size())
            Rehash(std::max<size_t>(64, slots_.size() * 2));
        size_t s = Home(key);
        while (slots_[s] >= 0)
            s = (s + 1) & mask_;
        slots_[s] = static_cast<int32_t>(items_.size());
        items_.push_back({key, std::move(pair)});
    }
    // Room for `count` pairs without growing.
    void Reserve(size_t count) {
        items_.reserve(count);
        size_t slots = std::max<size_t>(64, slots_.size());
        while ((count + 1) * 2 > slots)
            slots *= 2;
        if (slots > slots_.size()) Rehash(slots);
    }
    // Removes the pair at `i`; the last pair takes its place.
    void EraseAt(size_t i) {
        Unlink(items_[i].key);
        const size_t last = items_.size() - 1;
        if (i != last) {
            SlotOf(items_[last].key) = static_cast<int32_t>(i);
            items_[i] = std::move(items_[last]);
        }
        items_.pop_back();
    }

  private:
    struct Item {
        PairKey key;
        TrackedPair pair;
    };
    size_t Home(const PairKey& key) const { return PairKeyHash()(key) & mask_; }
    int32_t& SlotOf(const PairKey& key) {
        size_t s = Home(key);
        while (items_[static_cast<size_t>(slots_[s])].key != key)
            s = (s + 1) & mask_;
        return slots_[s];
    }
    // Empties the key's slot and shifts later members of its probe run back, so that every
    // key stays reachable from its home slot without tombstones.
    void Unlink(const PairKey& key) {
        size_t hole = Home(key);
        while (items_[static_cast<size_t>(slots_[hole])].key != key)
            hole = (hole + 1) & mask_;
        for (size_t s = (hole + 1) & mask_; slots_[s] >= 0; s = (s + 1) & mask_) {
            const size_t home = Home(items_[static_cast<size_t>(slots_[s])].key);
            // The member at s may move to the hole when its home is not in (hole, s].
            const bool between = hole < s ? (home > hole && home <= s) : (home > hole || home <= s);
            if (!between) {
                slots_[hole] = slots_[s];
                hole = s;
            }
        }
        slots_[hole] = -1;
    }
    void Rehash(size_t count) {
        slots_.assign(count, -1);
        mask_ = count - 1;
        for (size_t i = 0; i < items_.size(); ++i) {
            size_t s = Home(items_[i].key);
            while (slots_[s] >= 0)
                s = (s + 1) & mask_;
            slots_[s] = static_cast<int32_t>(i);
        }
    }

    std::vector<Item> items_;
    std::vector<int32_t> slots_;  // index into items_, -1 when free; a power of two long
    size_t mask_ = 0;
};

struct PairContact {
    btVector3 pointOnA, pointOnB;
    btVector3 normalOnB;  // from b toward a
    float separation;
};

// Contact points are kept only for collision pairs (triggers never read them), in one list
// per step that keeps its storage from step to step.
struct ContactEvent {
    PairKind kind;
    bool begin;
    Ref<Collider> a, b;
    uint32_t serialA, serialB;
    std::tuple<uint64_t, uint64_t> orderA, orderB;
    uint32_t firstContact = 0, contactCount = 0;
};

// Broadphase groups: colliders without a body never report a contact with each other (a pair
// reports only when a body is involved), so Bullet is told never to pair them: walls that
// meet at the corners and the zones inside them are never tested against each other.
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kBodyMask = btBroadphaseProxy::AllFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

}  // namespace

// Bullet's side of one collider. Proxies are kept and reused, since pooled balls join and leave
// the world all the time.
struct ColliderProxy {
    std::unique_ptr<btCollisionObject> object = std::make_unique<btCollisionObject>();
    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btBoxShape> box;
    Vector3 boxHalfExtents;
    Collider* collider = nullptr;
    // Looked up at the step when a body came or went or a parent changed: contacts read it for
    // every touching pair. A body added or removed between steps is seen at the next one.
    Rigidbody* body = nullptr;
    bool staticGroup = false;  // in the broadphase group of colliders without a body
    size_t index = 0;          // place in the active list
    bool valid = true;         // pose and size finite; otherwise left out of contacts and queries
    bool warned = false;
    // What the Bullet object was last made from: the transform's world pose stamp and the
    // collider's size fields. While both stand, the shape, pose and box need no new look.
    bool synced = false;
    uint64_t poseStamp = 0;
    Collider::ShapeInputs inputs;
    // The collider's exact class, when it is one of the engine's: its size fields are then read
    // without a virtual call, at every step, for every collider.
    enum class Kind : uint8_t { Sphere, Box, Other } kind = Kind::Other;
    // The sync count at its last change: pairs with a collider that changed since the last
    // step are tested again, all others keep what the last test found.
    uint64_t changedAt = 0;
    // What the kinds of its touching pairs were last worked out from: its body and the trigger
    // and kinematic flags, which the game may change at any time.
    Rigidbody* kindBody = nullptr;
    uint8_t kindFlags = 0;
    // Moves whenever the proxy joins or leaves the world with a collider: a pair begun in one
    // life is never mistaken for one of the next.
    uint64_t life = 0;
    // The collider's creation order and handle, fixed for its life: read for every touching
    // pair at every step that tests it.
    std::tuple<uint64_t, uint64_t> order;
    uint64_t handle = 0;
    // A sphere's centre and radius exactly as Bullet has them, for the pair test of two
    // spheres without reading Bullet's objects.
    bool isSphere = false;
    btVector3 center;
    btScalar radius = 0;
    // The broadphase proxies it shares a pair with, kept as Bullet's pair cache adds and drops
    // pairs (see PartnerTracker), in no particular order.
    std::vector<btBroadphaseProxy*> partners;
};

namespace {

ColliderProxy* ProxyOf(const btCollisionObject* object) {
    return object ? static_cast<ColliderProxy*>(object->getUserPointer()) : nullptr;
}

ColliderProxy* ProxyOf(const btBroadphaseProxy* handle) {
    return handle ? ProxyOf(static_cast<const btCollisionObject*>(handle->m_clientObject))
                  : nullptr;
}

// Told of every pair Bullet's pair cache adds or drops, it keeps each collider's partners, so
// that a step in which only a few colliders changed (a shot ball flying between frame
// updates) tests their pairs alone instead of walking every pair of the world.
struct PartnerTracker : btOverlappingPairCallback {
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        ColliderProxy* pa = ProxyOf(a);
        ColliderProxy* pb = ProxyOf(b);
        if (pa) pa->partners.push_back(b);
        if (pb) pb->partners.push_back(a);
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                btDispatcher*) override {
        Drop(ProxyOf(a), b);
        Drop(ProxyOf(b), a);
        return nullptr;
    }
    // The cache drops such pairs one by one through removeOverlappingPair.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

    static void Drop(ColliderProxy* p, btBroadphaseProxy* other) {
        if (!p) return;
        std::vector<btBroadphaseProxy*>& list = p->partners;
        auto at = std::find(list.begin(), list.end(), other);
        if (at == list.end()) return;
        *at = list.back();
        list.pop_back();
    }
};

bool Accepts(const btCollisionObject* object, uint32_t layerMask) {
    ColliderProxy* p = ProxyOf(object);
    return p && p->collider && p->valid &&
           (layerMask & Layers::Mask(p->collider->gameObject->layer())) != 0;
}

bool Skipped(const btCollisionObject* object, const std::vector<ColliderProxy*>& skip) {
    return std::find(skip.begin(), skip.end(), ProxyOf(object)) != skip.end();
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    uint32_t layerMask;
    std::vector<ColliderProxy*>* out;

    OverlapCallback(const btCollisionObject* q, uint32_t mask, std::vector<ColliderProxy*>* o)
        : query(q), layerMask(mask), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() >= 0) return 0;  // merely within reach, not overlapping
        const btCollisionObject* other =
            w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderProxy* p = ProxyOf(other);
        if (p && std::find(out->begin(), out->end(), p) == out->end()) out->push_back(p);
        return 0;
    }
};

// Bullet keeps the first hit it meets among hits at one and the same distance, and meets them
// in its tree's order, which depends on the history of the tree. A tie goes to the collider
// created first instead, so a cast gives the same answer for the same scene. Bullet offers a
// hit only when it is nearer than the best so far; the bound is kept one step above the best
// distance so that hits at exactly that distance still arrive.
bool WinsTie(const btCollisionObject* candidate, const btCollisionObject* current) {
    ColliderProxy* c = ProxyOf(candidate);
    ColliderProxy* b = ProxyOf(current);
    return c && b && c->collider && b->collider && Earlier(c->collider, b->collider);
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t layerMask;
    const std::vector<ColliderProxy*>* skip;
    btScalar best = 1;

    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask,
                const std::vector<ColliderProxy*>* s)
        : ClosestRayResultCallback(from, to), layerMask(mask), skip(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Accepts(object, layerMask) && !Skipped(object, *skip);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        if (m_collisionObject && !(r.m_hitFraction < best) &&
            !(r.m_hitFraction == best && WinsTie(r.m_collisionObject, m_collisionObject)))
            return m_closestHitFraction;
        ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        best = r.m_hitFraction;
        m_closestHitFraction = std::nextafter(best, btScalar(2));
        return m_closestHitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t layerMask;
    const std::vector<ColliderProxy*>* skip;
    btScalar best = 1;

    SweepCallback(const btVector3& from, const btVector3& to, uint32_t mask,
                  const std::vector<ColliderProxy*>* s)
        : ClosestConvexResultCallback(from, to), layerMask(mask), skip(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Accepts(object, layerMask) && !Skipped(object, *skip);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (m_hitCollisionObject && !(r.m_hitFraction < best) &&
            !(r.m_hitFraction == best && WinsTie(r.m_hitCollisionObject, m_hitCollisionObject)))
            return m_closestHitFraction;
        ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        best = r.m_hitFraction;
        m_closestHitFraction = std::nextafter(best, btScalar(2));
        return m_closestHitFraction;
    }
};

// Bullet's convexSweepTest meets the candidates in its tree's order and runs the exact sweep
// (a GJK time of impact) on every one whose box the sweep crosses: a cast along a chain pays
// for every ball it passes. Here the same candidates are swept nearest first, and the rest
// are skipped once the next one's box cannot be reached before the best hit so far, which
// gives the same answer (the nearest hit, ties to the collider made first) for less.
struct SweepCandidate {
    double entry;  // where the sweep first reaches the candidate's widened box, 0..1
    btCollisionObject* object;
};

// A sweep's centre within this of a box's reach counts as reaching it: far more than the
// distance Bullet's time of impact may stop short of touching.
constexpr double kSweepSlack = 0.05;

struct SweepCandidates : btBroadphaseRayCallback {
    btVector3 from, to, castMin, castMax;
    const btCollisionWorld::ConvexResultCallback* filter;
    std::vector<SweepCandidate>* out;

    SweepCandidates(const btVector3& f, const btVector3& t, const btVector3& cmin,
                    const btVector3& cmax, const btCollisionWorld::ConvexResultCallback* cb,
                    std::vector<SweepCandidate>* o)
        : from(f), to(t), castMin(cmin), castMax(cmax), filter(cb), out(o) {
        // As Bullet sets up its own sweep, so that its tree gives the same candidates.
        btVector3 unnormalized = to - from;
        btVector3 dir = unnormalized.fuzzyZero() ? btVector3(0, 0, 0) : unnormalized.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(unnormalized);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!filter->needsCollision(object->getBroadphaseHandle())) return true;
        out->push_back({Entry(proxy->m_aabbMin, proxy->m_aabbMax), object});
        return true;
    }
    // The first fraction of the sweep at which its centre is inside the candidate's box
    // widened by the cast shape's box and the slack; above 1 when it never is.
    double Entry(const btVector3& lo, const btVector3& hi) const {
        double enter = 0.0, leave = 1.0;
        for (int i = 0; i < 3; ++i) {
            const double a = double(lo[i]) - double(castMax[i]) - kSweepSlack;
            const double b = double(hi[i]) - double(castMin[i]) + kSweepSlack;
            const double o = from[i], d = double(to[i]) - double(from[i]);
            if (d == 0.0) {
                if (o < a || o > b) return 2.0;
                continue;
            }
            double t0 = (a - o) / d, t1 = (b - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return 2.0;
        }
        return enter;
    }
};

// Bullet's ray caster leaves the hit on a sphere a few thousandths off (enough to skew a
// bounce); the exact intersection replaces it. False when the ray only grazes the sphere, in
// which case Bullet's answer stands.
bool ExactRaySphere(const btVector3& from, const btVector3& dir, const btVector3& center,
                    btScalar radius, btVector3& point, btVector3& normal, btScalar& travel) {
    double mx = from.x() - center.x(), my = from.y() - center.y(), mz = from.z() - center.z();
    double b = mx * dir.x() + my * dir.y() + mz * dir.z();
    double c = mx * mx + my * my + mz * mz - double(radius) * radius;
    double disc = b * b - c;
    if (disc < 0.0 || radius <= 0) return false;
    double t = -b - std::sqrt(disc);
    if (t < 0.0) return false;
    travel = static_cast<btScalar>(t);
    point = from + dir * travel;
    normal = ((point - center) / radius).normalized();
    return true;
}

btDefaultCollisionConstructionInfo ConstructionInfo() {
    // Bullet falls back to the heap beyond these pools; the defaults (4096 each) cost megabytes
    // per world, and tests make many worlds.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

namespace {

// A pair that this step's test found overlapping (two spheres, one a trigger, decided without
// Bullet's narrowphase: no manifold) or one whose manifold got points (which may still be
// merely within reach).
struct TouchedPair {
    ColliderProxy* p0;
    ColliderProxy* p1;
    btPersistentManifold* manifold;
};

// What the step keeps on a broadphase pair, in the one field Bullet leaves to its users
// (btBroadphasePair's internal value: zero when Bullet makes the pair, moved with it in the pair
// array, read by nothing in a collision world): the top bit says its manifold may hold points
// of the last test; the other bits are the manifold's contact-breaking threshold (a
// non-negative float, whose sign bit is free), read when its algorithm was made.
constexpr uint32_t kHoldsPoints = 0x80000000u;
uint32_t PairNote(const btBroadphasePair& pair) {
    uint32_t note;
    std::memcpy(&note, &pair.m_internalTmpValue, sizeof note);
    return note;
}
void SetPairNote(btBroadphasePair& pair, uint32_t note) {
    std::memcpy(&pair.m_internalTmpValue, &note, sizeof note);
}
float NotedThreshold(uint32_t note) {
    const uint32_t bits = note & ~kHoldsPoints;
    float threshold;
    std::memcpy(&threshold, &bits, sizeof threshold);
    return threshold;
}

// Two spheres apart or overlapping, as Bullet's sphere-sphere test finds them, without running
// it: Bullet adds a point when the centres are no farther apart than the radii, and that point
// overlaps (negative distance) unless it is dropped for drifting sideways by more than the
// manifold's threshold. Bullet works in single precision, so its distance may be off by a few
// units in the last place of the coordinates: within a margin far above that, and when the
// threshold is not tiny next to the coordinates, Bullet's own test decides.
enum class SphereTest { Apart, Overlapping, Unsure };
SphereTest TestSpheres(const ColliderProxy& a, const ColliderProxy& b, float threshold) {
    const double dx = double(a.center.x()) - double(b.center.x());
    const double dy = double(a.center.y()) - double(b.center.y());
    const double dz = double(a.center.z()) - double(b.center.z());
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double reach = double(a.radius) + double(b.radius);
    double extent = 1.0 + reach;
    for (int i = 0; i < 3; ++i)
        extent += std::max(std::fabs(double(a.center[i])), std::fabs(double(b.center[i])));
    const double margin = 1e-4 * extent;
    if (distance > reach + margin) return SphereTest::Apart;
    if (distance < reach - margin && threshold > margin) return SphereTest::Overlapping;
    return SphereTest::Unsure;
}

// Runs the narrowphase only for pairs that can have changed (see NearCallback).
struct StepDispatcher : btCollisionDispatcher {
    void* owner = nullptr;  // the world's Impl
    using btCollisionDispatcher::btCollisionDispatcher;
};

}  // namespace

struct PhysicsWorld::Impl {
    // Declared first so that it is destroyed last, after Bullet's world.
    std::vector<std::unique_ptr<ColliderProxy>> proxies;
    PartnerTracker partnerTracker;  // outlives the pair cache that calls it
    btDefaultCollisionConfiguration config{ConstructionInfo()};
    StepDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<ColliderProxy*> active;  // in the world
    std::vector<ColliderProxy*> spare;   // ready for reuse
    PairTable pairs;
    uint64_t step = 0;
    bool stepping = false;

    uint64_t syncCount = 0;            // moves with every change a sync finds
    uint64_t poseClockSynced = ~0ull;  // the pose clock when every collider was last synced
    uint64_t lastStepSync = 0;         // syncCount when the last step's detection ran
    uint64_t departures = 0;           // colliders that left the world so far
    uint64_t departuresSeen = 0;       // departures when the touching pairs were last walked
    uint64_t bodyStamp = ~0ull;        // body and hierarchy generations at the last body lookup
    int pairCursor = 0;                // where the next check of broadphase pairs starts

    // Storage kept from step to step, so that a step without news allocates nothing.
    btManifoldArray manifoldScratch;
    std::vector<TouchedPair> touched;  // tested this step, touching or with points
    std::vector<ContactEvent> events;
    std::vector<PairContact> contacts;
    std::vector<Ref<Component>> targets;
    std::vector<ColliderProxy*> skip;
    std::vector<SweepCandidate> sweepCandidates;
    // The colliders changed since the last step, while the list has room (see DispatchFew).
    // Both lists grow with the proxies (ReserveForProxies), never in a step of play.
    static constexpr size_t kFewChanges = 16;
    std::vector<ColliderProxy*> changedSinceStep;
    std::vector<btBroadphasePair*> fewPairs;
    // FindNewPairs' nodes to visit (its size is the room it has).
    std::vector<const btDbvtNode*> pairSearch;

    // The lists a step or a cast fills grow with the colliders the world has held, when a
    // new proxy is made (which allocates anyway), never in a step of play: the active and
    // spare lists and a sweep's candidates hold at most one entry per proxy, and a step's
    // touching pairs, events and contacts a few per collider. A contact handler may bring a
    // collider in while the step walks its events: those lists grow once the walk is over
    // (ReserveEvents), never under it.
    void ReserveForProxies() {
        const size_t n = proxies.capacity();
        if (spare.capacity() >= n) return;
        active.reserve(n);
        spare.reserve(n);
        sweepCandidates.reserve(n);
        touched.reserve(2 * n);
        pairs.Reserve(2 * n);
        changedSinceStep.reserve(2 * n);
        fewPairs.reserve(4 * n);
        pairSearch.reserve(2 * n + 2);
        for (ColliderProxy* p : active)
            if (p->staticGroup) p->partners.reserve(n);
        if (stepping)
            eventsShort = true;
        else
            ReserveEvents();
    }
    void ReserveEvents() {
        const size_t n = 2 * proxies.capacity();
        if (events.capacity() < n) events.reserve(n);
        if (contacts.capacity() < n) contacts.reserve(n);
        eventsShort = false;
    }
    bool eventsShort = false;  // proxies were made during a step: see ReserveForProxies

    Impl() {
        changedSinceStep.reserve(kFewChanges);
        fewPairs.reserve(256);
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&partnerTracker);
        // A pair's manifolds: one for two spheres, a few for a box.
        manifoldScratch.reserve(4);
        broadphase.m_prediction = kPrediction;
        dispatcher.owner = this;
        dispatcher.setNearCallback(&Impl::NearCallback);
    }

    void SetShape(ColliderProxy& p, btCollisionShape* shape) {
        btCollisionObject* object = p.object.get();
        if (object->getCollisionShape() == shape) return;
        object->setCollisionShape(shape);
        // Cached pair algorithms were made for the old shape.
        if (btBroadphaseProxy* handle = object->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &dispatcher);
    }

    static Collider::ShapeInputs InputsOf(const ColliderProxy& p) {
        switch (p.kind) {
            case ColliderProxy::Kind::Sphere:
                return static_cast<const SphereCollider*>(p.collider)
                    ->SphereCollider::shapeInputs();
            case ColliderProxy::Kind::Box:
                return static_cast<const BoxCollider*>(p.collider)->BoxCollider::shapeInputs();
            case ColliderProxy::Kind::Other:
                break;
        }
        return p.collider->shapeInputs();
    }
    static bool InputsStand(const ColliderProxy& p) {
        if (p.kind == ColliderProxy::Kind::Sphere) {
            // The last inputs came from this sphere (kinds are fixed for a collider's life):
            // the two zeros after its radius never change.
            const auto* sphere = static_cast<const SphereCollider*>(p.collider);
            return std::memcmp(&sphere->center, &p.inputs.center, sizeof sphere->center) == 0 &&
                   std::memcmp(&sphere->radius, &p.inputs.size.x, sizeof sphere->radius) == 0;
        }
        const Collider::ShapeInputs inputs = InputsOf(p);
        return std::memcmp(&inputs, &p.inputs, sizeof inputs) == 0;
    }

    // Whether the Bullet object is still made from what the collider is now: the world pose
    // stamp (read only when `poseMayHaveMoved`) and the size fields.
    static bool Stands(const ColliderProxy& p, bool poseMayHaveMoved) {
        if (!p.synced) return false;
        if (poseMayHaveMoved && p.collider->transform->worldPoseStamp() != p.poseStamp)
            return false;
        return InputsStand(p);
    }

    // Brings the Bullet object up to date with its collider when anything it is made from
    // changed (or when forced). The check is inline: it runs for every collider at every step,
    // the update for the few that changed.
    void Sync(ColliderProxy& p, bool force = false) {
        if (force || !Stands(p, true)) Resync(p);
    }

    void Resync(ColliderProxy& p) {
        p.synced = true;
        p.poseStamp = p.collider->transform->worldPoseStamp();
        p.inputs = InputsOf(p);
        MarkChanged(p);

        Collider::WorldShape s = p.collider->worldShape();
        if (!Finite(s)) {
            if (!p.warned)
                Log::Warning("collider on '" + p.collider->gameObject->name() +
                             "' has a non-finite position, rotation or size; it is left out of "
                             "contacts and queries until that is fixed");
            p.warned = true;
            p.valid = false;
            return;
        }
        p.valid = true;
        p.warned = false;
        if (s.kind == ColliderShape::Sphere) {
            if (!p.sphere) p.sphere = std::make_unique<btSphereShape>(s.radius);
            if (p.sphere->getRadius() != s.radius) p.sphere->setUnscaledRadius(s.radius);
            SetShape(p, p.sphere.get());
        } else {
            if (!p.box || !(p.boxHalfExtents == s.halfExtents)) {
                auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
                float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
                box->setMargin(std::min(kBoxMargin, smallest));
                SetShape(p, box.get());
                p.box = std::move(box);  // the old shape is no longer referenced
                p.boxHalfExtents = s.halfExtents;
            }
            SetShape(p, p.box.get());
        }
        btTransform t(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                      ToBt(s.center));
        p.object->setWorldTransform(t);
        p.isSphere = s.kind == ColliderShape::Sphere;
        if (p.isSphere) {
            p.center = t.getOrigin();
            p.radius = p.sphere->getRadius();
        }
        if (p.object->getBroadphaseHandle()) UpdateBox(p);
    }

    // The broadphase keeps each leaf a little larger than its box and stretched ahead of the
    // motion (kPrediction); a box still inside its leaf needs no work in the tree at all, so a
    // rolling chain re-inserts its leaves only every few frames. The box is the one Bullet
    // would use (the shape's box widened by the contact threshold).
    void UpdateBox(ColliderProxy& p) {
        btCollisionObject* o = p.object.get();
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
        lo -= reach;
        hi += reach;
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy->leaf && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
            proxy->m_aabbMin = lo;
            proxy->m_aabbMax = hi;
            return;
        }
        // Bullet's own path for what it would refuse (absurdly large boxes of moving objects)
        // or keep in its second tree; neither happens here.
        if (!o->isStaticObject() || !proxy->leaf || proxy->stage == btDbvtBroadphase::STAGECOUNT ||
            broadphase.m_sets[1].m_root || broadphase.m_deferedcollide) {
            world.updateSingleAabb(o);
            return;
        }
        MoveLeaf(proxy, lo, hi);
    }

    // Offers the pair cache only the leaves that a moved leaf overlaps now and did not overlap
    // before: the others have their pair already, since a pair is made whenever two leaves come
    // to overlap (a leaf is searched for at every insertion and move) and is dropped only once
    // they are apart. Bullet would look each of them up again.
    //
    // The walk is Bullet's collideTTpersistentStack(root, leaf): the nodes that meet the leaf's
    // new volume, a node's second child and all below it before its first, so the new pairs
    // reach the cache in Bullet's order. A node is tested before it is stacked rather than
    // after, which changes nothing but the work: about half the nodes tested are misses.
    // Bullet's count of the leaves it met (m_newpairs) is not kept: only its pair pass reads
    // it, and that never runs here.
    void FindNewPairs(btDbvt& tree, const btDbvtNode* moved, const btDbvtVolume& before) {
        const btDbvtVolume& now = moved->volume;
        // The stack holds at most one node more than the tree is deep, and a tree of n leaves
        // is at most n - 1 deep.
        const size_t room = static_cast<size_t>(tree.m_leaves) + 2;
        if (pairSearch.size() < room) pairSearch.resize(std::max(room, pairSearch.capacity()));
        const btDbvtNode** const bottom = pairSearch.data();
        const btDbvtNode** top = bottom;
        if (tree.m_root && Intersect(tree.m_root->volume, now)) *top++ = tree.m_root;
        while (top != bottom) {
            const btDbvtNode* node = *--top;
            if (node->isinternal()) {
                if (Intersect(node->childs[0]->volume, now)) *top++ = node->childs[0];
                if (Intersect(node->childs[1]->volume, now)) *top++ = node->childs[1];
            } else if (node != moved && !Intersect(before, node->volume)) {
                broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(node->data),
                                                           static_cast<btDbvtProxy*>(moved->data));
            }
        }
    }

    // btDbvtBroadphase::setAabb for a box that left its leaf, step for step (the leaf reaches
    // ahead of the motion, or is put where the box is when it jumped), with the search for new
    // pairs of FindNewPairs.
    void MoveLeaf(btDbvtProxy* proxy, const btVector3& lo, const btVector3& hi) {
        btDbvt& tree = broadphase.m_sets[0];
        btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        const btDbvtVolume before = proxy->leaf->volume;
        ++broadphase.m_updates_call;
        if (Intersect(before, box)) {
            const btVector3 delta = lo - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) *
                               broadphase.m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            tree.update(proxy->leaf, box, velocity, gDbvtMargin);  // the box is outside the leaf
        } else {
            tree.update(proxy->leaf, box);
        }
        ++broadphase.m_updates_done;
        // The leaf becomes the newest of its stage, as Bullet keeps them.
        btDbvtProxy*& stage = broadphase.m_stageRoots[proxy->stage];
        if (proxy->links[0])
            proxy->links[0]->links[1] = proxy->links[1];
        else
            stage = proxy->links[1];
        if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
        proxy->m_aabbMin = lo;
        proxy->m_aabbMax = hi;
        proxy->stage = broadphase.m_stageCurrent;
        btDbvtProxy*& current = broadphase.m_stageRoots[broadphase.m_stageCurrent];
        proxy->links[0] = nullptr;
        proxy->links[1] = current;
        if (current) current->links[0] = proxy;
        current = proxy;
        broadphase.m_needcleanup = true;
        FindNewPairs(tree, proxy->leaf, before);
    }

    // What Bullet's pair pass would do, without its staging: Bullet moves every leaf that
    // was not updated for two passes into a second tree, re-inserted at its bare box, and back
    // when it moves again; a chain that rolls once a frame would pay that twice a frame. Here
    // every leaf stays in the first tree; new pairs are found when a leaf is inserted or moved
    // (as in Bullet), the tree is rebalanced a little every step, and a slice of the pairs is
    // checked every step to drop those whose leaves came apart (also as in Bullet). The
    // rebalancing runs at the rate Bullet gives its tree of resting leaves (a pass per hundred
    // leaves): with a single pass a step, a long stretch that jumps back and rolls on wore the
    // tree down until every re-insertion and pair search walked much of it.
    void MaintainBroadphase() {
        btDbvt& tree = broadphase.m_sets[0];
        tree.optimizeIncremental(1 + (tree.m_leaves * broadphase.m_fupdates) / 100);
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        btBroadphasePairArray& list = cache->getOverlappingPairArray();
        if (list.size() == 0) return;
        int count = std::min(list.size(), std::max(16, list.size() * broadphase.m_cupdates / 100));
        for (int n = 0; n < count && list.size() > 0; ++n) {
            pairCursor %= list.size();
            btBroadphasePair& pair = list[pairCursor];
            auto* a = static_cast<btDbvtProxy*>(pair.m_pProxy0);
            auto* b = static_cast<btDbvtProxy*>(pair.m_pProxy1);
            if (!Intersect(a->leaf->volume, b->leaf->volume))
                cache->removeOverlappingPair(a, b, &dispatcher);  // the last pair moves here
            else
                ++pairCursor;
        }
    }

    // Every collider in the world is brought up to date here, so when no transform anywhere
    // moved since the last time (the steps of a frame after the first, where only a shot ball
    // may move), the pose stamps are all as they were and only the colliders' own fields can
    // have changed. A collider that joins in between is synced as it joins.
    //
    // A step's pass also tells whether every collider's body and trigger and kinematic flags
    // are still those the kinds of the touching pairs were worked out from (KindInputsChanged
    // then has nothing to do): one walk over the colliders a step instead of two, which at a
    // thousand balls and four steps a frame is most of what a frame without news costs.
    template <bool kStep>
    bool SyncAll() {
        const uint64_t clock = Transform::PoseClock();
        bool kindsStand = true;
        const bool poseMayHaveMoved = clock != poseClockSynced;
        for (ColliderProxy* p : active) {
            if (!Stands(*p, poseMayHaveMoved)) Resync(*p);
            if constexpr (kStep) kindsStand &= KindStands(*p);
        }
        poseClockSynced = clock;
        return kindsStand;
    }

    // Bodies come and go rarely; when they do, every collider looks its body up again, and one
    // that gained or lost a body moves to the other broadphase group. True when it looked.
    bool RefreshBodies() {
        const uint64_t stamp = Rigidbody::Generation() + Transform::HierarchyGeneration();
        if (stamp == bodyStamp) return false;
        bodyStamp = stamp;
        for (ColliderProxy* p : active) {
            p->body = p->collider->attachedRigidbody();
            const bool isStatic = p->body == nullptr;
            if (isStatic == p->staticGroup) continue;
            p->staticGroup = isStatic;
            // Rejoining with the new group drops the Bullet pairs; marking the collider as
            // changed has them found and tested again at this step.
            world.removeCollisionObject(p->object.get());
            world.addCollisionObject(p->object.get(), isStatic ? kStaticGroup : kBodyGroup,
                                     isStatic ? kStaticMask : kBodyMask);
            MarkChanged(*p);
        }
        return true;
    }

    void MarkChanged(ColliderProxy& p) {
        p.changedAt = ++syncCount;
        if (changedSinceStep.size() < changedSinceStep.capacity()) changedSinceStep.push_back(&p);
    }

    // The narrowphase for the pairs of the colliders changed since the last step, when they
    // have few pairs next to all the pairs of the world: the same tests in the same order as a
    // walk over every pair (which passes over the pairs of unchanged colliders without a
    // look), found through each collider's partners. In a long chain only the stretch that
    // moves has changed colliders, often a few dozen of a thousand. False when too many
    // changed (a pair found that way costs about twice a pair passed over in the walk, and the
    // list of changes may have overflowed); the caller then walks every pair.
    bool DispatchFew() {
        if (syncCount - lastStepSync > changedSinceStep.size()) return false;
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        size_t found = 0;
        for (ColliderProxy* p : changedSinceStep)
            found += p->partners.size();
        if (found > fewPairs.capacity() ||
            (changedSinceStep.size() > kFewChanges &&
             2 * found > static_cast<size_t>(cache->getNumOverlappingPairs())))
            return false;
        fewPairs.clear();
        for (ColliderProxy* p : changedSinceStep) {
            btBroadphaseProxy* handle = p->object->getBroadphaseHandle();
            if (!handle) continue;  // left the world since
            for (btBroadphaseProxy* other : p->partners)
                if (btBroadphasePair* pair = cache->findPair(handle, other))
                    fewPairs.push_back(pair);
        }
        // The pairs lie in one array, walked from its start.
        std::sort(fewPairs.begin(), fewPairs.end());
        fewPairs.erase(std::unique(fewPairs.begin(), fewPairs.end()), fewPairs.end());
        const btDispatcherInfo& info = world.getDispatchInfo();
        for (btBroadphasePair* pair : fewPairs)
            NearCallback(*pair, dispatcher, info);
        return true;
    }

    // Bullet's dispatchAllCollisionPairs without its callback objects: every pair in the order
    // of the pair array, each given to NearCallback, which never adds or drops a pair (so the
    // array stands still under the walk, as Bullet's walk, whose callback drops none, needs).
    void DispatchAll() {
        btBroadphasePairArray& list =
            broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        const btDispatcherInfo& info = world.getDispatchInfo();
        for (int i = 0; i < list.size(); ++i)
            NearCallback(list[i], dispatcher, info);
    }

    bool ChangedThisStep(const ColliderProxy* p) const { return p->changedAt > lastStepSync; }

    // Evaluate, from the bodies and flags KindInputsChanged took at this step.
    static PairKind KindOf(const ColliderProxy& a, const ColliderProxy& b) {
        Rigidbody* ra = a.kindBody;
        Rigidbody* rb = b.kindBody;
        if (ra && ra == rb) return PairKind::None;
        if ((a.kindFlags | b.kindFlags) & 1) return (ra || rb) ? PairKind::Trigger : PairKind::None;
        if ((ra && !(a.kindFlags & 2)) || (rb && !(b.kindFlags & 2))) return PairKind::Collision;
        return PairKind::None;
    }

    static uint8_t KindFlags(const ColliderProxy& p) {
        return static_cast<uint8_t>((p.collider->isTrigger ? 1 : 0) |
                                    (p.body && p.body->isKinematic ? 2 : 0));
    }
    static bool KindStands(const ColliderProxy& p) {
        return p.kindBody == p.body && p.kindFlags == KindFlags(p);
    }

    // Whether any collider's body or trigger or kinematic flag differs from what the kinds of
    // the touching pairs were worked out from; takes the current values as the new reference.
    // Called at every step that has touching pairs, so that the reference is never older than
    // the kinds. `allStand`: this step's sync found every collider's values as the reference
    // has them, and no body was looked up since (no game code runs in between).
    bool KindInputsChanged(bool allStand) {
        if (allStand) return false;
        bool changed = false;
        for (ColliderProxy* p : active) {
            const uint8_t flags = KindFlags(*p);
            if (p->kindBody == p->body && p->kindFlags == flags) continue;
            p->kindBody = p->body;
            p->kindFlags = flags;
            changed = true;
        }
        return changed;
    }

    // Bullet's pair loop. A pair of two colliders that did not change since the last step
    // keeps the contact points that step found (they are what a new test would find); any
    // other pair is tested afresh. Contact points are cleared before every test: Bullet would
    // keep old points and move them with the objects, and after a jump such a point can claim
    // an overlap that no longer exists.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info) {
        Impl& m = *static_cast<Impl*>(static_cast<StepDispatcher&>(d).owner);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        ColliderProxy* p0 = ProxyOf(o0);
        ColliderProxy* p1 = ProxyOf(o1);
        if (!p0 || !p1) return;
        // Every pair is tested at the step where it appears, since it appears only when one of
        // its colliders joins or moves; a pair without an algorithm then had its boxes apart,
        // and stays so while neither collider changes.
        if (!m.ChangedThisStep(p0) && !m.ChangedThisStep(p1)) return;
        m.ClearPoints(pair);
        if (!p0->valid || !p1->valid || !p0->collider || !p1->collider) return;
        // Shapes whose boxes are apart cannot overlap: neighbouring balls of a chain are
        // broadphase pairs but never touch. The boxes are compared with a small allowance so
        // that only pairs clearly apart skip the exact test.
        btVector3 min0, max0, min1, max1;
        Box(*p0, *o0, min0, max0);
        Box(*p1, *o1, min1, max1);
        const btVector3 allowance(0.01f, 0.01f, 0.01f);
        if (!TestAabbAgainstAabb2(min0 - allowance, max0 + allowance, min1, max1)) return;
        // Two spheres are decided here when the answer is clear: apart, or overlapping where a
        // trigger is involved (no contact points wanted). The algorithm Bullet made for the
        // pair stays, with its manifold empty, just as Bullet's test would have left it.
        if (pair.m_algorithm && p0->isSphere && p1->isSphere) {
            switch (TestSpheres(*p0, *p1, NotedThreshold(PairNote(pair)))) {
                case SphereTest::Apart:
                    return;
                case SphereTest::Overlapping:
                    if (p0->collider->isTrigger || p1->collider->isTrigger) {
                        m.touched.push_back({p0, p1, nullptr});
                        return;
                    }
                    break;
                case SphereTest::Unsure:
                    break;
            }
        }
        m.Narrowphase(pair, info);
        for (int i = 0; i < m.manifoldScratch.size(); ++i) {
            btPersistentManifold* manifold = m.manifoldScratch[i];
            if (manifold->getNumContacts() > 0)
                m.touched.push_back(
                    {ProxyOf(manifold->getBody0()), ProxyOf(manifold->getBody1()), manifold});
        }
    }

    // A collider's box as Bullet computes it; a sphere's from the centre and radius it was
    // given, with the same arithmetic as btSphereShape::getAabb.
    static void Box(const ColliderProxy& p, const btCollisionObject& o, btVector3& lo,
                    btVector3& hi) {
        if (p.isSphere) {
            const btVector3 extent(p.radius, p.radius, p.radius);
            lo = p.center - extent;
            hi = p.center + extent;
            return;
        }
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    }

    // Empties the pair's manifolds when its last test left points in them.
    void ClearPoints(btBroadphasePair& pair) {
        const uint32_t note = PairNote(pair);
        if (!pair.m_algorithm || !(note & kHoldsPoints)) return;
        manifoldScratch.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifoldScratch);
        for (int i = 0; i < manifoldScratch.size(); ++i)
            manifoldScratch[i]->clearManifold();
        SetPairNote(pair, note & ~kHoldsPoints);
    }

    // Bullet's test of the pair (its manifolds already empty), making its algorithm if it has
    // none; leaves the pair's manifolds in manifoldScratch and notes what the pair holds.
    void Narrowphase(btBroadphasePair& pair, const btDispatcherInfo& info) {
        const bool made = !pair.m_algorithm;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        manifoldScratch.resize(0);
        if (!pair.m_algorithm) return;
        pair.m_algorithm->getAllContactManifolds(manifoldScratch);
        uint32_t note = PairNote(pair);
        if (made) {
            // A new algorithm: none of its manifolds has points from before, and the threshold
            // is that of the manifold made with it (two spheres have exactly one).
            note = 0;
            if (manifoldScratch.size() == 1) {
                const float threshold = manifoldScratch[0]->getContactBreakingThreshold();
                std::memcpy(&note, &threshold, sizeof note);
                note &= ~kHoldsPoints;
            }
        }
        for (int i = 0; i < manifoldScratch.size(); ++i)
            if (manifoldScratch[i]->getNumContacts() > 0) note |= kHoldsPoints;
        SetPairNote(pair, note);
    }

    // The overlapping points of a manifold, `a`'s side first when `swap` (b was Bullet's
    // first body); false when none overlaps.
    static bool Touches(const btPersistentManifold& manifold) {
        for (int j = 0; j < manifold.getNumContacts(); ++j)
            if (manifold.getContactPoint(j).getDistance() < 0) return true;
        return false;
    }
    uint32_t AddContacts(const btPersistentManifold& manifold, bool swap) {
        const auto first = static_cast<uint32_t>(contacts.size());
        for (int j = 0; j < manifold.getNumContacts(); ++j) {
            const btManifoldPoint& pt = manifold.getContactPoint(j);
            if (pt.getDistance() >= 0) continue;
            if (swap)
                contacts.push_back({pt.getPositionWorldOnB(), pt.getPositionWorldOnA(),
                                    -pt.m_normalWorldOnB, pt.getDistance()});
            else
                contacts.push_back({pt.getPositionWorldOnA(), pt.getPositionWorldOnB(),
                                    pt.m_normalWorldOnB, pt.getDistance()});
        }
        return first;
    }

    // The contacts of a touching pair that was not tested at this step (its kind changed):
    // the points its last test left in Bullet's manifold.
    void AddStoredContacts(ContactEvent& e) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        btBroadphaseProxy* ha = a->proxy_->object->getBroadphaseHandle();
        btBroadphaseProxy* hb = b->proxy_->object->getBroadphaseHandle();
        if (!ha || !hb) return;
        btBroadphasePair* pair = broadphase.getOverlappingPairCache()->findPair(ha, hb);
        if (!pair) return;
        manifoldScratch.resize(0);
        if (pair->m_algorithm && (PairNote(*pair) & kHoldsPoints)) {
            pair->m_algorithm->getAllContactManifolds(manifoldScratch);
        } else {
            // Decided without Bullet's narrowphase when it was a trigger pair: its test now
            // finds what it would have found then, as neither collider changed since.
            ClearPoints(*pair);
            Narrowphase(*pair, world.getDispatchInfo());
        }
        for (int i = 0; i < manifoldScratch.size(); ++i) {
            const btPersistentManifold& manifold = *manifoldScratch[i];
            const bool swap = ProxyOf(manifold.getBody0()) != a->proxy_;
            e.firstContact = AddContacts(manifold, swap);
            e.contactCount = static_cast<uint32_t>(contacts.size()) - e.firstContact;
            return;
        }
    }

    // Both colliders of the pair are in the world, in the life the pair began in.
    void Queue(PairKind kind, bool begin, const TrackedPair& pair) {
        if (kind == PairKind::None) return;
        Collider* a = pair.a->collider;
        Collider* b = pair.b->collider;
        events.push_back({kind, begin, Ref<Collider>(a), Ref<Collider>(b), a->activationSerial(),
                          b->activationSerial(), pair.a->order, pair.b->order, 0, 0});
    }

    // What btCollisionWorld::convexSweepTest does, with the candidates nearest first (see
    // SweepCandidates).
    void Sweep(const btConvexShape& shape, const btTransform& start, const btTransform& end,
               btCollisionWorld::ConvexResultCallback& callback) {
        btVector3 castMin, castMax;
        {
            // The cast shape's box over its turn, as Bullet finds it.
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(start, end, 1.0f, linear, angular);
            btTransform turn;
            turn.setIdentity();
            turn.setRotation(start.getRotation());
            shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
        }
        std::vector<SweepCandidate>& candidates = sweepCandidates;
        candidates.clear();
        SweepCandidates collect(start.getOrigin(), end.getOrigin(), castMin, castMax, &callback,
                                &candidates);
        broadphase.rayTest(start.getOrigin(), end.getOrigin(), collect, castMin, castMax);
        std::sort(candidates.begin(), candidates.end(),
                  [](const SweepCandidate& x, const SweepCandidate& y) {
                      if (x.entry != y.entry) return x.entry < y.entry;
                      return x.object->getBroadphaseHandle()->m_uniqueId <
                             y.object->getBroadphaseHandle()->m_uniqueId;
                  });
        for (const SweepCandidate& c : candidates) {
            if (callback.m_closestHitFraction == btScalar(0)) break;
            if (c.entry > callback.m_closestHitFraction) break;  // nothing further can win
            btCollisionWorld::objectQuerySingle(&shape, start, end, c.object,
                                                c.object->getCollisionShape(),
                                                c.object->getWorldTransform(), callback, 0.0f);
        }
    }

    void Overlapping(Vector3 center, float radius, uint32_t layerMask,
                     std::vector<ColliderProxy*>& out) {
        btSphereShape shape(radius);
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
        OverlapCallback callback(&probe, layerMask, &out);
        world.contactTest(&probe, callback);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    while (!impl_->active.empty())
        Unregister(impl_->active.back()->collider);
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* p = world.GetSystem<PhysicsWorld>()) return *p;
    return *world.AddSystem<PhysicsWorld>();
}

size_t PhysicsWorld::colliderCount() const {
    return impl_->active.size();
}

size_t PhysicsWorld::contactPairCount() const {
    size_t n = 0;
    for (size_t i = 0; i < impl_->pairs.size(); ++i)
        n += impl_->pairs.at(i).kind != PairKind::None ? 1 : 0;
    return n;
}

void PhysicsWorld::Register(Collider* collider) {
    Impl& m = *impl_;
    ColliderProxy* p;
    if (m.spare.empty()) {
        m.proxies.push_back(std::make_unique<ColliderProxy>());
        m.ReserveForProxies();
        p = m.proxies.back().get();
        p->object->setUserPointer(p);
        // A ball has a few neighbours, up to a dozen within the reach of its leaf in a packed
        // chain: no growth in play. A collider without a body (a wall, a zone) may pair with
        // every ball; its list grows with the proxies (ReserveForProxies).
        p->partners.reserve(16);
        // Bullet's collision world never sends objects to sleep, but make sure: a sleeping pair
        // would stop being tested.
        p->object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        p = m.spare.back();
        m.spare.pop_back();
    }
    p->collider = collider;
    p->warned = false;
    ++p->life;
    p->order = OrderKey(collider);
    p->handle = collider->handle().Packed();
    if (typeid(*collider) == typeid(SphereCollider))
        p->kind = ColliderProxy::Kind::Sphere;
    else if (typeid(*collider) == typeid(BoxCollider))
        p->kind = ColliderProxy::Kind::Box;
    else
        p->kind = ColliderProxy::Kind::Other;
    m.Sync(*p, true);
    if (!p->object->getCollisionShape()) {
        // A collider whose first pose is not finite still needs a shape to be in the world.
        p->sphere = std::make_unique<btSphereShape>(0.0f);
        p->object->setCollisionShape(p->sphere.get());
    }
    p->body = collider->attachedRigidbody();
    p->staticGroup = p->body == nullptr;
    if (p->staticGroup && p->partners.capacity() < m.proxies.capacity())
        p->partners.reserve(m.proxies.capacity());
    m.world.addCollisionObject(p->object.get(), p->staticGroup ? kStaticGroup : kBodyGroup,
                               p->staticGroup ? kStaticMask : kBodyMask);
    m.world.updateSingleAabb(p->object.get());
    p->index = m.active.size();
    m.active.push_back(p);
    collider->physics_ = this;
    collider->proxy_ = p;
    ++collider->activationSerial_;
}

void PhysicsWorld::Unregister(Collider* collider) {
    Impl& m = *impl_;
    ColliderProxy* p = collider->proxy_;
    // Removing the object also drops its broadphase pairs and contact manifolds.
    m.world.removeCollisionObject(p->object.get());
    ColliderProxy* last = m.active.back();
    m.active[p->index] = last;
    last->index = p->index;
    m.active.pop_back();
    p->collider = nullptr;
    ++p->life;
    m.spare.push_back(p);
    ++m.departures;
    collider->physics_ = nullptr;
    collider->proxy_ = nullptr;
    ++collider->activationSerial_;
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncAll<false>();
}

namespace {

// Calls the contact operation on every component of the collider's object, as long as the
// contact still holds as it was detected: both colliders alive, still in this world with the
// serials they had, and the object active. Handlers may change all of that between calls.
void Deliver(const ContactEvent& e, bool toA, const std::vector<PairContact>& contacts,
             std::vector<Ref<Component>>& targets) {
    const Ref<Collider>& selfRef = toA ? e.a : e.b;
    const Ref<Collider>& otherRef = toA ? e.b : e.a;
    uint32_t selfSerial = toA ? e.serialA : e.serialB;
    uint32_t otherSerial = toA ? e.serialB : e.serialA;
    auto holds = [&] {
        Collider* self = selfRef.get();
        Collider* other = otherRef.get();
        return self && other && self->activationSerial() == selfSerial &&
               other->activationSerial() == otherSerial && self->inPhysicsWorld() &&
               other->inPhysicsWorld() && self->gameObject->activeInHierarchy();
    };
    if (!holds()) return;
    GameObject* go = selfRef.get()->gameObject;

    // The list of this moment: components added by a handler wait for the next contact.
    targets.clear();
    for (const auto& c : go->components())
        if (c.get() != go->transform) targets.emplace_back(c.get());

    Collision collision;
    if (e.kind == PairKind::Collision) {
        Collider* other = otherRef.get();
        collision.collider = other;
        collision.gameObject = other->gameObject;
        for (uint32_t i = 0; i < e.contactCount; ++i) {
            const PairContact& c = contacts[e.firstContact + i];
            ContactPoint p;
            p.point = FromBt(toA ? c.pointOnB : c.pointOnA);
            p.normal = FromBt(toA ? c.normalOnB : -c.normalOnB);
            p.separation = c.separation;
            collision.contacts.push_back(p);
        }
    }
    for (const Ref<Component>& ref : targets) {
        if (!holds()) return;
        Component* c = ref.get();
        if (!c) continue;
        Collider& other = *otherRef.get();
        if (e.kind == PairKind::Trigger) {
            if (e.begin)
                c->OnTriggerEnter(other);
            else
                c->OnTriggerExit(other);
        } else {
            if (e.begin)
                c->OnCollisionEnter(collision);
            else
                c->OnCollisionExit(collision);
        }
    }
}

}  // namespace

void PhysicsWorld::Step() {
    Impl& m = *impl_;
    if (m.stepping) {
        Log::Error("physics step requested from inside a contact handler; ignored");
        return;
    }
    m.stepping = true;
    ++m.step;

    // Only colliders that changed are brought up to date, and only pairs with one of them
    // are tested again (see NearCallback): between the frame updates nothing but a shot ball
    // moves.
    bool kindsStand = m.SyncAll<true>();
    if (m.RefreshBodies()) kindsStand = false;
    m.touched.clear();
    // With no collider changed since the last step every pair would keep what it has: the
    // walk over the pairs is skipped (the usual case between frame updates of a still scene),
    // and so is the upkeep of the broadphase, whose tree and pairs stand as they were.
    const bool anyChanged = m.syncCount != m.lastStepSync;
    if (anyChanged) m.MaintainBroadphase();
    if (anyChanged && !m.DispatchFew()) m.DispatchAll();
    m.events.clear();
    m.contacts.clear();

    // Pairs found touching by this step's tests.
    for (const TouchedPair& t : m.touched) {
        // Within Bullet's reach, but not overlapping.
        if (t.manifold && !Impl::Touches(*t.manifold)) continue;
        ColliderProxy* p0 = t.p0;
        ColliderProxy* p1 = t.p1;
        if (!p0 || !p1 || !p0->collider || !p1->collider || !p0->valid || !p1->valid) continue;
        const bool swap = p1->order < p0->order;  // a is the collider created first
        ColliderProxy* pa = swap ? p1 : p0;
        ColliderProxy* pb = swap ? p0 : p1;
        PairKey key{pa->handle, pb->handle};
        TrackedPair* known = m.pairs.Find(key);
        if (known && known->seenStep == m.step) continue;
        if (known && known->a == pa && known->lifeA == pa->life && known->b == pb &&
            known->lifeB == pb->life) {
            known->seenStep = m.step;  // still touching; a change of kind is seen below
            continue;
        }
        // New, or the old entry belongs to an earlier life of one of the colliders.
        PairKind kind = Evaluate(*pa->collider, *pb->collider, pa->body, pb->body);
        TrackedPair pair{pa, pb, pa->life, pb->life, kind, m.step};
        const size_t before = m.events.size();
        m.Queue(kind, true, pair);
        // A collision pair always has its manifold: only pairs with a trigger skip Bullet's test.
        if (m.events.size() > before && kind == PairKind::Collision && t.manifold) {
            ContactEvent& e = m.events.back();
            e.firstContact = m.AddContacts(*t.manifold, swap);
            e.contactCount = static_cast<uint32_t>(m.contacts.size()) - e.firstContact;
        }
        m.pairs.Put(key, std::move(pair));
    }

    // Every pair touching before: a pair with a changed collider that this step did not find
    // touching has ended; any other still touches and may have changed its kind. With no
    // collider changed, none left and no flag or body changed, every pair stays as it is.
    // Erasing moves the last pair into the freed place, so the walk goes from the back.
    const bool walkPairs = m.pairs.size() > 0 && (m.KindInputsChanged(kindsStand) || anyChanged ||
                                                  m.departures != m.departuresSeen);
    m.departuresSeen = m.departures;
    for (size_t i = walkPairs ? m.pairs.size() : 0; i-- > 0;) {
        TrackedPair& pair = m.pairs.at(i);
        ColliderProxy* pa = pair.a;
        ColliderProxy* pb = pair.b;
        // A pair that ended because a collider left the world (or was destroyed) ends without a
        // call.
        if (pa->life != pair.lifeA || pb->life != pair.lifeB) {
            m.pairs.EraseAt(i);
            continue;
        }
        if (pair.seenStep != m.step) {
            if (m.ChangedThisStep(pa) || m.ChangedThisStep(pb)) {
                m.Queue(pair.kind, false, pair);
                m.pairs.EraseAt(i);
                continue;
            }
            pair.seenStep = m.step;  // untouched since its last test: still touching
        }
        const PairKind kind = Impl::KindOf(*pa, *pb);
        if (kind != pair.kind) {
            m.Queue(pair.kind, false, pair);
            const size_t before = m.events.size();
            m.Queue(kind, true, pair);
            if (m.events.size() > before && kind == PairKind::Collision)
                m.AddStoredContacts(m.events.back());
            pair.kind = kind;
        }
    }
    m.lastStepSync = m.syncCount;
    m.changedSinceStep.clear();

    // The key is unique per event (one pair ends or begins once a step), so a plain sort gives
    // one order and, unlike a stable sort, takes no buffer.
    std::sort(m.events.begin(), m.events.end(), [](const ContactEvent& x, const ContactEvent& y) {
        return std::tie(x.begin, x.orderA, x.orderB) < std::tie(y.begin, y.orderA, y.orderB);
    });
    // Handlers may start queries, but never a step: the lists stay as they are until the end.
    for (const ContactEvent& e : m.events) {
        Deliver(e, true, m.contacts, m.targets);
        Deliver(e, false, m.contacts, m.targets);
    }
    // A handler brought new colliders in: room for their events, now that the walk is over.
    if (m.eventsShort) m.ReserveEvents();
    m.stepping = false;
}

bool PhysicsWorld::Cast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                        float maxDistance, uint32_t layerMask) {
    hit = {};
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || radius < 0.0f ||
        !(maxDistance > 0.0f))
        return false;
    Vector3 dir = direction.normalized();
    if (dir == Vector3::zero()) return false;
    float reach = std::min(maxDistance, Physics::MaxDistance);

    Impl& m = *impl_;
    SyncTransforms();
    std::vector<ColliderProxy*>& skip = m.skip;
    skip.clear();
    m.Overlapping(origin, radius, layerMask, skip);

    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * reach);
    const btCollisionObject* object = nullptr;
    btVector3 point, normal;
    float fraction = 1.0f;
    if (radius == 0.0f) {
        RayCallback callback(from, to, layerMask, &skip);
        m.world.rayTest(from, to, callback);
        if (!callback.hasHit()) return false;
        object = callback.m_collisionObject;
        point = callback.m_hitPointWorld;
        normal = callback.m_hitNormalWorld;
        fraction = callback.best;
        auto* sphere = dynamic_cast<const btSphereShape*>(object->getCollisionShape());
        btScalar travel = 0;
        if (sphere && ExactRaySphere(from, ToBt(dir), object->getWorldTransform().getOrigin(),
                                     sphere->getRadius(), point, normal, travel))
            fraction = travel / reach;
    } else {
        btSphereShape shape(radius);
        SweepCallback callback(from, to, layerMask, &skip);
        btTransform start(btQuaternion::getIdentity(), from);
        btTransform end(btQuaternion::getIdentity(), to);
        m.Sweep(shape, start, end, callback);
        if (!callback.hasHit()) return false;
        object = callback.m_hitCollisionObject;
        point = callback.m_hitPointWorld;
        normal = callback.m_hitNormalWorld;
        fraction = callback.best;
    }
    ColliderProxy* p = ProxyOf(object);
    if (!p || !p->collider) return false;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal).normalized();
    hit.distance = fraction * reach;
    hit.collider = p->collider;
    hit.gameObject = p->collider->gameObject;
    return true;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask) {
    return Cast(origin, 0.0f, direction, hit, maxDistance,
                layerMask & Physics::DefaultRaycastLayers);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask) {
    return Cast(origin, radius, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius,
                                                   uint32_t layerMask) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return {};
    SyncTransforms();
    std::vector<ColliderProxy*> found;
    impl_->Overlapping(center, radius, layerMask, found);
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (ColliderProxy* p : found)
        out.push_back(p->collider);
    std::sort(out.begin(), out.end(), Earlier);
    return out;
}

}  // namespace engine
