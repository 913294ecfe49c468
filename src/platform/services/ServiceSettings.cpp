/*
 * Turns a parsed settings document into values of a ServiceSettings. Both entry points parse, one
 * from text and one from a file, and hand the root to readAll, whose nested tables pair each key
 * with a small reader. Reader checks a value, writes it only when it fits and otherwise adds an
 * error, so one bad value does not stop the rest. Keys that are absent keep their value, which
 * lets several files be read one over another.
 */
#include "platform/services/ServiceSettings.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <span>

namespace gloam {
namespace {

// Reads the values of one settings file, reporting what does not fit.
class Reader {
public:
    // Keeps references only: the file name and the error list must outlive the reader.
    Reader(const std::string& file, std::vector<DocError>& errors) : m_file(file), m_errors(errors) {}

    // Records the problem at the node's position and returns, so reading goes on.
    void error(const DocNode& n, std::string message) { m_errors.push_back({m_file, n.mark(), std::move(message)}); }

    // Both limits are included. `out` is written only when every check has passed.
    void number(const DocNode& n, double min, double max, double& out) {
        double v = 0;
        const std::string& s = n.scalar();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use: "2.5s" yields 2.5 with the end
        // before the "s", so the end is compared too. It also accepts "inf" and "nan"; a NaN would
        // slip through the range test below, as both comparisons are false.
        if (!n.isScalar() || n.quoted() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
            error(n, "expected a number, found " + n.describe());
        } else if (v < min || v > max) {
            error(n, "expected a number from " + trim(min) + " to " + trim(max) + ", found " + s);
        } else {
            out = v;
        }
    }
    void integer(const DocNode& n, int min, int max, int& out) {
        // Starting from the current value keeps a refused number from being reported twice: with
        // port 0 and the text 70000, number reports the range, v stays 0, and 0 is written back. A
        // 2.5 for maxPlayers passes the range and is reported here instead.
        double v = out;
        number(n, min, max, v);
        if (v != std::floor(v)) error(n, "expected a whole number, found " + n.scalar());
        else out = static_cast<int>(v);
    }
    void flag(const DocNode& n, bool& out) {
        // Only the exact lower-case words without quotes count; "True" or "yes" is reported.
        if (n.isScalar() && !n.quoted() && (n.scalar() == "true" || n.scalar() == "false")) out = n.scalar() == "true";
        else error(n, "expected true or false, found " + n.describe());
    }
    void text(const DocNode& n, std::string& out) {
        // A null clears the text, so a later file can undo an earlier one's value. Any scalar is
        // taken as written: an unquoted 123 becomes "123".
        if (n.isNull()) out.clear();
        else if (n.isScalar()) out = n.scalar();
        else error(n, "expected a text, found " + n.describe());
    }
    void texts(const DocNode& n, std::vector<std::string>& out) {
        if (n.isNull()) {
            out.clear();
            return;
        }
        if (!n.isSequence()) {
            error(n, "expected a list of texts, found " + n.describe());
            return;
        }
        // Collected aside first, so a bad item leaves the current list whole. A good list replaces
        // the old one; nothing is appended.
        std::vector<std::string> list;
        for (size_t i = 0; i < n.size(); ++i) {
            if (!n[i].isScalar()) {
                error(n[i], "expected a text, found " + n[i].describe());
                return;
            }
            list.push_back(n[i].scalar());
        }
        out = std::move(list);
    }
    template <class E>
    void enumeration(const DocNode& n, E& out) {
        // Names are matched exactly, case included. The null pointers carry no object; their type
        // alone selects the enum's own enumNames and enumTypeName.
        if (n.isScalar())
            for (const EnumName& e : enumNames(static_cast<E*>(nullptr)))
                if (n.scalar() == e.name) {
                    out = static_cast<E>(e.value);
                    return;
                }
        std::string names;
        for (const EnumName& e : enumNames(static_cast<E*>(nullptr))) names += (names.empty() ? "" : ", ") + std::string(e.name);
        error(n, std::string("expected a ") + enumTypeName(static_cast<E*>(nullptr)) + " (" + names + "), found " +
                     n.describe());
    }

    // Calls the reader of each key of a section; unknown keys are reported.
    using KeyReader = std::function<void(const DocNode&)>;
    // Walks the entries in document order and passes each value to the reader whose key matches.
    // The readers run before this call returns, so they may capture the caller's locals by
    // reference.
    void section(const DocNode& n, std::string_view name, std::initializer_list<std::pair<const char*, KeyReader>> keys) {
        // A section named without contents is no error and changes nothing.
        if (n.isNull()) return;
        if (!n.isMap()) {
            error(n, std::string(name) + " should be a map of settings, found " + n.describe());
            return;
        }
        for (const auto& [k, v] : n.entries()) {
            bool known = false;
            for (const auto& [key, read] : keys)
                if (k->scalar() == key) {
                    read(*v);
                    known = true;
                }
            if (!known) {
                std::string list;
                for (const auto& [key, read] : keys) list += (list.empty() ? "" : ", ") + std::string(key);
                // Placed at the key rather than its value, with the accepted keys listed to help
                // with a misspelling.
                error(*k, std::string(name) + " has no setting '" + k->scalar() + "' (it has " + list + ")");
            }
        }
    }

private:
    // Shortest text that reads back as the same number: 3600.0 gives "3600" and 0.1 gives "0.1",
    // without trailing zeros.
    static std::string trim(double v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return ec == std::errc() ? std::string(buf, end) : std::string("?");
    }
    const std::string& m_file;
    std::vector<DocError>& m_errors;
};

constexpr double kLongest = 3600.0;  // no stand-in takes longer than an hour to answer

// The outer table picks the section and the inner one the setting. A new setting needs an entry
// here as well as its field, or its key is reported as unknown.
void readAll(const DocNode& root, Reader& r, ServiceSettings& s) {
    r.section(root, "the services file",
              {{"ads",
                [&](const DocNode& n) {
                    r.section(n, "ads",
                              {{"loadSeconds", [&](const DocNode& v) { r.number(v, 0, kLongest, s.ads.loadSeconds); }},
                               {"fill", [&](const DocNode& v) { r.flag(v, s.ads.fill); }},
                               {"units", [&](const DocNode& v) { r.texts(v, s.ads.units); }}});
                }},
               {"review",
                [&](const DocNode& n) {
                    r.section(n, "review",
                              {{"requestSeconds", [&](const DocNode& v) { r.number(v, 0, kLongest, s.review.requestSeconds); }},
                               {"requestError", [&](const DocNode& v) { r.enumeration(v, s.review.requestError); }},
                               {"showDialog", [&](const DocNode& v) { r.flag(v, s.review.showDialog); }}});
                }},
               {"signIn",
                [&](const DocNode& n) {
                    r.section(n, "signIn",
                              {{"available", [&](const DocNode& v) { r.flag(v, s.signIn.available); }},
                               {"displayName", [&](const DocNode& v) { r.text(v, s.signIn.displayName); }}});
                }},
               {"purchase",
                [&](const DocNode& n) {
                    r.section(n, "purchase",
                              {{"available", [&](const DocNode& v) { r.flag(v, s.purchase.available); }},
                               {"seconds", [&](const DocNode& v) { r.number(v, 0, kLongest, s.purchase.seconds); }},
                               {"outcome", [&](const DocNode& v) { r.enumeration(v, s.purchase.outcome); }},
                               {"failureReason", [&](const DocNode& v) { r.enumeration(v, s.purchase.failureReason); }},
                               {"products", [&](const DocNode& v) { r.texts(v, s.purchase.products); }},
                               {"receiptKey", [&](const DocNode& v) {
                                    // Never echoed in a message: only its shape is reported.
                                    if (v.isScalar()) s.purchase.receiptKey = Secret(v.scalar());
                                    else if (v.isNull()) s.purchase.receiptKey = Secret();
                                    else r.error(v, "the receipt key should be a text");
                                }}});
                }},
               {"room",
                [&](const DocNode& n) {
                    // A port of 0 is accepted, as it asks for a free one. A timeout of 0 is not:
                    // it is reported and the current timeout stays.
                    r.section(n, "room",
                              {{"appId", [&](const DocNode& v) { r.text(v, s.room.appId); }},
                               {"bindAddress", [&](const DocNode& v) { r.text(v, s.room.bindAddress); }},
                               {"masterAddress", [&](const DocNode& v) { r.text(v, s.room.masterAddress); }},
                               {"port", [&](const DocNode& v) { r.integer(v, 0, 65535, s.room.port); }},
                               {"maxPlayers", [&](const DocNode& v) { r.integer(v, 1, 16, s.room.maxPlayers); }},
                               {"playerObject", [&](const DocNode& v) { r.text(v, s.room.playerObject); }},
                               {"connectTimeoutSeconds",
                                [&](const DocNode& v) { r.number(v, 0.1, 60, s.room.connectTimeoutSeconds); }}});
                }},
               {"links", [&](const DocNode& n) {
                    // A null handler becomes empty, which turns the opening of links off again.
                    r.section(n, "links", {{"handler", [&](const DocNode& v) { r.text(v, s.links.handler); }}});
                }}});
}

}  // namespace

// fileName only labels the messages; no file is opened.
bool parseServiceSettings(std::string_view text, const std::string& fileName, ServiceSettings& settings,
                          std::vector<DocError>& errors) {
    ParsedDocument doc = parseDocument(text, fileName);
    if (!doc.root) {
        errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
        return false;
    }
    Reader reader(fileName, errors);
    readAll(*doc.root, reader, settings);
    // True means the document could be read, not that every value fitted: the caller must look at
    // `errors` for that.
    return true;
}

bool loadServiceSettings(const std::string& path, ServiceSettings& settings, std::vector<DocError>& errors) {
    ParsedDocument doc = parseDocumentFile(path);
    // Nothing has been written to `settings` at this point, so a file that fails to parse leaves
    // them all as they were.
    if (!doc.root) {
        errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
        return false;
    }
    Reader reader(path, errors);
    readAll(*doc.root, reader, settings);
    return true;
}

}  // namespace gloam
