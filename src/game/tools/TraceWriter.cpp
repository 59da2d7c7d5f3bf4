/*
 * Turns a run's events into JSON lines and, in the same pass, into the counts that the summary
 * reports. Open hooks one writer into the world's trace sink, the game's static events, the
 * preference store and the log; those callbacks end in Write, which counts the event first and
 * then appends a line if a file is open. Close undoes the hooks and must come before the world
 * goes away. The callbacks hold the writer's address, so it must stay in place while it listens.
 */
#include "game/tools/TraceWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/event/MethodKey.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

namespace beadline {

using engine::MethodKey;

// Builds the line by hand so that frame, time and event name come first, with the fields spliced
// into the same object. Frame 12 at 0.4 s with value 7 gives
// {"f":12,"t":0.400000,"ev":"ScoreUpdated","value":7}.
std::string TraceWriter::Line(uint64_t frame, double time, std::string_view ev,
                              const Trace::Fields& fields) {
    char head[96];
    // JSON has no NaN or infinity, so a time that is not finite is written as 0.
    std::snprintf(head, sizeof head,
                  "{\"f\":%llu,\"t\":%.6f,\"ev\":", static_cast<unsigned long long>(frame),
                  std::isfinite(time) ? time : 0.0);
    std::string line = head;
    line += nlohmann::json(std::string(ev)).dump();
    if (fields.is_object() && !fields.empty()) {
        // Invalid UTF-8 in a text is replaced rather than ending the run.
        std::string body = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        line += ',';
        // Drops the outer braces of the dumped object: {"value":7} is 11 characters, and the 9
        // from index 1 are "value":7. Empty fields were skipped above, so no comma is left
        // dangling.
        line.append(body, 1, body.size() - 2);
    }
    line += '}';
    return line;
}

bool TraceWriter::Open(const std::string& path, engine::World& world, std::string& error) {
    // Reopening must detach first, or the handlers would be added twice.
    Close();
    if (!path.empty()) {
        file_ = std::fopen(path.c_str(), "w");
        path_ = path;
        writeError_.clear();
        // Fails before anything is hooked up, so listening_ stays false and a later Close has
        // nothing to undo.
        if (!file_) {
            error = "cannot write the trace " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    world_ = &world;
    listening_ = true;
    Trace::SetSink(world, [this](std::string_view ev, const Trace::Fields& f) { Write(ev, f); });
    // Lambdas cannot be compared, so the null owner and the method's key identify each handler;
    // Close must pass the same pair to remove it.
    GameManager::GameStateChanged.Add(
        nullptr, MethodKey::Of(&TraceWriter::OnGameStateChanged),
        [this](GameState n, GameState o) { OnGameStateChanged(n, o); });
    ScoreManager::ScoreUpdated.Add(nullptr, MethodKey::Of(&TraceWriter::OnScore),
                                   [this](int v) { OnScore(v); });
    ScoreManager::HighscoreUpdated.Add(nullptr, MethodKey::Of(&TraceWriter::OnHighscore),
                                       [this](int v) { OnHighscore(v); });
    CoinManager::CoinsUpdated.Add(nullptr, MethodKey::Of(&TraceWriter::OnCoins),
                                  [this](int v) { OnCoins(v); });
    SoundManager::SoundRequested.Add(
        nullptr, MethodKey::Of(&TraceWriter::OnSound),
        [this](const Sound& s, bool played, float volume) { OnSound(s, played, volume); });
    world.prefs().SetWriteListener(
        [this](const std::string& key, const engine::PrefsStore::Value* value) {
            Trace::Fields f{{"key", key}};
            if (!value) {
                f["value"] = nullptr;
            } else if (auto* i = std::get_if<int32_t>(value)) {
                f["value"] = *i;
            } else if (auto* x = std::get_if<float>(value)) {
                f["value"] = *x;
            } else {
                // The last branch takes whatever is left as text; std::get throws if the value
                // holds another type, so a new kind of preference needs its own branch above.
                f["value"] = std::get<std::string>(*value);
            }
            Write("Pref", f);
        });
    previousLog_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
        if (level != engine::LogLevel::Message) Write("Warning", Trace::Fields{{"text", text}});
        // Still shown on the terminal.
        engine::Log::Sink prev = previousLog_;
        if (prev) {
            prev(level, text);
        } else {
            // A string_view need not end in a null, hence the explicit length.
            std::fprintf(stderr, "%s: %.*s\n", engine::Log::LevelName(level),
                         static_cast<int>(text.size()), text.data());
        }
    });
    return true;
}

TraceWriter::~TraceWriter() {
    Close();
}

bool TraceWriter::Close() {
    // A repeated call, such as the destructor's after an explicit Close, only gives the earlier
    // result again.
    if (!listening_) return writeError_.empty();
    listening_ = false;
    if (world_) Trace::SetSink(*world_, nullptr);
    GameManager::GameStateChanged.Remove(nullptr, MethodKey::Of(&TraceWriter::OnGameStateChanged));
    ScoreManager::ScoreUpdated.Remove(nullptr, MethodKey::Of(&TraceWriter::OnScore));
    ScoreManager::HighscoreUpdated.Remove(nullptr, MethodKey::Of(&TraceWriter::OnHighscore));
    CoinManager::CoinsUpdated.Remove(nullptr, MethodKey::Of(&TraceWriter::OnCoins));
    SoundManager::SoundRequested.Remove(nullptr, MethodKey::Of(&TraceWriter::OnSound));
    if (world_) world_->prefs().SetWriteListener(nullptr);
    // The hooks are all gone before the file is closed, so no callback can write to a closed file.
    engine::Log::SetSink(previousLog_);
    // The last lines sit in the buffer until now: a full disk shows itself here too.
    if (file_ && std::fclose(file_) != 0 && writeError_.empty()) WriteFailed();
    file_ = nullptr;
    world_ = nullptr;
    return writeError_.empty();
}

void TraceWriter::WriteFailed() {
    // Reads errno, so call it straight after the failed file operation, before another call can
    // change it.
    writeError_ = "the trace " + path_ + " could not be written whole: " + std::strerror(errno);
}

void TraceWriter::Count(std::string_view ev, const Trace::Fields& f) {
    ++stats_.events;
    auto intField = [&](const char* key) {
        // A missing or non-integer field counts as 0, so a Destroy without a usable count lands in
        // destroysUnderThree.
        auto it = f.find(key);
        return it != f.end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    if (ev == "Spawn") {
        ++stats_.spawned;
    } else if (ev == "Shot") {
        ++stats_.shots;
    } else if (ev == "Destroy") {
        ++stats_.matches;
        if (intField("count") < 3) ++stats_.destroysUnderThree;
    } else if (ev == "Combo") {
        ++stats_.combos;
        // Keeps the maximum: combos of 2, 5 and 3 leave 5.
        stats_.longestCombo = std::max(stats_.longestCombo, intField("combo"));
    } else if (ev == "Bomb") {
        ++stats_.bombs;
    } else if (ev == "Die") {
        ++stats_.deaths;
    } else if (ev == "ScoreUpdated") {
        stats_.lastScore = intField("value");
    } else if (ev == "GameStateChanged") {
        auto it = f.find("new");
        // Takes the latest score seen, so a run's last ScoreUpdated must arrive before its
        // GameOver: 40, 90, then GameOver records 90. The text must match what GameStateName
        // returns.
        if (it != f.end() && *it == "GameOver") stats_.runScores.push_back(stats_.lastScore);
    }
}

void TraceWriter::Write(std::string_view ev, const Trace::Fields& fields) {
    // Counted before the checks below, so the statistics stay complete without a file or after a
    // failed write.
    Count(ev, fields);
    if (!file_ || !world_) return;
    std::string line = Line(world_->time().frameCount(), world_->time().now(), ev, fields);
    line += '\n';
    // A trace cut short must not pass for a whole one; after the first failure nothing more
    // is written, so the file ends at the last line that was.
    if (!writeError_.empty()) return;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::ferror(file_))
        WriteFailed();
}

void TraceWriter::OnGameStateChanged(GameState newState, GameState oldState) {
    Write("GameStateChanged",
          Trace::Fields{{"new", GameStateName(newState)}, {"old", GameStateName(oldState)}});
}
void TraceWriter::OnScore(int value) {
    Write("ScoreUpdated", Trace::Fields{{"value", value}});
}
void TraceWriter::OnHighscore(int value) {
    Write("HighscoreUpdated", Trace::Fields{{"value", value}});
}
void TraceWriter::OnCoins(int value) {
    Write("CoinsUpdated", Trace::Fields{{"value", value}});
}
void TraceWriter::OnSound(const Sound& sound, bool played, float volume) {
    const char* slot = "unknown";
    // Slots are matched by the sound's address, not its content. With no manager or no match the
    // name stays "unknown"; if several slots share the sound, the last one listed wins.
    if (SoundManager* sm = SoundManager::Instance())
        for (const char* name : SoundManager::kSlotNames)
            if (sm->Slot(name) == &sound) slot = name;
    Write("Sound", Trace::Fields{{"slot", slot}, {"played", played}, {"volume", volume}});
}

}  // namespace beadline
