/*
 * Keeps a run's input as JSON and feeds it back. Attach collects pointer events while a run is
 * played and Save writes them with the seed, the overrides and the length; Load reads such a file,
 * and ScheduleOn hands the events to the input for their frames. Load checks every field it takes
 * before the caller sees any of it. Texts that are not valid UTF-8 go through a hex form on the
 * way out and back.
 */
#include "game/tools/Recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/data/GameData.h"

namespace beadline {

namespace {

// The position in this table is the action's number: Save indexes it with the enum and Load casts
// the found index back. The order must match engine::PointerAction, and a changed word makes older
// recordings fail with "unknown action".
const char* const kActions[] = {"press", "move", "release", "back", "alt", "pause"};

// Walks the text one character at a time. For the bytes E2 82 AC the lead E2 gives length 3, 82
// lies within 80 to BF, AC has the top bits 10, and `i` moves on by 3. An empty text is valid.
bool ValidUtf8(const std::string& s) {
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte (no overlong forms,
        // no surrogates, nothing above U+10FFFF).
        size_t len = 0;
        // These bounds narrow only for four lead bytes. E0 80 80 fails because after E0 the second
        // byte starts at A0, and ED A0 80, a surrogate, fails because after ED it ends at 9F.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Has to come before the reads below: a character cut off by the end of the text would
        // otherwise be read past its last byte.
        if (i + len > n) return false;
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (d < lo || d > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// A file name on Linux is bytes, not text: one that is not UTF-8 is kept as {"bytes": hex},
// so that it comes back exactly as it went in.
nlohmann::ordered_json EncodeBytes(const std::string& s) {
    // The usual case stays a plain JSON text. Otherwise each byte becomes two digits, so the bytes
    // FF 61 are kept as "ff61".
    if (ValidUtf8(s)) return s;
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : s) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return nlohmann::ordered_json{{"bytes", hex}};
}

// Takes both forms EncodeBytes writes and nothing else: an object with a further key, an odd
// number of digits or a capital digit is refused. On failure `out` may hold the bytes decoded so
// far.
bool DecodeBytes(const nlohmann::json& v, std::string& out) {
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    if (!v.is_object() || v.size() != 1 || !v.contains("bytes") || !v["bytes"].is_string())
        return false;
    const std::string& hex = v["bytes"].get_ref<const std::string&>();
    if (hex.size() % 2) return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "ff" gives 15 * 16 + 15 = 255, the byte it was made from.
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace

bool Recording::Save(const std::string& path, std::string& error) const {
    nlohmann::ordered_json doc;
    doc["seed"] = seed;
    auto& setList = doc["sets"] = nlohmann::ordered_json::array();
    for (const std::string& set : sets)
        setList.push_back(EncodeBytes(set));
    doc["levelFile"] = EncodeBytes(levelFile);
    doc["frames"] = frames;
    auto& list = doc["events"] = nlohmann::ordered_json::array();
    for (const Event& e : events)
        list.push_back({e.frame, kActions[static_cast<int>(e.action)], e.x, e.y});
    std::ofstream out(path);
    if (!out) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    // Every text is valid UTF-8 by now; the replacement only guards a slip.
    out << doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Closing writes out what is still buffered, so the check after it also catches a disk that
    // filled up at the end.
    out.close();
    if (!out) {
        error = "writing the recording " + path + " failed";
        return false;
    }
    return true;
}

bool Recording::Load(const std::string& path, Recording& out, std::string& error) {
    std::string text;
    nlohmann::json doc;
    if (!GameData::ReadFile(path, text, error)) return false;
    if (!GameData::ParseJson(path, text, doc, error)) {
        error = "not a recording: " + error;
        return false;
    }
    auto bad = [&](const std::string& what) {
        error = path + ": " + what;
        return false;
    };
    if (!doc.is_object()) return bad("not a recording (expected a JSON object)");
    // Filled in place of `out`, which is assigned only after the last check; a failed Load leaves
    // the caller's recording as it was.
    Recording r;
    if (!doc.contains("seed") || !doc["seed"].is_number_unsigned())
        return bad("seed: expected a whole number");
    r.seed = doc["seed"].get<uint64_t>();
    if (doc.contains("sets")) {
        if (!doc["sets"].is_array()) return bad("sets: expected a list of texts");
        for (const auto& s : doc["sets"]) {
            std::string set;
            if (!DecodeBytes(s, set)) return bad("sets: expected a list of texts");
            r.sets.push_back(set);
        }
    }
    if (doc.contains("levelFile") && !DecodeBytes(doc["levelFile"], r.levelFile))
        return bad("levelFile: expected a file name");
    if (!doc.contains("events") || !doc["events"].is_array()) return bad("events: expected a list");
    size_t index = 0;
    uint64_t lastFrame = 0;
    for (const auto& e : doc["events"]) {
        std::string where = "events[" + std::to_string(index++) + "]: ";
        if (!e.is_array() || e.size() != 4 || !e[0].is_number_unsigned() || !e[1].is_string() ||
            !e[2].is_number() || !e[3].is_number())
            return bad(where + "expected [frame, action, x, y]");
        Event ev;
        ev.frame = e[0].get<uint64_t>();
        // Equal frames are fine, since several events can fall in one frame. The order also makes
        // `lastFrame` the highest frame once the loop is done, which the length check below relies
        // on.
        if (ev.frame < lastFrame) return bad(where + "frame: expected frames in order");
        lastFrame = ev.frame;
        std::string action = e[1];
        bool known = false;
        for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i)
            if (action == kActions[i]) {
                ev.action = static_cast<engine::PointerAction>(i);
                known = true;
            }
        if (!known) return bad(where + "unknown action '" + action + "'");
        const double x = e[2].get<double>(), y = e[3].get<double>();
        // Written as "not within" so that a value that compares false with everything, such as
        // NaN, would be refused too. Negative positions are allowed down to the same limit.
        if (!(std::fabs(x) <= kMaxPointer && std::fabs(y) <= kMaxPointer))
            return bad(where + "expected a pointer position within " +
                       std::to_string(static_cast<int>(kMaxPointer)) + " pixels");
        // Save wrote a float widened to double, which loses nothing, so narrowing it here gives
        // back the recorded position exactly.
        ev.x = static_cast<float>(x);
        ev.y = static_cast<float>(y);
        r.events.push_back(ev);
    }
    // A replay runs as long as the recording says; what it holds bounds that, so a damaged
    // count cannot make a replay that never ends.
    const uint64_t maxFrames = lastFrame + kMaxFramesAfterLastEvent;
    if (doc.contains("frames")) {
        if (!doc["frames"].is_number_unsigned()) return bad("frames: expected a whole number");
        r.frames = doc["frames"].get<uint64_t>();
        // 0: the length was not recorded; the replay then ends as a run without one does.
        if (r.frames != 0 && (r.frames > maxFrames || r.frames < lastFrame))
            return bad("frames: expected " + std::to_string(lastFrame) + " to " +
                       std::to_string(maxFrames) +
                       " (from the last event to an hour after it at 240 frames a second), got " +
                       std::to_string(r.frames));
    }
    out = std::move(r);
    return true;
}

// The recorder keeps a pointer to this object, so the recording must stay alive and in place for
// as long as the input can call it. New events go after those already in the list.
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
