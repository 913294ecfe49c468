#pragma once
// The settings store: everything the game remembers between scenes and between launches, as a
// map from a string key to one int, float or string value, kept in an SQLite file.
//
// The store holds every value in memory: reads never touch the file after it is opened, so a
// frame may read the store. Every set, delete and delete-all goes through to the file at once as
// its own committed transaction, so it is on disk when the call returns and survives a killed
// process; a batch of sets that belong together is one transaction. When the file cannot be
// used or written, the values are kept in memory for the run, the log says so once, and play
// goes on; once writes succeed again the file is brought up to date with everything in memory.

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace gloam {

class SettingsFile;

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

    // Opens (or creates) the store file at `path`, creating its parent folders, and reads all of
    // it. Never returns null, never throws and never blocks for a bad file: a damaged file (not a
    // database, corrupt, failing the quick check, or holding some other schema) is renamed to
    // "<path>.damaged-<UTC time>" together with its -wal and -shm files and a fresh file is
    // started; a FIFO, folder or device at the path is left alone and the store starts empty in
    // memory; a read-only file, or one with a special file at -wal, -shm or -journal, is read and
    // its values kept in memory. Each of these cases writes a log line.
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
    // file then holds all of them or none. The values in memory take all of them either way.
    void setBatch(std::initializer_list<Write> writes);
    void setBatch(std::span<const Write> writes);

    void deleteKey(std::string_view key);
    // Removes every entry, including those the run time keeps in the store for itself.
    void deleteAll();

    // Every entry, ordered by key (for the state dump).
    std::vector<Entry> entries() const;

    // True when nothing is written to disk this run (in-memory store or the fallback).
    bool inMemory() const { return !m_file; }
    // True while the file is not being written: since a write failed, until one succeeds.
    bool writesFailing() const;
    // The file in use; empty when in memory.
    const std::string& path() const;

private:
    using Values = std::map<std::string, Value, std::less<>>;

    explicit SettingsStore(std::unique_ptr<SettingsFile> file, Values values);
    // Puts a change on disk with `write`; after a failure, the whole content instead. The caller
    // holds the lock and has already changed the values in memory.
    template <class WriteFn>
    void writeThrough(WriteFn write);
    template <class V>
    void assign(std::string_view key, V&& value);
    template <class T>
    T read(std::string_view key, Type type, T def) const;

    std::unique_ptr<SettingsFile> m_file;
    Values m_values;
    bool m_failing = false;
    // The store may be called from any thread; calls are serialised.
    mutable std::mutex m_mutex;
};

// "int", "float" or "string".
std::string_view typeName(SettingsStore::Type type);

}  // namespace gloam
