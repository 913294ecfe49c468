/*
 * Builds cache files in memory, swaps them into place on disk, and checks them on the way back in.
 * A CacheWriter gathers header and payload in one buffer, and replaceFile ends it with a checksum
 * over all the bytes before it. CacheFile::read loads the whole file into the reader's buffer,
 * checks it, and uses the reader's own get to step over the header, so the cursor is left at the
 * payload. Both sides must put and get fields in the same order and with the same types, since the
 * bytes carry no field marks.
 */
#include "platform/core/CacheFile.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gloam {
namespace {

// Must agree with the "%016llx" in CacheFile::path, because removeOlderKeys cuts this many
// characters off a name to find what comes before the key.
constexpr size_t kKeyDigits = 16;

// Removes the files beside `target` named as it is but for their key.
void removeOlderKeys(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string stem = target.filename().string();
    const std::string extension = target.extension().string();
    if (stem.size() < kKeyDigits + extension.size()) return;
    // For "hall-<16 digits>.nav", 25 characters, 25 - 16 - 4 leaves the prefix "hall-".
    const std::string prefix = stem.substr(0, stem.size() - kKeyDigits - extension.size());
    for (const fs::directory_entry& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        // Equal length keeps the files of longer names out: "hall-two-<16 digits>.nav" shares the
        // prefix "hall-" but is four characters longer.
        if (name != stem && name.size() == stem.size() && name.rfind(prefix, 0) == 0 && e.path().extension() == extension)
            fs::remove(e.path(), ec);
    }
}

}  // namespace

// Passing one call's result as the next call's `h` gives the same hash as one call over the joined
// bytes. With size 0, `h` comes back unchanged. The product wraps modulo 2^64, which the hash
// relies on.
uint64_t fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Keeps a reference to `format`, which must therefore outlive the writer. The frame itself takes 4
// + 4 + 8 bytes ahead of the payload and 8 after it, 24 in all, so the spare 32 cover it.
CacheWriter::CacheWriter(const CacheFormat& format, uint64_t key, size_t expectedSize) : m_format(format) {
    m_bytes.reserve(expectedSize + 32);
    put(format.magic);
    put(format.version);
    put(key);
}

// Call it once per writer, after the last put: the checksum joins m_bytes, so a second call would
// seal the first checksum in as payload.
bool CacheWriter::replaceFile(const std::string& path, const char* area) {
    put(fnv1a(m_bytes.data(), m_bytes.size()));
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // The result is not looked at here, as a folder that could not be made shows up when the
    // temporary fails to open.
    fs::create_directories(target.parent_path(), ec);
    static std::atomic<unsigned> s_writes{0};
    // The temporary lies in the target's own folder, since a rename cannot cross from one file
    // system to another.
    const fs::path temporary = target.string() + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(s_writes++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()))) {
            log::warn(area, "the {} {} cannot be written", m_format.kind, path);
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        log::warn(area, "the {} {} cannot be written: {}", m_format.kind, path, ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    // Runs only after the rename has succeeded, so a failed write leaves the older caches in
    // place.
    removeOlderKeys(target);
    return true;
}

bool CacheReader::getText(std::string& s) {
    uint32_t size = 0;
    // On false the cursor may already stand past the length, so a failed read cannot simply be
    // tried again.
    if (!get(size) || remaining() < size) return false;
    s.assign(reinterpret_cast<const char*>(m_data + m_at), size);
    m_at += size;
    return true;
}

// The pointer leads into the reader's own buffer: it is good only while the reader lives and is
// not filled again, and it may not be aligned for types wider than a byte.
const uint8_t* CacheReader::take(size_t size) {
    if (remaining() < size) return nullptr;
    const uint8_t* p = m_data + m_at;
    m_at += size;
    return p;
}

CacheFile::Read CacheFile::read(const std::string& path, const CacheFormat& format, uint64_t key, CacheReader& reader,
                                std::string& why) {
    auto refuse = [&](std::string reason) {
        why = std::move(reason);
        return Read::Refused;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Read::Missing;
    const uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) return refuse("it cannot be read");
    // Comes before the buffer is sized, so an oversized file costs no memory.
    if (fileSize > format.largestFile) return refuse(std::string("it is larger than any ") + format.contents);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t>& bytes = reader.m_bytes;
    bytes.assign(static_cast<size_t>(fileSize), 0);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return refuse("it cannot be read");

    // Keeps the subtraction below from wrapping. Files of 12 bytes or more with a short header get
    // past this and fail at one of the gets further down.
    if (bytes.size() < sizeof format.magic + sizeof(uint64_t)) return refuse("it is cut short");
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (fnv1a(bytes.data(), body) != checksum) return refuse("its checksum does not match (damaged or cut short)");

    reader.m_data = bytes.data();
    // Leaves the checksum out, so atEnd() turns true right after the last payload byte.
    reader.m_size = body;
    reader.m_at = 0;
    char magic[4];
    uint32_t version = 0;
    uint64_t fileKey = 0;
    if (!reader.get(magic) || std::memcmp(magic, format.magic, sizeof magic) != 0)
        return refuse(std::string("it is no ") + format.kind);
    if (!reader.get(version) || version != format.version) return refuse("it is of another format");
    if (!reader.get(fileKey) || fileKey != key) return refuse(format.otherKey);
    return Read::Ok;
}

std::string CacheFile::path(const std::string& dir, const char* folder, const std::string& name, uint64_t key,
                            const char* extension, const char* fallback) {
    std::string safe;
    // Characters are replaced, not dropped: "hall 2" with key 255 becomes
    // "hall_2-00000000000000ff". Different names can thus end up alike, and the fallback is used
    // only for an empty name. The cast is needed because isalnum is undefined for negative values.
    for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    if (safe.empty()) safe = fallback;
    char hex[kKeyDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return (std::filesystem::path(dir) / folder / (safe + "-" + hex + "." + extension)).string();
}

}  // namespace gloam
