/*
 * Runs the `beadline level` command and holds a separate poller that tells when a file was saved.
 * RunLevelTool reads all its arguments first, then loads the game data and takes the level limits
 * from its tuning, and only then goes through the files, so a bad command line or bad tuning ends
 * the run before a level is opened. A level that fails is reported and counted while the rest
 * still run. Results go to `out`, faults to `err`.
 */
#include "game/tools/LevelTool.h"

#include <filesystem>

#include "engine/app/Assets.h"
#include "game/data/GameData.h"
#include "game/data/LevelData.h"
#include "game/look/LevelPreview.h"
#include "game/tools/CommandLine.h"

namespace beadline {

namespace {

const char* kUsage =
    "usage: beadline level check FILE... [--game-data DIR]\n"
    "       beadline level preview FILE --png OUT [--size WxH] [--no-guides] [--game-data DIR]\n";

// Splits at the first 'x' and writes `w` and `h` only when both halves pass, so a refused text
// leaves the old size. "540x960" gives 540 and 960; "540x960x2" fails because "960x2" is no
// number, and "8x960" fails the lower limit of 16.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int32_t a = 0, b = 0;
    if (!ParseInt32(text.substr(0, x), a) || !ParseInt32(text.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 4096 || b > 4096) return false;
    w = a;
    h = b;
    return true;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.empty() || (args[0] != "check" && args[0] != "preview")) {
        std::fputs(kUsage, err);
        return 2;
    }
    const bool preview = args[0] == "preview";
    std::vector<std::string> files;
    std::string png, dataDir = engine::Assets::DefaultRoot();
    LevelPictureOptions picture;
    picture.guides = true;
    picture.walls = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves `i` past it, so the loop does not read it
        // again as a file name. It fails only at the end of the list.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        if (a == "--game-data") {
            if (!value(dataDir)) {
                std::fprintf(err, "beadline level: --game-data needs a folder\n%s", kUsage);
                return 2;
            }
        } else if (preview && a == "--png") {
            if (!value(png)) {
                std::fprintf(err, "beadline level: --png needs a file name\n%s", kUsage);
                return 2;
            }
        } else if (preview && a == "--size") {
            std::string s;
            if (!value(s) || !ParseSize(s, picture.width, picture.height)) {
                std::fprintf(err, "beadline level: --size expects WxH from 16 to 4096, got '%s'\n",
                             s.c_str());
                return 2;
            }
        } else if (preview && a == "--no-guides") {
            picture.guides = false;
            picture.walls = false;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // With `check`, the options meant for `preview` end up here too. A single dash does
            // not: "-a.json" is taken as a file name.
            std::fprintf(err, "beadline level: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty() || (preview && (files.size() != 1 || png.empty()))) {
        std::fputs(kUsage, err);
        return 2;
    }

    // The checks hold levels against the tuning the game would play them with.
    GameData data;
    std::vector<std::string> errors;
    if (!GameData::Load(dataDir, data, errors)) {
        for (const std::string& e : errors)
            std::fprintf(err, "%s\n", e.c_str());
        std::fprintf(err, "beadline level: the game data in %s does not load\n", dataDir.c_str());
        return 1;
    }
    const LevelLimits limits = LevelLimits::FromTuning(data.tuning);
    if (!LevelData::CheckTuning(limits, errors)) {
        for (const std::string& e : errors)
            std::fprintf(err, "%s\n", e.c_str());
        return 1;
    }

    int bad = 0;
    for (const std::string& file : files) {
        // The list is shared by the whole loop; without this a file's messages would be printed
        // again with the next bad one.
        errors.clear();
        LevelDef level;
        LevelReport report;
        bool ok = LevelData::LoadFile(file, level, errors) &&
                  LevelData::Check(level, limits, errors, &report);
        if (!ok) {
            for (const std::string& e : errors)
                std::fprintf(err, "%s\n", e.c_str());
            ++bad;
            continue;
        }
        std::fprintf(out, "%s: %s: %d waypoints, %d line vertices, path length %.1f\n",
                     file.c_str(), level.name.c_str(), report.waypoints, report.lineVertices,
                     static_cast<double>(report.pathLength));
        if (preview) {
            if (!data.backgrounds.empty()) picture.background = &data.backgrounds[0];
            std::string why;
            if (!WriteLevelPreview(level, png, picture, why)) {
                std::fprintf(err, "%s\n", why.c_str());
                ++bad;
                continue;
            }
            std::fprintf(out, "%s: picture written to %s\n", file.c_str(), png.c_str());
        }
    }
    return bad ? 1 : 0;
}

LevelFileWatcher::LevelFileWatcher(std::string file) : file_(std::move(file)) {}

bool LevelFileWatcher::Changed() {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(file_, ec);
    if (ec) return false;
    uint64_t size = std::filesystem::file_size(file_, ec);
    if (ec) return false;
    const int64_t stamp = static_cast<int64_t>(time.time_since_epoch().count());
    // A file put back with an older time counts as changed too. Failed reads return before this
    // point and leave `first_` alone, so a file missing at the start still gives true once it can
    // be read.
    const bool changed = first_ || stamp != stamp_ || size != size_;
    first_ = false;
    stamp_ = stamp;
    size_ = size;
    return changed;
}

}  // namespace beadline
