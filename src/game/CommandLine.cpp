/*
 * Turns the argument list into an options record, and text into numbers under one strict rule: the
 * whole text, apart from surrounding blanks and one leading plus sign, must be the number. Parse
 * walks the arguments once from left to right and stops at the first fault, leaving a message in
 * error and the options read so far in out. The number parsers may write their output even when
 * they return false, so Parse reads into locals and stores a value only after it passes.
 */
#include "game/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>

namespace beadline {

static std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// from_chars takes no plus sign, so one is removed first; "++5" still fails. A read that stops
// before the end is refused, but "12x" has by then put 12 in out.
bool ParseUint64(const std::string& text, uint64_t& out) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '-') return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// A minus sign is let through here, unlike in ParseUint64. A value beyond 32 bits, such as
// 2147483648, gives an error code and leaves out alone.
bool ParseInt32(const std::string& text, int32_t& out) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

bool ParseDouble(const std::string& text, double& out) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    // from_chars for floating point is locale-independent, unlike strtod.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // from_chars accepts "inf" and "nan" as numbers, so the finite test has to refuse them.
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

std::string CommandLine::Usage() {
    return "usage: beadline [options]\n"
           "  --help              show this help and exit\n"
           "  --version           print the version and exit\n"
           "  --headless          run without a window: virtual clock, software renderer, no "
           "sound\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --seed N            seed every random draw (default 1)\n"
           "  --data-dir DIR      keep preferences in DIR instead of the user's data folder\n";
}

bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out,
                        std::string& error) {
    out = CommandLine{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) -> bool {
            if (i + 1 >= args.size()) {
                error = "missing value for " + a;
                return false;
            }
            // Moving i makes the loop skip the value. The next argument is taken whatever it looks
            // like: in "--frames --headless" the second word becomes the value and fails as a
            // number.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            uint64_t n;
            if (!ParseUint64(v, n) || n == 0) {
                error = "--frames expects a positive whole number, got '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s;
            if (!ParseDouble(v, s) || s <= 0.0) {
                error = "--seconds expects a positive number of seconds, got '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t n;
            if (!ParseUint64(v, n)) {
                error =
                    "--seed expects a whole number from 0 to 18446744073709551615, got '" + v + "'";
                return false;
            }
            out.seed = n;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir expects a folder, got an empty value";
                return false;
            }
            out.dataDir = v;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // Tested after the loop, so the order of the two options does not matter. Zero was refused for
    // both, so each is true here exactly when its option was given.
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    return true;
}

}  // namespace beadline
