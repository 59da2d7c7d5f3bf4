#include "game/tools/ChainIntegrity.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/tools/TraceWriter.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"

namespace beadline {

namespace {

// Balls that lie where the chain says they do. A ball gliding into its slot or stepping
// forward to make room passes through its neighbours' places on purpose and snaps into line
// when the step ends; a dying chain rolls off the path and is no longer played.
bool Settled(const BallController& b) {
    // The ball's own flags first, then its object, then the path it follows (a look-up).
    return !b.isShootBall && !b.isBoomBall && !b.die && !b.isMovingToPosition &&
           !b.isMovingForward && b.scaleMagnitude > 0.0f && b.gameObject->activeInHierarchy() &&
           b.pathFollow;
}

struct Item {
    float x, y, z, d;
    uint64_t id;
};

// Before `r` in the order along x, then by instance id: the order in which a sweep along x
// meets the balls, which decides between equally deep pairs.
bool Before(const Item& l, const Item& r) {
    return l.x < r.x || (l.x == r.x && l.id < r.id);
}

// The deepest overlap, kept as a sweep in order along x would keep it: the first of the
// deepest pairs, by the lower ball of the pair, then the other. Pairs may be offered in any
// order and either way round.
struct Deepest {
    ChainIntegrity::Worst worst;
    Item lo{}, hi{};

    // A pair at least a diameter apart does not overlap, and the worst overlap found is never
    // below zero, so such a pair is passed over before any square root. The square of a float
    // is exact in a double and the square root is correctly rounded: the test passes over
    // exactly the pairs whose overlap would come out zero or less.
    void Consider(const Item& p, const Item& q) {
        const bool swap = Before(q, p);
        const Item& a = swap ? q : p;
        const Item& b = swap ? p : q;
        const float d = std::max(a.d, b.d);
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double gap2 = double{dx} * dx + double{dy} * dy + double{dz} * dz;
        if (gap2 >= double{d} * d) return;
        const double gap = std::sqrt(gap2);
        const double overlap = (d - gap) / d;
        if (overlap > worst.overlap || (overlap == worst.overlap && worst.overlap > 0.0 &&
                                        (Before(a, lo) || (a.id == lo.id && Before(b, hi))))) {
            worst.overlap = overlap;
            worst.ballA = a.id;
            worst.ballB = b.id;
            lo = a;
            hi = b;
        }
    }
};

// The pairs of balls that may overlap, kept from frame to frame (a neighbour list with a
// skin). Each ball has an anchor, where it stood when its neighbours were last looked for,
// and the list holds exactly the pairs whose anchors lie less than a diameter and a skin
// apart. A pair left out is then more than a diameter apart for as long as neither ball has
// moved half a skin from its anchor; a ball that has is anchored afresh where it stands and
// its neighbours looked for again, in a grid of the anchors. Most of a long chain stands still
// or creeps from one frame to the next, so a frame pays for the few balls that moved on.
struct NearPairs {
    static constexpr float kSkin = 0.3f;  // in diameters
    // Neighbours a ball may have within reach; a pile of balls with more is measured by the
    // sweep instead.
    static constexpr uint32_t kMostNear = 24;

    float d = 0.0f;  // the largest diameter when the list was made
    bool valid = false;
    std::vector<Item> anchors;
    std::vector<uint32_t> nearCount;
    std::vector<uint32_t> near;  // kMostNear places a ball
    // The grid of the anchors: each cell's balls in a list through `next` and `prev`.
    int32_t loX = 0, loY = 0;
    int64_t width = 0, height = 0;
    float cell = 0.0f;
    std::vector<int32_t> head, next, prev;
    std::vector<size_t> cellOf;

    float Reach() const { return d * (1.0f + kSkin); }
    // The margin under half a skin covers the rounding of the distances measured.
    double HalfSkin() const { return double{d} * (kSkin * 0.5 - 1e-3); }

    bool Within(const Item& a, const Item& b) const {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double reach = Reach();
        return double{dx} * dx + double{dy} * dy + double{dz} * dz < reach * reach;
    }

    // The cell of a point, or false outside the grid.
    bool CellOf(const Item& it, size_t& c) const {
        const float fx = std::floor(it.x / cell), fy = std::floor(it.y / cell);
        if (!(fx >= static_cast<float>(loX) && fy >= static_cast<float>(loY))) return false;
        const auto x = static_cast<int64_t>(fx) - loX + 1, y = static_cast<int64_t>(fy) - loY + 1;
        if (x >= width - 1 || y >= height - 1) return false;
        c = static_cast<size_t>(y * width + x);
        return true;
    }
    void Enter(uint32_t k, size_t c) {
        cellOf[k] = c;
        prev[k] = -1;
        next[k] = head[c];
        if (head[c] >= 0) prev[static_cast<size_t>(head[c])] = static_cast<int32_t>(k);
        head[c] = static_cast<int32_t>(k);
    }
    void Leave(uint32_t k) {
        const size_t c = cellOf[k];
        if (prev[k] >= 0)
            next[static_cast<size_t>(prev[k])] = next[k];
        else
            head[c] = next[k];
        if (next[k] >= 0) prev[static_cast<size_t>(next[k])] = prev[k];
    }
    bool Link(uint32_t a, uint32_t b) {
        if (nearCount[a] == kMostNear || nearCount[b] == kMostNear) return false;
        near[a * kMostNear + nearCount[a]++] = b;
        near[b * kMostNear + nearCount[b]++] = a;
        return true;
    }
    void Unlink(uint32_t a, uint32_t b) {
        uint32_t* list = &near[a * kMostNear];
        for (uint32_t i = 0; i < nearCount[a]; ++i)
            if (list[i] == b) {
                list[i] = list[--nearCount[a]];
                return;
            }
    }
    // Looks for ball k's neighbours among the anchors of the cells round its own.
    bool Search(uint32_t k) {
        const size_t c = cellOf[k];
        const auto row = static_cast<size_t>(width);
        for (size_t r = c - row - 1, y = 0; y < 3; ++y, r += row)
            for (size_t x = 0; x < 3; ++x)
                for (int32_t j = head[r + x]; j >= 0; j = next[static_cast<size_t>(j)]) {
                    const auto o = static_cast<uint32_t>(j);
                    if (o != k && Within(anchors[k], anchors[o]) && !Link(k, o)) return false;
                }
        return true;
    }

    // Brings the list up to the balls now: false when it cannot hold them (then the caller
    // measures every pair itself).
    bool Update(const std::vector<Item>& items, float largest) {
        if (valid && largest <= d && items.size() == anchors.size()) {
            const double half2 = HalfSkin() * HalfSkin();
            for (uint32_t k = 0; k < items.size(); ++k) {
                const double dx = double{items[k].x} - anchors[k].x;
                const double dy = double{items[k].y} - anchors[k].y;
                const double dz = double{items[k].z} - anchors[k].z;
                if (dx * dx + dy * dy + dz * dz < half2) continue;
                // Anchored afresh: its pairs are found again from its new anchor.
                size_t c = 0;
                if (!CellOf(items[k], c) || !std::isfinite(items[k].z)) return Make(items, largest);
                for (uint32_t i = 0; i < nearCount[k]; ++i)
                    Unlink(near[k * kMostNear + i], k);
                nearCount[k] = 0;
                anchors[k] = items[k];
                Leave(k);
                Enter(k, c);
                if (!Search(k)) return valid = false;
            }
            return true;
        }
        return Make(items, largest);
    }

    // Anchors every ball where it stands and finds every pair afresh. The grid covers the
    // balls with a spare cell all round, so that every cell looked at exists, and leaves room
    // for balls to move on; it refuses balls spread over far more cells than there are balls
    // (a few strays far out) and balls at no finite place.
    bool Make(const std::vector<Item>& items, float largest) {
        valid = false;
        d = largest;
        const size_t n = items.size();
        if (!(largest > 0.0f) || !std::isfinite(largest)) return false;
        cell = Reach() * 1.001f + 1e-6f;
        const float limit = cell * 1.0e6f;
        int32_t hiX = 0, hiY = 0;
        for (size_t i = 0; i < n; ++i) {
            const Item& it = items[i];
            if (!(std::abs(it.x) < limit && std::abs(it.y) < limit && std::isfinite(it.z)))
                return false;
            const auto x = static_cast<int32_t>(std::floor(it.x / cell));
            const auto y = static_cast<int32_t>(std::floor(it.y / cell));
            if (i == 0 || x < loX) loX = x;
            if (i == 0 || x > hiX) hiX = x;
            if (i == 0 || y < loY) loY = y;
            if (i == 0 || y > hiY) hiY = y;
        }
        // Room for the balls to move a few cells out before the grid is made again.
        constexpr int32_t kRoom = 4;
        loX -= kRoom;
        loY -= kRoom;
        width = int64_t{hiX} + kRoom - loX + 3;
        height = int64_t{hiY} + kRoom - loY + 3;
        if (width * height > static_cast<int64_t>(8 * n + 1024)) return false;
        head.assign(static_cast<size_t>(width * height), -1);
        next.resize(n);
        prev.resize(n);
        cellOf.resize(n);
        anchors = items;
        nearCount.assign(n, 0);
        near.resize(n * kMostNear);
        for (uint32_t k = 0; k < n; ++k) {
            size_t c = 0;
            CellOf(items[k], c);
            Enter(k, c);
        }
        // Each pair once: a ball meets those entered before it in the cells round it.
        for (uint32_t k = 0; k < n; ++k) {
            Leave(k);
            if (!Search(k)) return false;
        }
        for (uint32_t k = 0; k < n; ++k)
            Enter(k, cellOf[k]);
        valid = true;
        return true;
    }
};

// Every pair, by a sweep in order along x: for balls the grid cannot hold. Only balls less
// than the largest diameter apart in x can overlap. A ball at no finite place overlaps
// nothing (its distances come out infinite or not a number) and is left out: it has no
// place in the order the sort needs.
void Sweep(const std::vector<Item>& items, Deepest& deepest) {
    thread_local std::vector<Item> sorted;
    sorted.clear();
    for (const Item& it : items)
        if (std::isfinite(it.x) && std::isfinite(it.y) && std::isfinite(it.z)) sorted.push_back(it);
    std::sort(sorted.begin(), sorted.end(), Before);
    float largest = 0.0f;
    for (const Item& it : sorted)
        largest = std::max(largest, it.d);
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = i + 1; j < sorted.size() && sorted[j].x - sorted[i].x < largest; ++j)
            deepest.Consider(sorted[i], sorted[j]);
}

}  // namespace

ChainIntegrity::Worst ChainIntegrity::Measure(engine::World& world) {
    // Measured every frame of a run: the lists keep their storage from frame to frame.
    thread_local std::vector<Item> items;
    thread_local NearPairs near;
    items.clear();
    float largest = 0.0f;
    for (const BallController* b : BallRegistry::Of(world).balls()) {
        if (!Settled(*b)) continue;
        const engine::Vector3 p = b->transform->position();
        items.push_back({p.x, p.y, p.z, b->scaleMagnitude, b->gameObject->GetInstanceID()});
        largest = std::max(largest, b->scaleMagnitude);
    }

    Deepest deepest;
    // The list holds whatever balls stand at its places: it is made from where they stand,
    // not from which balls they are.
    if (near.Update(items, largest)) {
        for (uint32_t k = 0; k < items.size(); ++k)
            for (uint32_t i = 0; i < near.nearCount[k]; ++i)
                if (const uint32_t j = near.near[k * NearPairs::kMostNear + i]; j > k)
                    deepest.Consider(items[k], items[j]);
    } else {
        Sweep(items, deepest);
    }
    deepest.worst.frame = world.time().frameCount();
    return deepest.worst;
}

void ChainIntegrity::EndFrame(engine::World& world) {
    const GameManager* gm = GameManager::Instance();
    const GameState state = gm ? gm->GameState() : GameState::Prepare;
    const bool playing = state == GameState::Playing;
    if (playing && !inRun_) {
        inRun_ = true;
        run_ = Worst{};
        underThreeAtRunStart_ = trace_.stats().destroysUnderThree;
    }
    if (!inRun_) return;
    if (!playing && state != GameState::Paused) {
        // The run is lost (or left): what remains is the chain rolling off the path.
        ReportRun();
        return;
    }
    if (!playing) return;
    Worst now = Measure(world);
    if (now.overlap > run_.overlap) run_ = now;
    if (now.overlap > worstEver_.overlap) worstEver_ = now;
}

void ChainIntegrity::Finish() {
    if (inRun_) ReportRun();
}

void ChainIntegrity::ReportRun() {
    inRun_ = false;
    const uint64_t underThree = trace_.stats().destroysUnderThree - underThreeAtRunStart_;
    trace_.Write("ChainIntegrity", Trace::Fields{{"overlap", std::round(run_.overlap * 1e4) / 1e4},
                                                 {"frame", run_.frame},
                                                 {"balls", {run_.ballA, run_.ballB}},
                                                 {"underThree", underThree}});
}

}  // namespace beadline
