/*
 * Converts document nodes to C++ values and back to JSON, one function per kind of value. The
 * readers share a contract: on success they store the value and return true; on a mismatch they
 * report at the node and return false with the caller's value left alone. The vector, colour and
 * rotation readers are built on the number readers and so take over their checks. loadFields and
 * dumpFields apply each field's codec to a whole object through its table of FieldInfo.
 */
#include "platform/scene/FieldCodecs.h"

#include "platform/core/Runtime.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/Texts.h"

#include <glm/gtc/quaternion.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gloam::codec {
namespace {

std::string describe(const DocNode& n) { return n.describe(); }

// The whole text has to be used up: for "12px" strtod stops after two of four characters and the
// result is false. It does accept words such as inf and nan, which readDouble turns away.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* begin = s.c_str();
    char* end = nullptr;
    out = std::strtod(begin, &end);
    return end == begin + s.size();
}

}  // namespace

// Takes plain decimal digits with an optional minus. from_chars skips no spaces and takes no plus
// sign, and "1.0" stops at the point, so these are refused.
bool readInt(const DocNode& n, LoadContext& ctx, int& out) {
    if (!n.isScalar() || n.quoted()) {
        ctx.error(n, "expected an int, found " + describe(n));
        return false;
    }
    const std::string& s = n.scalar();
    // Read wider than an int so that 3000000000 gets the message about the range. A number too
    // long even for this type fails in from_chars and is reported as no int.
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        ctx.error(n, "expected an int, found " + describe(n));
        return false;
    }
    if (v < INT32_MIN || v > INT32_MAX) {
        ctx.error(n, "the int " + s + " is outside -2147483648..2147483647");
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool readDouble(const DocNode& n, LoadContext& ctx, double& out) {
    double v = 0;
    if (!n.isScalar() || n.quoted() || !parseNumber(n.scalar(), v)) {
        ctx.error(n, "expected a number, found " + describe(n));
        return false;
    }
    // strtod also yields infinity for a number too large for a double, so 1e999 ends here.
    if (!std::isfinite(v)) {
        ctx.error(n, "expected a finite number, found " + describe(n));
        return false;
    }
    out = v;
    return true;
}

bool readFloat(const DocNode& n, LoadContext& ctx, float& out) {
    double v = 0;
    if (!readDouble(n, ctx, v)) return false;
    // Tested while still a double; the limit lies just under the largest float, so the cast below
    // stays in range.
    if (std::abs(v) > 3.4e38) {
        ctx.error(n, "the number " + n.scalar() + " is too large for a float");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Takes just these six unquoted spellings; yes, on, 1 and a quoted "true" are errors.
bool readBool(const DocNode& n, LoadContext& ctx, bool& out) {
    if (n.isScalar() && !n.quoted()) {
        const std::string& s = n.scalar();
        if (s == "true" || s == "True" || s == "TRUE") {
            out = true;
            return true;
        }
        if (s == "false" || s == "False" || s == "FALSE") {
            out = false;
            return true;
        }
    }
    ctx.error(n, "expected true or false, found " + describe(n));
    return false;
}

// A null reads as empty text. Any scalar is taken as written, quoted or not, so an unquoted 007
// stays "007".
bool readString(const DocNode& n, LoadContext& ctx, std::string& out) {
    if (n.isNull()) {
        out.clear();
        return true;
    }
    if (!n.isScalar()) {
        ctx.error(n, "expected a string, found " + describe(n));
        return false;
    }
    out = n.scalar();
    return true;
}

// A {key: NAME} map is looked up at load time and stored as plain text, so the field keeps no link
// to its key. Other nodes go to readString.
bool readText(const DocNode& n, LoadContext& ctx, std::string& out) {
    if (!n.isMap()) return readString(n, ctx, out);
    const DocNode* key = n.get("key");
    if (!key || n.size() != 1 || !key->isScalar()) {
        ctx.error(n, "expected a string, or {key: NAME} for a text of the language tables, found " + describe(n));
        return false;
    }
    if (!ctx.scene()) {
        ctx.error(n, "texts by key are read only in scenes and templates");
        return false;
    }
    Texts& texts = ctx.scene()->runtime().texts();
    const Language* base = texts.base();
    // The key has to exist in the base language, whichever language the scene uses, so a mistyped
    // key is reported the same way in all of them.
    if (!base || !base->find(key->scalar())) {
        std::vector<std::string> keys;
        if (base)
            for (const auto& [k, text] : base->texts()) keys.push_back(k);
        ctx.error(*key, "no text '" + key->scalar() + "' in " +
                            (base ? base->file() : std::string("the ") + std::string(Texts::kBaseLanguage) + " texts") +
                            sceneload::didYouMean(key->scalar(), keys));
        return false;
    }
    out = texts.text(ctx.scene()->language(), key->scalar());
    return true;
}

// The count may be at most 4, the size of tmp. The numbers are collected there first, so a bad
// third one does not leave out half changed.
bool readFloats(const DocNode& n, LoadContext& ctx, float* out, int count, const char* what) {
    if (!n.isSequence() || static_cast<int>(n.size()) != count) {
        ctx.error(n, std::string("expected a ") + what + " [" + (count == 2 ? "x, y" : count == 3 ? "x, y, z" : "x, y, z, w") +
                         "], found " + describe(n) + (n.isSequence() ? " of " + std::to_string(n.size()) : ""));
        return false;
    }
    float tmp[4];
    for (int i = 0; i < count; ++i)
        if (!readFloat(n[static_cast<size_t>(i)], ctx, tmp[i])) return false;
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
}

bool readQuat(const DocNode& n, LoadContext& ctx, Quat& out) {
    // [x, y, z] Euler degrees, or {quaternion: [x, y, z, w]}.
    if (n.isMap()) {
        const DocNode* q = n.get("quaternion");
        if (!q || n.size() != 1) {
            ctx.error(n, "expected a rotation: [x, y, z] in degrees or {quaternion: [x, y, z, w]}");
            return false;
        }
        float v[4];
        if (!readFloats(*q, ctx, v, 4, "quaternion")) return false;
        // The file order is x, y, z, w, but the constructor takes w first.
        Quat r(v[3], v[0], v[1], v[2]);
        // A length near 0 has no direction to normalise. Other lengths are scaled: [0, 0, 0, 2]
        // becomes the identity.
        if (glm::length(r) < 1e-6f) {
            ctx.error(*q, "a quaternion of length 0 is no rotation");
            return false;
        }
        out = glm::normalize(r);
        return true;
    }
    float e[3];
    if (!readFloats(n, ctx, e, 3, "rotation in degrees")) return false;
    Vec3 r = glm::radians(Vec3(e[0], e[1], e[2]));
    // The rightmost factor acts first: a vector is turned about z, then x, then y. The order
    // matters as soon as two angles are not 0. [0, 90, 0] turns +z onto +x.
    out = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    return true;
}

namespace {

// Whether the text was quoted is not asked, because YAML takes an unquoted # after a space as the
// start of a comment; such colours have to be written in quotes.
bool isHexColour(const DocNode& n) { return n.isScalar() && !n.scalar().empty() && n.scalar()[0] == '#'; }

// "#rrggbb" (opaque) or "#rrggbbaa" into four bytes.
bool readHexColour(const DocNode& n, LoadContext& ctx, Color32& out) {
    const std::string& s = n.scalar();
    if (s.size() == 7 || s.size() == 9) {
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
        if (ec == std::errc() && ptr == s.data() + s.size()) {
            // Six digits get an alpha of 255 shifted in. "#ff8000" parses to 0xff8000 and becomes
            // 0xff8000ff, which splits into 255, 128, 0 and 255.
            if (s.size() == 7) v = (v << 8) | 0xFF;
            out = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v)};
            return true;
        }
    }
    ctx.error(n, "expected a colour #rrggbb or #rrggbbaa, found " + describe(n));
    return false;
}

}  // namespace

// A leading # settles the form, so a malformed one gets the message about hex digits. List
// channels are floats and are not held to 0..1, so brighter values pass.
bool readColor(const DocNode& n, LoadContext& ctx, Color& out) {
    if (isHexColour(n)) {
        Color32 bytes;
        if (!readHexColour(n, ctx, bytes)) return false;
        out = bytes.toColor();
        return true;
    }
    if (n.isSequence() && (n.size() == 3 || n.size() == 4)) {
        // Preset to 1 so that a list of three channels gives an opaque colour.
        float c[4] = {1, 1, 1, 1};
        if (!readFloats(n, ctx, c, static_cast<int>(n.size()), n.size() == 3 ? "colour" : "colour")) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    ctx.error(n, "expected a colour [r, g, b], [r, g, b, a] or #rrggbb, found " + describe(n));
    return false;
}

// List channels here are whole numbers from 0 to 255, unlike the floats of readColor: 0.5 is
// refused by readInt, and [255, 128, 0] gets alpha 255.
bool readColor32(const DocNode& n, LoadContext& ctx, Color32& out) {
    if (isHexColour(n)) return readHexColour(n, ctx, out);
    if (n.isSequence() && (n.size() == 3 || n.size() == 4)) {
        int c[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < n.size(); ++i) {
            if (!readInt(n[i], ctx, c[i])) return false;
            if (c[i] < 0 || c[i] > 255) {
                ctx.error(n[i], "a colour channel is 0..255, not " + n[i].scalar());
                return false;
            }
        }
        out = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
               static_cast<uint8_t>(c[3])};
        return true;
    }
    ctx.error(n, "expected a colour of 0..255 channels [r, g, b, a], [r, g, b] or #rrggbbaa, found " + describe(n));
    return false;
}

// Takes one name or a list of names and merges them into one mask, stored after all of them have
// been read. Null gives a default LayerMask.
bool readLayerMask(const DocNode& n, LoadContext& ctx, LayerMask& out) {
    auto one = [&](const DocNode& item, LayerMask& m) {
        if (!item.isScalar()) {
            ctx.error(item, "expected a layer name, found " + describe(item));
            return false;
        }
        if (item.scalar() == "Everything") {
            m = LayerMask::all();
            return true;
        }
        // Adds no bit and clears none, so in a list it does not undo the other names.
        if (item.scalar() == "Nothing") return true;
        int layer = layers::fromName(item.scalar());
        if (layer < 0) {
            ctx.error(item, "no layer named '" + item.scalar() + "'");
            return false;
        }
        // Each layer sets the bit of its number: layers 2 and 5 add 4 and 32.
        m.bits |= 1u << layer;
        return true;
    };
    LayerMask m;
    if (n.isNull()) {
        out = m;
        return true;
    }
    if (n.isSequence()) {
        for (size_t i = 0; i < n.size(); ++i)
            if (!one(n[i], m)) return false;
    } else if (!one(n, m)) {
        return false;
    }
    out = m;
    return true;
}

bool readEnum(const DocNode& n, LoadContext& ctx, std::span<const EnumName> names, const char* typeName, int& out) {
    // By the word as written: a value named Null (which YAML reads as null) or spelt like a
    // YAML boolean is still a name here.
    if (n.isScalar() || (n.isNull() && !n.nullText().empty())) {
        const std::string& word = n.isNull() ? n.nullText() : n.scalar();
        // The match is exact, including case, and a number is not accepted in place of a name.
        for (const EnumName& e : names)
            if (word == e.name) {
                out = e.value;
                return true;
            }
    }
    std::string list;
    for (const EnumName& e : names) list += (list.empty() ? "" : ", ") + std::string(e.name);
    ctx.error(n, std::string("expected a ") + typeName + " (" + list + "), found " + describe(n));
    return false;
}

SceneObject* readObjectPath(const DocNode& n, LoadContext& ctx) { return ctx.resolveObject(n); }

Component* findComponentOf(SceneObject& o, const ComponentType& type) { return o.getComponent(type); }

// A component is written as the path of the object it sits on, so its type does not show in the
// output.
void dumpObjectPath(const Object* target, JsonWriter& out) {
    if (!target) {
        out.null();
        return;
    }
    if (auto* o = dynamic_cast<const SceneObject*>(target)) out.value(o->path());
    else if (auto* t = dynamic_cast<const Transform*>(target)) out.value(t->sceneObject().path());
    else if (auto* c = dynamic_cast<const Component*>(target)) out.value(c->sceneObject().path());
    else out.null();
}

bool holdToRange(double& v, const DocNode& n, LoadContext& ctx, const FieldRange& range, const std::string& label) {
    if (v >= range.lo && v <= range.hi) return true;
    // Built before v is changed, and from the text in the file where there is one, so the message
    // shows what was written.
    const std::string what = fmt::format("{} {} is outside {:g}..{:g}", label, n.isScalar() ? n.scalar() : "?", range.lo,
                                         range.hi);
    if (!range.clamp) {
        ctx.error(n, what);
        return false;
    }
    v = std::clamp(v, range.lo, range.hi);
    ctx.warn(n, fmt::format("{}; {:g} is used", what, v));
    return true;
}

// Walks the entries of the file and not the fields, so a field the file leaves out keeps the value
// it had. An unknown or refused key is reported and the rest still load. The node must not be a
// sequence, whose items have null keys, and owner must be the object that the field table
// describes.
void loadFields(void* owner, const std::vector<FieldInfo>& fields, const DocNode& map, LoadContext& ctx,
                const char* ownerName, bool allowState) {
    for (const auto& [key, value] : map.entries()) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields)
            if (f.name == key->scalar()) field = &f;
        if (!field) {
            ctx.error(*key, std::string(ownerName) + " has no field '" + key->scalar() + "'");
            continue;
        }
        // Run-time state is accepted just when the caller asks for it with allowState.
        if (field->runtimeState && !allowState) {
            ctx.error(*key, std::string(ownerName) + "." + field->name + " is run-time state, not set in a scene");
            continue;
        }
        // The label, owner and field name joined by a point, lets a range message say which field
        // it means.
        if (field->range)
            field->codec->loadInRange(field->address(owner), *value, ctx, *field->range,
                                      std::string(ownerName) + "." + field->name);
        else
            field->codec->load(field->address(owner), *value, ctx);
        // References made by the load (the elements of a list) take the field's name too,
        // for the line an empty one writes.
        field->codec->name(field->address(owner), field->name.c_str());
    }
}

// Writes the fields in table order, run-time state included, so a dump can hold keys that
// loadFields refuses unless allowState is set.
void dumpFields(const void* owner, const std::vector<FieldInfo>& fields, JsonWriter& out) {
    out.beginObject();
    for (const FieldInfo& f : fields) {
        out.key(f.name);
        // address takes a non-const owner, hence the cast; a codec's dump must leave the value
        // unchanged.
        f.codec->dump(f.address(const_cast<void*>(owner)), out);
    }
    out.endObject();
}

}  // namespace gloam::codec
