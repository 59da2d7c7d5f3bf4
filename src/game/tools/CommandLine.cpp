/*
 * Turns the program's argument list into a filled CommandLine, or into one error text that says
 * what is wrong with it. One table holds each option's name, value placeholder, help text and a
 * function that checks the value and stores it; both the help text and the parser walk that table,
 * so a new entry reaches both at once. The parser first applies the arguments from left to right
 * and then checks the combinations that a single option cannot judge. The number readers at the
 * top accept a text only when all of it is a number.
 */
#include "game/tools/CommandLine.h"

#include "game/tools/Autoplay.h"

#include <cerrno>
#include <charconv>
#include <cmath>

namespace beadline {

// Cuts spaces, tabs and line ends from both ends, so the number readers take " 12 " as 12. Text of
// nothing but such characters becomes empty, which those readers then refuse.
static std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Reads a whole number from 0 to 2^64-1 and returns false on anything else, overflow included.
// After a false return `out` may still have changed: "12x" stores 12 before the leftover "x" fails
// the call. Callers therefore read into a local and copy it only on success.
bool ParseUint64(const std::string& text, uint64_t& out) {
    std::string t = Trim(text);
    // from_chars does not accept a leading plus, so one is removed by hand; "+5" reads as 5, while
    // "++5" still fails.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '-') return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // Both halves are needed: `ec` catches text that is no number or is out of range, and the
    // pointer check catches trailing characters after a good number.
    return ec == std::errc() && p == t.data() + t.size();
}

// Works like ParseUint64 but lets a minus sign through to from_chars, so negative numbers are read
// and range limits are left to the caller.
bool ParseInt32(const std::string& text, int32_t& out) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// Accepts decimal and exponent forms, so "1e3" gives 1000. As with the whole numbers, `out` may be
// written even when the result is false.
bool ParseDouble(const std::string& text, double& out) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    // from_chars for floating point is locale-independent, unlike strtod.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // from_chars also understands "inf" and "nan". The finite test refuses them here, so range
    // checks in the options, such as `s <= 0.0`, never have to deal with a NaN that would slip
    // past every comparison.
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

namespace {

using Apply = std::function<bool(CommandLine&, const std::string&, std::string&)>;

// Builds the apply function of an option without a value. The member pointer picks the field to
// set, the value and error arguments are ignored, and it cannot fail.
Apply Flag(bool CommandLine::*field) {
    return [field](CommandLine& c, const std::string&, std::string&) {
        c.*field = true;
        return true;
    };
}

// Builds the apply function of an option that takes free text. The closure keeps the `option` and
// `what` pointers, not copies of their text, so they must live as long as the table; string
// literals do.
Apply NonEmpty(const char* option, const char* what, std::string CommandLine::*field) {
    return [=](CommandLine& c, const std::string& v, std::string& error) {
        // An empty value has to be refused because Parse takes an empty string in fields such as
        // `record`, `replay` and `levelFile` to mean that the option was not given. A value of
        // only spaces passes.
        if (v.empty()) {
            error = std::string(option) + " expects " + what + ", got an empty value";
            return false;
        }
        c.*field = v;
        return true;
    };
}

}  // namespace

// The table is built on the first call and shared by all later ones. Its order is the order of the
// help text. A null value name marks an option that takes no value, and Parse relies on that to
// decide whether to consume the next argument.
const std::vector<CommandLine::Option>& CommandLine::Options() {
    static const std::vector<Option> options = {
        {"--help", nullptr, "show this help and exit", Flag(&CommandLine::help)},
        {"--version", nullptr, "print the version and exit", Flag(&CommandLine::version)},
        {"--headless", nullptr, "run without a window: virtual clock, software renderer, no sound",
         Flag(&CommandLine::headless)},
        {"--demo", nullptr, "show the engine demo scene instead of the game",
         Flag(&CommandLine::demo)},
        {"--frames", "N", "stop after N frames",
         [](CommandLine& c, const std::string& v, std::string& error) {
             uint64_t n;
             if (!ParseUint64(v, n) || n == 0) {
                 error = "--frames expects a positive whole number, got '" + v + "'";
                 return false;
             }
             c.frames = n;
             return true;
         }},
        {"--seconds", "S", "stop after S seconds of game time",
         [](CommandLine& c, const std::string& v, std::string& error) {
             double s;
             if (!ParseDouble(v, s) || s <= 0.0) {
                 error = "--seconds expects a positive number of seconds, got '" + v + "'";
                 return false;
             }
             c.seconds = s;
             return true;
         }},
        {"--size", "WxH", "the window's size, or the headless picture's (default 540x960)",
         [](CommandLine& c, const std::string& v, std::string& error) {
             size_t x = v.find('x');
             int32_t w = 0, h = 0;
             // The missing "x" is tested first, since the two substr calls only make sense with a
             // valid position. For "540x960" the split is at 3, giving 540 and 960; "540x960x2"
             // fails because "960x2" is not wholly a number. Width and height are stored together,
             // after both have passed.
             if (x == std::string::npos || !ParseInt32(v.substr(0, x), w) ||
                 !ParseInt32(v.substr(x + 1), h) || w < 16 || h < 16 || w > 4096 || h > 4096) {
                 error = "--size expects WxH from 16 to 4096, got '" + v + "'";
                 return false;
             }
             c.width = w;
             c.height = h;
             return true;
         }},
        {"--seed", "N", "seed every random draw (default 1)",
         [](CommandLine& c, const std::string& v, std::string& error) {
             uint64_t n;
             // Zero is a valid seed, so unlike --frames and --runs only the parse itself is
             // checked.
             if (!ParseUint64(v, n)) {
                 error = "--seed expects a whole number from 0 to 18446744073709551615, got '" + v +
                         "'";
                 return false;
             }
             c.seed = n;
             return true;
         }},
        {"--data-dir", "DIR",
         "keep preferences in DIR. Without it a windowed game uses the player's own save, "
         "while headless runs, the bot and replays use a throw-away folder removed at the end",
         NonEmpty("--data-dir", "a folder", &CommandLine::dataDir)},
        {"--assets", "DIR", "read game data and fonts from DIR instead of next to the program",
         NonEmpty("--assets", "a folder", &CommandLine::assetsDir)},
        {"--screenshot", "FILE",
         "write a PNG of the frame at --at seconds; the run stops there unless --seconds or "
         "--frames asks for more",
         NonEmpty("--screenshot", "a file name", &CommandLine::screenshot)},
        {"--at", "S", "game time of the screenshot in seconds (default 0, the first frame)",
         [](CommandLine& c, const std::string& v, std::string& error) {
             double s;
             if (!ParseDouble(v, s) || s < 0.0) {
                 error = "--at expects a number of seconds from 0 up, got '" + v + "'";
                 return false;
             }
             c.screenshotAt = s;
             return true;
         }},
        {"--autostart", nullptr, "start a run on the first frame, as the play button would",
         Flag(&CommandLine::autostart)},
        {"--autoplay", nullptr,
         "a bot plays through the pointer, like a person (implies --autostart)",
         Flag(&CommandLine::autoplay)},
        {"--runs", "N", "with --autoplay: play N runs, restarting after each loss (default 1)",
         [](CommandLine& c, const std::string& v, std::string& error) {
             uint64_t n;
             if (!ParseUint64(v, n) || n == 0) {
                 error = "--runs expects a positive whole number, got '" + v + "'";
                 return false;
             }
             c.runs = n;
             return true;
         }},
        {"--skill", "SKILL",
         "with --autoplay: play like a person: novice, casual, expert, or "
         "AIM/REACTION/SPREAD/MISTAKE (aim error in degrees, reaction mean and spread in "
         "seconds, chance of a shot at any ball); without it the bot plays its best",
         [](CommandLine& c, const std::string& v, std::string& error) {
             // The parsed skill serves only to check the text early, so a bad value stops the
             // command line. What is stored is the text as given.
             Autoplay::Skill skill;
             if (!Autoplay::ParseSkill(v, skill, error)) return false;
             c.skill = v;
             return true;
         }},
        {"--max-seconds", "S",
         "with --autoplay: cut the bot's play at S seconds of game time, runs left or not "
         "(headless default 3600); the summary names a run cut short",
         [](CommandLine& c, const std::string& v, std::string& error) {
             double s;
             if (!ParseDouble(v, s) || s <= 0.0) {
                 error = "--max-seconds expects a positive number of seconds, got '" + v + "'";
                 return false;
             }
             c.maxSeconds = s;
             return true;
         }},
        {"--measure-from", "S",
         "give the median time of the world's step per frame from S seconds of game time on "
         "(step_median_ms in the summary), for comparing builds",
         [](CommandLine& c, const std::string& v, std::string& error) {
             double s;
             if (!ParseDouble(v, s) || s < 0.0) {
                 error = "--measure-from expects a number of seconds from 0, got '" + v + "'";
                 return false;
             }
             c.measureFrom = s;
             return true;
         }},
        {"--trace", "FILE", "write every game event as JSON lines to FILE",
         NonEmpty("--trace", "a file name", &CommandLine::trace)},
        {"--game-data", "DIR", "load the game data (tuning, levels, collections) from DIR",
         NonEmpty("--game-data", "a folder", &CommandLine::gameData)},
        {"--set", "C.F=V",
         "override one tuning value (repeatable), e.g. GameManager.timeSpeedUp=0.5",
         [](CommandLine& c, const std::string& v, std::string& error) {
             size_t dot = v.find('.'), eq = v.find('=');
             // Only the shape is checked here, not whether the component or field exists. `eq <
             // dot + 2` demands at least one character between the dot and the equals sign:
             // "A.b=1" has them at 1 and 3 and passes, "A.=1" has 1 and 2 and fails. It also
             // refuses "A=0.5", where the first dot belongs to the value. An empty value after the
             // equals sign passes.
             if (dot == std::string::npos || eq == std::string::npos || dot == 0 || eq < dot + 2) {
                 error = "--set expects COMPONENT.FIELD=VALUE, got '" + v + "'";
                 return false;
             }
             // Each use is appended, so repeated overrides are all kept in the order given.
             c.sets.push_back(v);
             return true;
         }},
        {"--record", "FILE", "write the seed and every pointer input of the run to FILE",
         NonEmpty("--record", "a file name", &CommandLine::record)},
        {"--replay", "FILE", "play back a recorded run (its seed and inputs)",
         NonEmpty("--replay", "a file name", &CommandLine::replay)},
        {"--level-file", "FILE", "play the level in FILE instead of the collection's levels",
         NonEmpty("--level-file", "a file name", &CommandLine::levelFile)},
        {"--clock-start", "T",
         "headless: the date-time the run's clock starts at, in Unix seconds (UTC)",
         [](CommandLine& c, const std::string& v, std::string& error) {
             int64_t t;
             std::string s = v;
             // This reads the text directly, without the trimming and plus handling of the other
             // numbers, so "+5" or " 5" is refused. `t` has no value until from_chars succeeds,
             // which is why `ec` must be tested before the range.
             auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), t);
             // Years 1970 to 9999: what the packed date-time form can hold.
             if (ec != std::errc() || p != s.data() + s.size() || t < 0 || t > 253402300799) {
                 error =
                     "--clock-start expects Unix seconds from 0 to 253402300799, got '" + v + "'";
                 return false;
             }
             c.clockStart = t;
             return true;
         }},
        {"--clips", nullptr,
         "headless: record clips of the run for sharing (costs a drawing per clip frame)",
         Flag(&CommandLine::clips)},
        {"--watch", nullptr, "with --level-file: rebuild the play field when the file changes",
         Flag(&CommandLine::watch)},
    };
    return options;
}

std::string CommandLine::Usage() {
    std::string out = "usage: beadline [options]\n";
    for (const Option& o : Options()) {
        std::string left = std::string("  ") + o.name;
        if (o.valueName) left += std::string(" ") + o.valueName;
        // Help texts line up at column 22. A longer left part keeps its full length and gets two
        // spaces, since resizing would cut it.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        out += left + o.help + "\n";
    }
    return out;
}

// Returns false at the first problem, with `error` set and `out` possibly half filled, so `out` is
// only meaningful after true. --help does not end the parsing early: a wrong argument after it
// still fails.
bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out,
                        std::string& error) {
    // Starting from defaults keeps values of an earlier parse from leaking into this one.
    out = CommandLine{};
    const auto& options = Options();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (a == "-h") a = "--help";
        const Option* match = nullptr;
        for (const Option& o : options)
            if (a == o.name) match = &o;
        // Names must match exactly, so "--frames=10" is unknown; the value has to be the next
        // argument.
        if (!match) {
            error = "unknown argument '" + args[i] + "'";
            return false;
        }
        std::string value;
        if (match->valueName) {
            if (i + 1 >= args.size()) {
                error = std::string("missing value for ") + match->name;
                return false;
            }
            // The next argument is taken whatever it looks like: "--trace --demo" writes the trace
            // to a file called "--demo" and does not turn the demo on.
            value = args[++i];
        }
        if (!match->apply(out, value, error)) return false;
    }
    // The combination checks wait until every argument has been applied, so the order of the
    // options does not matter.
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    if (out.watch && out.levelFile.empty()) {
        error = "--watch needs --level-file FILE";
        return false;
    }
    if (out.maxSeconds && !out.autoplay) {
        error = "--max-seconds needs --autoplay";
        return false;
    }
    // Comparing with 1 lets an explicit "--runs 1" pass without the bot.
    if (out.runs > 1 && !out.autoplay) {
        error = "--runs needs --autoplay";
        return false;
    }
    if (!out.record.empty() && !out.replay.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    if (out.autoplay) out.autostart = true;
    if (out.screenshotAt && out.screenshot.empty()) {
        error = "--at needs --screenshot FILE";
        return false;
    }
    return true;
}

}  // namespace beadline
