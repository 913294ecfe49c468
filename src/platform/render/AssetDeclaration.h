#pragma once
// Shared checks of one asset declaration in a scene file's `textures:` or `materials:`
// section: a map whose keys are all known and whose `name` is a non-empty string.

#include "platform/scene/Document.h"
#include "platform/scene/LoadContext.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace gloam::render {

// Reports every unknown key and a missing or empty name; true when the name was read
// (unknown keys are reported but do not stop the rest of the declaration).
inline bool readDeclarationName(const DocNode& decl, LoadContext& ctx, const char* kind,
                                std::initializer_list<std::string_view> keys, std::string& name) {
    if (!decl.isMap()) {
        ctx.error(decl, std::string("expected a ") + kind + " declaration: a map with name: and its values");
        return false;
    }
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    for (const auto& [key, value] : decl.entries()) {
        bool known = false;
        for (std::string_view k : keys) known = known || key->scalar() == k;
        if (!known) ctx.error(*key, std::string("a ") + kind + " has no key '" + key->scalar() + "' (keys: " + list + ")");
    }
    const DocNode* n = decl.get("name");
    if (!n || !n->isScalar() || n->scalar().empty()) {
        ctx.error(n ? *n : decl, std::string("a ") + kind + " declaration needs a name");
        return false;
    }
    name = n->scalar();
    return true;
}

}  // namespace gloam::render
