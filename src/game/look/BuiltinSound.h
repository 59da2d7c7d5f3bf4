#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace beadline {

// The game's built-in sounds, synthesised at start-up: one per sound slot and a looping
// background tune. A WAV or OGG of the slot's name under the sound folder replaces one.
struct BuiltinSound {
    // The drawn-by-code clip of a slot ("button", "coin", ..., "background"); null for an
    // unknown slot.
    static std::shared_ptr<engine::AudioClip> Make(const std::string& slot);
    // The shape Make(slot) gives, found without making a sample; false for an unknown slot.
    static bool Measure(const std::string& slot, engine::AudioClip::Shape& shape);
    // `<folder>/<slot>.wav` or `.ogg` when present, else Make(slot).
    static std::shared_ptr<engine::AudioClip> Load(const std::string& folder,
                                                   const std::string& slot);
};

}  // namespace beadline
