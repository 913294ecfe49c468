#pragma once
// The frame every cache file of the data folder shares, named
// "<dir>/<folder>/<name>-<16 hex digits of its key>.<ext>":
//
//   magic (4 bytes), format (uint32), key (uint64), the cache's own bytes, checksum (uint64)
//
// in this machine's byte order (a cache never leaves the machine that wrote it). Reading
// checks the size, the checksum, the magic, the format and the key before the cache's own
// reader sees a byte. Writing puts the bytes in a temporary file that is then renamed over
// the target, so a reader sees the old file or the new one whole (the temporary's name is
// unique per process and per write, so two writers never share one); then the older files
// beside it that differ from it only in their key are removed: caches of text or geometry
// that no longer exists. On a write failure nothing is left behind, with a log line.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gloam {

// FNV-1a over `size` bytes, going on from `h`.
uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull);

// What tells one kind of cache file from another, and the words its refusals use.
struct CacheFormat {
    char magic[4];
    uint32_t version;       // raised whenever the layout or what is cached changes
    uintmax_t largestFile;  // a larger file is refused unread
    const char* kind;       // "navigation cache": "it is no navigation cache"
    const char* contents;   // "navigation mesh": "it is larger than any navigation mesh"
    const char* otherKey;   // "it was baked from other geometry"
};

class CacheWriter {
public:
    CacheWriter(const CacheFormat& format, uint64_t key, size_t expectedSize = 0);
    template <class T>
    void put(const T& value) {
        putBytes(&value, sizeof value);
    }
    void putBytes(const void* data, size_t size) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        if (size > 0) std::memcpy(m_bytes.data() + at, data, size);
    }
    void putText(const std::string& s) {
        put(static_cast<uint32_t>(s.size()));
        putBytes(s.data(), s.size());
    }
    // Adds the checksum and replaces the file at `path`; false (after a log line under
    // `area`) when it cannot be written.
    bool replaceFile(const std::string& path, const char* area);

private:
    const CacheFormat& m_format;
    std::vector<uint8_t> m_bytes;
};

class CacheReader {
public:
    template <class T>
    bool get(T& value) {
        if (remaining() < sizeof value) return false;
        std::memcpy(&value, m_data + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool getText(std::string& s);
    // The next `size` bytes, or null when fewer are left.
    const uint8_t* take(size_t size);
    size_t remaining() const { return m_size - m_at; }
    bool atEnd() const { return m_at == m_size; }

private:
    friend class CacheFile;
    std::vector<uint8_t> m_bytes;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_at = 0;
};

class CacheFile {
public:
    enum class Read { Missing, Refused, Ok };
    // Reads the file at `path`. Ok: `reader` stands after the frame's header, at the cache's
    // own bytes. Refused: `why` says why, as "it was baked from other geometry".
    static Read read(const std::string& path, const CacheFormat& format, uint64_t key, CacheReader& reader,
                     std::string& why);
    // "<dir>/<folder>/<name>-<key>.<extension>", the name made of letters, digits, '-' and
    // '_' only (`fallback` when nothing is left of it).
    static std::string path(const std::string& dir, const char* folder, const std::string& name, uint64_t key,
                            const char* extension, const char* fallback);
};

}  // namespace gloam
