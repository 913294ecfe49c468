#pragma once
// Writing a frame's pixels to a PNG file.

#include <cstdint>
#include <string>

namespace gloam {

// `rgba` holds width * height pixels of 4 bytes with row 0 at the bottom, as the GPU
// reads them back; the file gets row 0 at the top. False (after a log line) when the
// size is no size or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace gloam
