#pragma once
// The last step of writing a cache file named "<name>-<16 hex digits of its key>.<ext>":
// the bytes go to a temporary file that is then renamed over the target, so a reader sees
// the old file or the new one whole, never half of one (the temporary's name is unique per
// process and per write, so two writers never share one). Then the older files beside it
// that differ from it only in their key are removed: caches of text or geometry that no
// longer exists. On a failure nothing is left behind and `area` logs what `what` names.

#include <cstdint>
#include <string>
#include <vector>

namespace gloam {

bool replaceCacheFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* area, const char* what);

}  // namespace gloam
