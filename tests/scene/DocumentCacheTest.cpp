// Parsed documents kept in the data folder: what is read back is the parse, node for node
// (kinds, places, texts, quoting, null words, entry order), for every shipped scene and
// template; a damaged, cut or foreign file is refused with a log line and the text parsed
// again; a text that does not parse is never kept; a changed text replaces its old file.

#include "platform/core/Log.h"
#include "platform/scene/Document.h"
#include "platform/scene/DocumentCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gloam {
namespace {

namespace fs = std::filesystem;

// Empty when the trees are the same, else where they first differ.
std::string difference(const DocNode& a, const DocNode& b, const std::string& at = "root") {
    if (a.kind() != b.kind()) return at + ": kind";
    if (a.mark().line != b.mark().line || a.mark().column != b.mark().column) return at + ": place";
    if (a.scalar() != b.scalar() || a.quoted() != b.quoted()) return at + ": text";
    if (a.nullText() != b.nullText()) return at + ": null word";
    if (a.entries().size() != b.entries().size()) return at + ": entry count";
    for (size_t i = 0; i < a.entries().size(); ++i) {
        const auto& [ka, va] = a.entries()[i];
        const auto& [kb, vb] = b.entries()[i];
        const std::string here = at + "/" + std::to_string(i);
        if ((ka == nullptr) != (kb == nullptr)) return here + ": key";
        if (ka)
            if (std::string d = difference(*ka, *kb, here + "(key)"); !d.empty()) return d;
        if (std::string d = difference(*va, *vb, here); !d.empty()) return d;
    }
    return {};
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int logLinesContaining(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

class DocumentCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::clearRecent();
        dir = fs::temp_directory_path() / ("gloam_doccache_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setDocumentCacheDir(dir.string());
    }
    void TearDown() override {
        setDocumentCacheDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<fs::path> cacheFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "doccache", ec)) files.push_back(e.path());
        return files;
    }
    fs::path dir;
};

// Written, read back and parsed anew, every shipped file gives the same tree.
TEST_F(DocumentCacheTest, EveryShippedFileReadsBackAsItsParse) {
    int kept = 0;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& e : fs::directory_iterator(fs::path(GLOAM_SOURCE_DIR) / "assets" / folder)) {
            if (e.path().extension() != ".yaml") continue;
            const std::string text = readText(e.path());
            const std::string name = e.path().filename().string();
            const ParsedDocument parsed = parseText(text, name);
            ASSERT_TRUE(parsed.root) << name;
            const uint64_t key = documentCacheKey(text);
            const std::string path = documentCachePath(dir.string(), name, key);
            ASSERT_TRUE(writeDocumentCache(path, key, *parsed.root)) << name;
            const std::unique_ptr<DocNode> read = readDocumentCache(path, key);
            ASSERT_TRUE(read) << name;
            EXPECT_EQ(difference(*parsed.root, *read), "") << name;
            ++kept;
        }
    EXPECT_GT(kept, 10);
    EXPECT_EQ(logLinesContaining("not used"), 0);
}

// A text long enough to be kept, with quoting, nulls written several ways, lists and maps.
std::string sample(const std::string& extra = {}) {
    std::string s = "title: \"quoted: yes\"\nnothing: ~\nempty:\nword: Null\nlist: [1, 'two', {three: 3}]\nobjects:\n";
    for (int i = 0; s.size() < 12 * 1024; ++i)
        s += "  - {name: Object" + std::to_string(i) + ", position: [" + std::to_string(i) + ", 0.5, -1e3], tag: ~}\n";
    return s + extra;
}

TEST_F(DocumentCacheTest, ASecondParseOfTheSameTextIsReadBackAndEqual) {
    const std::string text = sample();
    const ParsedDocument first = parseDocument(text, "Sample.yaml");
    ASSERT_TRUE(first.root);
    ASSERT_EQ(cacheFiles().size(), 1u) << "the parse is kept";
    const ParsedDocument second = parseDocument(text, "Sample.yaml");
    ASSERT_TRUE(second.root);
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(difference(*parseText(text, "Sample.yaml").root, *second.root), "");

    // A changed text is parsed and replaces the file of the old one.
    const ParsedDocument changed = parseDocument(sample("more: 1\n"), "Sample.yaml");
    ASSERT_TRUE(changed.root);
    EXPECT_NE(changed.root->get("more"), nullptr);
    EXPECT_EQ(cacheFiles().size(), 1u);

    // A text that does not parse gives its errors and is not kept.
    const ParsedDocument bad = parseDocument(sample("broken: [1, 2\n"), "Bad.yaml");
    EXPECT_FALSE(bad.root);
    EXPECT_FALSE(bad.errors.empty());
    EXPECT_EQ(cacheFiles().size(), 1u);
}

TEST_F(DocumentCacheTest, ADamagedOrForeignFileIsRefusedAndTheTextParsedAgain) {
    const std::string text = sample();
    const uint64_t key = documentCacheKey(text);
    const std::string path = documentCachePath(dir.string(), "Sample.yaml", key);
    const std::unique_ptr<DocNode> expected = parseText(text, "Sample.yaml").root;
    ASSERT_TRUE(expected);
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a byte changed", [](std::string& b) { b[b.size() / 3] ^= 0x5A; }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
    };
    for (const Damage& d : damages) {
        log::clearRecent();
        ASSERT_TRUE(writeDocumentCache(path, key, *expected));
        std::string bytes = readText(path);
        d.apply(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(readDocumentCache(path, key)) << d.what;
        EXPECT_EQ(logLinesContaining("is not used"), 1) << d.what;
        const ParsedDocument parsed = parseDocument(text, "Sample.yaml");
        ASSERT_TRUE(parsed.root) << d.what;
        EXPECT_EQ(difference(*expected, *parsed.root), "") << d.what;
        EXPECT_TRUE(readDocumentCache(path, key)) << d.what << ": written again";
    }
    // A file of another text under this name is refused for its key.
    log::clearRecent();
    EXPECT_FALSE(readDocumentCache(path, key + 1));
    EXPECT_EQ(logLinesContaining("other text"), 1);
}

}  // namespace
}  // namespace gloam
