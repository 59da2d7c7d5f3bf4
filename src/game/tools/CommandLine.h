#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace beadline {

// What the command line asks for. Parsing never exits; it reports a clear error instead.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    // The window's size (the headless surface's too), in SDL's units.
    int width = 540;
    int height = 960;
    uint64_t seed = 1;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    std::optional<double> screenshotAt;
    // The game run.
    bool autostart = false;
    bool autoplay = false;
    uint64_t runs = 1;
    std::string skill;  // the bot's skill (a preset or its four numbers); empty: its best
    // Game time after which a bot's run is cut short, however many runs it has left.
    std::optional<double> maxSeconds;
    static constexpr double kDefaultMaxSeconds = 3600.0;  // headless bots only
    // Frames from this game time on have their step times kept, for the summary's median.
    std::optional<double> measureFrom;
    std::string trace;
    std::string gameData;
    std::vector<std::string> sets;  // "Component.field=value", in order
    std::string record;
    std::string replay;
    std::string levelFile;
    bool watch = false;
    bool clips = false;
    // Headless runs read the local date-time from a clock that starts here (Unix seconds,
    // UTC) and moves with game time, so a run is the same whenever it is played.
    int64_t clockStart = 1798761600;  // 2027-01-01 00:00:00 UTC

    // Fills `out`; on a bad argument returns false with a message naming it.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static std::string Usage();

    // One row per option: the table drives both parsing and the usage text, so a new option
    // is one new row (and a field above).
    struct Option {
        const char* name;
        const char* valueName;  // null for a flag
        const char* help;
        // Takes the value (empty for a flag); false with `error` set on a bad value.
        std::function<bool(CommandLine&, const std::string& value, std::string& error)> apply;
    };
    static const std::vector<Option>& Options();
};

// Strict number parsing: surrounding blanks and a sign are accepted, anything else (trailing
// text, overflow, empty) fails.
bool ParseUint64(const std::string& text, uint64_t& out);
bool ParseInt32(const std::string& text, int32_t& out);
bool ParseDouble(const std::string& text, double& out);

}  // namespace beadline
