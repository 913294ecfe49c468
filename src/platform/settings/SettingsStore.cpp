#include "platform/settings/SettingsStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

namespace gloam {
namespace {

namespace fs = std::filesystem;

// Marks a file as ours in the database header, so some other program's database is recognised
// as a wrong schema rather than silently used. ("glms" in ASCII.)
constexpr int kApplicationId = 0x676c6d73;
constexpr int kSchemaVersion = 1;
// How long a call waits for another connection's lock (another game instance) before failing.
constexpr int kBusyTimeoutMs = 2000;

// The value column has no declared type, so SQLite keeps every value exactly as bound (an int as
// INTEGER, a float as REAL, a string as TEXT) and the type column says which one the game wrote.
constexpr const char* kCreateSchema =
    "CREATE TABLE entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 2),"
    " value"
    ") WITHOUT ROWID";

enum class Outcome { Ok, Damaged, Unusable };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

// Codes that mean the file's content is bad, as opposed to the file being unreachable or locked.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Attempt failure(sqlite3* db, int rc, std::string_view what) {
    return {isDamage(rc) ? Outcome::Damaged : Outcome::Unusable,
            fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

// Runs one fixed statement (no values are ever put into the text) and hands each result row to
// `onRow`. Returns SQLITE_OK or the failing code.
int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (onRow) onRow(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int runInt(sqlite3* db, const char* sql, int& out) {
    return run(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int(s, 0); });
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A default string_view has a null data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// Creates the schema in an empty file, or checks that a non-empty file holds exactly our schema.
Attempt checkSchema(sqlite3* db) {
    int appId = 0, version = 0, objects = 0;
    int rc = runInt(db, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = runInt(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = runInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) return failure(db, rc, "reading the schema");

    if (appId == 0 && version == 0 && objects == 0) {
        // A new (or zero-length) file: create the table and stamp the header in one transaction.
        rc = run(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = run(db, kCreateSchema);
        if (rc == SQLITE_OK) rc = run(db, fmt::format("PRAGMA application_id = {}", kApplicationId).c_str());
        if (rc == SQLITE_OK) rc = run(db, fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
        if (rc == SQLITE_OK) rc = run(db, "COMMIT");
        if (rc != SQLITE_OK) {
            Attempt a = failure(db, rc, "creating the schema");
            run(db, "ROLLBACK");
            return a;
        }
        return {};
    }

    if (appId != kApplicationId)
        return {Outcome::Damaged, fmt::format("not a settings file (application id {:#x})", appId)};
    if (version != kSchemaVersion)
        return {Outcome::Damaged, fmt::format("schema version {}, expected {}", version, kSchemaVersion)};
    std::string columns;
    rc = run(db, "SELECT name FROM pragma_table_info('entries') ORDER BY cid", [&](sqlite3_stmt* s) {
        if (!columns.empty()) columns += ',';
        columns += columnText(s, 0);
    });
    if (rc != SQLITE_OK) return failure(db, rc, "reading the schema");
    if (columns != "key,type,value")
        return {Outcome::Damaged, fmt::format("unexpected entries columns \"{}\"", columns)};
    return {};
}

// Sets up an open connection and decides whether its file can be used. Only reads happen until
// the file is known to be ours (or empty), so a file that is moved aside is left as it was found.
Attempt prepareFile(sqlite3* db, bool inMemory) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (inMemory) return checkSchema(db);
    if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::Unusable, "the file is read-only"};

    // FULL syncs the journal on every commit, so a set is on disk when it returns. (A setting of
    // this connection; it writes nothing to the file.)
    int rc = run(db, "PRAGMA synchronous = FULL");
    if (rc != SQLITE_OK) return failure(db, rc, "setting synchronous mode");

    // The first statement that reads the file: this is also where "not a database" shows up.
    std::vector<std::string> problems;
    rc = run(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) { problems.push_back(columnText(s, 0)); });
    if (rc != SQLITE_OK) return failure(db, rc, "quick check");
    if (problems.size() != 1 || problems[0] != "ok")
        return {Outcome::Damaged, "quick check: " + (problems.empty() ? std::string("no result") : problems[0])};

    Attempt schema = checkSchema(db);
    if (schema.outcome != Outcome::Ok) return schema;

    // Write-ahead logging: a commit appends to the -wal file and syncs only that, and a process
    // killed half-way leaves the database file itself untouched.
    std::string mode;
    rc = run(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
    if (rc != SQLITE_OK) return failure(db, rc, "setting the journal mode");
    // Another journal mode is still durable with synchronous=FULL, just slower.
    if (mode != "wal") log::warn("settings", "journal mode is \"{}\" instead of wal", mode);
    return {};
}

// A non-empty file that does not start with SQLite's header is damaged. This is checked before
// SQLite opens it: finding a -wal file, SQLite would take the file for a WAL database, and closing
// that connection would delete the -wal and -shm files that are to be moved aside with it.
bool hasForeignHeader(const std::string& path) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    const auto n = static_cast<size_t>(in.gcount());
    // Shorter than the header but matching so far: SQLite itself decides.
    return n > 0 && std::memcmp(head, kMagic, n) != 0;
}

bool present(const std::string& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// Renames the damaged file and its companions to "<path>.damaged-<UTC time>[-N]" plus the same
// suffix, choosing a name none of them already has so no earlier copy is overwritten. The -wal
// file must go too: left behind, its pages would be replayed into the fresh file. The -journal
// suffix covers a file last written without WAL. Returns the new name, or nothing on failure.
std::optional<std::string> moveAside(const std::string& path) {
    static constexpr const char* kSuffixes[] = {"", "-wal", "-shm", "-journal"};
    const std::string base = path + ".damaged-" + utcStamp();
    std::string target = base;
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const char* suffix : kSuffixes) taken = taken || present(target + suffix);
        if (!taken) break;
        target = base + "-" + std::to_string(n);
    }
    std::vector<const char*> moved;
    for (const char* suffix : kSuffixes) {
        if (!present(path + suffix)) continue;
        std::error_code ec;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            log::error("settings", "cannot move {}{} aside: {}", path, suffix, ec.message());
            // Put back what already moved, so the set is not split (the file then stays unused).
            for (const char* back : moved) fs::rename(target + back, path + back, ec);
            return std::nullopt;
        }
        moved.push_back(suffix);
    }
    return target;
}

// Resets a statement when a call is done with it: drops its bindings and ends its read
// transaction, which would otherwise keep the log from being checkpointed.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset() {
        if (!stmt) return;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

bool validType(int t) { return t >= 0 && t <= 2; }

// SQLite stores a NaN as NULL, so a NULL float is read back as NaN.
float columnFloat(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(stmt, col));
}

}  // namespace

std::string_view typeName(SettingsStore::Type type) {
    switch (type) {
        case SettingsStore::Type::Int: return "int";
        case SettingsStore::Type::Float: return "float";
        case SettingsStore::Type::String: return "string";
    }
    return "unknown";
}

SettingsStore::SettingsStore(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

SettingsStore::~SettingsStore() {
    for (sqlite3_stmt* stmt : {m_get, m_set, m_delete, m_deleteAll, m_list}) sqlite3_finalize(stmt);
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) log::error("settings", "closing the store failed: {}", sqlite3_errstr(rc));
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path) {
    if (path.empty() || path == ":memory:") return openInMemory();

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A failure here shows up as a failure to open the file just below.
    if (!parent.empty()) fs::create_directories(parent, ec);

    // Two tries at most: the file as found, then a fresh one after moving a damaged file aside.
    std::string problem;
    for (int tryNumber = 0; tryNumber < 2; ++tryNumber) {
        sqlite3* db = nullptr;
        Attempt attempt;
        if (hasForeignHeader(path)) {
            attempt = {Outcome::Damaged, "not a database file"};
        } else {
            const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            // Until the file is accepted, closing must neither checkpoint the log into it nor
            // delete the -wal and -shm files: if it is damaged, they are moved aside untouched.
            if (rc == SQLITE_OK) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            attempt = rc == SQLITE_OK ? prepareFile(db, false) : failure(db, rc, "opening");
        }
        if (attempt.outcome == Outcome::Ok) {
            // Accepted: a normal close checkpoints the log and removes the -wal and -shm files.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            std::unique_ptr<SettingsStore> store(new SettingsStore(db, path));
            if (store->prepareStatements()) return store;
            // Not the file's fault (its schema was checked), so the file stays where it is.
            problem = "its statements could not be prepared";
            break;
        }
        // Close before renaming, so no lock or mapping of the old files is left.
        sqlite3_close(db);
        if (attempt.outcome == Outcome::Damaged && tryNumber == 0) {
            const std::optional<std::string> movedTo = moveAside(path);
            if (!movedTo) {
                problem = fmt::format("damaged ({}) and could not be moved aside", attempt.reason);
                break;
            }
            log::error("settings", "{} is damaged ({}); moved it aside to {} and starting with an empty store",
                       path, attempt.reason, *movedTo);
            continue;
        }
        problem = attempt.reason;
        break;
    }
    log::error("settings", "cannot use {} ({}); settings are kept in memory for this run", path, problem);
    return openInMemory();
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt attempt = rc == SQLITE_OK ? prepareFile(db, true) : failure(db, rc, "opening");
    std::unique_ptr<SettingsStore> store(new SettingsStore(db, ""));
    // Only running out of memory gets here; the store then answers every read with the default.
    if (attempt.outcome != Outcome::Ok)
        log::error("settings", "cannot create an in-memory store ({})", attempt.reason);
    else
        store->prepareStatements();
    return store;
}

bool SettingsStore::prepareStatements() {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&m_get, "SELECT type, value FROM entries WHERE key = ?1"},
        {&m_set, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)"},
        {&m_delete, "DELETE FROM entries WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM entries"},
        {&m_list, "SELECT key, type, value FROM entries ORDER BY key"},
    };
    for (const auto& s : statements) {
        const int rc = sqlite3_prepare_v3(m_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            log::error("settings", "cannot prepare \"{}\": {}", s.sql, sqlite3_errmsg(m_db));
            return false;
        }
    }
    return true;
}

bool SettingsStore::findRow(std::string_view key, Type& type) const {
    if (!m_get) return false;
    bindText(m_get, 1, key);
    const int rc = sqlite3_step(m_get);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        log::error("settings", "cannot read \"{}\": {}", key, sqlite3_errmsg(m_db));
        return false;
    }
    const int stored = sqlite3_column_int(m_get, 0);
    if (!validType(stored)) {
        log::error("settings", "\"{}\" has an unknown type {}", key, stored);
        return false;
    }
    type = static_cast<Type>(stored);
    return true;
}

namespace {
void warnWrongType(std::string_view key, SettingsStore::Type stored, SettingsStore::Type asked) {
    log::warn("settings", "\"{}\" was written as {} but read as {}; using the default", key, typeName(stored),
              typeName(asked));
}
}  // namespace

bool SettingsStore::hasKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    StatementReset reset{m_get};
    Type type;
    return findRow(key, type);
}

int SettingsStore::getInt(std::string_view key, int def) const {
    std::lock_guard lock(m_mutex);
    StatementReset reset{m_get};
    Type type;
    if (!findRow(key, type)) return def;
    if (type != Type::Int) {
        warnWrongType(key, type, Type::Int);
        return def;
    }
    return sqlite3_column_int(m_get, 1);
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    std::lock_guard lock(m_mutex);
    StatementReset reset{m_get};
    Type type;
    if (!findRow(key, type)) return def;
    if (type != Type::Float) {
        warnWrongType(key, type, Type::Float);
        return def;
    }
    return columnFloat(m_get, 1);
}

std::string SettingsStore::getString(std::string_view key, std::string def) const {
    std::lock_guard lock(m_mutex);
    StatementReset reset{m_get};
    Type type;
    if (!findRow(key, type)) return def;
    if (type != Type::String) {
        warnWrongType(key, type, Type::String);
        return def;
    }
    return columnText(m_get, 1);
}

bool SettingsStore::writeRow(std::string_view key, const Value& value) {
    StatementReset reset{m_set};
    const auto type = static_cast<Type>(value.index());
    bindText(m_set, 1, key);
    sqlite3_bind_int(m_set, 2, static_cast<int>(type));
    switch (type) {
        case Type::Int: sqlite3_bind_int(m_set, 3, std::get<int>(value)); break;
        case Type::Float: sqlite3_bind_double(m_set, 3, static_cast<double>(std::get<float>(value))); break;
        case Type::String: bindText(m_set, 3, std::get<std::string>(value)); break;
    }
    if (sqlite3_step(m_set) == SQLITE_DONE) return true;
    log::error("settings", "cannot save \"{}\": {}", key, sqlite3_errmsg(m_db));
    return false;
}

void SettingsStore::write(std::string_view key, const Value& value) {
    std::lock_guard lock(m_mutex);
    if (!m_set) return;
    // Outside a transaction each statement commits on its own, so DONE means it is on disk.
    writeRow(key, value);
}

void SettingsStore::setInt(std::string_view key, int value) { write(key, value); }
void SettingsStore::setFloat(std::string_view key, float value) { write(key, value); }
void SettingsStore::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void SettingsStore::setBatch(std::initializer_list<Write> writes) {
    setBatch(std::span<const Write>(writes.begin(), writes.size()));
}

void SettingsStore::setBatch(std::span<const Write> writes) {
    std::lock_guard lock(m_mutex);
    if (!m_set) return;
    // IMMEDIATE takes the write lock at once, so the batch cannot fail half-way on a lock.
    int rc = run(m_db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        log::error("settings", "cannot start a batch of {} writes: {}; nothing saved", writes.size(),
                   sqlite3_errstr(rc));
        return;
    }
    bool ok = true;
    for (const Write& w : writes) {
        ok = writeRow(w.key, w.value);
        if (!ok) break;
    }
    if (ok && (rc = run(m_db, "COMMIT")) == SQLITE_OK) return;
    if (ok) log::error("settings", "cannot commit a batch of {} writes: {}", writes.size(), sqlite3_errstr(rc));
    run(m_db, "ROLLBACK");
    log::error("settings", "the batch of {} writes was undone; nothing saved", writes.size());
}

void SettingsStore::deleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    if (!m_delete) return;
    StatementReset reset{m_delete};
    bindText(m_delete, 1, key);
    if (sqlite3_step(m_delete) != SQLITE_DONE)
        log::error("settings", "cannot delete \"{}\": {}", key, sqlite3_errmsg(m_db));
}

void SettingsStore::deleteAll() {
    std::lock_guard lock(m_mutex);
    if (!m_deleteAll) return;
    StatementReset reset{m_deleteAll};
    if (sqlite3_step(m_deleteAll) != SQLITE_DONE)
        log::error("settings", "cannot delete all entries: {}", sqlite3_errmsg(m_db));
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    if (!m_list) return out;
    StatementReset reset{m_list};
    int rc;
    while ((rc = sqlite3_step(m_list)) == SQLITE_ROW) {
        const int stored = sqlite3_column_int(m_list, 1);
        if (!validType(stored)) continue;
        Entry e{columnText(m_list, 0), static_cast<Type>(stored), 0};
        switch (e.type) {
            case Type::Int: e.value = sqlite3_column_int(m_list, 2); break;
            case Type::Float: e.value = columnFloat(m_list, 2); break;
            case Type::String: e.value = columnText(m_list, 2); break;
        }
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) log::error("settings", "cannot list entries: {}", sqlite3_errmsg(m_db));
    return out;
}

}  // namespace gloam
