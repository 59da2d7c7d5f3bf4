/*
 * Converts date-times between calendar fields, tick counts, local or universal time and a packed
 * integer. Calendar dates pass through a whole-day count in both directions, while time zone
 * changes only shift the ticks by an offset. That offset is looked up by universal instant, so
 * going from local to universal needs an estimate first, and packing a local value relies on that
 * conversion.
 */
#include "engine/app/DateTime.h"

#include <cstdio>
#include <ctime>

namespace engine {

// Days since 0001-01-01 for a proleptic Gregorian date, and back (H. Hinnant's algorithms,
// shifted to the year-1 epoch).
static int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so this gives 0 and the
    // function returns 719162.
    int64_t daysFrom1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return daysFrom1970 + 719162;
}

static void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on the final day
    // of a 400-year era, where yoe would otherwise be 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0, so 10 and 11 are January and February and move the year on by one
    // below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Leaves `out` untouched on failure. A leap second (60) is rejected.
bool DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                         DateTimeKind kind, DateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int dim = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > dim) return false;
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    out.ticks =
        days * kTicksPerDay + (int64_t(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
    out.kind = kind;
    return true;
}

int DateTime::year() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return d;
}

int64_t DateTime::UtcOffsetSecondsAt(int64_t utcUnixSeconds) {
    std::time_t t = static_cast<std::time_t>(utcUnixSeconds);
    std::tm local{};
    // A failed lookup counts as no offset.
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

DateTime DateTime::ToUniversalTime() const {
    // An Unspecified value is treated as local here, but as universal in ToLocalTime.
    if (kind == DateTimeKind::Utc) return *this;
    // Local wall-clock ticks: find the offset in force. Try the offset at the instant the
    // ticks would be if they were UTC, then correct once (enough across a DST change).
    int64_t localSec = (ticks - kUnixEpochTicks) / kTicksPerSecond;
    int64_t off = UtcOffsetSecondsAt(localSec);
    // If clocks go from UTC+1 to UTC+2 at 01:00 UTC, local 01:30 first finds 2 h, then looks at
    // 23:30 UTC and finds the right 1 h, giving 00:30 UTC.
    int64_t off2 = UtcOffsetSecondsAt(localSec - off);
    return {ticks - off2 * kTicksPerSecond, DateTimeKind::Utc};
}

DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    int64_t utcSec = (ticks - kUnixEpochTicks) / kTicksPerSecond;
    return {ticks + UtcOffsetSecondsAt(utcSec) * kTicksPerSecond, DateTimeKind::Local};
}

namespace {
constexpr uint64_t kLocalMask = 0x8000000000000000ull;
constexpr uint64_t kUtcMask = 0x4000000000000000ull;
constexpr int64_t kTicksMask = 0x3FFFFFFFFFFFFFFFll;
constexpr int64_t kTicksCeiling = 0x4000000000000000ll;
}  // namespace

int64_t DateTime::ToBinary() const {
    if (kind == DateTimeKind::Local) {
        int64_t utcTicks = ToUniversalTime().ticks;
        // A local time just after 0001-01-01 can be before it in UTC: it wraps into the top
        // of the 62-bit range, which the reader recognises.
        if (utcTicks < 0) utcTicks += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | kLocalMask);
    }
    uint64_t bits = static_cast<uint64_t>(ticks) & static_cast<uint64_t>(kTicksMask);
    if (kind == DateTimeKind::Utc) bits |= kUtcMask;
    return static_cast<int64_t>(bits);
}

std::optional<DateTime> DateTime::FromBinary(int64_t packed) {
    uint64_t bits = static_cast<uint64_t>(packed);
    int64_t t = static_cast<int64_t>(bits & static_cast<uint64_t>(kTicksMask));
    if (bits & kLocalMask) {
        // Undoes the wrap made in ToBinary. The last day below the ceiling lies far above
        // kMaxTicks, so no valid time is mistaken for a wrapped one.
        if (t > kTicksCeiling - kTicksPerDay) t -= kTicksCeiling;
        int64_t utcSec = (t - kUnixEpochTicks) / kTicksPerSecond;
        int64_t local = t + UtcOffsetSecondsAt(utcSec) * kTicksPerSecond;
        // Checked after the offset is added, since that can push an instant near either end out of
        // range.
        if (local < 0 || local > kMaxTicks) return std::nullopt;
        return DateTime{local, DateTimeKind::Local};
    }
    if (t > kMaxTicks) return std::nullopt;
    return DateTime{t, (bits & kUtcMask) ? DateTimeKind::Utc : DateTimeKind::Unspecified};
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(),
                  minute(), second());
    return buf;
}

}  // namespace engine
