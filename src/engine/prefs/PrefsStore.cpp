#include "engine/prefs/PrefsStore.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/prefs/StoreFile.h"

namespace engine {

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::string PrefsStore::DataFolder(const std::string& overrideDir) {
    if (!overrideDir.empty()) return overrideDir;
    char* p = SDL_GetPrefPath("Beadline", "Beadline");
    if (!p) return ".";
    std::string s(p);
    SDL_free(p);
    return s;
}

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::string& path) {
    auto store = std::unique_ptr<PrefsStore>(new PrefsStore());
    store->path_ = path;
    StoreFileOpen r = OpenOrMoveAside(path, [&](const std::string& file, std::string& error) {
        store->values_.clear();
        return store->OpenDb(file, error);
    });
    if (!r.moveError.empty()) {
        Log::Warning("preference store " + path + " could not be read (" + r.error +
                     ") and could not be moved aside (" + r.moveError +
                     "); preferences are kept in memory only for this run");
        store->values_.clear();
        return store;
    }
    if (!r.movedAside.empty()) {
        store->movedAside_ = r.movedAside;
        Log::Warning("preference store " + path + " could not be read (" + r.error +
                     "); moved it to " + r.movedAside + " and started a fresh store");
    }
    if (!r.opened) {
        Log::Warning("preference store " + path + " could not be created (" + r.retryError +
                     "); preferences are kept in memory only for this run");
        store->values_.clear();
    }
    return store;
}

bool PrefsStore::OpenDb(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* what) {
        error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (upsert_) sqlite3_finalize(upsert_);
        if (remove_) sqlite3_finalize(remove_);
        upsert_ = remove_ = nullptr;
        if (db) sqlite3_close(db);
        return false;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_busy_timeout(db, 2000);
    char* msg = nullptr;
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
        "value);";
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string m = msg ? msg : "";
        sqlite3_free(msg);
        error = "set-up: " + m;
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return fail("check");
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) {
        error = "integrity check failed";
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &read, nullptr) !=
        SQLITE_OK)
        return fail("read");
    std::map<std::string, Value> loaded;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(read, 0)));
        int type = sqlite3_column_int(read, 1);
        if (type == 0) {
            loaded[key] = static_cast<int32_t>(sqlite3_column_int(read, 2));
        } else if (type == 1) {
            loaded[key] = static_cast<float>(sqlite3_column_double(read, 2));
        } else {
            const unsigned char* t = sqlite3_column_text(read, 2);
            loaded[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                      static_cast<size_t>(sqlite3_column_bytes(read, 2)));
        }
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail("read");
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)", -1,
                           &upsert_, nullptr) != SQLITE_OK)
        return fail("prepare");
    if (sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &remove_, nullptr) !=
        SQLITE_OK)
        return fail("prepare");
    db_ = db;
    values_ = std::move(loaded);
    return true;
}

PrefsStore::~PrefsStore() {
    Close();
}

void PrefsStore::Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (remove_) sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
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

void PrefsStore::Write(const std::string& key, const Value& value) {
    values_[key] = value;
    if (db_) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(upsert_, 2, 0);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert_, 2, 1);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(upsert_, 2, 2);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE)
            Log::Warning("preference store " + path_ + ": could not write " + key + ": " +
                         sqlite3_errmsg(db_));
        sqlite3_reset(upsert_);
    }
    if (listener_) listener_(key, &values_[key]);
}

void PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    if (db_) {
        sqlite3_reset(remove_);
        sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(remove_) != SQLITE_DONE)
            Log::Warning("preference store " + path_ + ": could not delete " + key + ": " +
                         sqlite3_errmsg(db_));
        sqlite3_reset(remove_);
    }
    if (listener_) listener_(key, nullptr);
}

void PrefsStore::DeleteAll() {
    values_.clear();
    if (db_) sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    if (listener_) listener_("", nullptr);
}

void PrefsStore::Save() {
    // Writes are already durable; a checkpoint keeps the WAL short.
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace engine
