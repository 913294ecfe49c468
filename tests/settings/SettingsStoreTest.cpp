#include "game/Prefs.h"
#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gloam {
namespace {

namespace fs = std::filesystem;
using Type = SettingsStore::Type;
using Value = SettingsStore::Value;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void set(SettingsStore& store, const std::string& key, const Value& value) {
    switch (value.index()) {
        case 0: store.setInt(key, std::get<int>(value)); break;
        case 1: store.setFloat(key, std::get<float>(value)); break;
        case 2: store.setString(key, std::get<std::string>(value)); break;
    }
}

// Reads `key` back with the getter matching the type of `like`.
Value get(const SettingsStore& store, const std::string& key, const Value& like) {
    switch (like.index()) {
        case 0: return store.getInt(key, -12345);
        case 1: return store.getFloat(key, -12345.0f);
        default: return store.getString(key, "<default>");
    }
}

void expectSameValue(const Value& want, const Value& got) {
    ASSERT_EQ(want.index(), got.index());
    if (want.index() == 1 && std::isnan(std::get<float>(want)))
        EXPECT_TRUE(std::isnan(std::get<float>(got)));
    else
        EXPECT_EQ(want, got);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("gloam-settings-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        log::clearRecent();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string dbPath() const { return (m_dir / "settings.db").string(); }

    // Files in the folder whose names start with the moved-aside prefix, by name.
    std::map<std::string, std::string> movedAside() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("settings.db.damaged-", 0) == 0) files[name] = readBytes(e.path());
        }
        return files;
    }

    fs::path m_dir;
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypesAndSurviveReopening) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<std::string, Value>> cases = {
        {"XP", 0},
        {"IntMax", std::numeric_limits<int>::max()},
        {"IntMin", std::numeric_limits<int>::min()},
        {"Volume", 0.1f},
        {"FloatTiny", std::numeric_limits<float>::denorm_min()},
        {"FloatInf", -std::numeric_limits<float>::infinity()},
        {"FloatNaN", nan},
        {"GameLevel", std::string("Floor1")},
        {"EmptyString", std::string()},
        {"Unicode", std::string("Ñandú \xe2\x98\xa0")},
        {"EmbeddedNul", std::string("a\0b", 3)},
        // Keys come from outside; quotes and SQL must be stored as plain text.
        {"it's \"x\"); DROP TABLE entries; --", std::string("'; DELETE FROM entries; --")},
        {"", 7},
    };
    {
        auto store = SettingsStore::open(dbPath());
        ASSERT_FALSE(store->inMemory());
        for (const auto& [key, value] : cases) set(*store, key, value);
        // A later write with another type replaces both the value and its type.
        store->setString("XP", "was an int");
        store->setInt("XP", 42);
    }
    auto store = SettingsStore::open(dbPath());
    ASSERT_FALSE(store->inMemory());
    EXPECT_TRUE(movedAside().empty()) << "a sound file must be used as it is";

    std::map<std::string, SettingsStore::Entry> listed;
    for (auto& e : store->entries()) listed.emplace(e.key, e);
    EXPECT_EQ(listed.size(), cases.size());
    for (auto [key, value] : cases) {
        if (key == "XP") value = 42;
        SCOPED_TRACE("key \"" + key + "\"");
        EXPECT_TRUE(store->hasKey(key));
        expectSameValue(value, get(*store, key, value));
        ASSERT_EQ(listed.count(key), 1u);
        EXPECT_EQ(static_cast<size_t>(listed.at(key).type), value.index());
        expectSameValue(value, listed.at(key).value);
    }
    EXPECT_TRUE(log::recent().empty()) << log::recent().front();
}

TEST_F(SettingsStoreTest, MissingKeysYieldTheTypesZeroOrTheCallersDefault) {
    auto store = SettingsStore::openInMemory();
    EXPECT_FALSE(store->hasKey("XP"));
    EXPECT_EQ(store->getInt("XP"), 0);
    EXPECT_EQ(store->getFloat("Volume"), 0.0f);
    EXPECT_EQ(store->getString("GameLevel"), "");
    EXPECT_EQ(store->getInt("XP", 5), 5);
    EXPECT_EQ(store->getFloat("Volume", 1.0f), 1.0f);
    EXPECT_EQ(store->getString("GameLevel", "Menu"), "Menu");
    EXPECT_FALSE(store->hasKey("XP")) << "reading must not create the key";
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(log::recent().empty()) << "a missing key is normal, not worth a warning";
}

TEST_F(SettingsStoreTest, ReadingWithAnotherTypeYieldsTheDefaultWithOneWarning) {
    const Value written[] = {4, 0.5f, std::string("Floor1")};
    const Value defaults[] = {99, 9.5f, std::string("fallback")};
    auto store = SettingsStore::openInMemory();
    for (const Value& value : written) {
        set(*store, "Key", value);
        for (const Value& def : defaults) {
            if (def.index() == value.index()) continue;
            SCOPED_TRACE("written type " + std::to_string(value.index()) + ", read type " +
                         std::to_string(def.index()));
            log::clearRecent();
            switch (def.index()) {
                case 0: EXPECT_EQ(store->getInt("Key", 99), 99); break;
                case 1: EXPECT_EQ(store->getFloat("Key", 9.5f), 9.5f); break;
                case 2: EXPECT_EQ(store->getString("Key", "fallback"), "fallback"); break;
            }
            const auto lines = log::recent();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("\"Key\""), std::string::npos) << lines[0];
            // The stored value is untouched by the failed read.
            expectSameValue(value, get(*store, "Key", value));
        }
    }
}

TEST_F(SettingsStoreTest, DeleteOneAndDeleteAllAreKeptAcrossReopening) {
    {
        auto store = SettingsStore::open(dbPath());
        store->setInt("XP", 300);
        store->setInt("Level1Power", 3);
        store->setFloat("Volume", 0.5f);
        store->setString("GameLevel", "Floor1");
        store->setString("runtime.internal", "kept by the run time");
        store->deleteKey("Level1Power");
        store->deleteKey("NeverWritten");
    }
    {
        auto store = SettingsStore::open(dbPath());
        EXPECT_FALSE(store->hasKey("Level1Power"));
        EXPECT_EQ(store->getInt("Level1Power"), 0);
        EXPECT_EQ(store->getInt("XP"), 300);
        EXPECT_EQ(store->entries().size(), 4u);
        store->deleteAll();
        EXPECT_TRUE(store->entries().empty());
    }
    auto store = SettingsStore::open(dbPath());
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(store->hasKey("runtime.internal"));
    store->setInt("XP", 1);
    EXPECT_EQ(store->getInt("XP"), 1) << "the store keeps working after deleting everything";
    EXPECT_TRUE(log::recent().empty());
}

TEST_F(SettingsStoreTest, ChangesMadeJustBeforeTheProcessIsKilledAreThereOnReopen) {
    {
        auto store = SettingsStore::open(dbPath());
        store->setInt("XP", 10);
        store->setInt("Wood", 1);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SettingsStore::open(dbPath());
        if (store->inMemory()) _exit(2);
        store->setInt("XP", 250);
        store->deleteKey("Wood");
        store->setString("GameLevel", "Floor2");
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    // The killed process could not close the store, so its changes are still only in the log file.
    ASSERT_TRUE(fs::exists(dbPath() + "-wal"));

    auto store = SettingsStore::open(dbPath());
    ASSERT_FALSE(store->inMemory());
    EXPECT_EQ(store->getInt("XP"), 250);
    EXPECT_FALSE(store->hasKey("Wood"));
    EXPECT_EQ(store->getString("GameLevel"), "Floor2");
}

// A batch is one transaction: a process killed as it commits leaves none of its writes, and
// one that commits leaves all of them, each with its type.
TEST_F(SettingsStoreTest, ABatchIsKeptWholeOrNotAtAll) {
    {
        auto store = SettingsStore::open(dbPath());
        store->setInt("ReturnFromGame", 0);
        store->setInt("PLUS_XP", 777);
    }
    auto batch = [](SettingsStore& store) {
        store.setBatch({{"ReturnFromGame", 1}, {"PLUS_XP", 300}, {"Volume", 0.5f}, {"GameLevel", std::string("Menu")}});
    };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Every connection of this process dies as it commits, after the batch's rows are written.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3* db, char**, const sqlite3_api_routines*) {
            sqlite3_commit_hook(db, [](void*) -> int { raise(SIGKILL); return 0; }, nullptr);
            return SQLITE_OK;
        }));
        auto store = SettingsStore::open(dbPath());
        if (store->inMemory()) _exit(2);
        batch(*store);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    {
        auto store = SettingsStore::open(dbPath());
        EXPECT_EQ(store->getInt("ReturnFromGame"), 0);
        EXPECT_EQ(store->getInt("PLUS_XP"), 777);
        EXPECT_FALSE(store->hasKey("Volume"));
        EXPECT_FALSE(store->hasKey("GameLevel"));
        batch(*store);
    }
    auto store = SettingsStore::open(dbPath());
    EXPECT_EQ(store->getInt("ReturnFromGame"), 1);
    EXPECT_EQ(store->getInt("PLUS_XP"), 300);
    EXPECT_EQ(store->getFloat("Volume"), 0.5f);
    EXPECT_EQ(store->getString("GameLevel"), "Menu");
    EXPECT_TRUE(log::recent().empty()) << log::recent().front();
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideWithItsCompanionsAndAFreshStoreWorks) {
    const std::string db = dbPath();
    auto removeStore = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    };
    auto garbage = [](size_t size, unsigned seed) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        return bytes;
    };
    auto rawSql = [&](const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    };
    const std::vector<std::pair<std::string, std::function<void(unsigned)>>> damages = {
        {"garbage bytes with -wal and -shm",
         [&](unsigned round) {
             removeStore();
             writeBytes(db, garbage(8192, round));
             writeBytes(db + "-wal", garbage(4096, round + 100));
             writeBytes(db + "-shm", garbage(32768, round + 200));
         }},
        {"a page overwritten, with a log not yet checkpointed",
         [&](unsigned round) {
             removeStore();
             {
                 auto store = SettingsStore::open(db);
                 for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'v'));
             }
             // One more change that stays in the -wal file, as after a killed process.
             sqlite3* raw = nullptr;
             ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
             sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             ASSERT_EQ(sqlite3_exec(raw, "UPDATE entries SET value = 'w' WHERE key = 'key150'", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             sqlite3_close(raw);
             ASSERT_TRUE(fs::exists(db + "-wal"));
             // Overwrite the table's root page (page 2), which that change did not touch.
             std::string bytes = readBytes(db);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(4096, 4096, garbage(4096, round));
             writeBytes(db, bytes);
         }},
        {"another program's database",
         [&](unsigned) {
             removeStore();
             rawSql("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
         }},
        {"another version of the schema",
         [&](unsigned) {
             removeStore();
             SettingsStore::open(db)->setInt("XP", 5);
             rawSql("PRAGMA user_version = 99;");
         }},
    };

    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Twice in a row (within the same second): the second move must not overwrite the first.
        for (unsigned round = 1; round <= 2; ++round) {
            damage(round);
            std::map<std::string, std::string> before;  // suffix -> bytes
            for (const char* suffix : {"", "-wal", "-shm"})
                if (fs::exists(db + suffix)) before[suffix] = readBytes(db + suffix);
            const auto movedBefore = movedAside();
            log::clearRecent();

            {
                auto store = SettingsStore::open(db);
                ASSERT_FALSE(store->inMemory());
                EXPECT_TRUE(store->entries().empty());
                store->setInt("XP", 7);
            }
            EXPECT_EQ(SettingsStore::open(db)->getInt("XP"), 7) << "the fresh store is a working file";

            // Exactly the files that were there moved, byte for byte, under one new name.
            auto moved = movedAside();
            for (const auto& [old, bytes] : movedBefore) {
                ASSERT_EQ(moved.count(old), 1u) << old;
                EXPECT_EQ(moved.at(old), bytes) << old << " was overwritten";
                moved.erase(old);
            }
            ASSERT_FALSE(moved.empty());
            std::string base;
            for (const auto& [file, bytes] : moved)
                if (base.empty() || file.size() < base.size()) base = file;
            // Reading a WAL database makes SQLite create its -wal and -shm files, so these two may
            // join the set; nothing else may.
            for (const auto& [file, bytes] : moved)
                EXPECT_TRUE(file == base || file == base + "-wal" || file == base + "-shm") << file;
            for (const auto& [suffix, bytes] : before) {
                ASSERT_EQ(moved.count(base + suffix), 1u) << base << suffix;
                // The -shm file is only an index that SQLite rewrites when it reads a log, so only
                // its presence is checked; the database and its log must be exactly as they were.
                if (std::string(suffix) != "-shm") {
                    EXPECT_EQ(moved.at(base + suffix), bytes) << base << suffix;
                }
            }
            bool logged = false;
            for (const auto& line : log::recent()) logged = logged || line.find(base) != std::string::npos;
            EXPECT_TRUE(logged) << "the log says where the damaged file went";
        }
    }
}

TEST_F(SettingsStoreTest, UnusableLocationFallsBackToAnInMemoryStore) {
    // A regular file where the folder should be: neither the folder nor the file can be created.
    writeBytes(m_dir / "blocker", "not a folder");
    const std::string path = (m_dir / "blocker" / "settings.db").string();

    auto store = SettingsStore::open(path);
    EXPECT_TRUE(store->inMemory());
    EXPECT_FALSE(log::recent().empty());
    store->setInt("XP", 3);
    store->setString("GameLevel", "Floor1");
    EXPECT_EQ(store->getInt("XP"), 3);
    EXPECT_EQ(store->getString("GameLevel"), "Floor1");
    EXPECT_EQ(readBytes(m_dir / "blocker"), "not a folder") << "the blocking file is left alone";
}

TEST(PrefsKeys, LockKeysAreBuiltByPlainConcatenation) {
    const std::pair<std::string_view, std::string> levels[] = {
        {"Floor1", "Floor1LockState"},
        {"Power Level", "Power LevelLockState"},
        {"", "LockState"},
    };
    for (const auto& [scene, key] : levels) EXPECT_EQ(levelLockKey(scene), key);

    const std::pair<int, std::string> enemies[] = {
        {3, "Enemy3LockState"},
        {0, "Enemy0LockState"},
        {10, "Enemy10LockState"},
        {-2, "Enemy-2LockState"},
    };
    for (const auto& [id, key] : enemies) EXPECT_EQ(enemyLockKey(id), key);
}

}  // namespace
}  // namespace gloam
