/*
 * Reads material declarations from scene data into the asset store and keeps each material's
 * shader keywords. A static initializer registers the loader for the materials section; the loader
 * fills a new Material field by field and hands it to the store only when the declaration gave no
 * errors. Keywords live in a list, with the emission one mirrored in a flag that enabling and
 * disabling keep in step.
 */
#include "platform/render/Material.h"

#include "platform/core/Log.h"
#include "platform/render/AssetDeclaration.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>

namespace gloam {
namespace {

constexpr std::string_view kEmission = "_EMISSION";

void loadMaterialDeclaration(const DocNode& decl, LoadContext& ctx) {
    // Errors are counted from here, so those of earlier declarations do not reject this one.
    const size_t errorsBefore = ctx.errors().size();
    std::string name;
    if (!render::readDeclarationName(decl, ctx, "material",
                                     {"name", "color", "texture", "tiling", "emissionColor", "keywords", "blend"}, name))
        return;
    auto m = std::make_unique<Material>(name);
    if (const DocNode* n = decl.get("color")) codec::readColor(*n, ctx, m->color);
    if (const DocNode* n = decl.get("emissionColor")) codec::readColor(*n, ctx, m->emissionColor);
    if (const DocNode* n = decl.get("tiling")) codec::readVec2(*n, ctx, m->tiling);
    // An explicit null is taken like a missing key: the material has no texture.
    if (const DocNode* n = decl.get("texture"); n && !n->isNull()) {
        std::string textureName;
        if (codec::readString(*n, ctx, textureName)) {
            m->texture = ctx.assets().find<Texture>(textureName);
            if (!m->texture) {
                std::string builtins;
                for (const std::string& b : Texture::builtinNames()) builtins += (builtins.empty() ? "" : ", ") + b;
                ctx.error(*n, "no texture named '" + textureName + "' (built-in: " + builtins +
                                  "; or declare it in a textures: section above)");
            }
        }
    }
    if (const DocNode* n = decl.get("blend")) {
        static const EnumName kBlends[] = {{"opaque", static_cast<int>(BlendMode::Opaque)},
                                           {"alpha", static_cast<int>(BlendMode::Alpha)},
                                           {"additive", static_cast<int>(BlendMode::Additive)}};
        int blend = 0;
        if (codec::readEnum(*n, ctx, kBlends, "blend mode", blend)) m->blend = static_cast<BlendMode>(blend);
    }
    if (const DocNode* n = decl.get("keywords")) {
        std::vector<std::string> words;
        codecOf<std::vector<std::string>>().load(&words, *n, ctx);
        // Going through enableKeyword sets the emission flag and drops duplicates and empty words.
        for (const std::string& w : words) m->enableKeyword(w);
    }
    // Reading carries on past a bad field so that one load can report several; the material is
    // then dropped whole.
    if (ctx.errors().size() != errorsBefore) return;
    // A material declared again by a later scene stays the one already in play, with the
    // keyword state it has reached.
    ctx.assets().add(std::move(m));
}

const bool g_registered = [] {
    AssetStore::registerSection("materials", loadMaterialDeclaration);
    return true;
}();

}  // namespace

void Material::enableKeyword(std::string_view keyword) {
    if (keyword.empty()) {
        log::warn("render", "material '{}': an empty shader keyword is ignored", name());
        return;
    }
    // A second enable of the same keyword leaves the list and the flag as they are.
    if (!isKeywordEnabled(keyword)) m_keywords.emplace_back(keyword);
    if (keyword == kEmission) m_emission = true;
}

void Material::disableKeyword(std::string_view keyword) {
    std::erase(m_keywords, keyword);
    if (keyword == kEmission) m_emission = false;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

}  // namespace gloam
