#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/StoreFile.h"
#include "services/ServiceTypes.h"

struct sqlite3;

namespace beadline::services {

// The desktop's game-services and platform state in SQLite (services.sqlite, beside the
// preference store): the reported scores, the unlocked achievements and the platform's own
// small state (the last rating prompt). Every statement is prepared with bound parameters;
// names from the game never become SQL text. Main thread only.
class ServicesDatabase {
  public:
    // Opens or creates the file (see engine::OpenStoreFile); an empty path keeps everything in
    // memory. A read-only file is copied into memory for the session; a busy or full one is
    // left alone and the session runs in memory. A write that fails on a busy or full file is
    // tried again before the next write.
    static std::unique_ptr<ServicesDatabase> Open(const std::string& path);
    ~ServicesDatabase();
    ServicesDatabase(const ServicesDatabase&) = delete;
    ServicesDatabase& operator=(const ServicesDatabase&) = delete;

    const std::string& path() const { return path_; }
    bool persistent() const { return persistent_; }
    const std::string& movedAside() const { return movedAside_; }

    // Keeps the run and drops the lowest beyond `keep` rows of the leaderboard.
    bool AddScore(const std::string& leaderboard, const std::string& player, int64_t score,
                  int64_t unixMicros, int keep);
    // The player's best on the leaderboard with its rank among all kept rows' players.
    std::optional<ScoreRecord> BestScore(const std::string& leaderboard, const std::string& player);
    std::vector<LeaderboardEntry> TopScores(const std::string& leaderboard, int limit);

    // True when newly unlocked; unlocking again keeps the first unlock.
    bool UnlockAchievement(const std::string& name, int64_t unixMicros);
    std::vector<std::string> UnlockedAchievements();

    std::optional<int64_t> GetState(const std::string& key);
    bool SetState(const std::string& key, int64_t value);

  private:
    ServicesDatabase() = default;
    void OpenMemory(sqlite3* from);
    bool Exec(const char* sql, std::string& error);
    // Writes the changes kept back, then this one; a failure on a busy or full file keeps it
    // for the next write. One warning per spell of failures.
    bool Keep(const std::function<bool()>& write, const std::string& what);
    bool Retry();
    static constexpr size_t kMaxPending = 256;

    std::string path_;
    bool persistent_ = false;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    std::shared_ptr<engine::DataFolderLock> lock_;
    std::vector<std::function<bool()>> pending_;
    bool failing_ = false;
};

}  // namespace beadline::services
