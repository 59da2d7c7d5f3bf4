#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "engine/app/Parallel.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TrianglePicture.h"
#include "engine/scene/Transform.h"

namespace engine {

// A negative count empties the line. Growing keeps the existing points and appends default ones;
// shrinking drops points from the end.
void LineRenderer::SetPositionCount(int count) {
    positions_.resize(count < 0 ? 0 : static_cast<size_t>(count));
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

// The mean of the points, moved to world space only when they are stored in local space. An empty
// line uses the transform's position, which also avoids dividing by zero.
Vector3 LineRenderer::SortPoint() const {
    if (positions_.empty()) return transform->position();
    Vector3 sum;
    for (const Vector3& p : positions_)
        sum += p;
    Vector3 c = sum / static_cast<float>(positions_.size());
    return useWorldSpace ? c : transform->TransformPoint(c);
}

namespace {

struct Section {
    Vector2 p;        // centre, screen pixels
    Vector2 n;        // unit normal (left of the direction of travel)
    float scale;      // miter length factor
    float halfWidth;  // pixels
    Color color;
    float u;  // 0..1 along the strip
};

Vector2 Perp(Vector2 d) {
    return {-d.y, d.x};
}

}  // namespace

bool LineRenderer::BuildStrip(const DrawContext& ctx, std::vector<ScreenVertex>& verts,
                              std::vector<int>& indices) const {
    size_t n = positions_.size();
    if (n < 2) return false;
    Color matColor = material ? material->color : Color::white();

    // Project, dropping points behind the eye and repeated points.
    struct Pt {
        Vector2 p;
        float ppu;
        float along;
    };
    std::vector<Pt> pts;
    pts.reserve(n + 1);
    float total = 0.0f;
    std::vector<float> lengths(n, 0.0f);
    for (size_t i = 1; i < n; ++i) {
        total += Vector3::Distance(positions_[i - 1], positions_[i]);
        lengths[i] = total;
    }
    size_t count = loop ? n + 1 : n;
    if (loop) total += Vector3::Distance(positions_[n - 1], positions_[0]);
    for (size_t k = 0; k < count; ++k) {
        size_t i = k % n;
        Vector3 w = useWorldSpace ? positions_[i] : transform->TransformPoint(positions_[i]);
        if (!ctx.InFront(w)) continue;
        Vector3 s = ctx.Project(w);
        float ppu = 1.0f;
        if (ctx.camera) ppu = ctx.camera->PixelsPerUnitAt(s.z);
        if (!useWorldSpace && !ctx.camera) ppu = 1.0f;
        float along = k < n ? lengths[i] : total;
        if (!pts.empty() && (pts.back().p - s.xy()).sqrMagnitude() < 0.01f) continue;
        pts.push_back({s.xy(), ppu, total > 0 ? along / total : 0.0f});
    }
    if (pts.size() < 2) return false;

    // Cross-sections: one per point, several at a sharp bend (the rounded join).
    std::vector<Section> secs;
    secs.reserve(pts.size() + 16);
    auto widthAt = [&](const Pt& q) {
        float w = Mathf::LerpUnclamped(startWidth, endWidth, q.along) * q.ppu;
        return std::fmax(w * 0.5f, 0.5f);
    };
    auto colorAt = [&](const Pt& q) {
        return Color::Lerp(startColor, endColor, q.along) * matColor;
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& q = pts[i];
        float hw = widthAt(q);
        Color c = colorAt(q);
        if (i == 0 || i + 1 == pts.size()) {
            Vector2 d = i == 0 ? (pts[1].p - q.p) : (q.p - pts[i - 1].p);
            secs.push_back({q.p, Perp(d.normalized()), 1.0f, hw, c, q.along});
            continue;
        }
        Vector2 din = (q.p - pts[i - 1].p).normalized();
        Vector2 dout = (pts[i + 1].p - q.p).normalized();
        Vector2 nin = Perp(din), nout = Perp(dout);
        float cosTurn = Mathf::Clamp(Vector2::Dot(din, dout), -1.0f, 1.0f);
        float turn = std::acos(cosTurn);
        if (turn < 0.5f) {
            Vector2 m = (nin + nout).normalized();
            float cosHalf = Vector2::Dot(m, nin);
            secs.push_back({q.p, m, cosHalf > 0.2f ? 1.0f / cosHalf : 5.0f, hw, c, q.along});
            continue;
        }
        // Sweep the normal from the incoming to the outgoing one in steps of about 15 degrees.
        int steps = static_cast<int>(std::ceil(turn / 0.26f));
        float sign = (din.x * dout.y - din.y * dout.x) >= 0 ? 1.0f : -1.0f;
        float a0 = std::atan2(nin.y, nin.x);
        for (int s = 0; s <= steps; ++s) {
            float a = a0 + sign * turn * static_cast<float>(s) / steps;
            secs.push_back({q.p, {std::cos(a), std::sin(a)}, 1.0f, hw, c, q.along});
        }
    }

    // Four rails per section: outer feather, core edge, core edge, outer feather.
    verts.clear();
    indices.clear();
    constexpr float kFeather = 1.0f;
    for (const Section& s : secs) {
        float core = s.halfWidth * s.scale;
        float outer = (s.halfWidth + kFeather) * s.scale;
        Color clear = s.color.WithAlpha(0.0f);
        verts.push_back({s.p + s.n * outer, clear, {s.u, 0.0f}});
        verts.push_back({s.p + s.n * core, s.color, {s.u, 0.05f}});
        verts.push_back({s.p - s.n * core, s.color, {s.u, 0.95f}});
        verts.push_back({s.p - s.n * outer, clear, {s.u, 1.0f}});
    }
    for (size_t i = 0; i + 1 < secs.size(); ++i) {
        int a = static_cast<int>(i * 4), b = a + 4;
        for (int r = 0; r < 3; ++r)
            indices.insert(indices.end(), {a + r, b + r, b + r + 1, a + r, b + r + 1, a + r + 1});
    }
    return true;
}

void LineRenderer::Draw(DrawContext& ctx) {
    if (!BuildStrip(ctx, verts_, indices_)) return;
    const std::shared_ptr<Texture>& texture = material ? material->mainTexture : nullptr;
    if (!texture && DrawCached(*ctx.device)) return;
    ctx.device->DrawTriangles(texture, verts_, indices_);
}

namespace {

// The whole pixels of a target that the strip's vertices span; false when none of it is on
// the target.
bool StripArea(const std::vector<ScreenVertex>& verts, int targetW, int targetH, RectInt& area) {
    float minX = verts[0].position.x, maxX = minX, minY = verts[0].position.y, maxY = minY;
    for (const ScreenVertex& v : verts) {
        minX = std::fmin(minX, v.position.x);
        maxX = std::fmax(maxX, v.position.x);
        minY = std::fmin(minY, v.position.y);
        maxY = std::fmax(maxY, v.position.y);
    }
    // Only the part on the target can show; whole pixels keep the copy exact.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(targetW, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(targetH, static_cast<int>(std::ceil(maxY)));
    area = {x0, y0, x1 - x0, y1 - y0};
    return x1 > x0 && y1 > y0;
}

}  // namespace

void LineRenderer::PaintAhead(const DrawContext& ctx) const {
    if (material && material->mainTexture) {
        material->mainTexture->PaintAhead();
        return;  // a textured strip is drawn as triangles
    }
    // On the software renderer the picture of a strip that stands still (the path) is painted
    // now on another thread, for the camera's own target, so that a frame drawn later copies
    // it from the first time on.
    if (!ctx.device || !ctx.device->software() || !ctx.camera || !ThreadsAvailable()) return;
    Cache& c = cache_;
    const int targetW = ctx.camera->pixelWidth(), targetH = ctx.camera->pixelHeight();
    // Built in the drawing's own scratch, which the frame's drawing then finds grown to size.
    if (!BuildStrip(ctx, verts_, indices_)) return;
    if (c.targetW == targetW && c.targetH == targetH && c.verts == verts_ && c.indices == indices_)
        return;  // painted, or being painted, already
    c.Forget();
    c.verts = verts_;
    c.indices = indices_;
    c.targetW = targetW;
    c.targetH = targetH;
    RectInt area;
    if (!StripArea(c.verts, targetW, targetH, area)) return;
    try {
        c.painting =
            std::async(std::launch::async, [verts = c.verts, indices = c.indices, targetH, area] {
                return TrianglePicture::Paint(verts, indices, targetH, area);
            });
    } catch (const std::system_error&) {
        // No thread to be had: the picture is made when it is first drawn.
    }
}

bool LineRenderer::DrawCached(RenderDevice& device) {
    Cache& c = cache_;
    const bool same = c.targetW == device.targetWidth() && c.targetH == device.targetHeight() &&
                      c.verts == verts_ && c.indices == indices_;
    if (!same) {
        // A strip that moves is drawn directly; only a second identical frame makes a picture
        // (or one painted ahead for this very strip).
        c.Forget();
        c.verts = verts_;
        c.indices = indices_;
        c.targetW = device.targetWidth();
        c.targetH = device.targetHeight();
        return false;
    }
    if (!c.made) {
        RectInt area;
        c.made = true;
        if (!StripArea(verts_, c.targetW, c.targetH, area)) return true;  // wholly off the target
        c.x0 = area.x;
        c.y0 = area.y;
        std::shared_ptr<Texture> picture;
        if (c.painting.valid())
            picture = c.painting.get();
        else if (device.software())
            picture = TrianglePicture::Paint(verts_, indices_, c.targetH, area);
        else
            picture = DrawnByDevice(device, area);
        if (!picture) {
            c.made = false;
            return false;
        }
        picture->smooth = false;
        c.picture = std::move(picture);
    }
    if (!c.picture) return true;
    const float x0 = static_cast<float>(c.x0), y0 = static_cast<float>(c.y0);
    const float x1 = x0 + static_cast<float>(c.picture->width());
    const float y1 = y0 + static_cast<float>(c.picture->height());
    const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    device.DrawQuad(c.picture, {0, 0, c.picture->width(), c.picture->height()}, corners,
                    Color::white());
    return true;
}

std::shared_ptr<Texture> LineRenderer::DrawnByDevice(RenderDevice& device, const RectInt& area) {
    const std::shared_ptr<RenderTexture> target = device.target();
    const std::optional<ScreenRect> clip = device.clip();
    auto canvas = RenderTexture::Create(area.w, area.h);
    device.SetTarget(canvas);
    std::shared_ptr<Texture> picture;
    if (device.target() == canvas) {
        device.Clear(Color::clear());
        std::vector<ScreenVertex> shifted = verts_;
        for (ScreenVertex& v : shifted)
            v.position -= Vector2{static_cast<float>(area.x), static_cast<float>(area.y)};
        device.DrawTriangles(nullptr, shifted, indices_);
        picture = device.ReadPixels();
    }
    device.SetTarget(target);
    device.SetClip(clip);
    if (!picture) return nullptr;
    // Blending onto clear pixels leaves colour times coverage (what the strip adds, with
    // overlaps composed correctly); divided back out, the picture blended over the frame
    // gives what drawing the triangles there would have.
    uint8_t* px = picture->data();
    const size_t count = static_cast<size_t>(picture->width()) * picture->height();
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = px + i * 4;
        const unsigned a = p[3];
        if (a == 0 || a == 255) continue;
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<uint8_t>(std::min(255u, (p[k] * 255u + a / 2) / a));
    }
    picture->MarkDirty();
    return picture;
}

}  // namespace engine
