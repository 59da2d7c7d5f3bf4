#include "game/tools/Recording.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace beadline {

namespace {
const char* const kActions[] = {"press", "move", "release", "back"};
}

bool Recording::Save(const std::string& path, std::string& error) const {
    nlohmann::ordered_json doc;
    doc["seed"] = seed;
    doc["sets"] = sets;
    doc["levelFile"] = levelFile;
    doc["frames"] = frames;
    auto& list = doc["events"] = nlohmann::ordered_json::array();
    for (const Event& e : events)
        list.push_back({e.frame, kActions[static_cast<int>(e.action)], e.x, e.y});
    std::ofstream out(path);
    if (!out) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    out << doc.dump(1) << '\n';
    out.close();
    if (!out) {
        error = "writing the recording " + path + " failed";
        return false;
    }
    return true;
}

bool Recording::Load(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    auto bad = [&](const std::string& what) {
        error = path + ": " + what;
        return false;
    };
    if (doc.is_discarded() || !doc.is_object())
        return bad("not a recording (expected a JSON object)");
    Recording r;
    if (!doc.contains("seed") || !doc["seed"].is_number_unsigned())
        return bad("seed: expected a whole number");
    r.seed = doc["seed"].get<uint64_t>();
    if (doc.contains("sets")) {
        if (!doc["sets"].is_array()) return bad("sets: expected a list of texts");
        for (const auto& s : doc["sets"]) {
            if (!s.is_string()) return bad("sets: expected a list of texts");
            r.sets.push_back(s.get<std::string>());
        }
    }
    if (doc.contains("levelFile") && doc["levelFile"].is_string()) r.levelFile = doc["levelFile"];
    if (doc.contains("frames") && doc["frames"].is_number_unsigned()) r.frames = doc["frames"];
    if (!doc.contains("events") || !doc["events"].is_array()) return bad("events: expected a list");
    size_t index = 0;
    for (const auto& e : doc["events"]) {
        std::string where = "events[" + std::to_string(index++) + "]: ";
        if (!e.is_array() || e.size() != 4 || !e[0].is_number_unsigned() || !e[1].is_string() ||
            !e[2].is_number() || !e[3].is_number())
            return bad(where + "expected [frame, action, x, y]");
        Event ev;
        ev.frame = e[0].get<uint64_t>();
        std::string action = e[1];
        bool known = false;
        for (int i = 0; i < 4; ++i)
            if (action == kActions[i]) {
                ev.action = static_cast<engine::PointerAction>(i);
                known = true;
            }
        if (!known) return bad(where + "unknown action '" + action + "'");
        ev.x = e[2].get<float>();
        ev.y = e[3].get<float>();
        r.events.push_back(ev);
    }
    out = std::move(r);
    return true;
}

void Recording::Attach(engine::Input& input) {
    input.SetRecorder([this](uint64_t frame, engine::PointerAction action, engine::Vector2 p) {
        events.push_back(Event{frame, action, p.x, p.y});
    });
}

void Recording::ScheduleOn(engine::Input& input) const {
    for (const Event& e : events)
        input.Schedule(e.frame, e.action, engine::Vector2(e.x, e.y));
}

}  // namespace beadline
