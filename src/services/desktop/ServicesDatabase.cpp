/*
 * Keeps scores, achievements and named integers in SQLite, on disk or in memory when no writable
 * file is available. Reads run a Statement directly and treat failure as no data. Writes go
 * through Keep, which first has Retry run the changes held back earlier and queues the new one if
 * the file is only temporarily unavailable. All of them share the one connection db_, and changes
 * still queued are not seen by reads.
 */
#include "services/desktop/ServicesDatabase.h"

#include <sqlite3.h>

#include "engine/log/Log.h"
#include "engine/prefs/StoreFile.h"

namespace beadline::services {

namespace {

// One prepared statement; finalized on every path out.
class Statement {
  public:
    // A failed prepare or a null connection leaves stmt_ null. Bind then does nothing and Step
    // returns SQLITE_MISUSE, so callers need to check only Step.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() {
        if (stmt_) sqlite3_finalize(stmt_);
    }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so v
    // may go away before Step.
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
    // The column readers are valid only after Step has returned SQLITE_ROW.
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its length. NULL becomes an empty string.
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

namespace {

// "BdSv": the stamp that tells our services files from other SQLite files.
constexpr int32_t kApplicationId = 0x42645376;

// Built on first use and shared by the file and the in-memory database, so both have the same
// tables. The primary keys matter beyond lookup: the OR IGNORE and OR REPLACE inserts below rely
// on them.
const engine::StoreSchema& Schema() {
    static const engine::StoreSchema schema{
        "services database",
        kApplicationId,
        {"scores", "achievements", "platform_state"},
        "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player TEXT NOT NULL,"
        " score INTEGER NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS scores_by_board ON scores(board, score DESC);"
        "CREATE TABLE IF NOT EXISTS achievements(name TEXT PRIMARY KEY NOT NULL,"
        " unlocked_at INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS platform_state(key TEXT PRIMARY KEY NOT NULL,"
        " value INTEGER NOT NULL);"};
    return schema;
}

// A file with tables of our names but other columns is not ours: every column we read must be
// there.
int CheckColumns(sqlite3* db, std::string& error) {
    // LIMIT 0 reads no rows, but preparing the query still fails if a table or column is missing.
    // A good table therefore steps straight to SQLITE_DONE.
    for (const char* sql : {"SELECT board, player, score, at FROM scores LIMIT 0",
                            "SELECT name, unlocked_at FROM achievements LIMIT 0",
                            "SELECT key, value FROM platform_state LIMIT 0"}) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        if (rc != SQLITE_OK) {
            // Code and message are taken before another call on the connection can replace them.
            rc = sqlite3_extended_errcode(db);
            error = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace

// Always returns an object. An empty path means memory only, and persistent_ then stays false, so
// failed writes are not queued.
std::unique_ptr<ServicesDatabase> ServicesDatabase::Open(const std::string& path) {
    auto db = std::unique_ptr<ServicesDatabase>(new ServicesDatabase());
    db->path_ = path;
    if (path.empty()) {
        db->OpenMemory(nullptr);
        return db;
    }
    engine::StoreFileOpen r = engine::OpenStoreFile(path, Schema(), CheckColumns);
    db->lock_ = r.lock;
    db->movedAside_ = r.movedAside;
    if (r.mode == engine::StoreMode::Writable) {
        db->db_ = r.db;
        db->persistent_ = true;
    } else {
        // A read-only file is copied into memory, so the session's scores still show.
        db->OpenMemory(r.db);
        // The data now lives in the memory copy, so the source handle is closed here; in the
        // writable case the object keeps it and closes it in the destructor.
        if (r.db) sqlite3_close(r.db);
    }
    return db;
}

// The tables are created first, so a usable empty database remains when there is no source or the
// copy can't start. On failure db_ may still hold a handle, which the destructor closes.
void ServicesDatabase::OpenMemory(sqlite3* from) {
    std::string error;
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Exec(Schema().create.c_str(), error)) {
        engine::Log::Warning("services database could not be created in memory: " +
                             std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return;
    }
    if (!from) return;
    // The backup replaces the whole content of the new database, tables included; -1 copies all
    // pages in one step.
    sqlite3_backup* copy = sqlite3_backup_init(db_, "main", from, "main");
    if (copy) {
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
    }
}

bool ServicesDatabase::Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // The text is copied out before SQLite's buffer is freed; sqlite3_free accepts null.
    error = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

// Runs held-back changes oldest first and stops at the first failure. A change leaves the queue
// only after it succeeded, so the order holds. An empty queue counts as success.
bool ServicesDatabase::Retry() {
    while (!pending_.empty()) {
        if (!pending_.front()()) return false;
        pending_.erase(pending_.begin());
    }
    if (failing_) {
        failing_ = false;
        engine::Log::Message("services database " + path_ +
                             ": the changes kept back are written now");
    }
    return true;
}

bool ServicesDatabase::Keep(const std::function<bool()>& write, const std::string& what) {
    // When Retry fails, the new write is not even attempted. Otherwise an older SetState still
    // waiting for the same key could later overwrite the newer value.
    if (Retry() && write()) return true;
    // A busy or full file keeps its place: the change waits for the next write.
    const int rc = db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
    // A change is queued only for a file-backed database, a transient error and a queue below its
    // limit; otherwise it is dropped.
    if (persistent_ && engine::IsTransientStoreError(rc) && pending_.size() < kMaxPending)
        pending_.push_back(write);
    // Warns once per run of failures; Retry clears the flag when the queue is empty again.
    if (!failing_) {
        failing_ = true;
        engine::Log::Warning("services database: could not keep " + what + ": " +
                             std::string(db_ ? sqlite3_errmsg(db_) : "not open") +
                             (persistent_ ? "; it is tried again with the next change" : ""));
    }
    return false;
}

ServicesDatabase::~ServicesDatabase() {
    // SQLite refuses to close a connection with open statements; here each one is local to a call
    // and finalized by then.
    if (db_) sqlite3_close(db_);
}

bool ServicesDatabase::AddScore(const std::string& leaderboard, const std::string& player,
                                int64_t score, int64_t unixMicros, int keep) {
    sqlite3* db = db_;
    // The closure copies its arguments, because a queued write runs after this call has returned.
    // Its db handle stays valid, as the queue belongs to the same object.
    return Keep(
        [=] {
            Statement insert(db,
                             "INSERT INTO scores(board, player, score, at) VALUES(?1, ?2, ?3, ?4)");
            if (insert.Bind(1, leaderboard)
                    .Bind(2, player)
                    .Bind(3, score)
                    .Bind(4, unixMicros)
                    .Step() != SQLITE_DONE)
                return false;
            // Keeps the best rows of the board across all players, the earlier one winning a tie.
            // With keep 3 and scores 90, 80, 80, 70, the 70 goes. A keep of 0 or less counts as 1.
            Statement trim(db,
                           "DELETE FROM scores WHERE board = ?1 AND rowid NOT IN (SELECT rowid FROM"
                           " scores WHERE board = ?1 ORDER BY score DESC, at ASC LIMIT ?2)");
            trim.Bind(1, leaderboard).Bind(2, int64_t(keep > 0 ? keep : 1)).Step();
            // The trim's result doesn't count: returning false after the insert could make Keep
            // run it again and store the score twice.
            return true;
        },
        "a score");
}

std::optional<ScoreRecord> ServicesDatabase::BestScore(const std::string& leaderboard,
                                                       const std::string& player) {
    Statement best(db_, "SELECT MAX(score) FROM scores WHERE board = ?1 AND player = ?2");
    // MAX without GROUP BY gives one row even when nothing matches, so a missing score shows up as
    // NULL rather than as no row.
    if (best.Bind(1, leaderboard).Bind(2, player).Step() != SQLITE_ROW || best.IsNull(0))
        return std::nullopt;
    ScoreRecord record{leaderboard, player, best.Int(0), 1};
    // Rank among players by their best: one more than the players with a better best.
    Statement rank(db_,
                   "SELECT COUNT(*) FROM (SELECT player FROM scores WHERE board = ?1 AND"
                   " player <> ?2 GROUP BY player HAVING MAX(score) > ?3)");
    // Ties share a rank: with bests of 90, 80 and 80, both players on 80 have one better player
    // and get rank 2.
    if (rank.Bind(1, leaderboard).Bind(2, player).Bind(3, record.value).Step() == SQLITE_ROW)
        record.rank = static_cast<int>(rank.Int(0)) + 1;
    return record;
}

// Lists single scores, not players, so one player can appear several times. Ranks are row numbers,
// so equal scores get different ranks here, unlike in BestScore.
std::vector<LeaderboardEntry> ServicesDatabase::TopScores(const std::string& leaderboard,
                                                          int limit) {
    std::vector<LeaderboardEntry> rows;
    Statement top(db_,
                  "SELECT player, score FROM scores WHERE board = ?1 ORDER BY score DESC, at ASC"
                  " LIMIT ?2");
    // SQLite reads a negative LIMIT as no limit; the clamp makes it return nothing instead.
    top.Bind(1, leaderboard).Bind(2, int64_t(limit > 0 ? limit : 0));
    while (top.Step() == SQLITE_ROW)
        rows.push_back(
            LeaderboardEntry{static_cast<int>(rows.size()) + 1, top.Text(0), top.Int(1)});
    return rows;
}

// True only when the achievement was new and written at once. A repeat leaves the first unlock
// time in place and gives false, as does an unlock that was queued.
bool ServicesDatabase::UnlockAchievement(const std::string& name, int64_t unixMicros) {
    sqlite3* db = db_;
    auto isNew = std::make_shared<bool>(false);  // a kept-back write may run later
    bool kept = Keep(
        [=] {
            Statement insert(
                db, "INSERT OR IGNORE INTO achievements(name, unlocked_at) VALUES(?1, ?2)");
            if (insert.Bind(1, name).Bind(2, unixMicros).Step() != SQLITE_DONE) return false;
            *isNew = sqlite3_changes(db) > 0;
            return true;
        },
        "an achievement");
    return kept && *isNew;
}

std::vector<std::string> ServicesDatabase::UnlockedAchievements() {
    std::vector<std::string> names;
    // Oldest unlock first, with the name settling equal times so the order is stable.
    Statement all(db_, "SELECT name FROM achievements ORDER BY unlocked_at ASC, name ASC");
    while (all.Step() == SQLITE_ROW)
        names.push_back(all.Text(0));
    return names;
}

// A missing key and a failed read both give nullopt.
std::optional<int64_t> ServicesDatabase::GetState(const std::string& key) {
    Statement get(db_, "SELECT value FROM platform_state WHERE key = ?1");
    if (get.Bind(1, key).Step() != SQLITE_ROW) return std::nullopt;
    return get.Int(0);
}

bool ServicesDatabase::SetState(const std::string& key, int64_t value) {
    sqlite3* db = db_;
    // Running this write again gives the same row, so a retry does no harm. The key itself serves
    // as the description in the warning.
    return Keep(
        [=] {
            Statement set(db, "INSERT OR REPLACE INTO platform_state(key, value) VALUES(?1, ?2)");
            return set.Bind(1, key).Bind(2, value).Step() == SQLITE_DONE;
        },
        key);
}

}  // namespace beadline::services
