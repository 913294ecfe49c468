/*
 * Turns the entries of a `sprites:` section into Sprite assets and supplies the built-in sprites
 * by name. A static initializer hands one function for each job to AssetStore. A declared entry is
 * read through the record codec into a plain struct, checked, and only then copied into a Sprite
 * that goes to the asset store, so an entry with an error adds no sprite.
 */
#include "platform/ui/Sprite.h"

#include "platform/render/Texture.h"
#include "platform/scene/FieldCodecs.h"

#include <cmath>

namespace gloam {
namespace {

// One entry of a `sprites:` section, read with the record codec so unknown keys and wrong
// kinds are reported with their line and column.
struct SpriteDeclaration {
    std::string name;
    // The defaults from here down match those of Sprite itself, so a key left out gives the same
    // value as a sprite made in code. Change both together.
    SpriteShape shape = SpriteShape::Rect;
    Color color;
    Vec2 size{64.0f, 64.0f};
    float cornerRadius = 8.0f;
    float thickness = 4.0f;
    std::string texture;

    // Errors name it as a designer writes it: "sprite has no field 'colour'".
    static const char* recordName() { return "sprite"; }
    static void describe(RecordBuilder<SpriteDeclaration>& r) {
        r.field("name", &SpriteDeclaration::name);
        r.field("shape", &SpriteDeclaration::shape);
        r.field("color", &SpriteDeclaration::color);
        r.field("size", &SpriteDeclaration::size);
        r.field("cornerRadius", &SpriteDeclaration::cornerRadius);
        r.field("thickness", &SpriteDeclaration::thickness);
        r.field("texture", &SpriteDeclaration::texture);
    }
};

// Infinity passes the comparison, so isfinite is what refuses it.
bool positiveFinite(float f) { return std::isfinite(f) && f > 0.0f; }

// Where to point an error about a key: its value, or the declaration when it is absent.
const DocNode& at(const DocNode& decl, std::string_view key) {
    const DocNode* n = decl.get(key);
    return n ? *n : decl;
}

void loadSpriteDeclaration(const DocNode& node, LoadContext& ctx) {
    if (!node.isMap()) {
        ctx.error(node, "expected a sprite declaration: a map with name: and its values");
        return;
    }
    SpriteDeclaration d;
    // The codec and the checks below report into ctx instead of returning a result. Comparing the
    // error count at the end tells whether this entry failed, whatever earlier entries reported.
    const size_t errorsBefore = ctx.errors().size();
    codecOf<SpriteDeclaration>().load(&d, node, ctx);
    if (d.name.empty()) ctx.error(node, "a sprite declaration needs a name");
    if (!positiveFinite(d.size.x) || !positiveFinite(d.size.y))
        ctx.error(at(node, "size"), "a sprite's size is two positive numbers of pixels");
    if (!std::isfinite(d.cornerRadius) || d.cornerRadius < 0)
        ctx.error(at(node, "cornerRadius"), "a sprite's cornerRadius is a number of pixels, 0 or more");
    if (!std::isfinite(d.thickness) || d.thickness <= 0)
        ctx.error(at(node, "thickness"), "a sprite's thickness is a positive number of pixels");
    Texture* texture = nullptr;
    if (!d.texture.empty()) {
        // The texture must be in the asset store before this entry is read: a failed lookup is an
        // error, not a link made later.
        texture = ctx.assets().find<Texture>(d.texture);
        if (!texture) ctx.error(at(node, "texture"), "no texture named '" + d.texture + "'");
    }
    if (ctx.errors().size() != errorsBefore) return;
    auto sprite = std::make_unique<Sprite>(d.name);
    sprite->shape = d.shape;
    sprite->color = d.color;
    sprite->size = d.size;
    sprite->cornerRadius = d.cornerRadius;
    sprite->thickness = d.thickness;
    sprite->texture = texture;
    ctx.assets().add(std::move(sprite));
}

std::unique_ptr<Asset> builtinSprite(std::string_view name) {
    SpriteShape shape;
    // The other values stay at Sprite's defaults, so "Ring" is 64 by 64 pixels with a thickness of
    // 4.
    if (name == "White") shape = SpriteShape::Rect;
    else if (name == "Circle") shape = SpriteShape::Circle;
    else if (name == "Ring") shape = SpriteShape::Ring;
    else return nullptr;
    auto sprite = std::make_unique<Sprite>(std::string(name));
    sprite->shape = shape;
    return sprite;
}

[[maybe_unused]] const bool registered = [] {
    AssetStore::registerSection("sprites", loadSpriteDeclaration);
    AssetStore::registerProvider<Sprite>(builtinSprite);
    return true;
}();

}  // namespace
}  // namespace gloam
