#pragma once
// A parsed YAML document with the position of every node, duplicate keys refused, anchors
// and aliases refused, and nesting limited, so every error can name file, line and column.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gloam {

struct DocMark {
    int line = 0;  // 1-based
    int column = 0;
};

class DocNode {
public:
    enum class Kind { Null, Scalar, Sequence, Map };

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isScalar() const { return m_kind == Kind::Scalar; }
    bool isSequence() const { return m_kind == Kind::Sequence; }
    bool isMap() const { return m_kind == Kind::Map; }
    DocMark mark() const { return m_mark; }
    // The scalar text; quoted tells whether it was written in quotes (then never a number).
    const std::string& scalar() const { return m_scalar; }
    bool quoted() const { return m_quoted; }
    // For a null: the word it was written as (null, Null, NULL, ~), empty when nothing was
    // written. Enumeration fields read a value named Null by this word.
    const std::string& nullText() const { return m_nullText; }

    // Sequence items, or map entries in file order (keys are scalars).
    size_t size() const { return m_items.size(); }
    const DocNode& operator[](size_t i) const { return *m_items[i].second; }
    const std::vector<std::pair<std::unique_ptr<DocNode>, std::unique_ptr<DocNode>>>& entries() const {
        return m_items;
    }
    // The value under a map key, or nullptr.
    const DocNode* get(std::string_view key) const;
    const DocNode* keyNode(std::string_view key) const;
    // What the node is, for messages: 'text', a list, a map or nothing.
    std::string describe() const;

    // Building (used by the parser and by code that makes documents).
    static std::unique_ptr<DocNode> make(Kind kind, DocMark mark);
    void setScalar(std::string text, bool quoted) {
        m_scalar = std::move(text);
        m_quoted = quoted;
    }
    void setNullText(std::string text) { m_nullText = std::move(text); }
    void append(std::unique_ptr<DocNode> item) { m_items.emplace_back(nullptr, std::move(item)); }
    void insert(std::unique_ptr<DocNode> key, std::unique_ptr<DocNode> value) {
        m_items.emplace_back(std::move(key), std::move(value));
    }
    std::unique_ptr<DocNode> clone() const;

private:
    Kind m_kind = Kind::Null;
    DocMark m_mark;
    std::string m_scalar;
    bool m_quoted = false;
    std::string m_nullText;
    std::vector<std::pair<std::unique_ptr<DocNode>, std::unique_ptr<DocNode>>> m_items;
};

// A refusal of a file, or (with `warning`) a problem the loader worked round: a value
// clamped into its range, a section no one reads.
struct DocError {
    std::string file;
    DocMark mark;
    std::string message;
    bool warning = false;
    // "file:line:column: message", or "file:line:column: warning: message"
    std::string text() const;
};

struct ParsedDocument {
    std::unique_ptr<DocNode> root;  // null when parsing failed
    std::vector<DocError> errors;
};

// Parses YAML text; never throws. An empty document gives a Null root. With a cache folder
// set, a text parsed before without a fault is read back from there (DocumentCache.h).
ParsedDocument parseDocument(std::string_view text, const std::string& fileName);
// Parses the text itself, never from the cache.
ParsedDocument parseText(std::string_view text, const std::string& fileName);
// The folder that parsed documents are kept under; empty (the default): none are kept.
void setDocumentCacheDir(std::string dir);
std::string documentCacheDir();
ParsedDocument parseDocumentFile(const std::string& path);

}  // namespace gloam
