/*
 * Appends JSON text to one string as the calls come in, with no tree in between. Every value, key
 * and opening bracket first goes through separate(), which uses m_first, a stack with one entry
 * per open container, to decide on commas and line breaks. Calls must be balanced: an end call
 * needs an open container, and in an object each key is followed by one value.
 */
#include "platform/core/Json.h"

#include "platform/core/Utf8.h"

#include <cmath>
#include <cstdio>

namespace gloam {

std::string JsonWriter::escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // Bytes that are not UTF-8 (a file or a value from outside) would make the whole
            // document unreadable; each one becomes U+FFFD, the replacement character.
            const size_t n = utf8::sequenceLength(s, i);
            // Skipping a single byte lets the scan pick up again at the next valid sequence.
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out;
}

void JsonWriter::newline() {
    if (!m_pretty) return;
    m_out += '\n';
    // Two spaces per open container, so the indent depends on whether the caller has pushed or
    // popped m_first yet.
    m_out.append(m_first.size() * 2, ' ');
}

// For {"a":1,"b":2}, key a finds the entry true and writes no comma, its value only clears
// m_afterKey, and key b finds the entry false and writes the comma. At the top level nothing is
// written.
void JsonWriter::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_first.empty()) return;
    if (!m_first.back()) m_out += ',';
    m_first.back() = false;
    newline();
}

JsonWriter& JsonWriter::beginObject() {
    // Has to come before the push, as the comma belongs to the enclosing container.
    separate();
    m_out += '{';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    bool empty = m_first.back();
    // Popped before the line break, so the closing bracket lines up with the line that opened it.
    // An empty container stays closed up as "{}".
    m_first.pop_back();
    if (!empty) newline();
    m_out += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    m_out += '[';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    bool empty = m_first.back();
    m_first.pop_back();
    if (!empty) newline();
    m_out += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    separate();
    m_out += '"';
    m_out += escape(k);
    m_out += m_pretty ? "\": " : "\":";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
    separate();
    m_out += '"';
    m_out += escape(s);
    m_out += '"';
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    separate();
    if (!std::isfinite(d)) {
        m_out += "null";
        return *this;
    }
    char buf[32];
    // Nine significant digits bring any float back exactly (0.1f is written as 0.100000001), while
    // a double may lose its last digits.
    std::snprintf(buf, sizeof buf, "%.9g", d);
    m_out += buf;
    return *this;
}

JsonWriter& JsonWriter::value(int i) { return value(static_cast<long long>(i)); }

JsonWriter& JsonWriter::value(long long i) {
    separate();
    m_out += std::to_string(i);
    return *this;
}

JsonWriter& JsonWriter::value(unsigned long long i) {
    separate();
    m_out += std::to_string(i);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    separate();
    m_out += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    m_out += "null";
    return *this;
}

}  // namespace gloam
