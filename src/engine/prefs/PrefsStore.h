#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "engine/prefs/StoreFile.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The preference store: integers, floats and strings by case-sensitive key. Every write goes
// through to SQLite (WAL, synchronous=NORMAL) before it returns, so a killed process loses
// nothing already written; Save() is kept for callers that expect an explicit save. Reading a
// key with another type than it was written with gives the default.
class PrefsStore {
  public:
    using Value = std::variant<int32_t, float, std::string>;
    using WriteListener = std::function<void(const std::string& key, const Value* value)>;

    // Opens (or creates) the store file (see OpenStoreFile: a damaged or foreign file is moved
    // aside, a busy or full one is left alone and the session runs in memory, a read-only one
    // is read). Stored values of the wrong kind or out of range read as absent, with a warning.
    static std::unique_ptr<PrefsStore> Open(const std::string& path);
    static std::unique_ptr<PrefsStore> InMemory();
    // The folder for the store: `overrideDir` when given, else SDL's per-user pref path.
    static std::string DataFolder(const std::string& overrideDir);
    static constexpr const char* kFileName = "prefs.sqlite";

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save();
    void Close();

    const std::string& path() const { return path_; }
    // Changes are kept in the file (a write that fails is kept in memory and tried again with
    // the next write).
    bool persistent() const { return mode_ == StoreMode::Writable; }
    // The file's values were loaded, but it cannot be written.
    bool readOnly() const { return mode_ == StoreMode::ReadOnly; }
    // Changes that could not be written yet.
    size_t pendingWrites() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
    // Where a damaged or foreign file was moved at open, if it was.
    const std::string& movedAside() const { return movedAside_; }
    // Called after every write (key, new value or null for a deletion).
    void SetWriteListener(WriteListener listener) { listener_ = std::move(listener); }

  private:
    PrefsStore() = default;
    int Load(sqlite3* db, std::string& error);
    void Write(const std::string& key, const Value& value);
    // Writes every pending change; false (with one warning per failing spell) when one fails.
    bool Flush();
    int WriteOne(const std::string& key);

    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    StoreMode mode_ = StoreMode::Memory;
    std::shared_ptr<DataFolderLock> lock_;
    std::set<std::string> pending_;
    bool pendingClear_ = false;
    bool failing_ = false;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, Value> values_;
    WriteListener listener_;
};

}  // namespace engine
