#pragma once
// Named assets (sound clips, sprites, materials, animation clips, templates). Assets outlast
// scenes: a material keeps its keyword state across scene loads, and a clip declared by two
// scenes under one name is one clip. Scene files declare assets in sections whose loaders
// the owning modules register.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class DocNode;
class LoadContext;

class Asset {
public:
    explicit Asset(std::string name) : m_name(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& name() const { return m_name; }
    // The kind a level designer reads in an error ("sound clip").
    virtual const char* kind() const = 0;

private:
    std::string m_name;
};

class AssetStore {
public:
    // Reads one declaration of a section (`sounds:`, `materials:` ...) and adds its asset
    // to ctx.assets(), or reports through the context.
    using SectionLoader = std::function<void(const DocNode&, LoadContext&)>;
    // A source of assets that are not declared anywhere (built-in and synthesised ones),
    // asked when a name is not found.
    using Provider = std::function<std::unique_ptr<Asset>(std::string_view name)>;
    // A provider that adds assets of its own to the store it serves (a template file may
    // declare sounds or materials besides its object).
    using StoreProvider = std::function<std::unique_ptr<Asset>(AssetStore& store, std::string_view name)>;

    static void registerSection(std::string section, SectionLoader loader);
    static const SectionLoader* sectionLoader(std::string_view section);
    static std::vector<std::string> sectionNames();

    template <class T>
    static void registerProvider(Provider provider) {
        providers()[typeKey<T>()].push_back(
            [p = std::move(provider)](AssetStore&, std::string_view name) { return p(name); });
    }
    template <class T>
    static void registerStoreProvider(StoreProvider provider) {
        providers()[typeKey<T>()].push_back(std::move(provider));
    }

    // The asset of this type and name, from the store or its providers; nullptr if none.
    template <class T>
    T* find(std::string_view name) {
        auto& byName = m_assets[typeKey<T>()];
        if (auto it = byName.find(std::string(name)); it != byName.end()) return static_cast<T*>(it->second.get());
        for (auto& p : providers()[typeKey<T>()])
            if (auto made = p(*this, name)) {
                T* raw = static_cast<T*>(made.get());
                byName[std::string(name)] = std::move(made);
                return raw;
            }
        return nullptr;
    }
    // Adds or replaces; the first declaration of a name wins when keepExisting is set.
    template <class T>
    T* add(std::unique_ptr<T> asset, bool keepExisting = true) {
        auto& byName = m_assets[typeKey<T>()];
        auto it = byName.find(asset->name());
        if (it != byName.end() && keepExisting) return static_cast<T*>(it->second.get());
        T* raw = asset.get();
        byName[asset->name()] = std::move(asset);
        return raw;
    }
    // Calls fn(const T&) for every asset of this type in the store, in name order.
    template <class T, class F>
    void forEach(F&& fn) const {
        auto it = m_assets.find(typeKey<T>());
        if (it == m_assets.end()) return;
        for (const auto& [name, asset] : it->second) fn(static_cast<const T&>(*asset));
    }
    template <class T>
    static const void* typeKey() {
        static const char key = 0;
        return &key;
    }

private:
    static std::map<const void*, std::vector<StoreProvider>>& providers();
    std::map<const void*, std::map<std::string, std::unique_ptr<Asset>, std::less<>>> m_assets;
};

}  // namespace gloam
