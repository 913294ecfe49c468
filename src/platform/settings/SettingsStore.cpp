/*
 * Serves typed reads from a map held in memory and passes changes on to the SQLite file behind it.
 * The typed getters go through read(), which compares the stored type with the one asked for.
 * Setters and deletes change the map first, under the mutex, then hand writeThrough() a lambda
 * with the matching SettingsFile call. That order matters: after a failed write the next one saves
 * the whole map, which must already hold the new change.
 */
#include "platform/settings/SettingsStore.h"

#include "platform/core/Log.h"
#include "platform/settings/SettingsFile.h"

namespace gloam {
namespace {

void warnWrongType(std::string_view key, SettingsStore::Type stored, SettingsStore::Type asked) {
    log::warn("settings", "\"{}\" was written as {} but read as {}; using the default", key, typeName(stored),
              typeName(asked));
}

// path() returns a reference, so the in-memory case needs a string that outlives the call.
const std::string kNoPath;

}  // namespace

std::string_view typeName(SettingsStore::Type type) {
    switch (type) {
        case SettingsStore::Type::Int: return "int";
        case SettingsStore::Type::Float: return "float";
        case SettingsStore::Type::String: return "string";
    }
    return "unknown";
}

SettingsStore::SettingsStore(std::unique_ptr<SettingsFile> file, Values values)
    : m_file(std::move(file)), m_values(std::move(values)) {}

// Defined here because the header only forward-declares SettingsFile, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path) {
    if (path.empty() || path == ":memory:") return openInMemory();
    SettingsFile::Opened opened = SettingsFile::open(path);
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(opened.file), std::move(opened.values)));
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore(nullptr, {}));
}

bool SettingsStore::writesFailing() const {
    std::lock_guard lock(m_mutex);
    return m_failing;
}

// Takes no lock: m_file is set in the constructor and not reseated afterwards.
const std::string& SettingsStore::path() const { return m_file ? m_file->path() : kNoPath; }

template <class T>
T SettingsStore::read(std::string_view key, Type type, T def) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    // The variant index doubles as the type number: a value stored by setFloat has index 1, so
    // getInt, asking for 0, warns and returns the default.
    const auto stored = static_cast<Type>(it->second.index());
    if (stored != type) {
        warnWrongType(key, stored, type);
        return def;
    }
    return std::get<T>(it->second);
}

bool SettingsStore::hasKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_values.find(key) != m_values.end();
}

int SettingsStore::getInt(std::string_view key, int def) const { return read<int>(key, Type::Int, def); }

float SettingsStore::getFloat(std::string_view key, float def) const { return read<float>(key, Type::Float, def); }

std::string SettingsStore::getString(std::string_view key, std::string def) const {
    return read<std::string>(key, Type::String, std::move(def));
}

template <class WriteFn>
void SettingsStore::writeThrough(WriteFn write) {
    // Without a file m_failing stays false, so an in-memory store does not report failing writes.
    if (!m_file) return;
    // After a failure the file may lack any change made since, so the next write that gets
    // through writes everything.
    const bool ok = m_failing ? m_file->replaceAll(m_values) : write(*m_file);
    // Logs only when the state flips: three failed writes and then a good one give one error line
    // and one info line.
    if (ok && m_failing) {
        m_failing = false;
        log::info("settings", "{} is written again; {} settings saved", m_file->path(), m_values.size());
    } else if (!ok && !m_failing) {
        m_failing = true;
        log::error("settings", "cannot write {} ({}); settings are kept in memory and saved when it can be written again",
                   m_file->path(), m_file->lastError());
    }
}

template <class V>
void SettingsStore::assign(std::string_view key, V&& value) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) it = m_values.emplace(std::string(key), std::forward<V>(value)).first;
    else it->second = std::forward<V>(value);
    // Reads the value back from the map because `value` may have been moved from; the held lock
    // keeps `it` valid.
    writeThrough([&](SettingsFile& f) { return f.set(key, it->second); });
}

void SettingsStore::setInt(std::string_view key, int value) { assign(key, value); }
void SettingsStore::setFloat(std::string_view key, float value) { assign(key, value); }
void SettingsStore::setString(std::string_view key, std::string_view value) { assign(key, std::string(value)); }

void SettingsStore::setBatch(std::initializer_list<Write> writes) {
    setBatch(std::span<const Write>(writes.begin(), writes.size()));
}

void SettingsStore::setBatch(std::span<const Write> writes) {
    std::lock_guard lock(m_mutex);
    // A key given twice ends with its later value: a=1 then a=2 leaves 2.
    for (const Write& w : writes) m_values.insert_or_assign(std::string(w.key), w.value);
    writeThrough([&](SettingsFile& f) { return f.setBatch(writes.data(), writes.data() + writes.size()); });
}

void SettingsStore::deleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    // Runs even when the key was absent, so after a failure this call still retries saving the
    // whole map.
    writeThrough([&](SettingsFile& f) { return f.erase(key); });
}

void SettingsStore::deleteAll() {
    std::lock_guard lock(m_mutex);
    m_values.clear();
    writeThrough([](SettingsFile& f) { return f.eraseAll(); });
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    out.reserve(m_values.size());
    for (const auto& [key, value] : m_values) out.push_back({key, static_cast<Type>(value.index()), value});
    return out;
}

}  // namespace gloam
