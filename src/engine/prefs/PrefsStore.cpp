/*
 * Keeps preferences in a map in memory and mirrors changes to a SQLite table. Reads are answered
 * from values_ alone. A change goes into values_ first, then its key into pending_, and Flush
 * writes whatever values_ holds for that key at that moment. Only Writable mode queues and
 * flushes; in the other modes changes live in memory. Open loads the table and prepares the
 * statements that Flush needs, and Close flushes a last time before it releases them.
 */
#include "engine/prefs/PrefsStore.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

// The default mode is Memory, so no call on this store reaches a database. The constructor is
// private, which rules out std::make_unique.
std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::string PrefsStore::DataFolder(const std::string& overrideDir) {
    if (!overrideDir.empty()) return overrideDir;
    // SDL hands over a string the caller must free, hence the copy before SDL_free. On failure the
    // current directory serves.
    char* p = SDL_GetPrefPath("Beadline", "Beadline");
    if (!p) return ".";
    std::string s(p);
    SDL_free(p);
    return s;
}

namespace {

// "BdPf": the stamp that tells our preference files from other SQLite files.
constexpr int32_t kApplicationId = 0x42645066;
// Equals the timeout that TryOpen sets; Flush restores it after a spell of failures.
constexpr int kBusyMillis = 2000;
// While writes fail, a retry must not stall every frame that writes for the full timeout.
constexpr int kRetryBusyMillis = 50;

// The value column has no declared type, so SQLite stores each value in the class it was bound
// with, and Load can check that class against the type number.
const StoreSchema& Schema() {
    static const StoreSchema schema{
        "preference store",
        kApplicationId,
        {"prefs"},
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
        "value);"};
    return schema;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::string& path) {
    auto store = std::unique_ptr<PrefsStore>(new PrefsStore());
    store->path_ = path;
    // Load runs inside this call and names path_ in its warning, so path_ is set beforehand.
    StoreFileOpen r = OpenStoreFile(
        path, Schema(), [&](sqlite3* db, std::string& error) { return store->Load(db, error); });
    store->movedAside_ = r.movedAside;
    store->lock_ = r.lock;
    store->mode_ = r.mode;
    store->db_ = r.db;
    if (r.mode == StoreMode::Memory) store->values_.clear();
    // upsert_ and remove_ stay null unless the mode is Writable; WriteOne relies on that mode.
    if (r.mode != StoreMode::Writable) return store;
    if (sqlite3_prepare_v2(store->db_,
                           "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)", -1,
                           &store->upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(store->db_, "DELETE FROM prefs WHERE key = ?", -1, &store->remove_,
                           nullptr) != SQLITE_OK) {
        Log::Warning("preference store " + path + ": cannot prepare its writes (" +
                     sqlite3_errmsg(store->db_) +
                     "); its values are loaded, but nothing changed in this session will be kept");
        // Leaving Writable stops later changes from being queued. The database stays open until
        // Close, which also finalizes a statement that did get prepared.
        store->mode_ = StoreMode::ReadOnly;
    }
    return store;
}

// Returns SQLITE_OK or the extended error code. Rows gather in a local map, so a read that fails
// halfway leaves values_ untouched.
int PrefsStore::Load(sqlite3* db, std::string& error) {
    sqlite3_stmt* read = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &read, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return sqlite3_extended_errcode(db);
    }
    std::map<std::string, Value> loaded;
    std::vector<std::string> refused;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(read, 0)));
        int type = sqlite3_column_int(read, 1);
        int stored = sqlite3_column_type(read, 2);
        // A value edited by hand or by another program reads as absent rather than as some
        // other number: 99999999999 must not become 1215752191, nor "lots" become 0.
        if (type == 0 && stored == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(read, 2);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                loaded[key] = static_cast<int32_t>(v);
                continue;
            }
        } else if (type == 1 && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
            double v = sqlite3_column_double(read, 2);
            // Checked before the cast, because narrowing a double beyond float's range is
            // undefined: 1e39 is refused.
            if (std::isfinite(v) && std::fabs(v) <= FLT_MAX) {
                loaded[key] = static_cast<float>(v);
                continue;
            }
        } else if (type == 2 && stored == SQLITE_TEXT) {
            const unsigned char* t = sqlite3_column_text(read, 2);
            loaded[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                      static_cast<size_t>(sqlite3_column_bytes(read, 2)));
            continue;
        }
        // Accepted rows have already continued the loop; what arrives here has an unknown type
        // number, the wrong storage class or a value out of range.
        refused.push_back(key);
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return sqlite3_extended_errcode(db);
    }
    if (!refused.empty()) {
        std::string keys;
        // Names at most eight keys: 11 refused ones give eight names "and 3 more".
        for (size_t i = 0; i < refused.size() && i < 8; ++i)
            keys += (i ? ", " : "") + refused[i];
        if (refused.size() > 8) keys += " and " + std::to_string(refused.size() - 8) + " more";
        Log::Warning("preference store " + path_ + ": the stored values of " + keys +
                     " are not of their kind or out of range; their defaults are used");
    }
    values_ = std::move(loaded);
    return SQLITE_OK;
}

PrefsStore::~PrefsStore() {
    Close();
}

// Can be called again: the destructor repeats it after an explicit Close and finds nothing left.
// values_ survives, so getters still answer and setters change memory only.
void PrefsStore::Close() {
    if (db_ && mode_ == StoreMode::Writable && !Flush())
        Log::Warning("preference store " + path_ + ": " + std::to_string(pendingWrites()) +
                     " changes could not be written before closing and are lost");
    pending_.clear();
    pendingClear_ = false;
    mode_ = StoreMode::Memory;
    // Statements go before the connection, since sqlite3_close refuses while any are open. The
    // folder lock goes last, so this store holds its share until its database is closed.
    if (upsert_) sqlite3_finalize(upsert_);
    if (remove_) sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    lock_.reset();
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // get_if gives null for another type, and nothing is converted: a key set to the float 2.0
    // yields def here.
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool PrefsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PrefsStore::SetInt(const std::string& key, int32_t value) {
    Write(key, value);
}
void PrefsStore::SetFloat(const std::string& key, float value) {
    Write(key, value);
}
void PrefsStore::SetString(const std::string& key, const std::string& value) {
    Write(key, value);
}

// The map changes first because WriteOne reads the value from it. A failed Flush leaves the key in
// pending_, and the listener is called either way.
void PrefsStore::Write(const std::string& key, const Value& value) {
    values_[key] = value;
    if (mode_ == StoreMode::Writable) {
        pending_.insert(key);
        Flush();
    }
    if (listener_) listener_(key, &values_[key]);
}

void PrefsStore::DeleteKey(const std::string& key) {
    // An absent key causes neither a file write nor a listener call.
    if (values_.erase(key) == 0) return;
    if (mode_ == StoreMode::Writable) {
        pending_.insert(key);
        Flush();
    }
    if (listener_) listener_(key, nullptr);
}

void PrefsStore::DeleteAll() {
    values_.clear();
    if (mode_ == StoreMode::Writable) {
        // Clearing the whole table covers every change queued so far; keys set later are queued
        // afresh.
        pending_.clear();
        pendingClear_ = true;
        Flush();
    }
    if (listener_) listener_("", nullptr);
}

// Writes the key's present state: a row if values_ has it, otherwise a deletion. Setting 1 and
// then 2 while writes fail therefore ends in one write of 2. Success is SQLITE_DONE.
int PrefsStore::WriteOne(const std::string& key) {
    auto it = values_.find(key);
    sqlite3_stmt* stmt = it == values_.end() ? remove_ : upsert_;
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != values_.end()) {
        const Value& value = it->second;
        if (auto* i = std::get_if<int32_t>(&value)) {
            // The type numbers 0, 1 and 2 must match those Load tests, or stored rows would be
            // refused at the next start.
            sqlite3_bind_int(stmt, 2, 0);
            sqlite3_bind_int(stmt, 3, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(stmt, 2, 1);
            sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(stmt, 2, 2);
            sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    int rc = sqlite3_step(stmt);
    // Ends the statement at once, so that it holds no lock until its next use.
    sqlite3_reset(stmt);
    return rc;
}

bool PrefsStore::Flush() {
    // A write that fails (a full disk, a lock held by a backup) keeps the change in memory; it
    // is written with the next change. The file is never given up for it.
    std::string failedKey;
    int rc = SQLITE_DONE;
    // The clear must precede the keys, or it would wipe rows written after it. sqlite3_exec
    // reports success as SQLITE_OK, mapped here to the SQLITE_DONE that the loop expects.
    if (pendingClear_) {
        rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK
                 ? SQLITE_DONE
                 : sqlite3_errcode(db_);
        if (rc == SQLITE_DONE) pendingClear_ = false;
    }
    // A key leaves pending_ only once written, and the first failure stops the loop: with a, b and
    // c queued and b failing, b and c remain.
    while (rc == SQLITE_DONE && !pending_.empty()) {
        const std::string key = *pending_.begin();
        rc = WriteOne(key);
        if (rc == SQLITE_DONE)
            pending_.erase(pending_.begin());
        else
            failedKey = key;
    }
    if (rc == SQLITE_DONE) {
        if (failing_) {
            failing_ = false;
            sqlite3_busy_timeout(db_, kBusyMillis);
            Log::Message("preference store " + path_ +
                         ": the changes kept in memory are written now");
        }
        return true;
    }
    // Only the first failure of a spell warns and shortens the timeout; a success resets both.
    if (!failing_) {
        failing_ = true;
        sqlite3_busy_timeout(db_, kRetryBusyMillis);
        Log::Warning("preference store " + path_ + ": could not write " +
                     (failedKey.empty() ? std::string("the deletion of every key") : failedKey) +
                     " (" + sqlite3_errmsg(db_) +
                     "); changes are kept in memory and written with the next change");
    }
    return false;
}

void PrefsStore::Save() {
    // Writes are already durable; a checkpoint keeps the WAL short.
    if (mode_ != StoreMode::Writable) return;
    Flush();
    // A passive checkpoint copies what it can without waiting for readers or writers.
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace engine
