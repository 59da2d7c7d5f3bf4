#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/ServiceTypes.h"

struct sqlite3;

namespace beadline::services {

// The desktop's game-services and platform state in SQLite (services.sqlite, beside the
// preference store): the reported scores, the unlocked achievements and the platform's own
// small state (the last rating prompt). Every statement is prepared with bound parameters;
// names from the game never become SQL text. Main thread only.
class ServicesDatabase {
  public:
    // Opens or creates the file; an empty path keeps everything in memory. A file that cannot
    // be read as this database is moved aside with a warning naming both paths, and a fresh
    // one starts: it is never silently overwritten. When even that fails the data lives in
    // memory for the run, with a warning.
    static std::unique_ptr<ServicesDatabase> Open(const std::string& path);
    ~ServicesDatabase();
    ServicesDatabase(const ServicesDatabase&) = delete;
    ServicesDatabase& operator=(const ServicesDatabase&) = delete;

    const std::string& path() const { return path_; }
    bool persistent() const { return persistent_; }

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
    bool OpenDb(const std::string& path, std::string& error);
    bool Exec(const char* sql, std::string& error);

    std::string path_;
    bool persistent_ = false;
    sqlite3* db_ = nullptr;
};

}  // namespace beadline::services
