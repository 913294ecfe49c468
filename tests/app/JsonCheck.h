/*
 * Reads the text once from left to right by recursive descent and builds no tree. The constructor
 * does all the work: value() picks a reader by the next character, list() calls back into value()
 * for nested items, and all of them move the one shared position m_at. A reader that fails returns
 * false at once without stepping back, so m_at stays near the trouble and where() can quote the
 * text around it.
 */
#pragma once
// A strict JSON reader for tests: says whether a text is one JSON value as RFC 8259 writes it
// (UTF-8 throughout, no control characters in strings, numbers in JSON's own form), and where
// it first is not.

#include "platform/core/Utf8.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace gloam::test {

class JsonCheck {
public:
    explicit JsonCheck(std::string_view text) : m_text(text) {
        // One value may be followed by blanks and nothing else, so "1 2" is refused here although
        // its first value reads well.
        m_ok = utf8::valid(text) && value() && (blank(), m_at == m_text.size());
    }
    bool ok() const { return m_ok; }
    // The text around the first place that is not JSON.
    std::string where() const { return std::string(m_text.substr(m_at > 40 ? m_at - 40 : 0, 80)); }

private:
    bool more() const { return m_at < m_text.size(); }
    // Gives NUL at the end of the text, so most readers need no bounds check. strchr finds NUL in
    // any set, however, which is why blank() asks more() first and string() rules NUL out by
    // itself.
    char peek() const { return more() ? m_text[m_at] : '\0'; }
    void blank() {
        while (more() && std::strchr(" \t\r\n", peek())) ++m_at;
    }
    bool take(char c) {
        blank();
        if (peek() != c) return false;
        ++m_at;
        return true;
    }
    bool word(std::string_view w) {
        if (m_text.substr(m_at, w.size()) != w) return false;
        m_at += w.size();
        return true;
    }
    bool digits() {
        const size_t from = m_at;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++m_at;
        return m_at > from;
    }
    bool number() {
        take('-');
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // fails on the 1 left over.
        if (peek() == '0') ++m_at;
        else if (!digits()) return false;
        if (peek() == '.' && (++m_at, !digits())) return false;
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        if (!take('"')) return false;
        while (more() && peek() != '"') {
            const auto c = static_cast<unsigned char>(peek());
            if (c < 0x20) return false;
            ++m_at;
            if (c != '\\') continue;
            const char e = peek();
            ++m_at;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++m_at)
                    if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
            } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                return false;
            }
        }
        return take('"');
    }
    template <class Item>
    bool list(char open, char close, Item item) {
        if (!take(open)) return false;
        if (take(close)) return true;
        // An item has to follow each comma, so "[1,]" fails on the missing item.
        do {
            if (!item()) return false;
        } while (take(','));
        return take(close);
    }
    bool value() {
        // Limits the nesting to 200 levels so that deep input cannot exhaust the stack. The early
        // return leaves the count raised, which does not matter because the whole check fails with
        // it.
        if (++m_depth > 200) return false;
        blank();
        bool ok = false;
        switch (peek()) {
            case '{': ok = list('{', '}', [&] { return string() && take(':') && value(); }); break;
            case '[': ok = list('[', ']', [&] { return value(); }); break;
            case '"': ok = string(); break;
            case 't': ok = word("true"); break;
            case 'f': ok = word("false"); break;
            case 'n': ok = word("null"); break;
            default: ok = number();
        }
        --m_depth;
        return ok;
    }

    // A view, not a copy: the caller's text must outlive this object, as where() still reads it.
    std::string_view m_text;
    size_t m_at = 0;
    int m_depth = 0;
    bool m_ok = false;
};

}  // namespace gloam::test
