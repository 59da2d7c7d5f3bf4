/*
 * Loads the game's data from JSON files in two stages and refuses it with messages that name the
 * file and the field. Load comes first and fills the tuning, the folder and the lists of
 * backgrounds and characters; LoadLevels then relies on all of these to find, check and adjust the
 * levels. Both build their result in a local and move it into place only when no error was added,
 * so a failed call leaves the earlier data as it was. Checks go on after a fault where they can,
 * so one run reports several mistakes at once.
 */
#include "game/data/GameData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "play/GameManager.h"

#include <SDL.h>

#include <set>

namespace beadline {

using nlohmann::json;

// Reads a whole file into text, or returns false with one message that starts with the path. The
// handle is closed on each way out after the open succeeds, and a new early return has to do the
// same.
bool GameData::ReadFile(const std::string& path, std::string& text, std::string& error) {
    // A folder opens as a file on some systems and then reads as nothing: say what it is.
    std::error_code ec;
    // The error_code form does not throw. For a missing path it returns false, and the failed open
    // below then supplies the message.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder; expected a file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = path + ": cannot open: " + SDL_GetError();
        return false;
    }
    // SDL gives a negative size when it cannot tell the length. That passes this test, so the
    // limit is enforced again on the bytes really read.
    const Sint64 size = SDL_RWsize(rw);
    if (size > kMaxFileBytes) {
        SDL_RWclose(rw);
        error = path + ": " + std::to_string(size) + " bytes; expected at most " +
                std::to_string(kMaxFileBytes);
        return false;
    }
    // Callers reuse one string for several files, and the loop only appends, so the previous
    // file's text must go first.
    text.clear();
    char buf[8192];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) {
        text.append(buf, n);
        if (static_cast<int64_t>(text.size()) > kMaxFileBytes) {
            SDL_RWclose(rw);
            error = path + ": more than " + std::to_string(kMaxFileBytes) + " bytes";
            return false;
        }
    }
    SDL_RWclose(rw);
    return true;
}

namespace {

// Thrown from the parser's callback to stop it; carries the message.
struct JsonRefusal {
    std::string what;
};

// Converts a zero-based byte offset into "line:column", both counted from 1. For "{", a line
// break, two spaces and "x", offset 4 gives 2:3, the place of the "x". Columns count bytes, so a
// character of several UTF-8 bytes moves the column by more than one. An offset past the end stops
// at the end of the text.
std::string LineAndColumn(const std::string& text, size_t byte) {
    int line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace

// Parses text into out; path serves only the messages. A refused document throws before the
// assignment, so out still holds whatever it held before and must not be read after a false
// return.
bool GameData::ParseJson(const std::string& path, const std::string& text, json& out,
                         std::string& error) {
    // The library keeps the last of two equal keys without a word, and deep nesting costs
    // stack in every later walk over the document (a message quoting a value dumps it): both
    // are refused while parsing.
    std::vector<std::set<std::string>> keys;
    // The parser calls this at each start, key and end. keys works as a stack with one set for
    // each object still open, so a key is compared only with those of its own object:
    // {"a":{"a":1}} passes, while {"a":1,"a":2} is refused at the second "a".
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth > kMaxJsonDepth)
            throw JsonRefusal{"nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty()) {
            const std::string& key = parsed.get_ref<const std::string&>();
            if (!keys.back().insert(key).second)
                throw JsonRefusal{"the key \"" + key + "\" is given twice in one object"};
        }
        // Returning false would make the library drop the value from the document without an
        // error, so refusals are thrown instead.
        return true;
    };
    try {
        out = json::parse(text, check);
        return true;
    } catch (const JsonRefusal& r) {
        error = path + ": " + r.what;
        return false;
    } catch (const json::parse_error& e) {
        // Turn the byte offset into a line and a column.
        size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        // The library's message opens with its own exception id and position. Cutting it at
        // "syntax error" avoids giving the position twice; a message without those words is kept
        // whole.
        std::string what = e.what();
        size_t pos = what.find("syntax error");
        error = path + ":" + LineAndColumn(text, byte) + ": " +
                (pos != std::string::npos ? what.substr(pos) : what);
        return false;
    } catch (const json::exception& e) {
        // Other library errors carry no byte offset, for example a number too large for a double
        // such as 1e999, so only the path is put in front.
        error = path + ": " + e.what();
        return false;
    }
}

// Decides whether a name can serve as an item's stored key; why is written only when the answer is
// false. Digits, spaces and punctuation are allowed, so "LEVEL 1" passes.
bool GameData::CheckItemName(const std::string& name, std::string& why) {
    // An item with one of these names would share its stored entry with the game's own value. A
    // new fixed key has to be added here as well to stay out of reach of item names.
    static const std::set<std::string> kFixedKeys = {"HIGHSCORE",
                                                     "TARVO_COINS",
                                                     "TARVO_CURRENT_LEVEL",
                                                     "TARVO_CURRENT_BACKGROUND",
                                                     "TARVO_CURRENT_CHARACTER",
                                                     "MUSICPREFERENCE",
                                                     "SOUNDPREFERENCE",
                                                     "TARVO_NEXT_DAILY_REWARD_TIME",
                                                     "TARVO_GAMES_PLAYED",
                                                     "TARVO_LAST_REQUEST_GAMES_PLAYED",
                                                     "TARVO_INSTALL_TIMESTAMP",
                                                     "TARVO_LAST_REQUEST_TIME",
                                                     "SWAPPREFERENCE",
                                                     "FAIRCOLORSPREFERENCE",
                                                     "FIRSTSHOTHINTSHOWN"};
    if (name.empty()) {
        why = "expected a name, got an empty text";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7E) {
            why = "expected printable ASCII only";
            return false;
        }
        if (c >= 'a' && c <= 'z') {
            why = "expected upper case (the name is the item's stored key)";
            return false;
        }
    }
    // Compared upper-cased, as a case-insensitive clash would still confuse a reader.
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (kFixedKeys.count(upper)) {
        why = "'" + name + "' is reserved for the game's own stored values";
        return false;
    }
    return true;
}

namespace {

// Reads the common item fields; appends an error per fault.
template <class Def>
bool ReadItem(const json& j, const std::string& where, Def& def, std::vector<std::string>& errors) {
    // The list may already hold faults from elsewhere, so success is judged by whether it grew
    // during this call. Faults in one field do not stop the checks of the next, and def may be
    // half filled when false is returned.
    size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(where + ": expected an object with name, price and free");
        return false;
    }
    // "look" counts as known here but is read by the caller, because its form differs: an object
    // for a background, a text for a character.
    static const std::set<std::string> kCommon = {"name", "price", "free", "look"};
    for (const auto& [k, v] : j.items())
        if (!kCommon.count(k))
            errors.push_back(where + "." + k + ": unknown field (known: name, price, free, look)");
    std::string why;
    if (!j.contains("name") || !j["name"].is_string()) {
        errors.push_back(where + ".name: expected a text");
    } else {
        def.name = j["name"].get<std::string>();
        if (!GameData::CheckItemName(def.name, why)) errors.push_back(where + ".name: " + why);
    }
    // The order of the tests matters: indexing a const JSON object by a missing key is undefined,
    // and def.price means something only after Convert has succeeded.
    if (!j.contains("price") || !TuningTable::Convert(j["price"], def.price, why) ||
        def.price < 0) {
        errors.push_back(where + ".price: expected a whole number of coins, 0 or more");
    }
    if (!j.contains("free") || !TuningTable::Convert(j["free"], def.isFree, why)) {
        errors.push_back(where + ".free: expected true or false");
    }
    return errors.size() == before;
}

}  // namespace

bool GameData::Load(const std::string& folder, GameData& out, std::vector<std::string>& errors) {
    // Every field is type-checked before it is read; this is the net under a check missed, so
    // that a file can never end the game with the library's exception.
    try {
        return LoadChecked(folder, out, errors);
    } catch (const json::exception& e) {
        errors.push_back(folder + ": a value of an unexpected kind: " + e.what());
        return false;
    }
}

// Checks both files even if the first is faulty. The error count at entry is the mark for success,
// since the caller's list need not be empty.
bool GameData::LoadChecked(const std::string& folder, GameData& out,
                           std::vector<std::string>& errors) {
    size_t before = errors.size();
    GameData data;
    data.folder = folder;

    // These three are reused for both files. The else-if chains below keep a document left from
    // game.json from being read as the collections when the second read or parse fails.
    std::string text, err;
    json doc;
    const std::string gamePath = folder + "/game.json";
    if (!ReadFile(gamePath, text, err)) {
        errors.push_back(err);
    } else if (!ParseJson(gamePath, text, doc, err)) {
        errors.push_back(err);
    } else {
        Tuning::Validate(doc, gamePath, data.tuning, errors);
    }

    const std::string colPath = folder + "/collections.json";
    if (!ReadFile(colPath, text, err)) {
        errors.push_back(err);
    } else if (!ParseJson(colPath, text, doc, err)) {
        errors.push_back(err);
    } else if (!doc.is_object()) {
        errors.push_back(colPath + ": expected an object with \"backgrounds\" and \"characters\"");
    } else {
        for (const auto& [k, v] : doc.items())
            if (k != "backgrounds" && k != "characters")
                errors.push_back(colPath + ": " + k +
                                 ": unknown key (known: backgrounds, characters)");
        // Returns a pointer into doc, valid as long as doc is not changed, or null after adding
        // one error for a missing, mistyped or empty list.
        auto list = [&](const char* key) -> const json* {
            if (!doc.contains(key) || !doc[key].is_array() || doc[key].empty()) {
                errors.push_back(colPath + ": " + key + ": expected a list of at least one item");
                return nullptr;
            }
            return &doc[key];
        };
        if (const json* bgs = list("backgrounds")) {
            for (size_t i = 0; i < bgs->size(); ++i) {
                const json& j = (*bgs)[i];
                std::string where = colPath + ": backgrounds[" + std::to_string(i) + "]";
                BackgroundDef def;
                if (!ReadItem(j, where, def, errors)) continue;
                // A missing look becomes a null value, so the object test below covers both cases
                // with one message. The const reference keeps the temporary alive for the rest of
                // the loop body.
                const json& look = j.contains("look") ? j["look"] : json();
                if (!look.is_object()) {
                    errors.push_back(where + ".look: expected {\"style\", \"top\", \"bottom\"}");
                    continue;
                }
                const std::string style = look.contains("style") && look["style"].is_string()
                                              ? look["style"].get<std::string>()
                                              : std::string();
                if (!BuiltinArt::ParseBackgroundStyle(style, def.style))
                    errors.push_back(where +
                                     ".look.style: expected dots, stripes, hexes, waves or rays");
                if (!look.contains("top") || !TuningTable::Convert(look["top"], def.top, err))
                    errors.push_back(where + ".look.top: expected a colour \"#RRGGBB\"");
                if (!look.contains("bottom") ||
                    !TuningTable::Convert(look["bottom"], def.bottom, err))
                    errors.push_back(where + ".look.bottom: expected a colour \"#RRGGBB\"");
                // Kept even when its look was faulty: the errors already stop the data from being
                // used, and the checks on names and the first item can still cover it.
                data.backgrounds.push_back(def);
            }
        }
        if (const json* chars = list("characters")) {
            for (size_t i = 0; i < chars->size(); ++i) {
                const json& j = (*chars)[i];
                std::string where = colPath + ": characters[" + std::to_string(i) + "]";
                CharacterDef def;
                if (!ReadItem(j, where, def, errors)) continue;
                std::string style =
                    j.contains("look") && j["look"].is_string() ? j["look"].get<std::string>() : "";
                if (!BuiltinArt::ParseBallStyle(style, def.style))
                    errors.push_back(where + ".look: expected glossy, marble, contrast or pearl");
                data.characters.push_back(def);
            }
        }
        if (!data.backgrounds.empty() && !data.backgrounds[0].isFree)
            errors.push_back(colPath + ": backgrounds[0].free: the first background must be free");
        if (!data.characters.empty() && !data.characters[0].isFree)
            errors.push_back(colPath + ": characters[0].free: the first character must be free");
        // Names are unlock keys: two items of one name would be bought together.
        std::set<std::string> names;
        for (const auto& bg : data.backgrounds)
            if (!names.insert(bg.name).second)
                errors.push_back(colPath + ": backgrounds: \"" + bg.name +
                                 "\" is used twice; item names must differ");
        // The set still holds the backgrounds' names, so a character is refused for matching a
        // background as well as an earlier character.
        for (const auto& ch : data.characters)
            if (!names.insert(ch.name).second)
                errors.push_back(colPath + ": characters: \"" + ch.name +
                                 "\" is already an item's name; item names must differ");
    }

    if (errors.size() != before) return false;
    // Replaces out as a whole, levels included, so LoadLevels has to be called again after each
    // successful Load.
    out = std::move(data);
    return true;
}

// Refuses tuning under which new balls would overlap at the spawn point. A throwaway GameManager
// takes the values through the same ApplyTo call that the scene uses, so the check sees the fields
// as the game will.
bool GameData::CheckSpawnSpacing(const Tuning& tuning, std::vector<std::string>& errors) {
    GameManager gm;
    tuning.ApplyTo(&gm);
    // At least 1, because advance divides by it.
    const int fps = std::max(1, gm.targetFrameRate);
    // Spawns are tested once a frame: the real period is the interval rounded up to whole
    // frames. Between two spawns the chain must move a ball's width, or the new balls pile up
    // on the spawn point (and every one of them touches every other one).
    auto advance = [&](float interval, float speed) {
        // Distance moved in one real spawn period. At 60 frames a second an interval of 0.02 s is
        // 1.2 frames and becomes 2; at speed 30 the chain then moves 30 * 2 / 60 = 1 unit.
        double frames = std::max(1.0, std::ceil(static_cast<double>(interval) * fps - 1e-9));
        return speed * frames / fps;
    };
    const double kSpacing = 0.97;  // the normal interval's distance at the chain's speed
    size_t before = errors.size();
    // The zero test must come first, as the interval is divided by speedUp. Only a period of one
    // frame can pass, since a longer interval covers about 0.05 units plus at most one frame's
    // movement. The limit is therefore 0.97 * fps: at 60 frames that is 58.2, so 59 passes (0.983)
    // and 58 does not (0.967).
    if (gm.speedUp <= 0 || advance(0.05f / gm.speedUp, gm.speedUp) < kSpacing)
        errors.push_back(tuning.Origin("GameManager", "speedUp") +
                         ": GameManager.speedUp: " + std::to_string(gm.speedUp) +
                         " lets the opening rush spawn balls faster than the chain makes room for "
                         "them at " +
                         std::to_string(fps) + " frames a second; expected at least " +
                         std::to_string(static_cast<int>(std::ceil(kSpacing * fps))));
    if (gm.moveBallSpeed <= 0)
        errors.push_back(tuning.Origin("GameManager", "moveBallSpeed") +
                         ": GameManager.moveBallSpeed: expected a speed above 0");
    return errors.size() == before;
}

// Needs the tuning, folder and item lists of a successful Load. An empty levelFile loads the
// folder's levels; otherwise the one file becomes the whole level list. The tuning is checked
// first because the limits for the levels are derived from it.
bool GameData::LoadLevels(const std::string& levelFile, std::vector<std::string>& errors) {
    if (!CheckSpawnSpacing(tuning, errors)) return false;
    LevelLimits limits = LevelLimits::FromTuning(tuning);
    if (!LevelData::CheckTuning(limits, errors)) return false;
    std::vector<LevelDef> loaded;
    if (levelFile.empty()) {
        if (!LevelData::LoadFolder(folder + "/levels", limits, loaded, errors)) return false;
    } else {
        LevelDef def;
        if (!LevelData::LoadFile(levelFile, def, errors)) return false;
        if (!LevelData::Check(def, limits, errors)) return false;
        // A level tried on its own is playable whatever its price.
        def.isFree = true;
        def.price = 0;
        loaded.push_back(std::move(def));
    }
    // An item's name is its unlock key: a level named like a background or a character would
    // be bought with it.
    size_t before = errors.size();
    // Goes through all levels before returning, so each clash with a background or character is
    // reported in one run.
    for (const LevelDef& level : loaded) {
        for (const BackgroundDef& bg : backgrounds)
            if (bg.name == level.name)
                errors.push_back(level.file + ": name: \"" + level.name +
                                 "\" is also a background's name; item names must differ");
        for (const CharacterDef& ch : characters)
            if (ch.name == level.name)
                errors.push_back(level.file + ": name: \"" + level.name +
                                 "\" is also a character's name; item names must differ");
    }
    if (errors.size() != before) return false;
    // A value set for the run (--set, a recording) wins over every level's own, so a run can
    // be tuned the same way on every level.
    for (LevelDef& level : loaded) {
        // Clearing a level's own value leaves the tuning's as the only one. With colorCount
        // overridden, for instance, GameScene::BallColors finds no level count and uses the
        // tuning's alone. This must follow loading, which would fill the values in again.
        if (tuning.Overridden("GameManager", "moveBallSpeed")) level.moveBallSpeed.reset();
        if (tuning.Overridden("GameManager", "colorCount")) level.colorCount.reset();
        if (tuning.Overridden("GameManager", "goal")) level.goal.reset();
    }
    levels = std::move(loaded);
    return true;
}

}  // namespace beadline
