#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// One instance of the game at a time writes into a data folder: two instances starting at
// once would otherwise each take the other's live store for a damaged one. The lock is an
// advisory flock on `beadline.lock` in the folder, held while any store of the folder is open;
// stores of one process share it.
class DataFolderLock {
  public:
    enum class State {
        Owned,          // this process owns the folder
        HeldElsewhere,  // another process owns it: run without a store
        Unavailable,    // no lock file can be made (a read-only folder): nobody can write
    };
    static std::shared_ptr<DataFolderLock> Acquire(const std::string& folder, State& state,
                                                   std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    static constexpr const char* kFileName = "beadline.lock";

  private:
    DataFolderLock() = default;
    int fd_ = -1;
    std::string key_;
};

// What makes a SQLite file one of our stores.
struct StoreSchema {
    std::string what;                 // "preference store": how messages name the store
    int32_t applicationId = 0;        // stamped into every file we create or adopt
    std::vector<std::string> tables;  // our tables: a file holding any other is not ours
    std::string create;               // statements creating our tables (IF NOT EXISTS)
};

enum class StoreMode {
    Writable,  // values are loaded and every change is kept
    ReadOnly,  // values are loaded; changes live for this session only
    Memory,    // nothing was loaded; changes live for this session only
};

// What OpenStoreFile made of the file.
struct StoreFileOpen {
    sqlite3* db = nullptr;  // the open file, owned by the caller; null in Memory mode
    StoreMode mode = StoreMode::Memory;
    std::string movedAside;  // where a damaged or foreign file (with its journals) went
    std::shared_ptr<DataFolderLock> lock;
};

// Reads the store's rows from an opened file; returns SQLITE_OK or the SQLite code of the
// failure with a reason. SQLITE_ERROR (a missing column) means the file is not ours.
using StoreLoader = std::function<int(sqlite3* db, std::string& error)>;

// Opens the store file at `path`, creating the folder and the file when missing, and says
// once, as a warning, whatever the session will lack. A file is only moved aside (to
// `<path>.corrupt-<UTC stamp>` or `.foreign-...`, with its "-wal" and "-shm") when SQLite
// calls it damaged, when it fails PRAGMA quick_check, or when it is a database that is not
// ours; a busy, full or failing disk leaves it untouched and the session runs in memory. A
// file that cannot be written is opened read-only.
StoreFileOpen OpenStoreFile(const std::string& path, const StoreSchema& schema,
                            const StoreLoader& load);

// True for the SQLite results that say nothing about the file itself (busy, locked, full,
// I/O): the write may succeed later and the file must be kept.
bool IsTransientStoreError(int rc);

}  // namespace engine
