#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Boxes keep a thin margin (Bullet rounds their edges by it in casts); spheres are exact, as
// Bullet's sphere is a point with its radius as margin. Touching is decided on the distance
// between the real shapes, never on margins.
constexpr float kBoxMargin = 0.001f;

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

// A touching pair, with the serials its colliders had when it began: a collider that left the
// world since has other serials, and its old pair is then forgotten silently.
struct TrackedPair {
    Ref<Collider> a, b;
    uint32_t serialA = 0, serialB = 0;
    PairKind kind = PairKind::None;
    uint64_t seenStep = 0;
};

struct PairContact {
    btVector3 pointOnA, pointOnB;
    btVector3 normalOnB;  // from b toward a
    float separation;
};

struct ContactEvent {
    PairKind kind;
    bool begin;
    Ref<Collider> a, b;
    uint32_t serialA, serialB;
    std::tuple<uint64_t, uint64_t> orderA, orderB;
    std::vector<PairContact> contacts;
};

}  // namespace

// Bullet's side of one collider. Proxies are kept and reused, since pooled balls join and leave
// the world all the time.
struct ColliderProxy {
    std::unique_ptr<btCollisionObject> object = std::make_unique<btCollisionObject>();
    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btBoxShape> box;
    Vector3 boxHalfExtents;
    Collider* collider = nullptr;
    // Looked up once a step at the sync: contacts read it for every touching pair. A body
    // added or removed between steps is seen at the next one.
    Rigidbody* body = nullptr;
    size_t index = 0;   // place in the active list
    bool valid = true;  // pose and size finite; otherwise left out of contacts and queries
    bool warned = false;
};

namespace {

ColliderProxy* ProxyOf(const btCollisionObject* object) {
    return object ? static_cast<ColliderProxy*>(object->getUserPointer()) : nullptr;
}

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

struct PhysicsWorld::Impl {
    // Declared first so that it is destroyed last, after Bullet's world.
    std::vector<std::unique_ptr<ColliderProxy>> proxies;
    btDefaultCollisionConfiguration config{ConstructionInfo()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<ColliderProxy*> active;  // in the world
    std::vector<ColliderProxy*> spare;   // ready for reuse
    std::unordered_map<PairKey, TrackedPair, PairKeyHash> pairs;
    uint64_t step = 0;
    bool stepping = false;
    size_t insertsSinceRebuild = 0;

    void SetShape(ColliderProxy& p, btCollisionShape* shape) {
        btCollisionObject* object = p.object.get();
        if (object->getCollisionShape() == shape) return;
        object->setCollisionShape(shape);
        // Cached pair algorithms were made for the old shape.
        if (btBroadphaseProxy* handle = object->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &dispatcher);
    }

    void Sync(ColliderProxy& p) {
        p.body = p.collider->attachedRigidbody();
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
    }

    void SyncAll() {
        for (ColliderProxy* p : active)
            Sync(*p);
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
    for (const auto& [key, pair] : impl_->pairs)
        n += pair.kind != PairKind::None ? 1 : 0;
    return n;
}

void PhysicsWorld::Register(Collider* collider) {
    Impl& m = *impl_;
    ColliderProxy* p;
    if (m.spare.empty()) {
        m.proxies.push_back(std::make_unique<ColliderProxy>());
        p = m.proxies.back().get();
        p->object->setUserPointer(p);
        // Bullet's collision world never sends objects to sleep, but make sure: a sleeping pair
        // would stop being tested.
        p->object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        p = m.spare.back();
        m.spare.pop_back();
    }
    p->collider = collider;
    p->warned = false;
    m.Sync(*p);
    if (!p->object->getCollisionShape()) {
        // A collider whose first pose is not finite still needs a shape to be in the world.
        p->sphere = std::make_unique<btSphereShape>(0.0f);
        p->object->setCollisionShape(p->sphere.get());
    }
    m.world.addCollisionObject(p->object.get());
    ++m.insertsSinceRebuild;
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
    m.spare.push_back(p);
    collider->physics_ = nullptr;
    collider->proxy_ = nullptr;
    ++collider->activationSerial_;
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncAll();
    impl_->world.updateAabbs();
}

namespace {

// Calls the contact operation on every component of the collider's object, as long as the
// contact still holds as it was detected: both colliders alive, still in this world with the
// serials they had, and the object active. Handlers may change all of that between calls.
void Deliver(const ContactEvent& e, bool toA) {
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
    std::vector<Ref<Component>> targets;
    targets.reserve(go->components().size());
    for (const auto& c : go->components())
        if (c.get() != go->transform) targets.emplace_back(c.get());

    Collision collision;
    if (e.kind == PairKind::Collision) {
        Collider* other = otherRef.get();
        collision.collider = other;
        collision.gameObject = other->gameObject;
        for (const PairContact& c : e.contacts) {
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

    m.SyncAll();
    // Contact points are computed afresh every step. Bullet keeps old points and moves them
    // with the objects; after a jump such a point can claim an overlap that no longer exists.
    for (int i = 0; i < m.dispatcher.getNumManifolds(); ++i)
        m.dispatcher.getManifoldByIndexInternal(i)->clearManifold();
    m.world.performDiscreteCollisionDetection();

    std::vector<ContactEvent> events;
    auto queue = [&](PairKind kind, bool begin, const TrackedPair& pair,
                     std::vector<PairContact> contacts) {
        if (kind == PairKind::None) return;
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        events.push_back({kind, begin, pair.a, pair.b, pair.serialA, pair.serialB, OrderKey(a),
                          OrderKey(b), std::move(contacts)});
    };

    const int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = m.dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        ColliderProxy* p0 = ProxyOf(manifold->getBody0());
        ColliderProxy* p1 = ProxyOf(manifold->getBody1());
        if (!p0 || !p1 || !p0->collider || !p1->collider || !p0->valid || !p1->valid) continue;

        bool swap = Earlier(p1->collider, p0->collider);
        std::vector<PairContact> contacts;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = manifold->getContactPoint(j);
            if (pt.getDistance() >= 0) continue;
            if (swap)
                contacts.push_back({pt.getPositionWorldOnB(), pt.getPositionWorldOnA(),
                                    -pt.m_normalWorldOnB, pt.getDistance()});
            else
                contacts.push_back({pt.getPositionWorldOnA(), pt.getPositionWorldOnB(),
                                    pt.m_normalWorldOnB, pt.getDistance()});
        }
        if (contacts.empty()) continue;  // within Bullet's reach, but not overlapping

        Collider* a = swap ? p1->collider : p0->collider;
        Collider* b = swap ? p0->collider : p1->collider;
        PairKey key{a->handle().Packed(), b->handle().Packed()};
        PairKind kind =
            swap ? Evaluate(*a, *b, p1->body, p0->body) : Evaluate(*a, *b, p0->body, p1->body);
        auto it = m.pairs.find(key);
        if (it != m.pairs.end() && it->second.seenStep == m.step) continue;
        if (it != m.pairs.end() && it->second.serialA == a->activationSerial() &&
            it->second.serialB == b->activationSerial()) {
            TrackedPair& pair = it->second;
            pair.seenStep = m.step;
            if (pair.kind != kind) {
                queue(pair.kind, false, pair, {});
                queue(kind, true, pair, std::move(contacts));
                pair.kind = kind;
            }
            continue;
        }
        // New, or the old entry belongs to an earlier life of one of the colliders.
        TrackedPair pair{Ref<Collider>(a),
                         Ref<Collider>(b),
                         a->activationSerial(),
                         b->activationSerial(),
                         kind,
                         m.step};
        queue(kind, true, pair, std::move(contacts));
        m.pairs[key] = std::move(pair);
    }

    for (auto it = m.pairs.begin(); it != m.pairs.end();) {
        TrackedPair& pair = it->second;
        if (pair.seenStep == m.step) {
            ++it;
            continue;
        }
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        // A pair that ended because a collider left the world ends without a call.
        if (a && b && a->physics_ == this && b->physics_ == this &&
            a->activationSerial() == pair.serialA && b->activationSerial() == pair.serialB)
            queue(pair.kind, false, pair, {});
        it = m.pairs.erase(it);
    }

    std::stable_sort(
        events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
            return std::tie(x.begin, x.orderA, x.orderB) < std::tie(y.begin, y.orderA, y.orderB);
        });
    for (const ContactEvent& e : events) {
        Deliver(e, true);
        Deliver(e, false);
    }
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
    std::vector<ColliderProxy*> skip;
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
        m.world.convexSweepTest(&shape, start, end, callback);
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
