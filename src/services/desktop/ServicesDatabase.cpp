#include "services/desktop/ServicesDatabase.h"

#include <sqlite3.h>

#include "engine/log/Log.h"
#include "engine/prefs/StoreFile.h"

namespace beadline::services {

namespace {

// One prepared statement; finalized on every path out.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() {
        if (stmt_) sqlite3_finalize(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, const std::string& v) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::unique_ptr<ServicesDatabase> ServicesDatabase::Open(const std::string& path) {
    auto db = std::unique_ptr<ServicesDatabase>(new ServicesDatabase());
    db->path_ = path;
    std::string error;
    if (path.empty()) {
        if (!db->OpenDb(":memory:", error))
            engine::Log::Warning("services database could not be created in memory: " + error);
        return db;
    }
    engine::StoreFileOpen r = engine::OpenOrMoveAside(
        path, [&](const std::string& file, std::string& why) { return db->OpenDb(file, why); });
    if (!r.moveError.empty()) {
        engine::Log::Warning("services database " + path + " could not be read (" + r.error +
                             ") and could not be moved aside (" + r.moveError +
                             "); scores and achievements are kept in memory for this run");
    } else if (!r.movedAside.empty()) {
        engine::Log::Warning("services database " + path + " could not be read (" + r.error +
                             "); moved it to " + r.movedAside + " and started a fresh one");
        if (!r.opened)
            engine::Log::Warning("services database " + path + " could not be created (" +
                                 r.retryError +
                                 "); scores and achievements are kept in memory for this run");
    }
    db->persistent_ = r.opened;
    if (!r.opened) {
        std::string ignored;
        db->OpenDb(":memory:", ignored);
    }
    return db;
}

bool ServicesDatabase::Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

bool ServicesDatabase::OpenDb(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        return false;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, 2000);
    bool ok = Exec(
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player TEXT NOT NULL,"
        " score INTEGER NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS scores_by_board ON scores(board, score DESC);"
        "CREATE TABLE IF NOT EXISTS achievements(name TEXT PRIMARY KEY NOT NULL,"
        " unlocked_at INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS platform_state(key TEXT PRIMARY KEY NOT NULL,"
        " value INTEGER NOT NULL);",
        error);
    if (ok) {
        Statement check(db_, "PRAGMA quick_check");
        ok = check.Step() == SQLITE_ROW && check.Text(0) == "ok";
        if (!ok) error = "integrity check failed";
    }
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return ok;
}

ServicesDatabase::~ServicesDatabase() {
    if (db_) sqlite3_close(db_);
}

bool ServicesDatabase::AddScore(const std::string& leaderboard, const std::string& player,
                                int64_t score, int64_t unixMicros, int keep) {
    Statement insert(db_, "INSERT INTO scores(board, player, score, at) VALUES(?1, ?2, ?3, ?4)");
    if (insert.Bind(1, leaderboard).Bind(2, player).Bind(3, score).Bind(4, unixMicros).Step() !=
        SQLITE_DONE) {
        engine::Log::Warning("services database: could not keep a score: " +
                             std::string(db_ ? sqlite3_errmsg(db_) : "not open"));
        return false;
    }
    Statement trim(db_,
                   "DELETE FROM scores WHERE board = ?1 AND rowid NOT IN (SELECT rowid FROM scores"
                   " WHERE board = ?1 ORDER BY score DESC, at ASC LIMIT ?2)");
    trim.Bind(1, leaderboard).Bind(2, int64_t(keep > 0 ? keep : 1)).Step();
    return true;
}

std::optional<ScoreRecord> ServicesDatabase::BestScore(const std::string& leaderboard,
                                                       const std::string& player) {
    Statement best(db_, "SELECT MAX(score) FROM scores WHERE board = ?1 AND player = ?2");
    if (best.Bind(1, leaderboard).Bind(2, player).Step() != SQLITE_ROW || best.IsNull(0))
        return std::nullopt;
    ScoreRecord record{leaderboard, player, best.Int(0), 1};
    // Rank among players by their best: one more than the players with a better best.
    Statement rank(db_,
                   "SELECT COUNT(*) FROM (SELECT player FROM scores WHERE board = ?1 AND"
                   " player <> ?2 GROUP BY player HAVING MAX(score) > ?3)");
    if (rank.Bind(1, leaderboard).Bind(2, player).Bind(3, record.value).Step() == SQLITE_ROW)
        record.rank = static_cast<int>(rank.Int(0)) + 1;
    return record;
}

std::vector<LeaderboardEntry> ServicesDatabase::TopScores(const std::string& leaderboard,
                                                          int limit) {
    std::vector<LeaderboardEntry> rows;
    Statement top(db_,
                  "SELECT player, score FROM scores WHERE board = ?1 ORDER BY score DESC, at ASC"
                  " LIMIT ?2");
    top.Bind(1, leaderboard).Bind(2, int64_t(limit > 0 ? limit : 0));
    while (top.Step() == SQLITE_ROW)
        rows.push_back(
            LeaderboardEntry{static_cast<int>(rows.size()) + 1, top.Text(0), top.Int(1)});
    return rows;
}

bool ServicesDatabase::UnlockAchievement(const std::string& name, int64_t unixMicros) {
    Statement insert(db_, "INSERT OR IGNORE INTO achievements(name, unlocked_at) VALUES(?1, ?2)");
    if (insert.Bind(1, name).Bind(2, unixMicros).Step() != SQLITE_DONE) {
        engine::Log::Warning("services database: could not keep an achievement: " +
                             std::string(db_ ? sqlite3_errmsg(db_) : "not open"));
        return false;
    }
    return sqlite3_changes(db_) > 0;
}

std::vector<std::string> ServicesDatabase::UnlockedAchievements() {
    std::vector<std::string> names;
    Statement all(db_, "SELECT name FROM achievements ORDER BY unlocked_at ASC, name ASC");
    while (all.Step() == SQLITE_ROW)
        names.push_back(all.Text(0));
    return names;
}

std::optional<int64_t> ServicesDatabase::GetState(const std::string& key) {
    Statement get(db_, "SELECT value FROM platform_state WHERE key = ?1");
    if (get.Bind(1, key).Step() != SQLITE_ROW) return std::nullopt;
    return get.Int(0);
}

bool ServicesDatabase::SetState(const std::string& key, int64_t value) {
    Statement set(db_, "INSERT OR REPLACE INTO platform_state(key, value) VALUES(?1, ?2)");
    if (set.Bind(1, key).Bind(2, value).Step() == SQLITE_DONE) return true;
    engine::Log::Warning("services database: could not keep " + key + ": " +
                         std::string(db_ ? sqlite3_errmsg(db_) : "not open"));
    return false;
}

}  // namespace beadline::services
