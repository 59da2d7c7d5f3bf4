// Preference store: types, durability across a reopen, recovery from a corrupt file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsStoreTest : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("beadline-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
        auto s = PrefsStore::Open(path);
        ASSERT_TRUE(s->persistent());
        s->SetInt("TARVO_COINS", 1250);
        s->SetFloat("volume", 0.5f);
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
    EXPECT_EQ(s->GetInt("when", 7), 7);
}

TEST_F(PrefsStoreTest, CorruptFileIsMovedAsideWithWarningAndFreshStoreStarts) {
    {
        std::ofstream f(path, std::ios::binary);
        f << "this is not a database, just some bytes that a crash left behind......";
    }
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
    EXPECT_EQ(content.rfind("this is not a database", 0), 0u);
    s->SetInt("HIGHSCORE", 3);
    s.reset();
    EXPECT_EQ(PrefsStore::Open(path)->GetInt("HIGHSCORE"), 3);
}

}  // namespace
