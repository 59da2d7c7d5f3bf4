#include "game/tools/ChainIntegrity.h"

#include <algorithm>
#include <cmath>
#include <utility>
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

// The pairs of balls that may overlap, kept from frame to frame while the same balls stand
// nearly where they stood (a neighbour list with a skin): every pair less than a diameter
// and a skin apart when the list was made. A pair left out was farther apart than that; while
// no ball has moved half a skin since, it is still more than a diameter apart. A chain
// rolls a few hundredths of a spacing a frame, so the list is made again every few frames
// rather than searched for every frame.
struct NearPairs {
    static constexpr float kSkin = 0.3f;  // in diameters
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<Item> anchors;  // where the balls stood when the list was made
    float d = 0.0f;             // the largest diameter then
    bool valid = false;

    // The margin under half a skin covers the rounding of the distances measured.
    float Reach() const { return d * (1.0f + kSkin); }
    double HalfSkin() const { return double{d} * (kSkin * 0.5 - 1e-3); }

    bool StillHolds(const std::vector<Item>& items, float largest) const {
        if (!valid || largest > d || items.size() != anchors.size()) return false;
        const double half2 = HalfSkin() * HalfSkin();
        for (size_t k = 0; k < items.size(); ++k) {
            const double dx = double{items[k].x} - anchors[k].x;
            const double dy = double{items[k].y} - anchors[k].y;
            const double dz = double{items[k].z} - anchors[k].z;
            if (!(dx * dx + dy * dy + dz * dz < half2)) return false;
        }
        return true;
    }

    // Makes the list through a grid of cells a little larger than the reach: two balls within
    // reach lie in the same or neighbouring cells whatever the rounding of their cell numbers.
    // False when the balls are spread over far more cells than there are balls (a few strays
    // far out) or stand at no finite place.
    bool Make(const std::vector<Item>& items, float largest) {
        valid = false;
        d = largest;
        const size_t n = items.size();
        if (!(largest > 0.0f) || !std::isfinite(largest)) return false;
        const float reach = Reach();
        const float cell = reach * 1.001f + 1e-6f;
        const float limit = cell * 1.0e6f;
        // Storage kept from frame to frame.
        thread_local std::vector<int32_t> cx, cy;
        thread_local std::vector<size_t> cellOf;
        thread_local std::vector<uint32_t> start, members;
        cx.resize(n);
        cy.resize(n);
        int32_t loX = 0, hiX = 0, loY = 0, hiY = 0;
        for (size_t i = 0; i < n; ++i) {
            const Item& it = items[i];
            if (!(std::abs(it.x) < limit && std::abs(it.y) < limit && std::isfinite(it.z)))
                return false;
            cx[i] = static_cast<int32_t>(std::floor(it.x / cell));
            cy[i] = static_cast<int32_t>(std::floor(it.y / cell));
            if (i == 0 || cx[i] < loX) loX = cx[i];
            if (i == 0 || cx[i] > hiX) hiX = cx[i];
            if (i == 0 || cy[i] < loY) loY = cy[i];
            if (i == 0 || cy[i] > hiY) hiY = cy[i];
        }
        // A spare column on each side and a spare row above: every cell looked at exists.
        const int64_t width = int64_t{hiX} - loX + 3;
        const int64_t height = int64_t{hiY} - loY + 2;
        if (width * height > static_cast<int64_t>(8 * n + 256)) return false;
        cellOf.resize(n);
        for (size_t i = 0; i < n; ++i)
            cellOf[i] = static_cast<size_t>((int64_t{cy[i]} - loY) * width + (cx[i] - loX + 1));
        // The balls of each cell side by side.
        start.assign(static_cast<size_t>(width * height) + 1, 0);
        for (size_t i = 0; i < n; ++i)
            ++start[cellOf[i] + 1];
        for (size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        members.resize(n);
        for (size_t i = 0; i < n; ++i)
            members[start[cellOf[i]]++] = static_cast<uint32_t>(i);
        for (size_t c = start.size() - 1; c > 0; --c)
            start[c] = start[c - 1];
        start[0] = 0;
        // Each pair once: a ball's own cell from the ball on, then the next cell along the row
        // and the three of the row above.
        pairs.clear();
        const double reach2 = double{reach} * reach;
        const auto row = static_cast<size_t>(width);
        const auto near = [&](uint32_t i, uint32_t j) {
            const float dx = items[j].x - items[i].x, dy = items[j].y - items[i].y,
                        dz = items[j].z - items[i].z;
            if (double{dx} * dx + double{dy} * dy + double{dz} * dz < reach2)
                pairs.emplace_back(i, j);
        };
        for (size_t c = 0; c + 1 < start.size(); ++c) {
            for (uint32_t m = start[c]; m < start[c + 1]; ++m) {
                const uint32_t i = members[m];
                for (uint32_t o = m + 1; o < start[c + 1]; ++o)
                    near(i, members[o]);
                for (uint32_t o = start[c + 1]; o < start[c + 2]; ++o)
                    near(i, members[o]);
                if (c + row + 2 <= start.size() - 1)
                    for (uint32_t o = start[c + row - 1]; o < start[c + row + 2]; ++o)
                        near(i, members[o]);
            }
        }
        anchors = items;
        valid = true;
        return true;
    }
};

// Every pair, by a sweep in order along x: for balls the grid cannot hold. Only balls less
// than the largest diameter apart in x can overlap.
void Sweep(const std::vector<Item>& items, Deepest& deepest) {
    thread_local std::vector<Item> sorted;
    sorted.assign(items.begin(), items.end());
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
    if (near.StillHolds(items, largest) || near.Make(items, largest)) {
        for (const auto& [i, j] : near.pairs)
            deepest.Consider(items[i], items[j]);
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
