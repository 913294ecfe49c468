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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Lines of the log that name `text`.
int linesNaming(std::string_view text) {
    int n = 0;
    for (const auto& line : log::recent()) n += line.find(text) != std::string::npos;
    return n;
}

// Takes the rights of user nobody while it lives when the tests run as root, whom file
// permissions do not stop; as any other user the permissions already apply.
class WithoutRoot {
public:
    WithoutRoot() {
        if (geteuid() == 0) m_switched = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~WithoutRoot() {
        if (m_switched && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
    }

private:
    bool m_switched = false;
};

// Every kind of file at or beside the store that cannot be used or written: the store opens
// without blocking, keeps what it could read, holds every later write in memory for the run,
// and says so in one log line.
TEST_F(SettingsStoreTest, AStoreThatCannotBeUsedOrWrittenKeepsItsValuesInMemory) {
    const std::string db = dbPath();
    struct Case {
        const char* name;
        // Puts the obstacle in place over a store holding XP 120 and GameLevel "Floor1";
        // returns what undoes anything it keeps open.
        std::function<std::function<void()>()> obstruct;
        bool readsOldValues;
        bool withoutRoot;  // the obstacle is a permission
        const char* logged;
    };
    auto removeStore = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove_all(db + suffix);
    };
    auto nothing = [] { return std::function<void()>([] {}); };
    const std::vector<Case> cases = {
        {"a FIFO at the store",
         [&] { removeStore(); EXPECT_EQ(mkfifo(db.c_str(), 0644), 0); return nothing(); }, false, false, "a FIFO"},
        {"a folder at the store",
         [&] { removeStore(); fs::create_directory(db); return nothing(); }, false, false, "a folder"},
        {"a link to a character device at the store",
         [&] { removeStore(); fs::create_symlink("/dev/zero", db); return nothing(); }, false, false,
         "a character device"},
        {"a socket at the store",
         [&] {
             removeStore();
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", db.c_str());
             EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << db;
             return std::function<void()>([fd] { close(fd); });
         },
         false, false, "a socket"},
        {"a FIFO at -journal",
         [&] { EXPECT_EQ(mkfifo((db + "-journal").c_str(), 0644), 0); return nothing(); }, true, false, "a FIFO"},
        {"a FIFO at -wal",
         [&] { EXPECT_EQ(mkfifo((db + "-wal").c_str(), 0644), 0); return nothing(); }, true, false, "a FIFO"},
        {"a folder at -shm", [&] { fs::create_directory(db + "-shm"); return nothing(); }, true, false, "a folder"},
        {"a read-only file in a read-only folder",
         [&] {
             fs::permissions(db, fs::perms(0444));
             fs::permissions(m_dir, fs::perms(0555));
             return std::function<void()>([this] { fs::permissions(m_dir, fs::perms(0755)); });
         },
         true, true, "read-only"},
        {"read-only -wal and -shm files kept open by another program",
         [&] {
             // The folder and the database are the player's; the log and its index are another
             // program's, which holds them open.
             fs::permissions(m_dir, fs::perms(0777));
             fs::permissions(db, fs::perms(0666));
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM entries", nullptr, nullptr, nullptr), SQLITE_OK);
             EXPECT_TRUE(fs::exists(db + "-wal") && fs::exists(db + "-shm"));
             fs::permissions(db + "-wal", fs::perms(0444));
             fs::permissions(db + "-shm", fs::perms(0444));
             return std::function<void()>([other] { sqlite3_close(other); });
         },
         true, true, "cannot"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        {
            auto store = SettingsStore::open(db);
            store->setInt("XP", 120);
            store->setString("GameLevel", "Floor1");
        }
        const std::function<void()> undo = c.obstruct();
        const auto typeBefore = fs::symlink_status(db).type();
        log::clearRecent();
        {
            // A store that blocks would hang here for good; the alarm ends the test instead.
            alarm(30);
            std::optional<WithoutRoot> user;
            if (c.withoutRoot) user.emplace();
            auto store = SettingsStore::open(db);
            alarm(0);
            if (c.readsOldValues) {
                EXPECT_EQ(store->getInt("XP"), 120);
                EXPECT_EQ(store->getString("GameLevel"), "Floor1");
            } else {
                EXPECT_TRUE(store->entries().empty());
            }
            // The hand-over to a level: every write is there to read for the rest of the run.
            store->setBatch({{"EnemyMode", 2}, {"GameLevel", std::string("Floor1")}, {"GameDifficulty", 1}});
            store->setInt("XP", 450);
            store->setFloat("Volume", 0.25f);
            store->deleteKey("EnemyMode");
            EXPECT_EQ(store->getString("GameLevel"), "Floor1");
            EXPECT_EQ(store->getInt("GameDifficulty"), 1);
            EXPECT_EQ(store->getInt("XP"), 450);
            EXPECT_EQ(store->getFloat("Volume"), 0.25f);
            EXPECT_FALSE(store->hasKey("EnemyMode"));
            EXPECT_TRUE(store->inMemory() || store->writesFailing());
        }
        EXPECT_EQ(linesNaming(db), 1) << "said once, naming the store";
        EXPECT_EQ(linesNaming(c.logged), 1) << (log::recent().empty() ? "" : log::recent().front());
        EXPECT_EQ(fs::symlink_status(db).type(), typeBefore) << "what is at the store's place is left alone";
        EXPECT_TRUE(movedAside().empty());
        undo();
        fs::permissions(m_dir, fs::perms(0755));
    }
}

// The store's own connection, caught as SQLite opens it, so a test can play the disk under it.
sqlite3* g_storeConnection = nullptr;
int g_statements = 0;

int catchConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    g_storeConnection = db;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT, [](unsigned, void*, void*, void*) { return ++g_statements, 0; }, nullptr);
    return SQLITE_OK;
}

class CaughtConnection : public SettingsStoreTest {
protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(catchConnection));
    }
    void TearDown() override {
        sqlite3_reset_auto_extension();
        g_storeConnection = nullptr;
        SettingsStoreTest::TearDown();
    }
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(g_storeConnection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(g_storeConnection);
    }
};

TEST_F(CaughtConnection, ReadsNeverReachTheFileAndEachWriteIsOneStatement) {
    {
        auto store = SettingsStore::open(dbPath());
        store->setInt("Level1Power", 3);
        store->setString("GameLevel", "Floor1");
    }
    auto store = SettingsStore::open(dbPath());
    ASSERT_NE(g_storeConnection, nullptr);
    g_statements = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(store->getInt("Level1Power"), 3);
        EXPECT_EQ(store->getString("GameLevel"), "Floor1");
        EXPECT_FALSE(store->hasKey("Wood"));
    }
    EXPECT_EQ(store->entries().size(), 2u);
    EXPECT_EQ(g_statements, 0);

    // A change made to the file behind the store's back is not seen: the store reads its memory.
    exec("UPDATE entries SET value = 9 WHERE key = 'Level1Power'");
    EXPECT_EQ(store->getInt("Level1Power"), 3);

    g_statements = 0;
    store->setInt("Wood", 1);
    EXPECT_EQ(g_statements, 1) << "a set commits on its own";
    store->setBatch({{"ReturnFromGame", 1}, {"PLUS_XP", 300}});
    EXPECT_EQ(g_statements, 1 + 4) << "begin, two rows, commit";
}

// A disk that fills during play: every write from then on is kept in memory with one log line,
// and the first write after the disk frees up saves all of them.
TEST_F(CaughtConnection, WritesMadeWhileTheDiskIsFullLandOnceItFreesUp) {
    auto store = SettingsStore::open(dbPath());
    ASSERT_NE(g_storeConnection, nullptr);
    store->setInt("XP", 100);
    int pages = 0;
    sqlite3_exec(
        g_storeConnection, "PRAGMA page_count",
        [](void* out, int, char** values, char**) { return *static_cast<int*>(out) = std::atoi(values[0]), 0; },
        &pages, nullptr);
    ASSERT_GT(pages, 0);
    // No page can be added: a value that needs a new page fails as on a full disk.
    exec("PRAGMA max_page_count = " + std::to_string(pages));
    log::clearRecent();

    const std::string big(20000, 'x');
    store->setString("Big", big);
    EXPECT_TRUE(store->writesFailing());
    store->setBatch({{"ReturnFromGame", 1}, {"PLUS_XP", 300}, {"GameLevel", std::string("MainMenu")}});
    store->setInt("XP", 400);
    store->deleteKey("XP");
    store->setInt("XP", 500);
    EXPECT_EQ(store->getString("Big"), big);
    EXPECT_EQ(store->getInt("PLUS_XP"), 300);
    EXPECT_EQ(store->getInt("XP"), 500);
    EXPECT_EQ(linesNaming(dbPath()), 1) << "said once: " << log::recent().front();
    EXPECT_EQ(linesNaming("database or disk is full"), 1);

    exec("PRAGMA max_page_count = 1000000");
    store->setInt("Wood", 1);
    EXPECT_FALSE(store->writesFailing());
    EXPECT_EQ(linesNaming(dbPath()), 2) << "and once more when it is written again";
    store.reset();

    auto reopened = SettingsStore::open(dbPath());
    EXPECT_EQ(reopened->getString("Big"), big);
    EXPECT_EQ(reopened->getInt("ReturnFromGame"), 1);
    EXPECT_EQ(reopened->getInt("PLUS_XP"), 300);
    EXPECT_EQ(reopened->getString("GameLevel"), "MainMenu");
    EXPECT_EQ(reopened->getInt("XP"), 500);
    EXPECT_EQ(reopened->getInt("Wood"), 1);
    EXPECT_EQ(reopened->entries().size(), 6u);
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
