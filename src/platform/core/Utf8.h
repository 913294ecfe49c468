#pragma once
// Reading UTF-8 one code point at a time. Bad input never stops the reader: every byte that
// does not begin a well-formed sequence, and every sequence cut short, reads as one
// U+FFFD REPLACEMENT CHARACTER, and the reader always moves on by at least one byte.

#include <cstddef>
#include <string_view>

namespace gloam::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at `pos`, moving `pos` past it. `pos` must be below text.size().
// Overlong forms, surrogates (U+D800..U+DFFF), values above U+10FFFF and stray
// continuation bytes read as kReplacement; a sequence cut short by a byte that cannot
// continue it is one kReplacement, and reading resumes at that byte.
char32_t next(std::string_view text, size_t& pos);

// How many code points next() reads from the text.
size_t count(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool valid(std::string_view text);

}  // namespace gloam::utf8
