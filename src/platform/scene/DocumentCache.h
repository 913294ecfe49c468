#pragma once
// Parsed documents kept on disk, so that a scene or template file that has not changed is
// not parsed again when it loads. A document is filed under a key made from its text and
// the format of the cache file, as DIR/doccache/NAME-KEY.doc with NAME the file's own name
// reduced to letters, digits, '-' and '_'; one file per name is kept (writing a new one
// removes that name's older ones). The file holds every node (kind, place, text, quoting,
// the word a null was written as, the entries in order) and a checksum over the whole.
//
// A file that is cut short, damaged, of another key or of another format is refused with a
// log line and the caller parses the text; a file is written to a temporary name and
// renamed into place, so a process killed while writing leaves no half file behind.

#include "platform/scene/Document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gloam {

uint64_t documentCacheKey(std::string_view text);

std::string documentCachePath(const std::string& dir, const std::string& fileName, uint64_t key);

// The document filed under this key, or null: no file there, or one refused (logged).
std::unique_ptr<DocNode> readDocumentCache(const std::string& path, uint64_t key);

// False (after a log line) when the file cannot be written; loading goes on without it.
bool writeDocumentCache(const std::string& path, uint64_t key, const DocNode& root);

}  // namespace gloam
