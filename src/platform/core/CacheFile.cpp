#include "platform/core/CacheFile.h"

#include "platform/core/Log.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gloam {

bool replaceCacheFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* area, const char* what) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    static std::atomic<unsigned> s_writes{0};
    const fs::path temporary = target.string() + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(s_writes++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            log::warn(area, "the {} {} cannot be written", what, path);
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        log::warn(area, "the {} {} cannot be written: {}", what, path, ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    constexpr size_t kKeyDigits = 16;
    const std::string stem = target.filename().string();
    const std::string extension = target.extension().string();
    if (stem.size() < kKeyDigits + extension.size()) return true;
    const std::string prefix = stem.substr(0, stem.size() - kKeyDigits - extension.size());
    for (const fs::directory_entry& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name != stem && name.size() == stem.size() && name.rfind(prefix, 0) == 0 && e.path().extension() == extension)
            fs::remove(e.path(), ec);
    }
    return true;
}

}  // namespace gloam
