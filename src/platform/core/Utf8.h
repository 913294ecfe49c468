#pragma once
// UTF-8 checks for text that comes from outside (scene files, store values, log lines): the
// strict form only, so no overlong encodings, no UTF-16 surrogates and nothing past U+10FFFF.

#include <cstddef>
#include <string_view>

namespace gloam::utf8 {

// The length of the well-formed sequence starting at `at` (1 to 4 bytes), or 0 when the bytes
// there are not one.
size_t sequenceLength(std::string_view text, size_t at);

// Where the first byte that is not part of a well-formed sequence is; npos when all is UTF-8.
size_t firstInvalid(std::string_view text);

inline bool valid(std::string_view text) { return firstInvalid(text) == std::string_view::npos; }

}  // namespace gloam::utf8
