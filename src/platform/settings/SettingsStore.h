#pragma once
// The settings store: everything the game remembers between scenes and between launches, as a
// map from a string key to one int, float or string value, kept in an SQLite file.
//
// Every set, delete and delete-all is its own committed transaction (WAL journal, synchronous=FULL),
// so it is on disk when the call returns and survives a killed process; a batch of sets that
// belong together is one transaction. A file that turns out to be
// damaged when it is opened is moved aside, never overwritten, and play goes on with an empty store.

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gloam {

class SettingsStore {
public:
    // The type a value was written with. The numbers are what the file's type column holds and
    // match the alternatives of Value, in order.
    enum class Type { Int = 0, Float = 1, String = 2 };
    using Value = std::variant<int, float, std::string>;

    struct Entry {
        std::string key;
        Type type;
        Value value;
    };

    // Opens (or creates) the store file at `path`, creating its parent folders. Never returns null
    // and never throws for a bad file: a damaged file (not a database, corrupt, failing the quick
    // check, or holding some other schema) is renamed to "<path>.damaged-<UTC time>" together with
    // its -wal and -shm files and a fresh file is started; when no file can be used at all
    // (unwritable folder, read-only file, ...) the store lives in memory for this run. Each of
    // these cases writes a log line.
    static std::unique_ptr<SettingsStore> open(const std::string& path);
    // A store that lives only in memory (tests, and the fallback above).
    static std::unique_ptr<SettingsStore> openInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool hasKey(std::string_view key) const;

    // A missing key yields `def`. A key written with another type also yields `def`, with one
    // warning line in the log per such read; the stored value is left as it is.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string def = "") const;

    // Writes the value and its type, replacing whatever the key held before (of any type).
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // One write of a batch: the key, and the value in the type it is written with.
    struct Write {
        std::string_view key;
        Value value;
    };
    // Writes every entry, in order, in one transaction: whatever happens to the process, the
    // store then holds all of them or none. A failure writes a log line and keeps none.
    void setBatch(std::initializer_list<Write> writes);
    void setBatch(std::span<const Write> writes);

    void deleteKey(std::string_view key);
    // Removes every entry, including those the run time keeps in the store for itself.
    void deleteAll();

    // Every entry, ordered by key (for the state dump).
    std::vector<Entry> entries() const;

    // True when nothing is written to disk (in-memory store or the fallback).
    bool inMemory() const { return m_path.empty(); }
    // The file in use; empty when in memory.
    const std::string& path() const { return m_path; }

private:
    SettingsStore(sqlite3* db, std::string path);
    bool prepareStatements();
    // Reads the row of `key`: returns false when missing (or on a read error, which is logged).
    // On success `type` holds the stored type and the statement is left on the row.
    bool findRow(std::string_view key, Type& type) const;
    void write(std::string_view key, const Value& value);
    // Binds and steps the set statement; the caller holds the lock. False on failure (logged).
    bool writeRow(std::string_view key, const Value& value);

    sqlite3* m_db = nullptr;
    std::string m_path;
    // One connection and its prepared statements are shared by every call, so calls are
    // serialised by this lock (the statements hold per-call state between bind and reset).
    mutable std::mutex m_mutex;
    sqlite3_stmt* m_get = nullptr;
    sqlite3_stmt* m_set = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
    sqlite3_stmt* m_list = nullptr;
};

// "int", "float" or "string".
std::string_view typeName(SettingsStore::Type type);

}  // namespace gloam
