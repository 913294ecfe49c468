#pragma once
// UTF-8 for text that comes from outside (scene files, store values, log lines, language
// tables), in the strict form only: no overlong encodings, no UTF-16 surrogates and nothing
// past U+10FFFF. Checks say where the first bad byte is; reading one code point at a time
// never stops on bad input: every byte that does not begin a well-formed sequence, and every
// sequence cut short, reads as one U+FFFD REPLACEMENT CHARACTER, and the reader always moves
// on by at least one byte.

#include <cstddef>
#include <string_view>

namespace gloam::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed sequence starting at `at` (1 to 4 bytes), or 0 when the bytes
// there are not one.
size_t sequenceLength(std::string_view text, size_t at);

// Where the first byte that is not part of a well-formed sequence is; npos when all is UTF-8.
size_t firstInvalid(std::string_view text);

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
