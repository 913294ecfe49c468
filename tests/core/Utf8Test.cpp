// Reading UTF-8: well-formed sequences of every length, and each kind of malformed input
// read as replacement characters without the reader stalling or running past the end.

#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam {
namespace {

// Reads the text through to its end, with next moving pos past what it consumed. Every decoded
// case thereby also checks that each call advances and stays within the text.
std::u32string decode(std::string_view text) {
    std::u32string out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t before = pos;
        out.push_back(utf8::next(text, pos));
        EXPECT_GT(pos, before) << "the reader must move on";
        EXPECT_LE(pos, text.size());
    }
    return out;
}

constexpr char32_t R = utf8::kReplacement;

TEST(Utf8Test, ReadsEveryLengthOfWellFormedSequence) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    // A literal is split where a letter such as "a" follows an escape: \x takes in every hex digit
    // after it, so the letter would become part of the byte.
    const std::vector<Case> cases = {
        {"abc", U"abc"},
        {"\xC2\xA1" "Ca\xC3\xB1" "a!", U"\u00A1Ca\u00F1a!"},                 // ¡Caña!
        {"\xC2\xBF" "D\xC3\xB3nde est\xC3\xA1n?", U"\u00BFD\u00F3nde est\u00E1n?"},  // ¿Dónde están?
        {"\xC3\xBC\xC3\x9C", U"\u00FC\u00DC"},                              // üÜ
        {"\xE2\x80\x94\xE2\x82\xAC", U"\u2014\u20AC"},                      // em dash, euro
        {"\xEF\xBF\xBD", U"\uFFFD"},                                        // a written U+FFFD
        {"\xF0\x9F\x98\x80", U"\U0001F600"},                                // four bytes
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},                                // the last code point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.text), c.expected) << c.text;
        // The written U+FFFD row must be valid too, so validity can't be judged by whether a
        // replacement character comes out.
        EXPECT_TRUE(utf8::valid(c.text)) << c.text;
        // Counts code points, not bytes: the two umlauts take four bytes and count as 2.
        EXPECT_EQ(utf8::count(c.text), c.expected.size()) << c.text;
    }
}

TEST(Utf8Test, MalformedBytesReadAsReplacementsAndReadingGoesOn) {
    struct Case {
        // A std::string, not a char pointer, so that the row with a NUL keeps all three of its
        // bytes.
        std::string text;
        std::u32string expected;
        const char* what;
    };
    // A sequence that starts well and is cut short gives one replacement for the part read, and
    // the byte that cut it is read afresh. A byte that can't follow its lead is not taken along:
    // in ED A0 80, A0 may not follow ED, so ED, A0 and 80 give one replacement each.
    const std::vector<Case> cases = {
        {"a\x80" "b", {U'a', R, U'b'}, "a stray continuation byte"},
        {"\xBF\xBF", {R, R}, "two stray continuation bytes"},
        {"\xC3", {R}, "a two-byte sequence cut by the end"},
        {"\xE2\x82", {R}, "a three-byte sequence cut by the end"},
        {"\xE2\x82" "A", {R, U'A'}, "a sequence cut by a letter, which is kept"},
        {"\xF0\x9F\x98" "\xC3\xA9", {R, U'\u00E9'}, "a sequence cut by the lead of the next"},
        {"\xC0\xAF", {R, R}, "an overlong '/' (C0 never leads)"},
        {"\xE0\x80\xAF", {R, R, R}, "an overlong three-byte '/'"},
        {"\xED\xA0\x80", {R, R, R}, "a surrogate"},
        {"\xF4\x90\x80\x80", {R, R, R, R}, "past U+10FFFF"},
        {"\xF5\x80", {R, R}, "F5 never leads"},
        {"\xFE\xFF", {R, R}, "FE and FF are no UTF-8"},
        {std::string("a\0b", 3), {U'a', U'\0', U'b'}, "a NUL is a code point like any other"},
        {"Espa\xF1ol", {U'E', U's', U'p', U'a', R, U'o', U'l'}, "Latin-1 bytes are not UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.text), c.expected) << c.what;
        EXPECT_EQ(utf8::count(c.text), c.expected.size()) << c.what;
        // The NUL row is the only well-formed text in this table, so it alone is expected to be
        // valid.
        EXPECT_EQ(utf8::valid(c.text), c.text == std::string("a\0b", 3)) << c.what;
    }
}

}  // namespace
}  // namespace gloam
