#pragma once
#include <functional>
#include <string>

namespace engine {

// What happened when a store file was opened with OpenOrMoveAside.
struct StoreFileOpen {
    bool opened = false;     // a store backed by the file is open
    std::string error;       // why the first open failed (empty when it did not)
    std::string movedAside;  // where the unreadable file (and its journals) went
    std::string moveError;   // set when the unreadable file could not be moved aside
    std::string retryError;  // set when a fresh file could not be created after the move
};

// Opens the store file at `path` with `open` (which returns false with a reason). A file that
// cannot be read is never overwritten: it and its SQLite journal files ("-wal", "-shm") are
// moved to `<path>.corrupt-<UTC stamp>[-n]` and `open` is tried once more on a fresh file.
// The parent folder is created first. The caller decides what to log and what to fall back to.
StoreFileOpen OpenOrMoveAside(const std::string& path,
                              const std::function<bool(const std::string&, std::string&)>& open);

}  // namespace engine
