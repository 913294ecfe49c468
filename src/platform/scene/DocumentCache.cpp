#include "platform/scene/DocumentCache.h"

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace gloam {
namespace {

constexpr char kMagic[4] = {'G', 'D', 'O', 'C'};
// Raised whenever the file layout or what a parse makes of the same text changes.
constexpr uint32_t kFormat = 1;
constexpr uintmax_t kLargestFile = 256u << 20;
// Deeper than any document the parser lets through.
constexpr int kDeepest = 512;

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

class Writer {
public:
    template <class T>
    void put(const T& value) {
        putBytes(&value, sizeof value);
    }
    void putBytes(const void* data, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size);
        if (size > 0) std::memcpy(bytes.data() + at, data, size);
    }
    void putText(const std::string& s) {
        put(static_cast<uint32_t>(s.size()));
        putBytes(s.data(), s.size());
    }
    void putNode(const DocNode& n) {
        put(static_cast<uint8_t>(n.kind()));
        put(static_cast<uint8_t>(n.quoted() ? 1 : 0));
        put(static_cast<int32_t>(n.mark().line));
        put(static_cast<int32_t>(n.mark().column));
        putText(n.scalar());
        putText(n.nullText());
        put(static_cast<uint32_t>(n.entries().size()));
        for (const auto& [key, value] : n.entries()) {
            put(static_cast<uint8_t>(key ? 1 : 0));
            if (key) putNode(*key);
            putNode(*value);
        }
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    bool get(T& value) {
        if (m_size - m_at < sizeof value) return false;
        std::memcpy(&value, m_data + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool getText(std::string& s) {
        uint32_t size = 0;
        if (!get(size) || m_size - m_at < size) return false;
        s.assign(reinterpret_cast<const char*>(m_data + m_at), size);
        m_at += size;
        return true;
    }
    // Null when the bytes do not make a node.
    std::unique_ptr<DocNode> getNode(int depth) {
        uint8_t kind = 0, quoted = 0;
        int32_t line = 0, column = 0;
        if (depth > kDeepest || !get(kind) || !get(quoted) || !get(line) || !get(column)) return nullptr;
        if (kind > static_cast<uint8_t>(DocNode::Kind::Map) || quoted > 1) return nullptr;
        const auto k = static_cast<DocNode::Kind>(kind);
        std::unique_ptr<DocNode> node = DocNode::make(k, {line, column});
        std::string scalar, nullText;
        uint32_t count = 0;
        if (!getText(scalar) || !getText(nullText) || !get(count)) return nullptr;
        if (!scalar.empty() || quoted) node->setScalar(std::move(scalar), quoted != 0);
        if (!nullText.empty()) node->setNullText(std::move(nullText));
        // Every entry takes more than one byte: a count beyond what is left is damage.
        if (count > m_size - m_at || (count > 0 && k != DocNode::Kind::Sequence && k != DocNode::Kind::Map)) return nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t hasKey = 0;
            if (!get(hasKey) || hasKey != (k == DocNode::Kind::Map ? 1 : 0)) return nullptr;
            std::unique_ptr<DocNode> key;
            if (hasKey && !(key = getNode(depth + 1))) return nullptr;
            std::unique_ptr<DocNode> value = getNode(depth + 1);
            if (!value) return nullptr;
            if (key) node->insert(std::move(key), std::move(value));
            else node->append(std::move(value));
        }
        return node;
    }
    bool atEnd() const { return m_at == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::unique_ptr<DocNode> refuse(const std::string& path, const char* why) {
    log::warn("scene", "the document cache {} is not used: {}; the file is parsed again", path, why);
    return nullptr;
}

std::string safeName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out.empty() ? std::string("document") : out;
}

}  // namespace

uint64_t documentCacheKey(std::string_view text) {
    uint64_t h = fnv1a(kMagic, sizeof kMagic);
    h = fnv1a(&kFormat, sizeof kFormat, h);
    const uint64_t size = text.size();
    h = fnv1a(&size, sizeof size, h);
    return fnv1a(text.data(), text.size(), h);
}

std::string documentCachePath(const std::string& dir, const std::string& fileName, uint64_t key) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    const std::string name = std::filesystem::path(fileName).filename().string();
    return (std::filesystem::path(dir) / "doccache" / (safeName(name) + "-" + hex + ".doc")).string();
}

std::unique_ptr<DocNode> readDocumentCache(const std::string& path, uint64_t key) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    const uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) return refuse(path, "it cannot be read");
    if (fileSize > kLargestFile) return refuse(path, "it is larger than any document");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(fileSize));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return refuse(path, "it cannot be read");

    if (bytes.size() < sizeof kMagic + sizeof(uint64_t)) return refuse(path, "it is cut short");
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (fnv1a(bytes.data(), body) != checksum) return refuse(path, "its checksum does not match (damaged or cut short)");

    Reader r(bytes.data(), body);
    char magic[4];
    uint32_t format = 0;
    uint64_t fileKey = 0;
    if (!r.get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return refuse(path, "it is no document cache");
    if (!r.get(format) || format != kFormat) return refuse(path, "it is of another format");
    if (!r.get(fileKey) || fileKey != key) return refuse(path, "it was made from other text");
    std::unique_ptr<DocNode> root = r.getNode(0);
    if (!root) return refuse(path, "its nodes are damaged");
    if (!r.atEnd()) return refuse(path, "it holds more than its document");
    return root;
}

bool writeDocumentCache(const std::string& path, uint64_t key, const DocNode& root) {
    Writer w;
    w.put(kMagic);
    w.put(kFormat);
    w.put(key);
    w.putNode(root);
    w.put(fnv1a(w.bytes.data(), w.bytes.size()));
    return replaceCacheFile(path, w.bytes, "scene", "document cache");
}

}  // namespace gloam
