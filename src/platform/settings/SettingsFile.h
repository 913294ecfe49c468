#pragma once
// The SQLite file behind the settings store: opened only when it is a regular file, checked
// and moved aside when damaged, read whole once, and then written through, each call one
// committed transaction (WAL journal, synchronous=FULL), so a change is on disk when the call
// returns and survives a killed process.

#include "platform/settings/SettingsStore.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace gloam {

// Every entry of the store by key, in the byte order of the keys (the file's own order).
using SettingsValues = std::map<std::string, SettingsStore::Value, std::less<>>;

class SettingsFile {
public:
    struct Opened {
        // Null when the file is not written this run (then `values` is all the store has).
        std::unique_ptr<SettingsFile> file;
        // What the file held when it was opened (empty for a new, damaged or unreadable file).
        SettingsValues values;
    };

    // Never throws and never blocks on a special file: a FIFO, folder, socket or device at the
    // path is left alone and nothing is written this run; a special file beside it (at -wal,
    // -shm or -journal) or a read-only file is read as it stands and not written; a damaged
    // file is renamed to "<path>.damaged-<UTC time>" with its companions and a fresh one is
    // started. Each of these cases writes one log line.
    static Opened open(const std::string& path);

    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Each is one transaction; false when it did not reach the disk (the file is then as it
    // was), with the reason in lastError().
    bool set(std::string_view key, const SettingsStore::Value& value);
    bool setBatch(const SettingsStore::Write* begin, const SettingsStore::Write* end);
    bool erase(std::string_view key);
    bool eraseAll();
    // Makes the file hold exactly `values`.
    bool replaceAll(const SettingsValues& values);

    const std::string& path() const { return m_path; }
    const std::string& lastError() const { return m_lastError; }

private:
    SettingsFile(sqlite3* db, std::string path);
    bool prepareStatements();
    bool writeRow(std::string_view key, const SettingsStore::Value& value);
    bool step(sqlite3_stmt* stmt);
    // Runs `body` between BEGIN IMMEDIATE and COMMIT; anything short of a commit is rolled back.
    template <class Body>
    bool transaction(Body body);
    void noteError(std::string_view what);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_lastError;
    sqlite3_stmt* m_set = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
};

}  // namespace gloam
