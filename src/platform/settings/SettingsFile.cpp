#include "platform/settings/SettingsFile.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gloam {
namespace {

namespace fs = std::filesystem;
using Type = SettingsStore::Type;
using Value = SettingsStore::Value;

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

// The files SQLite keeps beside the database: the write-ahead log, its index, and the rollback
// journal of a file last written without WAL.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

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

// SQLite stores a NaN as NULL, so a NULL float is read back as NaN.
float columnFloat(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(stmt, col));
}

// Reads every entry of an open file whose schema has been checked.
int readEntries(sqlite3* db, SettingsValues& out) {
    return run(db, "SELECT key, type, value FROM entries", [&](sqlite3_stmt* s) {
        std::string key = columnText(s, 0);
        switch (sqlite3_column_int(s, 1)) {
            case 0: out[std::move(key)] = sqlite3_column_int(s, 2); break;
            case 1: out[std::move(key)] = columnFloat(s, 2); break;
            case 2: out[std::move(key)] = columnText(s, 2); break;
            // The table's CHECK keeps other types out; a file edited by hand may still hold one.
            default: log::error("settings", "\"{}\" has an unknown type {}; ignored", key, sqlite3_column_int(s, 1));
        }
    });
}

// Checks that a non-empty file holds exactly our schema; `empty` says whether it holds nothing.
Attempt checkSchema(sqlite3* db, bool& empty) {
    int appId = 0, version = 0, objects = 0;
    int rc = runInt(db, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = runInt(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = runInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) return failure(db, rc, "reading the schema");
    empty = appId == 0 && version == 0 && objects == 0;
    if (empty) return {};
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

// A new (or zero-length) file: creates the table and stamps the header in one transaction.
Attempt createSchema(sqlite3* db) {
    int rc = run(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = run(db, kCreateSchema);
    if (rc == SQLITE_OK) rc = run(db, fmt::format("PRAGMA application_id = {}", kApplicationId).c_str());
    if (rc == SQLITE_OK) rc = run(db, fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
    if (rc == SQLITE_OK) rc = run(db, "COMMIT");
    if (rc == SQLITE_OK) return {};
    Attempt a = failure(db, rc, "creating the schema");
    run(db, "ROLLBACK");
    return a;
}

// Sets up an open, writable connection, decides whether its file can be used and reads its
// entries. Only reads happen until the file is known to be ours (or empty), so a file that is
// moved aside is left as it was found.
Attempt prepareFile(sqlite3* db, SettingsValues& values) {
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

    bool empty = false;
    Attempt schema = checkSchema(db, empty);
    if (schema.outcome == Outcome::Ok && empty) schema = createSchema(db);
    if (schema.outcome != Outcome::Ok) return schema;

    // Write-ahead logging: a commit appends to the -wal file and syncs only that, and a process
    // killed half-way leaves the database file itself untouched.
    std::string mode;
    rc = run(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
    if (rc != SQLITE_OK) return failure(db, rc, "setting the journal mode");
    // Another journal mode is still durable with synchronous=FULL, just slower.
    if (mode != "wal") log::warn("settings", "journal mode is \"{}\" instead of wal", mode);

    rc = readEntries(db, values);
    if (rc != SQLITE_OK) return failure(db, rc, "reading the entries");
    return {};
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "a special file";
}

// What is at a path, found without blocking: a FIFO, device or folder is only looked at, never
// opened, and a regular file is opened with O_NONBLOCK and checked again once open.
struct Found {
    bool present = false;
    const char* special = nullptr;  // what it is when it is not a regular file
    std::string head;               // the first bytes of a regular file
};

Found look(const std::string& path, bool readHead) {
    Found found;
    struct stat st {};
    // Nothing there, a broken link or an unreachable folder: SQLite meets the same problem and
    // says so.
    if (::stat(path.c_str(), &st) != 0) return found;
    found.present = true;
    if (!S_ISREG(st.st_mode)) {
        found.special = kindOf(st.st_mode);
        return found;
    }
    if (!readHead) return found;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return found;
    // Swapped for something else since the stat: refuse it as well.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        found.special = kindOf(st.st_mode);
    } else {
        char head[16];
        const ssize_t n = ::read(fd, head, sizeof head);
        if (n > 0) found.head.assign(head, static_cast<size_t>(n));
    }
    ::close(fd);
    return found;
}

// A non-empty file that does not start with SQLite's header is damaged. This is checked before
// SQLite opens it: finding a -wal file, SQLite would take the file for a WAL database, and closing
// that connection would delete the -wal and -shm files that are to be moved aside with it.
bool hasForeignHeader(const std::string& head) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    // Shorter than the header but matching so far: SQLite itself decides.
    return !head.empty() && std::memcmp(head.data(), kMagic, std::min(head.size(), sizeof kMagic)) != 0;
}

// A file path as an SQLite URI ("file:" and the path with every byte that is not plainly safe
// written as %XX), so a name holding '?', '#' or '%' keeps its meaning.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("/-._~", c)) uri += c;
        else uri += fmt::format("%{:02X}", u);
    }
    return uri + "?" + query;
}

// Reads what a file holds without writing anything, not even a lock or a log index. With
// `immutable`, SQLite opens only the database file itself (not its -wal, -shm or -journal
// companions), so a special file beside it is never touched; changes still waiting in the -wal
// file are then not seen.
SettingsValues readWithoutWriting(const std::string& path, bool immutable) {
    const std::vector<const char*> queries =
        immutable ? std::vector<const char*>{"immutable=1"} : std::vector<const char*>{"mode=ro", "immutable=1"};
    for (const char* query : queries) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(fileUri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool empty = false;
        SettingsValues values;
        Attempt a = rc == SQLITE_OK ? checkSchema(db, empty) : failure(db, rc, "opening");
        if (a.outcome == Outcome::Ok && !empty && (rc = readEntries(db, values)) != SQLITE_OK)
            a = failure(db, rc, "reading the entries");
        sqlite3_close(db);
        if (a.outcome == Outcome::Ok) return values;
        if (query == queries.back()) log::warn("settings", "cannot read {} ({})", path, a.reason);
    }
    return {};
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
// file must go too: left behind, its pages would be replayed into the fresh file. Returns the
// new name, or nothing on failure.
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
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

constexpr const char* kKeptInMemory = "settings are kept in memory for this run";

}  // namespace

SettingsFile::SettingsFile(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

SettingsFile::~SettingsFile() {
    for (sqlite3_stmt* stmt : {m_set, m_delete, m_deleteAll}) sqlite3_finalize(stmt);
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) log::error("settings", "closing the store failed: {}", sqlite3_errstr(rc));
}

SettingsFile::Opened SettingsFile::open(const std::string& path) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A failure here shows up as a failure to open the file just below.
    if (!parent.empty()) fs::create_directories(parent, ec);

    // Two tries at most: the file as found, then a fresh one after moving a damaged file aside.
    std::string problem;
    for (int tryNumber = 0; tryNumber < 2; ++tryNumber) {
        // Opening a FIFO waits for a writer, reading a device may never end, and a folder is no
        // store: none of these is handed to SQLite, which would open them all.
        const Found main = look(path, true);
        if (main.special) {
            log::error("settings", "{} is {}, not a regular file; {}", path, main.special, kKeptInMemory);
            return {};
        }
        for (const char* suffix : kCompanions) {
            const Found companion = look(path + suffix, false);
            if (!companion.special) continue;
            log::error("settings", "{}{} is {}, not a regular file; {} is read as it stands and {}", path, suffix,
                       companion.special, path, kKeptInMemory);
            return {nullptr, main.present ? readWithoutWriting(path, true) : SettingsValues{}};
        }

        sqlite3* db = nullptr;
        Attempt attempt;
        SettingsValues values;
        if (hasForeignHeader(main.head)) {
            attempt = {Outcome::Damaged, "not a database file"};
        } else {
            const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
                sqlite3_close(db);
                log::error("settings", "{} is read-only; its values are read and {}", path, kKeptInMemory);
                return {nullptr, readWithoutWriting(path, false)};
            }
            if (rc == SQLITE_OK) {
                sqlite3_extended_result_codes(db, 1);
                sqlite3_busy_timeout(db, kBusyTimeoutMs);
                // Until the file is accepted, closing must neither checkpoint the log into it nor
                // delete the -wal and -shm files: if it is damaged, they are moved aside untouched.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            }
            attempt = rc == SQLITE_OK ? prepareFile(db, values) : failure(db, rc, "opening");
        }
        if (attempt.outcome == Outcome::Ok) {
            // Accepted: a normal close checkpoints the log and removes the -wal and -shm files.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            std::unique_ptr<SettingsFile> file(new SettingsFile(db, path));
            // Not the file's fault (its schema was checked), so the file stays where it is.
            if (!file->prepareStatements()) {
                log::error("settings", "cannot use {} (its statements could not be prepared); {}", path,
                           kKeptInMemory);
                return {nullptr, std::move(values)};
            }
            return {std::move(file), std::move(values)};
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
        // Not damaged, only not writable here (a lock, a read-only log of another user): what
        // it holds is still the player's, so it is read if it can be.
        if (attempt.outcome == Outcome::Unusable && main.present) {
            log::error("settings", "cannot use {} ({}); its values are read and {}", path, problem, kKeptInMemory);
            return {nullptr, readWithoutWriting(path, false)};
        }
        break;
    }
    log::error("settings", "cannot use {} ({}); {}", path, problem, kKeptInMemory);
    return {};
}

bool SettingsFile::prepareStatements() {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&m_set, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)"},
        {&m_delete, "DELETE FROM entries WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM entries"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(m_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            log::error("settings", "cannot prepare \"{}\": {}", s.sql, sqlite3_errmsg(m_db));
            return false;
        }
    }
    return true;
}

void SettingsFile::noteError(std::string_view what) { m_lastError = fmt::format("{}: {}", what, sqlite3_errmsg(m_db)); }

bool SettingsFile::step(sqlite3_stmt* stmt) {
    StatementReset reset{stmt};
    return sqlite3_step(stmt) == SQLITE_DONE;
}

bool SettingsFile::writeRow(std::string_view key, const Value& value) {
    const auto type = static_cast<Type>(value.index());
    bindText(m_set, 1, key);
    sqlite3_bind_int(m_set, 2, static_cast<int>(type));
    switch (type) {
        case Type::Int: sqlite3_bind_int(m_set, 3, std::get<int>(value)); break;
        case Type::Float: sqlite3_bind_double(m_set, 3, static_cast<double>(std::get<float>(value))); break;
        case Type::String: bindText(m_set, 3, std::get<std::string>(value)); break;
    }
    if (step(m_set)) return true;
    noteError(fmt::format("saving \"{}\"", key));
    return false;
}

template <class Body>
bool SettingsFile::transaction(Body body) {
    // IMMEDIATE takes the write lock at once, so a transaction cannot fail half-way on a lock.
    if (run(m_db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        noteError("starting a transaction");
        return false;
    }
    if (body()) {
        if (run(m_db, "COMMIT") == SQLITE_OK) return true;
        noteError("committing");
    }
    run(m_db, "ROLLBACK");
    return false;
}

// Outside a transaction each statement commits on its own, so DONE means it is on disk.
bool SettingsFile::set(std::string_view key, const Value& value) { return writeRow(key, value); }

bool SettingsFile::setBatch(const SettingsStore::Write* begin, const SettingsStore::Write* end) {
    return transaction([&] {
        for (const SettingsStore::Write* w = begin; w != end; ++w)
            if (!writeRow(w->key, w->value)) return false;
        return true;
    });
}

bool SettingsFile::erase(std::string_view key) {
    bindText(m_delete, 1, key);
    if (step(m_delete)) return true;
    noteError(fmt::format("deleting \"{}\"", key));
    return false;
}

bool SettingsFile::eraseAll() {
    if (step(m_deleteAll)) return true;
    noteError("deleting all entries");
    return false;
}

bool SettingsFile::replaceAll(const SettingsValues& values) {
    return transaction([&] {
        if (!eraseAll()) return false;
        for (const auto& [key, value] : values)
            if (!writeRow(key, value)) return false;
        return true;
    });
}

}  // namespace gloam
