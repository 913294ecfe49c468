/*
 * Holds the registries of section loaders and asset providers that all AssetStore objects share,
 * while the assets themselves stay in each store.
 */
#include "platform/scene/Assets.h"

namespace gloam {
namespace {
// Built on first use, so registrations made during static initialisation find a live map.
std::map<std::string, AssetStore::SectionLoader, std::less<>>& sections() {
    static std::map<std::string, AssetStore::SectionLoader, std::less<>> s;
    return s;
}
}  // namespace

void AssetStore::registerSection(std::string section, SectionLoader loader) {
    // A second loader for the same section replaces the first.
    sections()[std::move(section)] = std::move(loader);
}

const AssetStore::SectionLoader* AssetStore::sectionLoader(std::string_view section) {
    auto it = sections().find(section);
    return it == sections().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetStore::sectionNames() {
    std::vector<std::string> names;
    for (const auto& [k, v] : sections()) names.push_back(k);
    return names;
}

std::map<const void*, std::vector<AssetStore::StoreProvider>>& AssetStore::providers() {
    static std::map<const void*, std::vector<StoreProvider>> p;
    return p;
}

}  // namespace gloam
