#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// The layer table. Layers are 0..31; a layer mask has bit N set for layer N.
struct Layers {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;  // ray casts skip it
    static constexpr int UI = 5;
    static constexpr int CharacterSelectionUI = 9;
    static constexpr int LevelSelectionUI = 10;
    static constexpr int BackGroundSelectionUI = 11;

    static constexpr uint32_t AllMask = 0xFFFFFFFFu;
    static constexpr uint32_t Mask(int layer) {
        return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
    }

    // Name of a layer, or "" for an unnamed one.
    static constexpr std::string_view Name(int layer) {
        switch (layer) {
            case Default:
                return "Default";
            case TransparentFX:
                return "TransparentFX";
            case IgnoreRaycast:
                return "Ignore Raycast";
            case UI:
                return "UI";
            case CharacterSelectionUI:
                return "CharacterSelectionUI";
            case LevelSelectionUI:
                return "LevelSelectionUI";
            case BackGroundSelectionUI:
                return "BackGroundSelectionUI";
            default:
                return "";
        }
    }
    // Layer of a name, or -1.
    static constexpr int FromName(std::string_view name) {
        for (int i = 0; i < 32; ++i)
            if (!Name(i).empty() && Name(i) == name) return i;
        return -1;
    }
};

}  // namespace engine
