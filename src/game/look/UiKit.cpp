/*
 * Builds the game's interface pieces in code: icons, sprites, labels, panels, buttons, counters
 * and their animations. An icon is a signed distance field put together from simple shapes with
 * Union and Cut; Rasterise turns it into a white texture, which IconTexture caches and an Image
 * tints. The widget builders all start from Node, which supplies the RectTransform and layer that
 * the later layout calls count on. MakeButton stacks these pieces and adds PressFeedback and
 * ClickSound, which both work from the Button on the same object. The animation helpers gather
 * their states in one Animator per object.
 */
#include "game/look/UiKit.h"

#include <map>
#include <utility>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "game/look/BuiltinArt.h"
#include "screens/Utilities.h"

using namespace engine;

namespace beadline::kit {

namespace {

// --- signed distances in icon space: x, y in [-1, 1], y up; negative inside ---

float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

float SdCircle(float x, float y, float cx, float cy, float r) {
    return Len(x - cx, y - cy) - r;
}

// The half sizes include the rounding: the box is shrunk by `round` and grown back by it. With hx
// 0.5 and round 0.06, the point level with the centre at x = 0.5 gives dx = 0.06 and a result of
// 0.06 - 0.06 = 0, on the edge. Every call here keeps `round` below the smaller half size.
float SdBox(float x, float y, float cx, float cy, float hx, float hy, float round = 0.0f) {
    float dx = std::fabs(x - cx) - hx + round, dy = std::fabs(y - cy) - hy + round;
    // The first term measures outside the box, where a corner is nearest along the diagonal; the
    // second is the negative depth inside. At most one of them is non-zero.
    return Len(std::fmax(dx, 0.0f), std::fmax(dy, 0.0f)) + std::fmin(std::fmax(dx, dy), 0.0f) -
           round;
}

// A thick segment with round ends.
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
    // The share of the way along the segment where the nearest point lies. Clamping it to the ends
    // is what rounds them. The two ends must differ, or this divides zero by zero.
    float h = Mathf::Clamp01((px * ex + py * ey) / (ex * ex + ey * ey));
    return Len(px - ex * h, py - ey * h) - r;
}

// Any simple polygon.
float SdPolygon(float x, float y, const std::vector<Vector2>& v) {
    // Works in squared distances and takes one root at the end. Needs at least one vertex, as this
    // starts from the first.
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    // j trails i by one and starts at the last vertex, so the closing edge is covered without
    // repeating a point in the list.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = x - v[i].x, wy = y - v[i].y;
        float h = Mathf::Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::fmin(d, bx * bx + by * by);
        // Flips the sign for each edge crossed by a horizontal ray from the point; an odd count
        // means inside, whichever way the vertices wind. One comparison includes the edge's end
        // and the other excludes it, so a vertex shared by two edges is not counted twice.
        bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A ring of radius r and half thickness t, kept where the angle (radians from +x,
// counter-clockwise) lies in [from, to].
float SdArc(float x, float y, float cx, float cy, float r, float t, float from, float to) {
    // Distance to the full ring first; the angle then decides whether this part of it is kept.
    float ring = std::fabs(Len(x - cx, y - cy) - r) - t;
    float a = std::atan2(y - cy, x - cx);
    auto inside = [&](float ang) {
        float span = to - from;
        // Measures the angle from `from`, wrapped into one turn; adding two turns keeps fmod's
        // argument positive for the angles used here. That lets an arc run past a full turn: from
        // 0.62 PI to 2.28 PI, the angle 0.1 PI becomes 1.48 PI, within the span of 1.66 PI.
        float k = std::fmod(ang - from + 4.0f * Mathf::PI, 2.0f * Mathf::PI);
        return k <= span;
    };
    if (inside(a)) return ring;
    // Beyond the arc's span the nearest parts are its two ends, each closed by a round cap of
    // radius t.
    float e1 = Len(x - (cx + std::cos(from) * r), y - (cy + std::sin(from) * r)) - t;
    float e2 = Len(x - (cx + std::cos(to) * r), y - (cy + std::sin(to) * r)) - t;
    return std::fmin(e1, e2);
}

// The nearer of two shapes wins. Minimum and maximum never make a field steeper than its inputs,
// so shapes combined by Union and Cut keep the property Rasterise's shortcut depends on.
float Union(float a, float b) {
    return std::fmin(a, b);
}
// Keeps what is inside `a` and outside `b`. Order matters: a shape added with Union afterwards is
// not cut.
float Cut(float a, float b) {
    return std::fmax(a, -b);
}

// Ten vertices 36 degrees apart, starting straight up and alternating between the outer and inner
// radius.
std::vector<Vector2> StarPoints(float outer, float inner, float cy = 0.0f) {
    std::vector<Vector2> p;
    for (int i = 0; i < 10; ++i) {
        float a = Mathf::PI * 0.5f + i * Mathf::PI / 5.0f;
        float r = i % 2 == 0 ? outer : inner;
        p.push_back({std::cos(a) * r, cy + std::sin(a) * r});
    }
    return p;
}

float SpeakerShape(float x, float y) {
    std::vector<Vector2> cone{{-0.62f, 0.22f}, {-0.34f, 0.22f},  {0.02f, 0.56f},
                              {0.02f, -0.56f}, {-0.34f, -0.22f}, {-0.62f, -0.22f}};
    // Subtracting a constant from a distance grows the shape by that much and rounds its corners;
    // many icons below use this.
    return SdPolygon(x, y, cone) - 0.04f;
}

float NoteShape(float x, float y) {
    float d = SdCircle(x, y, -0.38f, -0.42f, 0.2f);
    d = Union(d, SdCircle(x, y, 0.38f, -0.28f, 0.2f));
    d = Union(d, SdBox(x, y, -0.22f, 0.08f, 0.055f, 0.5f));
    d = Union(d, SdBox(x, y, 0.54f, 0.22f, 0.055f, 0.5f));
    // The beam's ends match the outer sides and tops of the stems: the left stem ends at x = -0.22
    // - 0.055 = -0.275 and y = 0.08 + 0.5 = 0.58. Move a stem and these corners have to follow.
    std::vector<Vector2> beam{{-0.275f, 0.58f}, {0.595f, 0.72f}, {0.595f, 0.52f}, {-0.275f, 0.38f}};
    return Union(d, SdPolygon(x, y, beam));
}

// Picks the field of one icon, in the icon space described above. Shapes should stay within -1 to
// 1, since that is all Rasterise paints.
float IconDistance(Icon icon, float x, float y) {
    const float PI = Mathf::PI;
    switch (icon) {
        case Icon::Play: {
            std::vector<Vector2> t{{-0.42f, 0.62f}, {0.66f, 0.0f}, {-0.42f, -0.62f}};
            return SdPolygon(x, y, t) - 0.08f;
        }
        case Icon::Restart: {
            // Runs counter-clockwise from about 112 degrees round to 50, leaving a gap of some 61
            // degrees near the top for the arrow.
            float d = SdArc(x, y, 0, 0, 0.56f, 0.12f, PI * 0.62f, PI * 2.28f);
            // The arrow head sits where the arc starts, pointing back along it.
            float ex = std::cos(PI * 0.62f) * 0.56f, ey = std::sin(PI * 0.62f) * 0.56f;
            std::vector<Vector2> tip{
                {ex + 0.05f, ey + 0.32f}, {ex + 0.05f, ey - 0.32f}, {ex - 0.34f, ey}};
            return Union(d, SdPolygon(x, y, tip) - 0.03f);
        }
        case Icon::Pause:
            return Union(SdBox(x, y, -0.27f, 0.0f, 0.15f, 0.58f, 0.06f),
                         SdBox(x, y, 0.27f, 0.0f, 0.15f, 0.58f, 0.06f));
        case Icon::Home: {
            std::vector<Vector2> roof{{-0.78f, 0.05f}, {0.0f, 0.74f}, {0.78f, 0.05f}};
            float d = SdPolygon(x, y, roof) - 0.05f;
            d = Union(d, SdBox(x, y, 0.0f, -0.3f, 0.5f, 0.38f, 0.06f));
            return Cut(d, SdBox(x, y, 0.0f, -0.42f, 0.14f, 0.28f, 0.04f));
        }
        case Icon::Settings: {
            float a = std::atan2(y, x), r = Len(x, y);
            // Eight teeth: the radius swings between two values with flat tops.
            float k = std::cos(a * 8.0f);
            // Clamping flattens the wave: the radius is 0.76 where k is above about 0.27, 0.6
            // where it is below about -0.18, and slopes between.
            float outer = 0.6f + 0.16f * Mathf::Clamp01(k * 2.2f + 0.4f);
            float d = r - outer;
            return Cut(d, SdCircle(x, y, 0, 0, 0.24f));
        }
        case Icon::Star:
            return SdPolygon(x, y, StarPoints(0.86f, 0.38f, -0.04f)) - 0.04f;
        case Icon::Trophy: {
            float cup = SdBox(x, y, 0.0f, 0.34f, 0.42f, 0.34f, 0.02f);
            cup = Union(cup, SdCircle(x, y, 0.0f, 0.02f, 0.42f));
            cup = Cut(cup, SdBox(x, y, 0.0f, 0.86f, 0.6f, 0.16f));
            // Two half rings opening towards the cup, their centres just outside its sides at
            // 0.42.
            float handles = Union(SdArc(x, y, -0.46f, 0.34f, 0.2f, 0.06f, PI * 0.5f, PI * 1.5f),
                                  SdArc(x, y, 0.46f, 0.34f, 0.2f, 0.06f, -PI * 0.5f, PI * 0.5f));
            float stem = SdBox(x, y, 0.0f, -0.44f, 0.08f, 0.16f);
            float base = SdBox(x, y, 0.0f, -0.68f, 0.36f, 0.09f, 0.04f);
            return Union(Union(cup, handles), Union(stem, base));
        }
        case Icon::Medal: {
            std::vector<Vector2> l{{-0.46f, 0.86f}, {-0.18f, 0.86f}, {0.12f, 0.1f}, {-0.16f, 0.1f}};
            std::vector<Vector2> r{{0.46f, 0.86f}, {0.18f, 0.86f}, {-0.12f, 0.1f}, {0.16f, 0.1f}};
            float ribbon = Union(SdPolygon(x, y, l), SdPolygon(x, y, r));
            float disc = SdCircle(x, y, 0.0f, -0.3f, 0.5f);
            float star = SdPolygon(x, y, StarPoints(0.3f, 0.13f, -0.32f));
            // The inner Cut is the 0.4 disc without the star; removing that from the 0.5 disc
            // leaves a rim 0.1 wide and a solid star.
            return Union(ribbon, Cut(disc, Cut(SdCircle(x, y, 0, -0.3f, 0.4f), star)));
        }
        case Icon::Share: {
            float d = SdCircle(x, y, 0.46f, 0.52f, 0.2f);
            d = Union(d, SdCircle(x, y, 0.46f, -0.52f, 0.2f));
            d = Union(d, SdCircle(x, y, -0.46f, 0.0f, 0.2f));
            d = Union(d, SdSegment(x, y, -0.46f, 0.0f, 0.46f, 0.52f, 0.07f));
            return Union(d, SdSegment(x, y, -0.46f, 0.0f, 0.46f, -0.52f, 0.07f));
        }
        case Icon::SoundOn: {
            float d = SpeakerShape(x, y);
            d = Union(d, SdArc(x, y, 0.02f, 0, 0.3f, 0.065f, -PI * 0.3f, PI * 0.3f));
            return Union(d, SdArc(x, y, 0.02f, 0, 0.56f, 0.065f, -PI * 0.3f, PI * 0.3f));
        }
        case Icon::SoundOff: {
            float d = SpeakerShape(x, y);
            d = Union(d, SdSegment(x, y, 0.26f, 0.24f, 0.72f, -0.24f, 0.07f));
            return Union(d, SdSegment(x, y, 0.26f, -0.24f, 0.72f, 0.24f, 0.07f));
        }
        case Icon::MusicOn:
            return NoteShape(x, y);
        case Icon::MusicOff: {
            // The gap is cut from the note before the slash is added, otherwise it would erase the
            // slash too. Half widths of 0.16 and 0.075 leave 0.085 clear on either side.
            float slash = SdSegment(x, y, -0.7f, 0.7f, 0.7f, -0.7f, 0.075f);
            // A gap either side of the slash keeps it readable over the note.
            float gap = SdSegment(x, y, -0.8f, 0.8f, 0.8f, -0.8f, 0.16f);
            return Union(Cut(NoteShape(x, y), gap), slash);
        }
        case Icon::Gift: {
            float box = SdBox(x, y, 0.0f, -0.3f, 0.6f, 0.42f, 0.05f);
            float lid = SdBox(x, y, 0.0f, 0.24f, 0.72f, 0.14f, 0.05f);
            float d = Union(box, lid);
            // A vertical slot stands for the ribbon. The horizontal one clears y from 0.05 to
            // 0.11, where box and lid overlap, so the two read as separate parts.
            d = Cut(d, SdBox(x, y, 0.0f, -0.1f, 0.07f, 0.8f));
            d = Cut(d, SdBox(x, y, 0.0f, 0.08f, 0.8f, 0.03f));
            float bow = Union(SdArc(x, y, -0.2f, 0.56f, 0.18f, 0.06f, -PI, PI),
                              SdArc(x, y, 0.2f, 0.56f, 0.18f, 0.06f, -PI, PI));
            return Union(d, bow);
        }
        case Icon::Video: {
            float body = SdBox(x, y, -0.14f, 0.0f, 0.52f, 0.42f, 0.12f);
            std::vector<Vector2> lens{
                {0.42f, 0.14f}, {0.8f, 0.42f}, {0.8f, -0.42f}, {0.42f, -0.14f}};
            float d = Union(body, SdPolygon(x, y, lens) - 0.03f);
            std::vector<Vector2> t{{-0.3f, 0.2f}, {0.04f, 0.0f}, {-0.3f, -0.2f}};
            return Cut(d, SdPolygon(x, y, t) - 0.03f);
        }
        case Icon::Lock: {
            float body = SdBox(x, y, 0.0f, -0.28f, 0.54f, 0.44f, 0.1f);
            float shackle = SdArc(x, y, 0.0f, 0.2f, 0.32f, 0.09f, 0.0f, PI);
            // Straight legs carry the half ring down to y = 0.02, below the body's top at 0.16, so
            // the shackle meets the body without a gap.
            shackle = Union(shackle, SdBox(x, y, -0.32f, 0.12f, 0.09f, 0.1f));
            shackle = Union(shackle, SdBox(x, y, 0.32f, 0.12f, 0.09f, 0.1f));
            float hole =
                Union(SdCircle(x, y, 0, -0.2f, 0.1f), SdBox(x, y, 0, -0.36f, 0.045f, 0.14f));
            return Union(Cut(body, hole), shackle);
        }
        case Icon::Check:
            return Union(SdSegment(x, y, -0.6f, 0.02f, -0.18f, -0.42f, 0.13f),
                         SdSegment(x, y, -0.18f, -0.42f, 0.62f, 0.5f, 0.13f));
        case Icon::Close:
            return Union(SdSegment(x, y, -0.52f, 0.52f, 0.52f, -0.52f, 0.13f),
                         SdSegment(x, y, -0.52f, -0.52f, 0.52f, 0.52f, 0.13f));
        case Icon::Left:
            return Union(SdSegment(x, y, 0.24f, 0.58f, -0.3f, 0.0f, 0.14f),
                         SdSegment(x, y, -0.3f, 0.0f, 0.24f, -0.58f, 0.14f));
        case Icon::Right:
            return Union(SdSegment(x, y, -0.24f, 0.58f, 0.3f, 0.0f, 0.14f),
                         SdSegment(x, y, 0.3f, 0.0f, -0.24f, -0.58f, 0.14f));
        case Icon::Palette: {
            float d = SdCircle(x, y, 0.0f, 0.0f, 0.76f);
            d = Cut(d, SdCircle(x, y, 0.34f, -0.34f, 0.2f));
            for (auto [px, py] :
                 {std::pair{-0.36f, 0.2f}, {-0.04f, 0.44f}, {0.34f, 0.28f}, {-0.3f, -0.22f}})
                d = Cut(d, SdCircle(x, y, px, py, 0.12f));
            return d;
        }
        case Icon::Heart: {
            float d = SdCircle(x, y, -0.3f, 0.22f, 0.36f);
            d = Union(d, SdCircle(x, y, 0.3f, 0.22f, 0.36f));
            std::vector<Vector2> v{{-0.63f, 0.08f}, {0.63f, 0.08f}, {0.0f, -0.7f}};
            return Union(d, SdPolygon(x, y, v) - 0.03f);
        }
        case Icon::Crown: {
            std::vector<Vector2> c{{-0.72f, -0.38f}, {-0.78f, 0.44f}, {-0.38f, 0.06f},
                                   {0.0f, 0.62f},    {0.38f, 0.06f},  {0.78f, 0.44f},
                                   {0.72f, -0.38f}};
            float d = SdPolygon(x, y, c) - 0.03f;
            d = Union(d, SdBox(x, y, 0.0f, -0.56f, 0.72f, 0.1f, 0.04f));
            d = Union(d, SdCircle(x, y, -0.78f, 0.5f, 0.1f));
            d = Union(d, SdCircle(x, y, 0.0f, 0.68f, 0.1f));
            return Union(d, SdCircle(x, y, 0.78f, 0.5f, 0.1f));
        }
        case Icon::Bird: {
            float body = SdCircle(x, y, -0.02f, -0.12f, 0.44f);
            float head = SdCircle(x, y, 0.34f, 0.3f, 0.24f);
            std::vector<Vector2> beak{{0.52f, 0.4f}, {0.82f, 0.36f}, {0.54f, 0.22f}};
            std::vector<Vector2> tail{{-0.3f, 0.05f}, {-0.84f, 0.36f}, {-0.5f, -0.3f}};
            std::vector<Vector2> wing{{-0.36f, 0.0f}, {-0.7f, 0.62f}, {0.1f, 0.1f}};
            float d = Union(Union(body, head), SdPolygon(x, y, beak));
            d = Union(d, SdPolygon(x, y, tail) - 0.02f);
            d = Union(d, SdPolygon(x, y, wing) - 0.02f);
            return Cut(d, SdCircle(x, y, 0.4f, 0.36f, 0.05f));
        }
        case Icon::Book: {
            // Two friends: heads and shoulders.
            float d = SdCircle(x, y, -0.26f, 0.3f, 0.22f);
            d = Union(d, SdCircle(x, y, -0.26f, -0.42f, 0.4f));
            // Clears everything from y = -0.66 down to -1.18, which gives the round shoulders a
            // flat base.
            d = Cut(d, SdBox(x, y, 0, -0.92f, 1.0f, 0.26f));
            // The second figure stands behind: the first, grown by 0.07, is cut out of it before
            // the two are joined.
            float e = SdCircle(x, y, 0.32f, 0.36f, 0.2f);
            e = Union(e, SdCircle(x, y, 0.32f, -0.3f, 0.36f));
            e = Cut(e, SdBox(x, y, 0, -0.92f, 1.0f, 0.26f));
            // A thin gap between the two figures.
            return Union(Cut(e, d - 0.07f), d);
        }
        case Icon::Mail: {
            float d = SdBox(x, y, 0, 0, 0.74f, 0.5f, 0.08f);
            float flap = Union(SdSegment(x, y, -0.62f, 0.36f, 0.0f, -0.06f, 0.07f),
                               SdSegment(x, y, 0.0f, -0.06f, 0.62f, 0.36f, 0.07f));
            return Cut(d, flap);
        }
        case Icon::Grid: {
            // Starts farther away than any shape, so the first Union simply takes the first
            // square.
            float d = 1e9f;
            for (float cx : {-0.34f, 0.34f})
                for (float cy : {-0.34f, 0.34f})
                    d = Union(d, SdBox(x, y, cx, cy, 0.26f, 0.26f, 0.08f));
            return d;
        }
        case Icon::Camera: {
            float body = SdBox(x, y, 0.0f, -0.08f, 0.76f, 0.48f, 0.12f);
            body = Union(body, SdBox(x, y, -0.2f, 0.42f, 0.26f, 0.12f, 0.05f));
            // A ring from 0.2 to 0.34 set in a hole of radius 0.42, which leaves a gap of 0.08
            // around the lens.
            float lens =
                Cut(SdCircle(x, y, 0.0f, -0.08f, 0.34f), SdCircle(x, y, 0.0f, -0.08f, 0.2f));
            return Union(Cut(body, SdCircle(x, y, 0.0f, -0.08f, 0.42f)), lens);
        }
    }
    // A value outside the list is outside everywhere and paints an empty icon.
    return 1.0f;
}

// Every icon's field is a true distance (it changes by at most the distance moved), except
// the gear's: its teeth swing the radius with the angle, steeper than that.
bool IsTrueDistance(Icon icon) {
    // An icon whose field can change faster than the distance moved has to be excluded here;
    // otherwise Rasterise may skip a block that holds part of its edge.
    return icon != Icon::Settings;
}

// Rasterises a distance field into a white texture. Two by two samples a pixel on top of
// the distance-based edge keep thin strokes solid at small sizes.
//
// `trueDistance`: the field changes by at most the distance moved. A block of pixels whose
// centre lies farther from the edge than any of its samples does is then wholly inside
// (opaque) or wholly outside (clear), the same pixels the samples would give; only blocks
// and pixels near the edge are sampled. Painting the start screen's icons was most of its
// first frame.
std::shared_ptr<Texture> Rasterise(int size, const std::function<float(float, float)>& sd,
                                   bool trueDistance) {
    auto t = Texture::Create(size, size);
    const float half = size * 0.5f;
    // The field at a point in pixels (y down), in pixels: negative inside.
    auto at = [&](float fx, float fy) { return sd((fx - half) / half, (half - fy) / half) * half; };
    // Averages four samples at 0.25 and 0.75 of the pixel each way. A sample's cover fades over
    // one pixel across the edge: 0.2 pixels outside gives 0.5 - 0.2 = 0.3. Pixels without cover
    // are not written at all.
    auto sample = [&](int px, int py) {
        float cover = 0.0f;
        for (int s = 0; s < 4; ++s)
            cover +=
                Mathf::Clamp01(0.5f - at(px + 0.25f + 0.5f * (s % 2), py + 0.25f + 0.5f * (s / 2)));
        cover *= 0.25f;
        if (cover > 0.0f) t->SetPixel(px, py, Color(1, 1, 1, cover));
    };
    // Without the distance guarantee a centre value says nothing about its surroundings, so every
    // pixel is sampled.
    if (!trueDistance) {
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px)
                sample(px, py);
        return t;
    }
    // A sample at 0.5 pixels or more outside covers nothing, at 0.5 or more inside covers
    // all; the slack absorbs the field's rounding.
    constexpr float kSlack = 0.05f;
    constexpr int kBlock = 8;
    // A pixel's samples lie at most 0.354 from its centre; with the half-pixel edge and the slack,
    // a centre about 0.904 away settles the whole pixel.
    const float pixelReach = 0.25f * std::sqrt(2.0f) + 0.5f + kSlack;
    const Color opaque(1, 1, 1, 1);
    for (int by = 0; by < size; by += kBlock)
        for (int bx = 0; bx < size; bx += kBlock) {
            // The last blocks are cut short at the border: a size of 20 gives blocks of 8, 8 and
            // 4.
            const int x1 = std::min(bx + kBlock, size), y1 = std::min(by + kBlock, size);
            const float cx = (bx + x1) * 0.5f, cy = (by + y1) * 0.5f;
            // Distance from the block's centre to its farthest sample, plus edge and slack. A full
            // block gives sqrt(3.75² + 3.75²) + 0.55, about 5.85 pixels.
            const float reach = Len(cx - (bx + 0.25f), cy - (by + 0.25f)) + 0.5f + kSlack;
            const float d = at(cx, cy);
            // The whole block is outside and stays unpainted.
            if (d >= reach) continue;
            const bool inside = d <= -reach;
            for (int py = by; py < y1; ++py)
                for (int px = bx; px < x1; ++px) {
                    if (inside) {
                        t->SetPixel(px, py, opaque);
                        continue;
                    }
                    // In blocks near the edge, one look at the pixel's centre often saves the four
                    // samples.
                    const float e = at(px + 0.5f, py + 0.5f);
                    if (e >= pixelReach) continue;
                    if (e <= -pixelReach)
                        t->SetPixel(px, py, opaque);
                    else
                        sample(px, py);
                }
        }
    return t;
}

}  // namespace

std::shared_ptr<Texture> IconTexture(Icon icon, int size) {
    // Raised before the lookup, so all sizes below 8 share one cache entry.
    size = std::max(size, 8);
    // Rasterising is the costly part of building the screens, and a restart rebuilds them:
    // each icon is drawn once per size and shared (nobody writes into an icon's pixels).
    static std::map<std::pair<int, int>, std::shared_ptr<Texture>> cache;
    // Refers to the entry in the map itself, so assigning to it below fills the cache.
    auto& slot = cache[{static_cast<int>(icon), size}];
    // Painted when first drawn: most icons sit on screens a run may never open.
    if (!slot)
        slot = Texture::Deferred(size, size, [icon, size] {
            // The painter runs later, which is why icon and size are captured by value.
            return Rasterise(
                size, [icon](float x, float y) { return IconDistance(icon, x, y); },
                IsTrueDistance(icon));
        });
    return slot;
}

// Takes the slow route for every icon, with neither the block shortcut nor the cache, and paints
// at once. Each call makes a new texture.
std::shared_ptr<Texture> IconTextureSampledFully(Icon icon, int size) {
    return Rasterise(
        std::max(size, 8), [icon](float x, float y) { return IconDistance(icon, x, y); }, false);
}

std::shared_ptr<Sprite> RoundedSprite(float radius) {
    // Rounded up to whole pixels and at least 2. For radius 20 the texture is 44 wide with borders
    // of 21, leaving 2 pixels in the middle to stretch; the corners keep their shape at any panel
    // size.
    int r = std::max(2, static_cast<int>(std::ceil(radius)));
    int side = r * 2 + 4;
    auto tex = BuiltinArt::RoundedRect(side, side, static_cast<float>(r));
    auto s = Sprite::Create(tex);
    float b = static_cast<float>(r + 1);
    s->border = {b, b, b, b};
    return s;
}

std::shared_ptr<Sprite> CoinSprite(int size) {
    auto tex = BuiltinArt::Coin();
    // Sets the pixel density so the coin comes out at `size`, counting 100 pixels to a unit: a
    // 96-pixel coin wanted at 48 gets 200.
    return Sprite::Create(tex, tex ? static_cast<float>(tex->width()) / size * 100.0f : 100.0f);
}

std::shared_ptr<Sprite> GlowSprite(int size) {
    return Sprite::Create(BuiltinArt::Disc(size, 0.95f));
}

std::shared_ptr<Sprite> GradientSprite(Color top, Color bottom) {
    // Colour varies only from row to row, so four columns are enough and the image is stretched
    // sideways.
    const int h = 256;
    auto tex = Texture::Create(4, h);
    for (int y = 0; y < h; ++y) {
        float f = static_cast<float>(y) / (h - 1);
        // Eases both ends so the gradient starts and stops gently: 0.25 becomes about 0.16, while
        // 0, 0.5 and 1 stay put. The first row is exactly `top` and the last exactly `bottom`.
        f = f * f * (3 - 2 * f);
        Color c = Color::Lerp(top, bottom, f);
        for (int x = 0; x < 4; ++x)
            tex->SetPixel(x, y, c);
    }
    return Sprite::Create(tex);
}

// Always adds a RectTransform, which is why the builders below use RT() on a fresh node without a
// null check.
GameObject* Node(World& w, const std::string& name, Transform* parent) {
    GameObject* go = w.CreateGameObject(name, parent);
    go->AddComponent<RectTransform>();
    go->SetLayer(Layers::UI);
    return go;
}

RectTransform* RT(GameObject* go) {
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

// A null object or one without a RectTransform is left alone and gives null.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 size, Vector2 position) {
    RectTransform* rt = RT(go);
    if (rt) rt->Place(anchor, size, position);
    return rt;
}

// Fills its parent to begin with; callers that want a tighter box, such as MakeButton and Counter,
// place it again afterwards.
Text* Label(World& w, Transform* parent, const std::string& name, const std::string& text,
            float size, Color color, TextAnchor align, bool bold) {
    GameObject* go = Node(w, name, parent);
    RT(go)->Stretch();
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->color = color;
    t->alignment = align;
    return t;
}

void Shade(Text* text, float strength) {
    if (!text) return;
    // An outline already there is reused, so calling this again changes the shade instead of
    // stacking a second one.
    Outline* o = text->gameObject->GetComponent<Outline>();
    if (!o) o = text->gameObject->AddComponent<Outline>();
    o->effectColor = Color(0.02f, 0.02f, 0.08f, strength);
    // Drops the shade straight down by 6% of the font size, at least 2: size 50 gives 3. The font
    // size must be final before this call, as the offset is not updated later.
    o->effectDistance = {0.0f, -std::fmax(2.0f, text->fontSize * 0.06f)};
}

Image* Panel(World& w, Transform* parent, const std::string& name, Color fill, float radius) {
    GameObject* go = Node(w, name, parent);
    RT(go)->Stretch();
    Image* img = go->AddComponent<Image>();
    // The sprite is white, so the image's colour alone decides the fill.
    img->sprite = RoundedSprite(radius);
    img->type = Image::Type::Sliced;
    img->color = fill;
    return img;
}

Image* Scrim(World& w, Transform* parent, const std::string& name) {
    GameObject* go = Node(w, name, parent);
    RT(go)->Stretch();
    Image* img = go->AddComponent<Image>();
    img->color = pal::Scrim;
    // A plain button with no action: taps on the scrim stop here.
    Button* b = go->AddComponent<Button>();
    // White instead of MakeButton's greyish pressed colour, so a tap does not darken the scrim.
    b->pressedColor = Color::white();
    return img;
}

// The texture is 1.5 times the shown size, capped at 256: 100 uses 150, 200 uses 256. The image
// ignores the pointer, so an icon never takes the tap meant for the button beneath it.
Image* IconImage(World& w, Transform* parent, Icon icon, Color tint, float size,
                 const std::string& name) {
    GameObject* go = Node(w, name, parent);
    RT(go)->sizeDelta = {size, size};
    Image* img = go->AddComponent<Image>();
    // Drawn at twice the shown size at most 256, so icons stay crisp on large screens.
    img->sprite = Sprite::Create(IconTexture(icon, std::min(256, static_cast<int>(size * 1.5f))));
    img->color = tint;
    img->raycastTarget = false;
    return img;
}

// Builds root (the lip), then "Face", and on the face the sheen, icon and "Label". ButtonLabel
// finds the text by the names "Face" and "Label", so they must stay in step with it.
Button* MakeButton(World& w, Transform* parent, const std::string& name, const ButtonLook& look) {
    GameObject* root = Node(w, name, parent);
    RT(root)->sizeDelta = look.size;
    // A round button takes half its shorter side; the others take kRadius, but no more than 36% of
    // the height, so low buttons do not turn into pills.
    const float radius = look.circle ? std::fmin(look.size.x, look.size.y) * 0.5f
                                     : std::fmin(kRadius, look.size.y * 0.36f);

    // The lip: the same shape, darker, under the face; it is also what the pointer hits.
    Image* lip = root->AddComponent<Image>();
    lip->sprite = RoundedSprite(radius);
    lip->type = Image::Type::Sliced;
    lip->color = Color::Lerp(look.fill, Color::black(), 0.38f);

    GameObject* faceGo = Node(w, "Face", root->transform);
    // Held up by kLip at the bottom, so a strip of the lip shows below the face.
    RT(faceGo)->Stretch(0, kLip, 0, 0);
    Image* face = faceGo->AddComponent<Image>();
    face->sprite = lip->sprite;
    face->type = Image::Type::Sliced;
    face->color = look.fill;
    // The face slides when pressed while the lip stays still, so leaving the pointer to the lip
    // keeps the hit area steady.
    face->raycastTarget = false;

    // A soft sheen on the upper half.
    GameObject* sheenGo = Node(w, "Sheen", faceGo->transform);
    RT(sheenGo)->SetAnchors({0, 0.5f}, {1, 1});
    // The anchors span the upper half, so this is a difference from that area, not a size:
    // narrower by half the radius and 8 shorter.
    RT(sheenGo)->sizeDelta = {-radius * 0.5f, -8};
    RT(sheenGo)->anchoredPosition = {0, -4};
    Image* sheen = sheenGo->AddComponent<Image>();
    sheen->sprite = RoundedSprite(std::fmax(4.0f, radius * 0.8f));
    sheen->type = Image::Type::Sliced;
    sheen->color = Color(1, 1, 1, 0.16f);
    sheen->raycastTarget = false;

    const float h = look.size.y - kLip;
    // An explicit size wins; otherwise the icon takes 58% of the face's height alone, or 50%
    // beside a text.
    const float iconSize =
        look.iconSize > 0 ? look.iconSize : h * (look.text.empty() ? 0.58f : 0.5f);
    // Icon and label are centred as one group; the label's width is estimated from the bold
    // face's average advance, close enough for short capitals.
    const float gap = iconSize * 0.4f;
    const float textWidth = static_cast<float>(look.text.size()) * look.textSize * 0.66f;
    // For "PLAY" at text size 50 with an icon of 50, the text is 4 * 50 * 0.66 = 132 and the gap
    // 20, so the group is 202 wide. The icon's centre then lands at -76 and the label's at 35.
    const float group = (look.hasIcon ? iconSize + gap : 0.0f) + textWidth;
    if (look.hasIcon) {
        Image* icon = IconImage(w, faceGo->transform, look.icon, pal::Ink, iconSize);
        Outline* o = icon->gameObject->AddComponent<Outline>();
        o->effectColor = Color(0, 0, 0, 0.22f);
        o->effectDistance = {0, -3};
        // Without text the icon is centred by itself; the group formula would push it aside by
        // half the gap.
        float x = look.text.empty() ? 0.0f : -group * 0.5f + iconSize * 0.5f;
        RT(icon->gameObject)->Place({0.5f, 0.5f}, {iconSize, iconSize}, {x, 0});
    }
    if (!look.text.empty()) {
        Text* label = Label(w, faceGo->transform, "Label", look.text, look.textSize);
        float x = look.hasIcon ? -group * 0.5f + iconSize + gap + textWidth * 0.5f : 0.0f;
        RT(label->gameObject)->Place({0.5f, 0.5f}, {textWidth + 40.0f, h}, {x, 0});
        // The width is an estimate, so wrapping is off: a text wider than expected stays on one
        // line.
        label->wrap = false;
        Shade(label, 0.3f);
    }

    Button* b = root->AddComponent<Button>();
    // The pressed and disabled colours go to the face; the lip keeps its own.
    b->targetGraphic = face;
    b->pressedColor = Color(0.9f, 0.9f, 0.92f, 1.0f);
    b->disabledColor = Color(0.62f, 0.62f, 0.7f, 0.75f);
    auto* fb = root->AddComponent<PressFeedback>();
    fb->button = b;
    fb->face = RT(faceGo);
    // ClickSound looks for the Button in its Awake, so the Button has to be on the object by then.
    root->AddComponent<ClickSound>();
    return b;
}

// Null for a null button and for one made without text.
Text* ButtonLabel(Button* button) {
    if (!button) return nullptr;
    Transform* face = button->transform->Find("Face");
    Transform* label = face ? face->Find("Label") : nullptr;
    return label ? label->gameObject->GetComponent<Text>() : nullptr;
}

// A pill with an icon at its left end and a value that starts at "0". The value's Text is returned
// so the caller can update it; `icon` and `iconTint` are ignored when `coin` is set.
Text* Counter(World& w, Transform* parent, const std::string& name, Vector2 size, bool coin,
              Icon icon, Color iconTint) {
    GameObject* root = Node(w, name, parent);
    RT(root)->sizeDelta = size;
    Image* bg = root->AddComponent<Image>();
    bg->sprite = RoundedSprite(size.y * 0.5f);
    bg->type = Image::Type::Sliced;
    bg->color = Color(0.02f, 0.03f, 0.1f, 0.5f);
    bg->raycastTarget = false;
    const float iconSize = size.y * 0.92f;
    GameObject* iconGo = nullptr;
    if (coin) {
        iconGo = Node(w, "Coin", root->transform);
        Image* ci = iconGo->AddComponent<Image>();
        ci->sprite = CoinSprite();
        ci->raycastTarget = false;
    } else {
        iconGo = IconImage(w, root->transform, icon, iconTint, iconSize)->gameObject;
    }
    RT(iconGo)->Place({0.0f, 0.5f}, {iconSize, iconSize}, {size.y * 0.04f, 0});
    // With the pivot on its left edge, the icon's offset is the gap to the pill's end: a height of
    // 100 gives an icon of 92 set 4 in.
    RT(iconGo)->pivot = {0.0f, 0.5f};
    Text* t =
        Label(w, root->transform, "Value", "0", size.y * 0.56f, pal::Ink, TextAnchor::MiddleCenter);
    // Keeps the value clear of the icon on the left and of the rounded end on the right, centred
    // in what remains.
    RT(t->gameObject)->Stretch(iconSize * 0.9f, 0, size.y * 0.2f, 0);
    Shade(t, 0.3f);
    return t;
}

// --- animations ---

namespace {
// One Animator per object: helpers called on the same object add to the same set of states, and
// the last one called decides the default state.
Animator* AnimatorOn(GameObject* go) {
    Animator* a = go->GetComponent<Animator>();
    return a ? a : go->AddComponent<Animator>();
}
}  // namespace

Animator* AddPop(GameObject* go, float overshoot) {
    if (!go) return nullptr;
    Animator* a = AnimatorOn(go);
    a->AddState(AnimState::Pop("Pop", 0.35f, overshoot));
    a->defaultState = "Pop";
    // Unscaled time keeps the animation running while game time is slowed or stopped, as on a
    // pause screen.
    a->useUnscaledTime = true;
    return a;
}

Animator* AddPulse(GameObject* go, float period, float amount) {
    if (!go) return nullptr;
    Animator* a = AnimatorOn(go);
    a->AddState(AnimState::Pulse("Pulse", period, amount));
    a->defaultState = "Pulse";
    a->useUnscaledTime = true;
    return a;
}

Animator* AddFade(GameObject* go, float duration) {
    if (!go) return nullptr;
    Animator* a = AnimatorOn(go);
    a->AddState(AnimState::FadeIn("FadeIn", duration));
    // Only added, not linked: no transition leads here, so the caller has to start the fade-out by
    // name.
    a->AddState(AnimState::FadeOut("FadeOut", duration));
    a->defaultState = "FadeIn";
    a->useUnscaledTime = true;
    return a;
}

Animator* AddActivation(GameObject* go) {
    if (!go) return nullptr;
    Animator* a = AnimatorOn(go);
    a->AddState(AnimState::Idle("Idle"));
    AnimState active = AnimState::Pulse("Active", 1.1f, 0.07f);
    a->AddState(active);
    // The two triggers switch between resting and pulsing; the object rests until "activate"
    // comes.
    a->AddTransition("activate", "Active");
    a->AddTransition("deactivate", "Idle");
    a->defaultState = "Idle";
    a->useUnscaledTime = true;
    return a;
}

Animator* AddNewScore(GameObject* go) {
    if (!go) return nullptr;
    Animator* a = AnimatorOn(go);
    a->AddState(AnimState::Idle("Idle"));
    AnimState bump;
    bump.name = "NewScore";
    bump.duration = 0.28f;
    // Grows to 1.22 times in 0.09 s and settles back by 0.28 s, the state's full duration. Then
    // `next` returns it to Idle, ready for another score.
    bump.scale = {{0.0f, 1.0f}, {0.09f, 1.22f}, {0.28f, 1.0f}};
    bump.next = "Idle";
    a->AddState(bump);
    a->defaultState = "Idle";
    return a;
}

void PressFeedback::LateUpdate() {
    if (!button || !face) return;
    // A button disabled while held counts as released, so its face comes back up.
    float target = button->isPressed() && button->IsInteractable() ? depth : 0.0f;
    // Quick to go down, a little slower to come back: the press reads as a physical click.
    float rate = target > shown_ ? 90.0f : 45.0f;
    // Each call counts as at least 1/60 s, so the face moves at least 1.5 down or 0.75 up even
    // when a frame reports no time. Unscaled time keeps buttons responsive while the game is
    // paused.
    float step = rate * std::fmax(time().unscaledDeltaTime(), 1.0f / 60.0f);
    // Stops exactly at the target, so a long frame cannot overshoot.
    shown_ = target > shown_ ? std::fmin(target, shown_ + step) : std::fmax(target, shown_ - step);
    // Writes the whole position on every call, so any other code moving the face is overruled.
    face->anchoredPosition = {0.0f, -shown_};
}

void ClickSound::Awake() {
    // Remembered so that OnDestroy unsubscribes from the very button it subscribed to; without a
    // Button the component does nothing.
    bound_ = GetComponent<Button>();
    if (bound_) bound_->onClick.Subscribe(this, &ClickSound::Play);
}

void ClickSound::OnDestroy() {
    // Otherwise the button's event could still call a destroyed component.
    if (bound_) bound_->onClick.Unsubscribe(this, &ClickSound::Play);
}

void ClickSound::Play() {
    Utilities::ButtonClickSound();
}

}  // namespace beadline::kit
