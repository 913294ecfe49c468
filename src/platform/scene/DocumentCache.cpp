/*
 * Stores a parsed node tree as bytes and rebuilds it, filed under a hash of the source text. The
 * same key must go into the path, the read and the write, since the reader is given it to check
 * the file against. putNode and getNode mirror each other field by field, so a change to one needs
 * the same change in the other and a higher version in kDocuments. A failed read ends in null, and
 * the caller then has to parse the text.
 */
#include "platform/scene/DocumentCache.h"

#include "platform/core/CacheFile.h"
#include "platform/core/Log.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace gloam {
namespace {

const CacheFormat kDocuments{{'G', 'D', 'O', 'C'},
                             // Raised whenever the file layout or what a parse makes of the same text changes.
                             1,
                             256u << 20,
                             "document cache",
                             "document",
                             "it was made from other text"};
// Deeper than any document the parser lets through.
constexpr int kDeepest = 512;

// Writes a node before its entries and recurses into them, so the reader can rebuild the tree in
// one forward pass.
void putNode(CacheWriter& w, const DocNode& n) {
    w.put(static_cast<uint8_t>(n.kind()));
    w.put(static_cast<uint8_t>(n.quoted() ? 1 : 0));
    w.put(static_cast<int32_t>(n.mark().line));
    w.put(static_cast<int32_t>(n.mark().column));
    w.putText(n.scalar());
    w.putText(n.nullText());
    w.put(static_cast<uint32_t>(n.entries().size()));
    for (const auto& [key, value] : n.entries()) {
        // Sequence items carry a null key and write 0 here; map entries write 1 and then the key
        // node.
        w.put(static_cast<uint8_t>(key ? 1 : 0));
        if (key) putNode(w, *key);
        putNode(w, *value);
    }
}

// Null when the bytes do not make a node.
std::unique_ptr<DocNode> getNode(CacheReader& r, int depth) {
    uint8_t kind = 0, quoted = 0;
    int32_t line = 0, column = 0;
    // The depth is tested before anything is read, so damaged bytes cannot drive the recursion
    // without end.
    if (depth > kDeepest || !r.get(kind) || !r.get(quoted) || !r.get(line) || !r.get(column)) return nullptr;
    // Map is the last enumerator, so a larger byte is turned away before the cast.
    if (kind > static_cast<uint8_t>(DocNode::Kind::Map) || quoted > 1) return nullptr;
    const auto k = static_cast<DocNode::Kind>(kind);
    std::unique_ptr<DocNode> node = DocNode::make(k, {line, column});
    std::string scalar, nullText;
    uint32_t count = 0;
    if (!r.getText(scalar) || !r.getText(nullText) || !r.get(count)) return nullptr;
    // An empty quoted scalar still goes through setScalar, or "" would come back as unquoted.
    if (!scalar.empty() || quoted) node->setScalar(std::move(scalar), quoted != 0);
    if (!nullText.empty()) node->setNullText(std::move(nullText));
    // Every entry takes more than one byte: a count beyond what is left is damage.
    if (count > r.remaining() || (count > 0 && k != DocNode::Kind::Sequence && k != DocNode::Kind::Map)) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t hasKey = 0;
        // The flag must agree with the node's kind: 1 in a map, 0 in a sequence.
        if (!r.get(hasKey) || hasKey != (k == DocNode::Kind::Map ? 1 : 0)) return nullptr;
        std::unique_ptr<DocNode> key;
        if (hasKey && !(key = getNode(r, depth + 1))) return nullptr;
        std::unique_ptr<DocNode> value = getNode(r, depth + 1);
        if (!value) return nullptr;
        if (key) node->insert(std::move(key), std::move(value));
        else node->append(std::move(value));
    }
    return node;
}

std::unique_ptr<DocNode> refuse(const std::string& path, std::string_view why) {
    log::warn("scene", "the document cache {} is not used: {}; the file is parsed again", path, why);
    return nullptr;
}

}  // namespace

// Chains magic, version, length and text through one hash, so raising the version also changes the
// key of an unchanged text.
uint64_t documentCacheKey(std::string_view text) {
    uint64_t h = fnv1a(kDocuments.magic, sizeof kDocuments.magic);
    h = fnv1a(&kDocuments.version, sizeof kDocuments.version, h);
    const uint64_t size = text.size();
    h = fnv1a(&size, sizeof size, h);
    return fnv1a(text.data(), text.size(), h);
}

std::string documentCachePath(const std::string& dir, const std::string& fileName, uint64_t key) {
    return CacheFile::path(dir, "doccache", std::filesystem::path(fileName).filename().string(), key, "doc", "document");
}

std::unique_ptr<DocNode> readDocumentCache(const std::string& path, uint64_t key) {
    CacheReader r;
    std::string why;
    switch (CacheFile::read(path, kDocuments, key, r, why)) {
        case CacheFile::Read::Missing: return nullptr;
        case CacheFile::Read::Refused: return refuse(path, why);
        case CacheFile::Read::Ok: break;
    }
    std::unique_ptr<DocNode> root = getNode(r, 0);
    if (!root) return refuse(path, "its nodes are damaged");
    // Bytes left after the root mean the file does not match its tree, even though the nodes
    // themselves could be read.
    if (!r.atEnd()) return refuse(path, "it holds more than its document");
    return root;
}

bool writeDocumentCache(const std::string& path, uint64_t key, const DocNode& root) {
    CacheWriter w(kDocuments, key);
    putNode(w, root);
    return w.replaceFile(path, "scene");
}

}  // namespace gloam
