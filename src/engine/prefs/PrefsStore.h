#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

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

    // Opens (or creates) the store file. A file that cannot be read as a store is moved aside
    // with a warning naming both paths and a fresh store is started; when even that fails the
    // store lives in memory only, with a warning.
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
    bool persistent() const { return db_ != nullptr; }
    // Where a corrupt file was moved at open, if it was.
    const std::string& movedAside() const { return movedAside_; }
    // Called after every write (key, new value or null for a deletion).
    void SetWriteListener(WriteListener listener) { listener_ = std::move(listener); }

  private:
    PrefsStore() = default;
    bool OpenDb(const std::string& path, std::string& error);
    void Write(const std::string& key, const Value& value);

    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, Value> values_;
    WriteListener listener_;
};

}  // namespace engine
