// Preference store: types, durability across a reopen, recovery from a corrupt file, and what
// is never taken for one: a busy, full, locked, read-only or foreign file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the preference store against real files in a scratch folder of its own for each test,
// removed before and after. Tests put a file, a lock, a size limit or file modes in place, open
// the store, and then look at three things: whether it is persistent, what it logged, and what the
// files hold. Reopening the path is how a test learns what reached the disk, so the earlier store
// has to be gone or the obstacle lifted first. The helpers further down reach the same files
// through plain streams and direct SQLite connections.
struct PrefsStoreTest : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("beadline-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder with the same process id and test name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / PrefsStore::kFileName).string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(PrefsStoreTest, ValuesSurviveReopenWithoutSave) {
    {
        // The inner scope destroys this store, so the values checked later come from the file and
        // not from its memory.
        auto s = PrefsStore::Open(path);
        ASSERT_TRUE(s->persistent());
        s->SetInt("TARVO_COINS", 1250);
        s->SetFloat("volume", 0.5f);
        // Too many digits for a double to hold exactly: a detour through a floating-point number
        // would change the last ones.
        s->SetString("when", "5249723451234567890");
        s->SetInt("gone", 1);
        s->DeleteKey("gone");
        // No Save(): every write is durable when it returns.
    }
    auto s = PrefsStore::Open(path);
    EXPECT_EQ(s->GetInt("TARVO_COINS"), 1250);
    EXPECT_FLOAT_EQ(s->GetFloat("volume"), 0.5f);
    EXPECT_EQ(s->GetString("when"), "5249723451234567890");
    EXPECT_FALSE(s->HasKey("gone"));
    // Keys are case-sensitive; another type than written gives the default.
    EXPECT_EQ(s->GetInt("tarvo_coins", -1), -1);
    EXPECT_EQ(s->GetString("TARVO_COINS", "d"), "d");
    // The stored text is all digits, yet it is not parsed into a number; the type it was written
    // with decides.
    EXPECT_EQ(s->GetInt("when", 7), 7);
}

TEST_F(PrefsStoreTest, CorruptFileIsMovedAsideWithWarningAndFreshStoreStarts) {
    {
        std::ofstream f(path, std::ios::binary);
        f << "this is not a database, just some bytes that a crash left behind......";
    }
    // The capture has to exist before Open, because the warning is logged while the store opens.
    LogCapture log;
    auto s = PrefsStore::Open(path);
    ASSERT_TRUE(s->persistent());
    ASSERT_FALSE(s->movedAside().empty());
    EXPECT_TRUE(fs::exists(s->movedAside()));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(path));
    EXPECT_TRUE(log.Contains(s->movedAside()));
    // The old bytes are kept, untouched.
    std::ifstream old(s->movedAside(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(old)), {});
    // With a start position of 0, rfind matches only at the beginning, so this is a starts-with
    // check.
    EXPECT_EQ(content.rfind("this is not a database", 0), 0u);
    s->SetInt("HIGHSCORE", 3);
    s.reset();
    EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 3);
}

}  // namespace

// --- what is set aside and what is kept ---

namespace {

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs SQL on a file with a connection of its own (another program, as far as the store sees).
sqlite3* Connect(const std::string& file) {
    // sqlite3_open creates a missing file on first write, which lets the cases below build
    // databases from nothing. The caller closes the connection.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    return db;
}

void RunSql(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    // SQLite allocates the message, so it is released here; on success it is null and the call
    // does nothing.
    sqlite3_free(msg);
}

// Lists table names in sorted order, so that lists taken before and after a move can be compared
// directly. Each name is copied into a string at once, since SQLite's text pointer does not
// outlive the next step or the finalize.
std::vector<std::string> Tables(const std::string& file) {
    std::vector<std::string> names;
    sqlite3* db = Connect(file);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1,
                       &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return names;
}

// Counts the folder's entries whose names contain the given marker, such as ".corrupt-", wherever
// it stands in the name.
int CountAside(const fs::path& dir, const std::string& kind) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(kind) != std::string::npos ? 1 : 0;
    return n;
}

// A store that holds a best score worth keeping.
void MakeStore(const std::string& file, int rows = 1) {
    auto s = PrefsStore::Open(file);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(s->persistent());
    // This row counts towards rows, so 400 means the score and 399 filler rows, about 25 KB of
    // text that cannot fit in the first 4096 bytes.
    s->SetInt("HIGHSCORE", 1044);
    for (int i = 1; i < rows; ++i)
        s->SetString("row" + std::to_string(i), std::string(64, 'x'));
}

}  // namespace

TEST_F(PrefsStoreTest, OnlyADamagedOrForeignFileIsSetAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* asideKind;
    };
    const std::vector<Case> cases = {
        {"the head of a table's page overwritten",
         [](const std::string& file) {
             MakeStore(file, 400);
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // The first 4096 bytes stay intact, SQLite's file header among them, so the file
             // still passes for a database and the damage shows only further in.
             f.seekp(4096);
             f << std::string(64, '\x5a');
         },
         ".corrupt-"},
        {"another program's database",
         [](const std::string& file) {
             sqlite3* db = Connect(file);
             RunSql(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep me');");
             sqlite3_close(db);
         },
         ".foreign-"},
        {"our table name under another program's stamp",
         [](const std::string& file) {
             sqlite3* db = Connect(file);
             // The columns are the ones the store uses, so the application id alone marks this
             // file as another program's.
             RunSql(db, "PRAGMA application_id=7; CREATE TABLE prefs(key, type, value);");
             sqlite3_close(db);
         },
         ".foreign-"},
        {"our table name with other columns",
         [](const std::string& file) {
             sqlite3* db = Connect(file);
             // No application id is set here; only the columns tell this table from the store's
             // own.
             RunSql(db, "CREATE TABLE prefs(name, score);");
             sqlite3_close(db);
         },
         ".foreign-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in an empty folder, so nothing an earlier case set aside can affect it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        // Read before the store opens the file, to compare with the moved file afterwards.
        const std::vector<std::string> tablesBefore = Tables(path);
        LogCapture log;
        auto s = PrefsStore::Open(path);
        EXPECT_TRUE(s->persistent());
        ASSERT_NE(s->movedAside().find(c.asideKind), std::string::npos) << s->movedAside();
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(s->movedAside()));
        // Nothing was written into the file that was set aside.
        if (std::string(c.asideKind) == ".foreign-") {
            EXPECT_EQ(Tables(s->movedAside()), tablesBefore);
        }
        // The fresh store at the original path has to be usable and durable, not merely open.
        s->SetInt("HIGHSCORE", 3);
        s.reset();
        EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 3);
    }
}

TEST_F(PrefsStoreTest, AStoreLockedByAnotherProgramIsKeptAndTheSessionRunsInMemory) {
    MakeStore(path);
    sqlite3* other = Connect(path);
    // The UPDATE changes no value but leaves a write transaction open, so the store meets a
    // healthy file that it cannot use.
    RunSql(other,
           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value;");
    const std::string before = ReadAll(path);
    {
        LogCapture log;
        auto s = PrefsStore::Open(path);
        EXPECT_FALSE(s->persistent());
        EXPECT_TRUE(s->movedAside().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("left as it is"));
        // This goes to memory only; the byte comparison and the final read of 1044 prove that it
        // never reached the file.
        s->SetInt("HIGHSCORE", 1);
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(CountAside(dir, ".corrupt-"), 0);
    RunSql(other, "COMMIT;");
    // In exclusive locking mode COMMIT keeps the file lock. Closing the connection releases it, so
    // this must come before the reopen.
    sqlite3_close(other);
    EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 1044);
}

TEST_F(PrefsStoreTest, ASecondInstanceOnTheSameFolderRunsWithoutAStore) {
    MakeStore(path);
    // The first instance: another process as far as flock can tell.
    int fd = ::open((dir / DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, not the process, so this descriptor conflicts
    // with one the store opens itself even though both live in this test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        LogCapture log;
        auto s = PrefsStore::Open(path);
        EXPECT_FALSE(s->persistent());
        // The stored 1044 is not visible either: the session starts empty instead of reading a
        // file that another instance owns.
        EXPECT_EQ(s->GetInt("HIGHSCORE"), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("another instance"));
        s->SetInt("HIGHSCORE", 2);
    }
    ::close(fd);
    // Closing the descriptor dropped the lock, so this open gets the folder, and the 2 set above
    // is not there.
    auto s = PrefsStore::Open(path);
    EXPECT_EQ(s->GetInt("HIGHSCORE"), 1044);
    // Stores of one process share the folder's lock.
    auto again = PrefsStore::Open((dir / "other.sqlite").string());
    // The first store is still open here, so a lock taken for each store separately would turn
    // this one away.
    EXPECT_TRUE(again->persistent());
}

TEST_F(PrefsStoreTest, ADataFolderThatIsAFileGivesOneMessageAndMovesNothing) {
    const fs::path blocker = dir / "folder";
    std::ofstream(blocker) << "a file";
    LogCapture log;
    auto s = PrefsStore::Open((blocker / PrefsStore::kFileName).string());
    EXPECT_FALSE(s->persistent());
    // Counts lines of every level, so a second message would fail the test even if it were not a
    // warning.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(log.Contains("moved"));
    EXPECT_EQ(ReadAll(blocker.string()), "a file");
}

// A file may grow no further: what a full disk does to SQLite's writes.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
        // SQLite can report, so it is set before the limit drops.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
        // without privileges. The limit holds for the whole process, so keep the scope short.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(PrefsStoreTest, AFullDiskAtStartLeavesTheStoreUntouched) {
    MakeStore(path);
    const std::string before = ReadAll(path);
    {
        // With a limit of 0 no regular file can take even one byte, not even over existing
        // content.
        FileSizeLimit full(0);
        LogCapture log;
        auto s = PrefsStore::Open(path);
        EXPECT_FALSE(s->persistent());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        s->SetInt("TARVO_GAMES_PLAYED", 1);
        // Closes the store while the limit still holds, so the comparison below covers closing as
        // well.
        s.reset();
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(CountAside(dir, ".corrupt-"), 0);
    EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 1044);
}

TEST_F(PrefsStoreTest, AWriteThatFailsIsKeptAndWrittenWithTheNextOne) {
    auto s = PrefsStore::Open(path);
    s->SetInt("HIGHSCORE", 1044);
    {
        FileSizeLimit full(1);
        LogCapture log;
        s->SetInt("TARVO_COINS", 102);
        s->SetInt("TARVO_GAMES_PLAYED", 7);
        // Both failed writes are held, one for each key.
        EXPECT_EQ(s->pendingWrites(), 2u);
        // Said once, not once a write.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    // The limit ended with the scope. This write succeeds and takes the two held ones with it, so
    // the count falls from 2 to 0.
    s->SetInt("MusicPreference", 1);
    EXPECT_EQ(s->pendingWrites(), 0u);
    s.reset();
    auto again = PrefsStore::Open(path);
    EXPECT_EQ(again->GetInt("HIGHSCORE"), 1044);
    EXPECT_EQ(again->GetInt("TARVO_COINS"), 102);
    EXPECT_EQ(again->GetInt("TARVO_GAMES_PLAYED"), 7);
    EXPECT_EQ(again->GetInt("MusicPreference"), 1);
}

TEST_F(PrefsStoreTest, AReadOnlyStoreIsReadAndSaysChangesAreNotKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
    MakeStore(path);
    // Execute permission stays so the file can still be reached; without write permission nothing
    // can be created beside it, such as SQLite's journal.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(path, fs::perms::owner_read);
    {
        LogCapture log;
        auto s = PrefsStore::Open(path);
        EXPECT_TRUE(s->readOnly());
        EXPECT_EQ(s->GetInt("HIGHSCORE"), 1044);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("will be kept"));
        s->SetInt("HIGHSCORE", 5);
        // The session sees its own change, while the reopen at the end still finds 1044.
        EXPECT_EQ(s->GetInt("HIGHSCORE"), 5);
    }
    // Write permission has to return, or TearDown could not delete the folder's contents.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 1044);
}

TEST_F(PrefsStoreTest, TamperedStoredValuesReadAsTheirDefaultsWithAWarning) {
    MakeStore(path);
    sqlite3* db = Connect(path);
    // The second column is the type: 0 is read by GetInt, 1 by GetFloat, 2 by GetString, and 9
    // matches none. 99999999999 exceeds int32 and 1e300 exceeds float; the others but the last
    // hold a value of the wrong kind.
    RunSql(db,
           "INSERT OR REPLACE INTO prefs VALUES('HIGHSCORE', 0, 99999999999);"
           "INSERT OR REPLACE INTO prefs VALUES('TARVO_COINS', 0, 'lots');"
           "INSERT OR REPLACE INTO prefs VALUES('volume', 1, 'loud');"
           "INSERT OR REPLACE INTO prefs VALUES('huge', 1, 1e300);"
           "INSERT OR REPLACE INTO prefs VALUES('when', 2, 5);"
           "INSERT OR REPLACE INTO prefs VALUES('odd', 9, 1);"
           "INSERT OR REPLACE INTO prefs VALUES('TARVO_CURRENT_Level', 0, -3);");
    sqlite3_close(db);
    LogCapture log;
    auto s = PrefsStore::Open(path);
    EXPECT_EQ(s->GetInt("HIGHSCORE", -1), -1);
    EXPECT_EQ(s->GetInt("TARVO_COINS", -1), -1);
    EXPECT_EQ(s->GetFloat("volume", 0.25f), 0.25f);
    EXPECT_EQ(s->GetFloat("huge", 0.25f), 0.25f);
    EXPECT_EQ(s->GetString("when", "d"), "d");
    // A row of unknown type counts as absent, not as present with a default.
    EXPECT_FALSE(s->HasKey("odd"));
    // Negative but within int32, so it is a valid value and comes back unchanged.
    EXPECT_EQ(s->GetInt("TARVO_CURRENT_Level"), -3);
    // Six bad rows share one warning, which names the keys.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("HIGHSCORE"));
    EXPECT_TRUE(log.Contains("TARVO_COINS"));
}
