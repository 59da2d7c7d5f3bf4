#include "engine/prefs/StoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/log/Log.h"

namespace engine {

namespace fs = std::filesystem;

// --- the data folder lock ---

namespace {

std::mutex& LockMutex() {
    static std::mutex m;
    return m;
}

// One lock per folder and process: flock conflicts between two descriptors of one process too.
std::map<std::string, std::weak_ptr<DataFolderLock>>& Locks() {
    static std::map<std::string, std::weak_ptr<DataFolderLock>> locks;
    return locks;
}

}  // namespace

std::shared_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, State& state,
                                                        std::string& error) {
    std::error_code ec;
    std::string key = fs::weakly_canonical(folder.empty() ? "." : folder, ec).string();
    if (ec) key = folder;
    std::lock_guard<std::mutex> guard(LockMutex());
    if (auto held = Locks()[key].lock()) {
        state = State::Owned;
        return held;
    }
    std::string file = (fs::path(key) / kFileName).string();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        state = State::Unavailable;
        error = std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A file system without locks (some network mounts, a browser's storage) cannot tell
        // two instances apart: there the game goes on as the folder's owner, as it did before
        // the lock existed.
        const bool unsupported =
            errno == ENOSYS || errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
        if (!unsupported) {
            state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
            error = std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
    }
    auto lock = std::shared_ptr<DataFolderLock>(new DataFolderLock());
    lock->fd_ = fd;
    lock->key_ = key;
    Locks()[key] = lock;
    state = State::Owned;
    return lock;
}

DataFolderLock::~DataFolderLock() {
    // The lock file stays: removing it would let a third instance lock a new file while a
    // second still waits on the old one.
    if (fd_ >= 0) ::close(fd_);
    std::lock_guard<std::mutex> guard(LockMutex());
    auto it = Locks().find(key_);
    if (it != Locks().end() && it->second.expired()) Locks().erase(it);
}

// --- opening ---

bool IsTransientStoreError(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

namespace {

enum class Fault {
    None,
    Damaged,    // SQLite says not a database, or corrupt, or quick_check fails
    Foreign,    // a database, but not one of ours
    NoWrite,    // the file or its folder cannot be written
    Transient,  // busy, full, I/O: nothing is known about the file
};

Fault Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return Fault::None;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Fault::Damaged;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Fault::NoWrite;
        default:
            return Fault::Transient;
    }
}

struct Attempt {
    Fault fault = Fault::None;
    std::string error;
    sqlite3* db = nullptr;
};

std::string UriPath(const std::string& path) {
    // Percent-encode what a URI would read specially; every other byte stands for itself.
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Runs one statement; returns the SQLite code and keeps the text of a failure.
int Exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(db);
        error = msg ? msg : sqlite3_errmsg(db);
    }
    sqlite3_free(msg);
    return rc;
}

// Reads rows of one column of text from a query.
int Query(sqlite3* db, const char* sql, std::vector<std::string>& rows, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        rc = sqlite3_extended_errcode(db);
        error = sqlite3_errmsg(db);
    } else {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

enum class Access { Write, ReadOnly, Immutable };

Attempt TryOpen(const std::string& path, Access access, const StoreSchema& schema,
                const StoreLoader& load) {
    Attempt a;
    auto fail = [&](int rc, const std::string& what, Fault fault) {
        a.fault = fault;
        a.error = what.empty() ? std::string(sqlite3_errstr(rc)) : what;
        if (a.db) sqlite3_close(a.db);
        a.db = nullptr;
        return a;
    };
    auto check = [&](int rc, const std::string& what) {
        return fail(rc, what, Classify(rc) == Fault::None ? Fault::Transient : Classify(rc));
    };
    int flags = SQLITE_OPEN_URI;
    std::string name = path;
    if (access == Access::Write) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        // Reading a WAL file needs its "-shm" index; a folder that cannot hold one can still
        // be read when nothing else writes the file.
        name = UriPath(path) + (access == Access::Immutable ? "?immutable=1" : "?mode=ro");
    }
    int rc = sqlite3_open_v2(name.c_str(), &a.db, flags, nullptr);
    if (rc != SQLITE_OK) return check(rc, a.db ? sqlite3_errmsg(a.db) : "");
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, 2000);
    if (access == Access::Write && sqlite3_db_readonly(a.db, "main") == 1)
        return fail(SQLITE_READONLY, "the file is read-only", Fault::NoWrite);

    // Whose file is it? Nothing is written before this is known.
    std::string error;
    std::vector<std::string> id, tables;
    if ((rc = Query(a.db, "PRAGMA application_id", id, error)) != SQLITE_OK)
        return check(rc, error);
    if ((rc = Query(a.db, "SELECT name FROM sqlite_schema WHERE type = 'table'", tables, error)) !=
        SQLITE_OK)
        return check(rc, error);
    long long appId = id.empty() ? 0 : std::atoll(id[0].c_str());
    if (appId != schema.applicationId) {
        // Stores made before the files were stamped carry no id, only our tables.
        if (appId != 0)
            return fail(SQLITE_OK, "its application id is " + std::to_string(appId),
                        Fault::Foreign);
        std::set<std::string> ours(schema.tables.begin(), schema.tables.end());
        for (const std::string& t : tables)
            if (!ours.count(t)) return fail(SQLITE_OK, "it holds a table " + t, Fault::Foreign);
    }
    std::vector<std::string> verdict;
    if ((rc = Query(a.db, "PRAGMA quick_check", verdict, error)) != SQLITE_OK)
        return check(rc, error);
    if (verdict.empty() || verdict[0] != "ok")
        return fail(SQLITE_CORRUPT,
                    "the integrity check failed" + (verdict.empty() ? "" : ": " + verdict[0]),
                    Fault::Damaged);

    if (access == Access::Write) {
        std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
        // A stamp is a write: only made when missing, so that opening a locked store that is
        // ours needs no write.
        if (appId != schema.applicationId)
            setup += "PRAGMA application_id=" + std::to_string(schema.applicationId) + ";";
        if (tables.size() < schema.tables.size()) setup += schema.create;
        if ((rc = Exec(a.db, setup, error)) != SQLITE_OK) return check(rc, error);
    }
    if ((rc = load(a.db, error)) != SQLITE_OK)
        return fail(rc, error, (rc & 0xff) == SQLITE_ERROR ? Fault::Foreign : Classify(rc));
    return a;
}

std::string AsideName(const std::string& path, const char* kind) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + "." + kind + "-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int i = 1; fs::exists(name, ec); ++i)
        name = base + "-" + std::to_string(i);
    return name;
}

}  // namespace

StoreFileOpen OpenStoreFile(const std::string& path, const StoreSchema& schema,
                            const StoreLoader& load) {
    StoreFileOpen result;
    const std::string& what = schema.what;
    auto warn = [&](const std::string& text) { Log::Warning(what + " " + path + ": " + text); };
    const std::string nothingKept = "nothing changed in this session will be kept";

    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        warn("the data folder " + folder.string() + " cannot be used (" +
             (ec ? ec.message() : std::string("it is not a folder")) + "); " + nothingKept);
        return result;
    }
    DataFolderLock::State state;
    std::string lockError;
    result.lock = DataFolderLock::Acquire(folder.string(), state, lockError);
    if (state == DataFolderLock::State::HeldElsewhere) {
        warn("another instance of the game is using the data folder " + folder.string() +
             "; this one runs without a store and " + nothingKept);
        return result;
    }
    bool existed = fs::exists(path, ec);

    Attempt a = TryOpen(path, Access::Write, schema, load);
    if (a.fault == Fault::None) {
        result.db = a.db;
        result.mode = StoreMode::Writable;
        return result;
    }
    if (a.fault == Fault::NoWrite) {
        if (!existed) {
            warn("cannot be created (" + a.error + "); " + nothingKept);
            return result;
        }
        Attempt r = TryOpen(path, Access::ReadOnly, schema, load);
        if (r.fault == Fault::NoWrite) r = TryOpen(path, Access::Immutable, schema, load);
        if (r.fault == Fault::None) {
            result.db = r.db;
            result.mode = StoreMode::ReadOnly;
            warn("cannot be written (" + a.error + "); its values are loaded, but " + nothingKept);
            return result;
        }
        warn("cannot be written (" + a.error + ") nor read (" + r.error +
             "); it is left as it is and " + nothingKept);
        return result;
    }
    if (a.fault == Fault::Transient) {
        warn((existed ? "cannot be opened right now (" : "cannot be created right now (") +
             a.error + "); " + (existed ? "it is left as it is, " : "") +
             "this session runs in memory and " + nothingKept + "; the next start tries again");
        return result;
    }

    // Damaged or foreign: set aside, never overwritten; only the owner of the folder may.
    const bool foreign = a.fault == Fault::Foreign;
    const std::string why =
        (foreign ? "is not a " + what + " of this game (" : "is damaged (") + a.error + ")";
    if (!result.lock) {
        warn(why + "; the data folder cannot be locked (" + lockError +
             "), so it is left as it is and " + nothingKept);
        return result;
    }
    std::string aside = AsideName(path, foreign ? "foreign" : "corrupt");
    fs::rename(path, aside, ec);
    if (ec) {
        warn(why + " and could not be moved aside (" + ec.message() +
             "); it is left as it is and " + nothingKept);
        return result;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    result.movedAside = aside;
    Attempt fresh = TryOpen(path, Access::Write, schema, load);
    if (fresh.fault != Fault::None) {
        warn(why + "; moved it to " + aside + ", but a fresh store could not be created (" +
             fresh.error + "); " + nothingKept);
        return result;
    }
    warn(why + "; moved it to " + aside + " and started a fresh store");
    result.db = fresh.db;
    result.mode = StoreMode::Writable;
    return result;
}

}  // namespace engine
