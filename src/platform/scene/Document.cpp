#include "platform/scene/Document.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <fstream>
#include <sstream>

namespace gloam {
namespace {

constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

DocMark toMark(const YAML::Mark& m) { return {m.line + 1, m.column + 1}; }

bool isPlainNull(const std::string& v) { return v == "~" || v == "null" || v == "Null" || v == "NULL"; }

// Builds DocNodes from parser events; the first problem stops the build.
class Builder : public YAML::EventHandler {
public:
    explicit Builder(std::string file) : m_file(std::move(file)) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override {
        add(DocNode::make(DocNode::Kind::Null, toMark(mark)));
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        fail(toMark(mark), "anchors and aliases (&name, *name) are not supported; write the value out");
    }
    void OnAnchor(const YAML::Mark& mark, const std::string&) override {
        fail(toMark(mark), "anchors and aliases (&name, *name) are not supported; write the value out");
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t, const std::string& value) override {
        bool quoted = tag == "!";
        if (!quoted && isPlainNull(value)) {
            add(DocNode::make(DocNode::Kind::Null, toMark(mark)));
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
        if (m_errors.empty()) m_errors.push_back({m_file, mark, std::move(message)});
    }

private:
    struct Open {
        std::unique_ptr<DocNode> node;
        std::unique_ptr<DocNode> pendingKey;  // maps: the key waiting for its value
    };

    void open(std::unique_ptr<DocNode> n) {
        if (failed()) return;
        if (m_stack.size() >= kMaxDepth) {
            fail(n->mark(), "nesting is deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        m_stack.push_back({std::move(n), nullptr});
    }

    void close() {
        if (failed() || m_stack.empty()) return;
        Open top = std::move(m_stack.back());
        m_stack.pop_back();
        if (top.pendingKey) fail(top.pendingKey->mark(), "a key without a value");
        add(std::move(top.node));
    }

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
            if (const DocNode* first = top.node->keyNode(n->scalar())) {
                fail(n->mark(), "duplicate key '" + n->scalar() + "' (first at line " +
                                    std::to_string(first->mark().line) + ")");
                return;
            }
            top.pendingKey = std::move(n);
            return;
        }
        top.node->insert(std::move(top.pendingKey), std::move(n));
    }

    std::string m_file;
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
        case Kind::Null: return "nothing";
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
    for (const auto& [k, v] : m_items) n->m_items.emplace_back(k ? k->clone() : nullptr, v->clone());
    return n;
}

std::string DocError::text() const {
    return file + ":" + std::to_string(mark.line) + ":" + std::to_string(mark.column) + ": " + message;
}

ParsedDocument parseDocument(std::string_view text, const std::string& fileName) {
    ParsedDocument result;
    if (text.find('\0') != std::string_view::npos) {
        result.errors.push_back({fileName, {1, 1}, "the file contains a NUL byte; it is not a text file"});
        return result;
    }
    std::istringstream in{std::string(text)};
    Builder builder(fileName);
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(builder);
        if (!builder.failed()) {
            Builder extra(fileName);
            if (parser.HandleNextDocument(extra))
                builder.fail({1, 1}, "the file holds more than one YAML document (a second '---')");
        }
    } catch (const YAML::Exception& e) {
        builder.fail(toMark(e.mark), e.msg);
    } catch (const std::exception& e) {
        builder.fail({1, 1}, e.what());
    }
    if (builder.failed()) {
        result.errors = std::move(builder.errors());
        return result;
    }
    result.root = builder.takeRoot();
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
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        if (text.size() > kMaxFileBytes) {
            ParsedDocument r;
            r.errors.push_back({path, {1, 1}, "the file is larger than 16 MiB"});
            return r;
        }
    }
    return parseDocument(text, path);
}

}  // namespace gloam
