#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar date-time as 100-nanosecond ticks since 0001-01-01 00:00:00, with a kind that
// says whether the ticks are universal or local wall-clock time. The tick scale and range are
// those of the widespread .NET form, which the game's stored date-times use.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr int64_t kMaxTicks =
        3'652'059 * kTicksPerDay - 1;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 719'162 * kTicksPerDay;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime FromUnixMicros(int64_t micros, DateTimeKind kind = DateTimeKind::Utc) {
        return {kUnixEpochTicks + micros * 10, kind};
    }
    // Calendar fields; false when they do not name a valid date.
    static bool FromCivil(int year, int month, int day, int hour, int minute, int second,
                          DateTimeKind kind, DateTime& out);

    int64_t ToUnixMicros() const { return (ticks - kUnixEpochTicks) / 10; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>((ticks / (3600 * kTicksPerSecond)) % 24); }
    int minute() const { return static_cast<int>((ticks / (60 * kTicksPerSecond)) % 60); }
    int second() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }

    DateTime AddSeconds(double seconds) const {
        return {ticks + static_cast<int64_t>(seconds * kTicksPerSecond), kind};
    }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }
    auto operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }

    // Offset of local time from UTC, in seconds, in force at the given UTC instant (from the
    // C library's time zone database: localtime_r and tm_gmtoff).
    static int64_t UtcOffsetSecondsAt(int64_t utcUnixSeconds);
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // The packed 64-bit form: low 62 bits ticks, top bits the kind (bit 62 UTC, bit 63 local).
    // A local time is written as the ticks of the same instant in UTC with bit 63 set, so a
    // reader in another time zone gets the same instant back in its own local time.
    int64_t ToBinary() const;
    // Decodes the packed form; a local value is converted to local time with the offset in
    // force at that instant. Values outside 0001-01-01 .. 9999-12-31 give nullopt.
    static std::optional<DateTime> FromBinary(int64_t packed);

    // "yyyy-MM-dd HH:mm:ss", independent of the locale.
    std::string ToString() const;
};

// A signed span of ticks.
struct TimeSpan {
    int64_t ticks = 0;
    static TimeSpan FromSeconds(double s) {
        return {static_cast<int64_t>(s * DateTime::kTicksPerSecond)};
    }
    double TotalSeconds() const { return static_cast<double>(ticks) / DateTime::kTicksPerSecond; }
    double TotalHours() const { return TotalSeconds() / 3600.0; }
    double TotalDays() const { return TotalSeconds() / 86400.0; }
    // Components truncate toward zero, so a negative span has negative components.
    int64_t Days() const { return ticks / DateTime::kTicksPerDay; }
    int Hours() const {
        return static_cast<int>((ticks / (3600 * DateTime::kTicksPerSecond)) % 24);
    }
    int Minutes() const {
        return static_cast<int>((ticks / (60 * DateTime::kTicksPerSecond)) % 60);
    }
    int Seconds() const { return static_cast<int>((ticks / DateTime::kTicksPerSecond) % 60); }
};

inline TimeSpan operator-(const DateTime& a, const DateTime& b) {
    return {a.ticks - b.ticks};
}

}  // namespace engine
