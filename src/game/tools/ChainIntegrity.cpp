#include "game/tools/ChainIntegrity.h"

#include <algorithm>
#include <bit>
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

// The sweep along x looks at every ball less than a diameter ahead in x; the grid costs about
// as much as this many such looks a ball.
constexpr size_t kGridWorth = 8;

// How many balls the sweep along x would look at in all, for balls in order along x: found
// in one pass, far cheaper than the sweep's looks themselves.
size_t SweepLooks(const std::vector<float>& xs, float d) {
    size_t looks = 0;
    size_t end = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        end = std::max(end, i + 1);
        while (end < xs.size() && xs[end] - xs[i] < d)
            ++end;
        looks += end - i - 1;
    }
    return looks;
}

// Cells a little larger than a ball: two balls less than a diameter apart then lie in the
// same or neighbouring cells whatever the rounding of their cell numbers.
float GridCell(float d) {
    return d * 1.001f + 1e-6f;
}

// Calls pair(i, j), i < j, for every two balls less than `d` apart in both x and y, the balls
// given by place in the order along x: among the balls of the six cells that can hold such a
// j, the same and the next column (j does not lie left of i), each with the rows below, level
// and above. False, having called nothing, when the balls are spread over far more cells
// than there are balls (a few strays far out): the sweep then does better.
template <typename Pair>
bool GridPairs(const std::vector<float>& xs, const std::vector<float>& ys,
               const std::vector<float>& zs, float d, Pair pair) {
    struct Member {
        float x, y, z;
        uint32_t place;
    };
    // Measured every frame: the grid keeps its storage from frame to frame.
    thread_local std::vector<int32_t> cx, cy;
    thread_local std::vector<size_t> cellOf;
    thread_local std::vector<uint32_t> start;
    thread_local std::vector<Member> members;
    const size_t n = xs.size();
    if (!(d > 0.0f) || !std::isfinite(d)) return false;
    const float cell = GridCell(d);
    const float limit = cell * 1.0e6f;
    cx.resize(n);
    cy.resize(n);
    int32_t loX = 0, hiX = 0, loY = 0, hiY = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!(std::abs(xs[i]) < limit && std::abs(ys[i]) < limit)) return false;
        cx[i] = static_cast<int32_t>(std::floor(xs[i] / cell));
        cy[i] = static_cast<int32_t>(std::floor(ys[i] / cell));
        if (i == 0 || cx[i] < loX) loX = cx[i];
        if (i == 0 || cx[i] > hiX) hiX = cx[i];
        if (i == 0 || cy[i] < loY) loY = cy[i];
        if (i == 0 || cy[i] > hiY) hiY = cy[i];
    }
    // A spare column on the right and a spare row below and above: every cell looked at
    // exists.
    const int64_t width = int64_t{hiX} - loX + 2;
    const int64_t height = int64_t{hiY} - loY + 3;
    if (width * height > static_cast<int64_t>(8 * n + 256)) return false;
    cellOf.resize(n);
    for (size_t i = 0; i < n; ++i)
        cellOf[i] = static_cast<size_t>((int64_t{cy[i]} - loY + 1) * width + (cx[i] - loX));
    // The balls of each cell side by side, in order of place.
    start.assign(static_cast<size_t>(width * height) + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++start[cellOf[i] + 1];
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    members.resize(n);
    for (size_t i = 0; i < n; ++i)
        members[start[cellOf[i]]++] = {xs[i], ys[i], zs[i], static_cast<uint32_t>(i)};
    // Each cell's entry moved to the next cell's start: shift back by one.
    for (size_t c = start.size() - 1; c > 0; --c)
        start[c] = start[c - 1];
    start[0] = 0;
    const auto row = static_cast<size_t>(width);
    for (size_t i = 0; i < n; ++i) {
        const float x = xs[i], y = ys[i], z = zs[i];
        // The row below, this row and the row above; in each this column and the next, which
        // lie side by side.
        for (size_t c = cellOf[i] - row, k = 0; k < 3; ++k, c += row) {
            for (uint32_t m = start[c]; m < start[c + 2]; ++m) {
                const Member& b = members[m];
                if (b.place <= i || b.x - x >= d || std::abs(b.y - y) >= d ||
                    std::abs(b.z - z) >= d)
                    continue;
                pair(i, b.place);
            }
        }
    }
    return true;
}

}  // namespace

ChainIntegrity::Worst ChainIntegrity::Measure(engine::World& world) {
    struct Item {
        float x, y, z, d;
        uint64_t id;
        uint32_t gathered;  // its place among the balls gathered this frame
    };
    // Measured every frame of a run: the lists keep their storage from frame to frame.
    thread_local std::vector<Item> items;
    thread_local std::vector<Item> sorted;
    // Last frame's balls in the order they were gathered, and the order they stood in along x.
    thread_local std::vector<const BallController*> lastBalls;
    thread_local std::vector<uint32_t> lastOrder;
    items.clear();
    bool sameBalls = true;
    for (const BallController* b : BallRegistry::Of(world).balls()) {
        if (!Settled(*b)) continue;
        const auto k = static_cast<uint32_t>(items.size());
        if (k < lastBalls.size()) {
            sameBalls = sameBalls && lastBalls[k] == b;
            lastBalls[k] = b;
        } else {
            sameBalls = false;
            lastBalls.push_back(b);
        }
        const engine::Vector3 p = b->transform->position();
        items.push_back({p.x, p.y, p.z, b->scaleMagnitude, b->gameObject->GetInstanceID(), k});
    }
    sameBalls = sameBalls && lastBalls.size() == items.size();
    lastBalls.resize(items.size());
    // A sweep along x: only balls less than a diameter apart in x can overlap. The order is by
    // x, then by instance id, so every correct sort gives the same one. Balls move a little
    // from one frame to the next: when the same balls are gathered as last frame, last
    // frame's order is nearly right and an insertion sort finishes it in about one pass.
    const auto before = [](const Item& l, const Item& r) {
        return l.x < r.x || (l.x == r.x && l.id < r.id);
    };
    if (sameBalls) {
        sorted.clear();
        for (uint32_t k : lastOrder)
            sorted.push_back(items[k]);
        for (size_t i = 1; i < sorted.size(); ++i) {
            const Item moving = sorted[i];
            size_t j = i;
            for (; j > 0 && before(moving, sorted[j - 1]); --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = moving;
        }
    } else {
        sorted = items;
        std::sort(sorted.begin(), sorted.end(), before);
    }
    const size_t n = sorted.size();
    // Where each ball ended up, for the next frame's start; and, as settled balls are almost
    // always all of one size and the sweep mostly reads the x and y of the balls ahead, those
    // on their own.
    thread_local std::vector<float> xs, ys, zs;
    lastOrder.resize(n);
    xs.resize(n);
    ys.resize(n);
    zs.resize(n);
    bool oneSize = n > 0;
    for (size_t i = 0; i < n; ++i) {
        const Item& it = sorted[i];
        lastOrder[i] = it.gathered;
        xs[i] = it.x;
        ys[i] = it.y;
        zs[i] = it.z;
        oneSize = oneSize && it.d == sorted.front().d;
    }
    Worst worst;
    // A pair at least a diameter apart does not overlap, and the worst overlap found is never
    // below zero, so such a pair is passed over before any square root. The square of a float
    // is exact in a double and the square root is correctly rounded: both tests (the one in y
    // first, as most pairs close in x lie far apart in y, on a run up the field) pass over
    // exactly the pairs whose overlap would come out zero or less.
    // Pairs may come in any order: the one kept is the one the sweep in order along x would
    // keep, the first of the deepest (by the lower ball's place, then the other's).
    size_t bestI = 0, bestJ = 0;
    const auto consider = [&](const Item& a, const Item& b, float d, size_t i, size_t j) {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double gap2 = double{dx} * dx + double{dy} * dy + double{dz} * dz;
        if (gap2 >= double{d} * d) return;
        const double gap = std::sqrt(gap2);
        const double overlap = (d - gap) / d;
        if (overlap > worst.overlap || (overlap == worst.overlap && worst.overlap > 0.0 &&
                                        (i < bestI || (i == bestI && j < bestJ)))) {
            worst.overlap = overlap;
            worst.ballA = a.id;
            worst.ballB = b.id;
            bestI = i;
            bestJ = j;
        }
    };
    // A sweep along x alone meets every ball of every row a ball's column crosses: on a track
    // of many rows one above the other that is most of the chain. The grid meets only the
    // balls of the neighbouring cells, and breaks ties as the sweep does.
    const bool gridded = oneSize && SweepLooks(xs, sorted.front().d) > kGridWorth * n &&
                         GridPairs(xs, ys, zs, sorted.front().d, [&](size_t i, size_t j) {
                             consider(sorted[i], sorted[j], sorted.front().d, i, j);
                         });
    if (gridded) {
        // done
    } else if (oneSize) {
        const float d = sorted.front().d;
        for (size_t i = 0; i < n; ++i) {
            const float x = xs[i], y = ys[i];
            for (size_t j = i + 1; j < n; ++j) {
                if (xs[j] - x >= d) break;
                if (std::abs(ys[j] - y) >= d) continue;
                consider(sorted[i], sorted[j], d, i, j);
            }
        }
    } else {
        // Balls of several sizes: a small ball just out of reach ahead in x does not end the
        // sweep, as a larger one beyond it may still overlap; the largest size does.
        float largest = 0.0f;
        for (const Item& it : sorted)
            largest = std::max(largest, it.d);
        for (size_t i = 0; i < n; ++i) {
            const Item& a = sorted[i];
            for (size_t j = i + 1; j < n; ++j) {
                const Item& b = sorted[j];
                if (!(b.x - a.x < largest)) break;
                const float d = std::max(a.d, b.d);
                if (b.x - a.x >= d || std::abs(b.y - a.y) >= d) continue;
                consider(a, b, d, i, j);
            }
        }
    }
    worst.frame = world.time().frameCount();
    return worst;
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
