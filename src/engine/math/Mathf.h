#pragma once
// Scalar helpers shared by the engine and the game. Conventions that game rules rely on:
// Lerp clamps t, MoveTowards never overshoots, rounding is half-to-even, and a NaN or
// infinite float is never converted to an integer (that conversion is undefined in C++).
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.17549435e-38f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v) {
        return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return d;
    }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    static bool Approximately(float a, float b) {
        float m = std::fmax(std::fabs(a), std::fabs(b));
        return std::fabs(b - a) < std::fmax(1e-6f * m, Epsilon * 8.0f);
    }

    // Converts a double to int32 with saturation. NaN gives 0; infinities and out-of-range
    // values give the nearest limit.
    static int32_t SaturateToInt(double v) {
        if (std::isnan(v)) return 0;
        if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
        if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(v);
    }
    // Round half to even, as the game's integer conversions expect (2.5 -> 2, 3.5 -> 4).
    static int32_t RoundToInt(double v) {
        if (!std::isfinite(v)) return SaturateToInt(v);
        return SaturateToInt(std::nearbyint(v));
    }
    static int32_t FloorToInt(double v) { return SaturateToInt(std::floor(v)); }
    static int32_t CeilToInt(double v) { return SaturateToInt(std::ceil(v)); }
    static int32_t TruncateToInt(double v) { return SaturateToInt(std::trunc(v)); }
    // Clamp a 64-bit result into the 32-bit range where the game stores it.
    static int32_t ClampToInt32(int64_t v) {
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(v);
    }
};

}  // namespace engine
