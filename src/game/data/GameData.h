#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "game/data/LevelData.h"
#include "game/data/Tuning.h"
#include "game/look/BuiltinArt.h"

namespace beadline {

struct BackgroundDef {
    std::string name;
    int price = 0;
    bool isFree = false;
    BuiltinArt::BackgroundStyle style = BuiltinArt::BackgroundStyle::Dots;
    engine::Color top, bottom;
};

struct CharacterDef {
    std::string name;
    int price = 0;
    bool isFree = false;
    BuiltinArt::BallStyle style = BuiltinArt::BallStyle::Glossy;
};

// Everything the game reads from its data folder. Loading is all or nothing: on any fault
// nothing is kept and every fault is reported with the file and the line and column or the
// field, and what was expected.
struct GameData {
    std::string folder;
    Tuning tuning;
    std::vector<BackgroundDef> backgrounds;
    std::vector<CharacterDef> characters;
    // Read separately (LoadLevels), after the tuning they are checked against is final.
    std::vector<LevelDef> levels;

    // The levels of `<folder>/levels`, or the one level file given; checked against this
    // data's tuning. All or nothing.
    bool LoadLevels(const std::string& levelFile, std::vector<std::string>& errors);
    // The chain's speeds against the spawn cadence: the opening rush must make room for each
    // new ball. False with a message naming the field.
    static bool CheckSpawnSpacing(const Tuning& tuning, std::vector<std::string>& errors);

    static bool Load(const std::string& folder, GameData& out, std::vector<std::string>& errors);
    static bool LoadChecked(const std::string& folder, GameData& out,
                            std::vector<std::string>& errors);

    // Reads a whole file through SDL_RWops (it may live inside an app package).
    static bool ReadFile(const std::string& path, std::string& text, std::string& error);
    // Parses JSON; a syntax error names the file, line and column. Two equal keys in one
    // object and nesting deeper than kMaxJsonDepth are refused.
    static constexpr int kMaxJsonDepth = 64;
    // No data file of the game comes near this; a larger one is refused before it is read.
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;
    static bool ParseJson(const std::string& path, const std::string& text, nlohmann::json& out,
                          std::string& error);
    // Item names are persisted keys: ASCII, no lower-case letters, not a fixed key.
    static bool CheckItemName(const std::string& name, std::string& why);
};

}  // namespace beadline
