#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace beadline {

// A run's seed, tuning overrides and every pointer event with its frame: enough to play the
// run again, bit for bit, on the virtual clock.
struct Recording {
    struct Event {
        uint64_t frame = 0;
        engine::PointerAction action = engine::PointerAction::Press;
        float x = 0, y = 0;
    };
    uint64_t seed = 1;
    std::vector<std::string> sets;
    std::string levelFile;
    uint64_t frames = 0;  // how long the recorded run lasted; a replay stops there too
    std::vector<Event> events;

    // A replay lasts at most this long after its last event: an hour at 240 frames a second.
    static constexpr uint64_t kMaxFramesAfterLastEvent = 240ull * 3600;
    // Pointer positions are screen pixels; far beyond any screen is a damaged file.
    static constexpr double kMaxPointer = 1e6;

    bool Save(const std::string& path, std::string& error) const;
    static bool Load(const std::string& path, Recording& out, std::string& error);
    // Starts recording every pointer event the input takes.
    void Attach(engine::Input& input);
    // Schedules every event for its frame.
    void ScheduleOn(engine::Input& input) const;
};

}  // namespace beadline
