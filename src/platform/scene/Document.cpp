/*
 * Turns YAML text into a tree of DocNodes, or into one located error. parseDocumentFile reads the
 * bytes and hands them to parseDocument, which tries the cache for larger texts and otherwise
 * calls parseText. There the text is checked for NUL bytes and bad UTF-8 before yaml-cpp sends its
 * events to a Builder, which assembles the tree on a stack of open containers. The cache directory
 * is the only state shared between calls, and a mutex guards it.
 */
#include "platform/scene/Document.h"

#include "platform/core/Utf8.h"
#include "platform/scene/DocumentCache.h"

#include <fmt/format.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace gloam {
namespace {

// Also bounds the recursion of clone() on parsed trees.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
// Smaller texts parse about as fast as a cache file is read.
constexpr size_t kSmallestCached = 8 * 1024;

std::mutex g_cacheDirLock;
std::string g_cacheDir;

// yaml-cpp counts lines and columns from 0, editors from 1.
DocMark toMark(const YAML::Mark& m) { return {m.line + 1, m.column + 1}; }

// Line and column (in characters, as an editor counts them) of a byte of the source.
DocMark markAt(std::string_view source, size_t at) {
    size_t lineStart = at;
    while (lineStart > 0 && source[lineStart - 1] != '\n') --lineStart;
    int column = 1;
    // The byte at `at` is not counted itself, so the column is that of the character starting
    // there. With "k: é" followed by a bad byte at index 5, the four characters before it give
    // column 5, although they take five bytes.
    for (size_t i = lineStart; i < at; ++i)
        if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) ++column;  // not a continuation byte
    int line = 1;
    for (size_t i = 0; i < lineStart; ++i) line += source[i] == '\n';
    return {line, column};
}

// The parser's message in the words of this loader where its own is terse.
std::string readable(const std::string& message) {
    static constexpr std::string_view kInvalidUnicode = "invalid unicode: ";
    if (message.rfind(kInvalidUnicode, 0) == 0) {
        // The parser appends the code in decimal: "invalid unicode: 55296" is reported as U+D800.
        const long code = std::strtol(message.c_str() + kInvalidUnicode.size(), nullptr, 10);
        return fmt::format("the escape for U+{:04X} is no Unicode character (U+D800 to U+DFFF are halves of UTF-16 "
                           "pairs, nothing lies past U+10FFFF); write the character itself",
                           code);
    }
    return message;
}

bool isPlainNull(std::string_view v) { return v == "~" || v == "null" || v == "Null" || v == "NULL"; }

// The null word written at `pos` of the source, or "" (an empty value, whose mark points
// at whatever follows it). The parser reports nulls without their text.
std::string nullWordAt(std::string_view source, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= source.size()) return {};
    // The word ends at blanks, flow punctuation or a comment sign. A colon does not end it, so for
    // an empty value followed by a key `null:` the word read is "null:", which is no null word,
    // and the result stays empty.
    size_t end = static_cast<size_t>(pos);
    while (end < source.size() && std::string_view(" \t\r\n,]}#").find(source[end]) == std::string_view::npos) ++end;
    std::string_view word = source.substr(static_cast<size_t>(pos), end - static_cast<size_t>(pos));
    return isPlainNull(word) ? std::string(word) : std::string();
}

// Builds DocNodes from parser events; the first problem stops the build.
class Builder : public YAML::EventHandler {
public:
    Builder(std::string file, std::string_view source) : m_file(std::move(file)), m_source(source) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override {
        auto n = DocNode::make(DocNode::Kind::Null, toMark(mark));
        n->setNullText(nullWordAt(m_source, mark.pos));
        add(std::move(n));
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        fail(toMark(mark), "anchors and aliases (&name, *name) are not supported; write the value out");
    }
    void OnAnchor(const YAML::Mark& mark, const std::string&) override {
        fail(toMark(mark), "anchors and aliases (&name, *name) are not supported; write the value out");
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t, const std::string& value) override {
        // yaml-cpp passes the tag "!" for quoted scalars, so "null" in quotes stays a string while
        // the bare word becomes a Null node.
        bool quoted = tag == "!";
        if (!quoted && isPlainNull(value)) {
            auto n = DocNode::make(DocNode::Kind::Null, toMark(mark));
            n->setNullText(value);
            add(std::move(n));
            return;
        }
        auto n = DocNode::make(DocNode::Kind::Scalar, toMark(mark));
        n->setScalar(value, quoted);
        add(std::move(n));
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open(DocNode::make(DocNode::Kind::Sequence, toMark(mark)));
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open(DocNode::make(DocNode::Kind::Map, toMark(mark)));
    }
    void OnMapEnd() override { close(); }

    bool failed() const { return !m_errors.empty(); }
    std::vector<DocError>& errors() { return m_errors; }
    std::unique_ptr<DocNode> takeRoot() { return std::move(m_root); }
    void fail(DocMark mark, std::string message) {
        // Keeps the first problem only; later ones, including a parser exception after a failed
        // build, are dropped.
        if (m_errors.empty()) m_errors.push_back({m_file, mark, std::move(message)});
    }

private:
    struct Open {
        std::unique_ptr<DocNode> node;
        // Empty while the map expects a key, set while it expects that key's value.
        std::unique_ptr<DocNode> pendingKey;  // maps: the key waiting for its value
    };

    void open(std::unique_ptr<DocNode> n) {
        if (failed()) return;
        // Checked before the push, so 64 containers may be open at once and the 65th fails.
        if (m_stack.size() >= kMaxDepth) {
            fail(n->mark(), "nesting is deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        m_stack.push_back({std::move(n), nullptr});
    }

    void close() {
        // After a failure open() no longer pushes, so end events would not match the stack any
        // more and must be ignored.
        if (failed() || m_stack.empty()) return;
        Open top = std::move(m_stack.back());
        m_stack.pop_back();
        if (top.pendingKey) fail(top.pendingKey->mark(), "a key without a value");
        // A container joins its parent only here, once complete. One used as a map key is
        // therefore rejected at its end, but reported with the mark of its start.
        add(std::move(top.node));
    }

    // Places a finished node: as the root when nothing is open, at the end of an open sequence, or
    // in an open map alternately as key and value. For `{a: 1}` the scalar a is parked in
    // pendingKey, then 1 arrives and both are inserted as a pair.
    void add(std::unique_ptr<DocNode> n) {
        if (failed()) return;
        if (m_stack.empty()) {
            if (!m_root) m_root = std::move(n);
            return;
        }
        Open& top = m_stack.back();
        if (top.node->isSequence()) {
            top.node->append(std::move(n));
            return;
        }
        if (!top.pendingKey) {
            if (!n->isScalar()) {
                fail(n->mark(), "map keys must be plain names or numbers");
                return;
            }
            // Keys are compared by text without regard to quotes, so 1 and "1" in one map count as
            // duplicates.
            if (const DocNode* first = top.node->keyNode(n->scalar())) {
                fail(n->mark(), "duplicate key '" + n->scalar() + "' (first at line " +
                                    std::to_string(first->mark().line) + ")");
                return;
            }
            top.pendingKey = std::move(n);
            return;
        }
        // Moving the key out leaves pendingKey empty, which makes the next node a key again.
        top.node->insert(std::move(top.pendingKey), std::move(n));
    }

    std::string m_file;
    // A view of the caller's text, which must outlive the Builder.
    std::string_view m_source;
    // Containers begun but not ended, innermost last.
    std::vector<Open> m_stack;
    std::unique_ptr<DocNode> m_root;
    std::vector<DocError> m_errors;
};

}  // namespace

std::unique_ptr<DocNode> DocNode::make(Kind kind, DocMark mark) {
    auto n = std::make_unique<DocNode>();
    n->m_kind = kind;
    n->m_mark = mark;
    return n;
}

// Scans the entries in order. Null means no such key or not a map; a key written without a value
// yields a node of kind Null instead. The node keeps ownership of what is returned.
const DocNode* DocNode::get(std::string_view key) const {
    if (m_kind != Kind::Map) return nullptr;
    for (const auto& [k, v] : m_items)
        if (k && k->m_scalar == key) return v.get();
    return nullptr;
}

const DocNode* DocNode::keyNode(std::string_view key) const {
    if (m_kind != Kind::Map) return nullptr;
    for (const auto& [k, v] : m_items)
        if (k && k->m_scalar == key) return k.get();
    return nullptr;
}

std::string DocNode::describe() const {
    switch (m_kind) {
        // A written null is quoted as it stands, such as '~'; an empty value has no text to show.
        case Kind::Null: return m_nullText.empty() ? "nothing" : "'" + m_nullText + "'";
        case Kind::Scalar: return "'" + m_scalar + "'";
        case Kind::Sequence: return "a list";
        case Kind::Map: return "a map";
    }
    return "?";
}

std::unique_ptr<DocNode> DocNode::clone() const {
    auto n = make(m_kind, m_mark);
    n->m_scalar = m_scalar;
    n->m_quoted = m_quoted;
    n->m_nullText = m_nullText;
    // Sequence items carry no key, so a null key is copied as null; values must be present.
    for (const auto& [k, v] : m_items) n->m_items.emplace_back(k ? k->clone() : nullptr, v->clone());
    return n;
}

std::string DocError::text() const {
    // Gives for example "a.yaml:3:5: warning: message"; errors have no such word before the
    // message.
    return file + ":" + std::to_string(mark.line) + ":" + std::to_string(mark.column) + ": " +
           (warning ? "warning: " : "") + message;
}

void setDocumentCacheDir(std::string dir) {
    std::lock_guard lock(g_cacheDirLock);
    g_cacheDir = std::move(dir);
}

std::string documentCacheDir() {
    std::lock_guard lock(g_cacheDirLock);
    // Returns a copy made under the lock, so a later change of the directory cannot disturb the
    // caller.
    return g_cacheDir;
}

ParsedDocument parseDocument(std::string_view text, const std::string& fileName) {
    const std::string cacheDir = text.size() >= kSmallestCached ? documentCacheDir() : std::string();
    // Small texts and an unset directory both end up with an empty cacheDir and skip the cache.
    if (cacheDir.empty()) return parseText(text, fileName);
    // Only documents that parsed without a fault are kept, so a kept one stands for its text.
    const uint64_t key = documentCacheKey(text);
    const std::string path = documentCachePath(cacheDir, fileName, key);
    ParsedDocument result;
    result.root = readDocumentCache(path, key);
    if (result.root) return result;
    result = parseText(text, fileName);
    // A text with errors is parsed again on each call, so its errors are reported every time.
    if (result.root && result.errors.empty()) writeDocumentCache(path, key, *result.root);
    return result;
}

ParsedDocument parseText(std::string_view text, const std::string& fileName) {
    ParsedDocument result;
    // NUL is valid UTF-8, so the check below would let it through.
    if (text.find('\0') != std::string_view::npos) {
        result.errors.push_back({fileName, {1, 1}, "the file contains a NUL byte; it is not a text file"});
        return result;
    }
    if (const size_t bad = utf8::firstInvalid(text); bad != std::string_view::npos) {
        result.errors.push_back({fileName, markAt(text, bad),
                                 fmt::format("byte {:#04x} is not UTF-8 here; scene files are UTF-8 text",
                                             static_cast<unsigned char>(text[bad]))});
        return result;
    }
    std::istringstream in{std::string(text)};
    Builder builder(fileName, text);
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(builder);
        if (!builder.failed()) {
            // The second document gets a Builder of its own so that its nodes cannot mix with the
            // first tree. A syntax error in it still reaches the handlers below and fails the
            // whole text.
            Builder extra(fileName, text);
            if (parser.HandleNextDocument(extra))
                builder.fail({1, 1}, "the file holds more than one YAML document (a second '---')");
        }
    } catch (const YAML::Exception& e) {
        // Takes msg rather than what(), which already contains the position and would repeat it.
        // This handler must precede the one for std::exception, a base class of YAML::Exception.
        builder.fail(toMark(e.mark), readable(e.msg));
    } catch (const std::exception& e) {
        builder.fail({1, 1}, e.what());
    }
    if (builder.failed()) {
        result.errors = std::move(builder.errors());
        return result;
    }
    result.root = builder.takeRoot();
    // An empty text produces no node at all. The Null root lets callers rely on a root whenever
    // there are no errors.
    if (!result.root) result.root = DocNode::make(DocNode::Kind::Null, {1, 1});
    return result;
}

ParsedDocument parseDocumentFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        ParsedDocument r;
        r.errors.push_back({path, {1, 1}, "cannot read the file"});
        return r;
    }
    std::string text;
    char buf[65536];
    // The last read usually comes up short and sets the fail state, yet its bytes count: 70000
    // bytes arrive as 65536 and then 4464. The read after that delivers 0 and ends the loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        // Tested after every chunk, so an oversized file is given up at most one buffer past the
        // limit; exactly 16 MiB still passes.
        if (text.size() > kMaxFileBytes) {
            ParsedDocument r;
            r.errors.push_back({path, {1, 1}, "the file is larger than 16 MiB"});
            return r;
        }
    }
    return parseDocument(text, path);
}

}  // namespace gloam
