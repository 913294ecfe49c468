/*
 * Gives each supported C++ type one shared converter between a parsed document node, the value in
 * memory and the JSON dump. Registration asks codecOf<T>() for that converter and keeps its
 * address beside a function that finds the field, so the code that loads and dumps works on void*
 * and never needs to know T. Lists and records pass their parts on to the codecs of the parts' own
 * types. A single value that fails to read is reported through the LoadContext and keeps what it
 * held, so loading can go on and gather further errors.
 */
#pragma once
// The codecs of every field type a component may register: numbers, bools, strings,
// vectors, rotations, colours, layer sets, enumerations by name, lists, records, weak
// references to objects, transforms and components (by path), assets (by name) and event
// lists. Include this header in a component's source file before its registration.

#include "platform/core/Json.h"
#include "platform/core/Layers.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Document.h"
#include "platform/scene/EventList.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/Registry.h"

#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace gloam {

namespace codec {
// Scalar readers: report through the context and return false when the node does not fit.
bool readInt(const DocNode& n, LoadContext& ctx, int& out);
bool readFloat(const DocNode& n, LoadContext& ctx, float& out);
bool readDouble(const DocNode& n, LoadContext& ctx, double& out);
bool readBool(const DocNode& n, LoadContext& ctx, bool& out);
bool readString(const DocNode& n, LoadContext& ctx, std::string& out);
// A string field's value: a string, or {key: NAME}, the text of that key in the language of
// the scene being loaded (Texts).
bool readText(const DocNode& n, LoadContext& ctx, std::string& out);
// Writes `count` floats starting at `out`, so the caller must pass the first of that many adjacent
// floats.
bool readFloats(const DocNode& n, LoadContext& ctx, float* out, int count, const char* what);
bool readQuat(const DocNode& n, LoadContext& ctx, Quat& out);
bool readColor(const DocNode& n, LoadContext& ctx, Color& out);
bool readColor32(const DocNode& n, LoadContext& ctx, Color32& out);
bool readLayerMask(const DocNode& n, LoadContext& ctx, LayerMask& out);
bool readEnum(const DocNode& n, LoadContext& ctx, std::span<const EnumName> names, const char* typeName, int& out);
void loadEventList(EventList& list, const DocNode& n, LoadContext& ctx);
void dumpEventList(const EventList& list, JsonWriter& out);
// Objects, transforms and components referenced by path.
SceneObject* readObjectPath(const DocNode& n, LoadContext& ctx);
// The result can be nullptr; the Ref codec below turns that into an error naming the object and
// the wanted type.
Component* findComponentOf(SceneObject& o, const ComponentType& type);
void dumpObjectPath(const Object* target, JsonWriter& out);
// Holds a loaded number to its field's range: true to keep `v` (clamped, with a warning, when
// the range clamps), false when the value is refused (an error at `n`).
bool holdToRange(double& v, const DocNode& n, LoadContext& ctx, const FieldRange& range, const std::string& label);
// Lets int, float and vector fields share the double version above. On an equal match a
// non-template function wins over a template, so the call with `d` below reaches that version and
// does not recurse into this one.
template <class T>
bool holdToRange(T& v, const DocNode& n, LoadContext& ctx, const FieldRange& range, const std::string& label) {
    if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
        // The one range applies to each number of the vector in turn. Each is paired with its own
        // child node, so a message points at the offending number and not at the whole vector. The
        // node must already have been read as a vector of this length.
        for (int i = 0; i < T::length(); ++i)
            if (!holdToRange(v[i], n[static_cast<size_t>(i)], ctx, range, label)) return false;
        return true;
    } else {
        double d = v;
        if (!holdToRange(d, n, ctx, range, label)) return false;
        // For an int field this cast drops any fraction: a value clamped to a range end of 2.5 is
        // stored as 2.
        v = static_cast<T>(d);
        return true;
    }
}
// Reads a map of field values into an object described by `fields` (records, components).
void loadFields(void* owner, const std::vector<FieldInfo>& fields, const DocNode& map, LoadContext& ctx,
                const char* ownerName, bool allowState);
void dumpFields(const void* owner, const std::vector<FieldInfo>& fields, JsonWriter& out);
}  // namespace codec

template <class T>
struct Codec;  // specialised below

// The codec is built on the first request for T and lives until the program ends, which is why
// FieldInfo can hold a plain pointer to it. Because a list codec asks for its element's codec only
// while it is used, not while it is built, a record may hold a list of its own type without its
// construction going round in circles.
template <class T>
const ValueCodec& codecOf() {
    static const Codec<T> instance;
    return instance;
}

// Both loads read into `tmp` first, so a node that does not fit, or a number its range refuses,
// leaves the field with its earlier value, normally the default from its class. With a range
// clamped to 0..180, a 200 in the file is stored as 180; with the same range unclamped it is an
// error and nothing is stored. Types outside RangedField ignore the range and load as usual.
#define GLOAM_SIMPLE_CODEC(T, KIND, READ, DUMP)                                              \
    template <>                                                                              \
    struct Codec<T> : ValueCodec {                                                           \
        std::string kind() const override { return KIND; }                                  \
        void load(void* v, const DocNode& n, LoadContext& ctx) const override {              \
            T tmp{};                                                                         \
            if (READ(n, ctx, tmp)) *static_cast<T*>(v) = tmp;                                \
        }                                                                                    \
        void dump(const void* v, JsonWriter& out) const override { DUMP(*static_cast<const T*>(v), out); } \
        void loadInRange(void* v, const DocNode& n, LoadContext& ctx, const FieldRange& r,               \
                         const std::string& label) const override {                                     \
            if constexpr (RangedField<T>) {                                                              \
                T tmp{};                                                                                 \
                if (READ(n, ctx, tmp) && codec::holdToRange(tmp, n, ctx, r, label)) *static_cast<T*>(v) = tmp; \
            } else {                                                                                     \
                load(v, n, ctx);                                                                         \
            }                                                                                            \
        }                                                                                                \
    };

namespace codec {
inline void dumpNumber(double d, JsonWriter& out) { out.value(d); }
inline void dumpInt(int i, JsonWriter& out) { out.value(i); }
inline void dumpBool(bool b, JsonWriter& out) { out.value(b); }
inline void dumpString(const std::string& s, JsonWriter& out) { out.value(s); }
inline void dumpFloats(const float* f, int n, JsonWriter& out) {
    out.beginArray();
    for (int i = 0; i < n; ++i) out.value(f[i]);
    out.endArray();
}
// Passing &v.x relies on the members being adjacent floats in x, y, z, w order. Reordering them in
// a vector type would silently swap numbers, both here and in the dump functions below.
inline bool readVec2(const DocNode& n, LoadContext& c, Vec2& v) { return readFloats(n, c, &v.x, 2, "2-vector"); }
inline bool readVec3(const DocNode& n, LoadContext& c, Vec3& v) { return readFloats(n, c, &v.x, 3, "3-vector"); }
inline bool readVec4(const DocNode& n, LoadContext& c, Vec4& v) { return readFloats(n, c, &v.x, 4, "4-vector"); }
inline void dumpVec2(const Vec2& v, JsonWriter& o) { dumpFloats(&v.x, 2, o); }
inline void dumpVec3(const Vec3& v, JsonWriter& o) { dumpFloats(&v.x, 3, o); }
inline void dumpVec4(const Vec4& v, JsonWriter& o) { dumpFloats(&v.x, 4, o); }
// Copied member by member so the output order is x, y, z, w whatever order Quat stores them in.
inline void dumpQuat(const Quat& q, JsonWriter& o) {
    const float f[4] = {q.x, q.y, q.z, q.w};
    dumpFloats(f, 4, o);
}
inline void dumpColor(const Color& c, JsonWriter& o) { dumpFloats(&c.r, 4, o); }
// uint8_t is a character type on common platforms, so each channel is cast to int to be written as
// a number such as 255 and not taken for a character.
inline void dumpColor32(const Color32& c, JsonWriter& o) {
    o.beginArray();
    for (const uint8_t channel : {c.r, c.g, c.b, c.a}) o.value(static_cast<int>(channel));
    o.endArray();
}
// The dump shows the raw bits as one number, not layer names: layers 0 and 3 give 9. The wide type
// keeps a mask that would not fit an int.
inline void dumpLayerMask(const LayerMask& m, JsonWriter& o) { o.value(static_cast<long long>(m.bits)); }
}  // namespace codec

// A double reports its kind as "float" too, so messages use one word for both. Strings load
// through readText, so a field written as {key: NAME} holds, and dumps, the text found for the
// key; the key itself is not kept.
GLOAM_SIMPLE_CODEC(int, "int", codec::readInt, codec::dumpInt)
GLOAM_SIMPLE_CODEC(float, "float", codec::readFloat, codec::dumpNumber)
GLOAM_SIMPLE_CODEC(double, "float", codec::readDouble, codec::dumpNumber)
GLOAM_SIMPLE_CODEC(bool, "bool", codec::readBool, codec::dumpBool)
GLOAM_SIMPLE_CODEC(std::string, "string", codec::readText, codec::dumpString)
GLOAM_SIMPLE_CODEC(Vec2, "2-vector", codec::readVec2, codec::dumpVec2)
GLOAM_SIMPLE_CODEC(Vec3, "3-vector", codec::readVec3, codec::dumpVec3)
GLOAM_SIMPLE_CODEC(Vec4, "4-vector", codec::readVec4, codec::dumpVec4)
GLOAM_SIMPLE_CODEC(Quat, "rotation", codec::readQuat, codec::dumpQuat)
GLOAM_SIMPLE_CODEC(Color, "colour", codec::readColor, codec::dumpColor)
GLOAM_SIMPLE_CODEC(Color32, "8-bit colour", codec::readColor32, codec::dumpColor32)
GLOAM_SIMPLE_CODEC(LayerMask, "layer set", codec::readLayerMask, codec::dumpLayerMask)
#undef GLOAM_SIMPLE_CODEC

// Enumerations declared with GLOAM_ENUM_NAMES.
template <class E>
    requires std::is_enum_v<E>
struct Codec<E> : ValueCodec {
    // The null pointer only carries the type E, so that argument-dependent lookup finds the
    // functions GLOAM_ENUM_NAMES declared beside the enumeration. It is not dereferenced.
    std::string kind() const override { return enumTypeName(static_cast<E*>(nullptr)); }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        int value = 0;
        // The string from kind() is a temporary that lives until this condition has been
        // evaluated, so readEnum may use the pointer during the call but must not keep it.
        if (codec::readEnum(n, ctx, enumNames(static_cast<E*>(nullptr)), kind().c_str(), value))
            *static_cast<E*>(v) = static_cast<E>(value);
    }
    void dump(const void* v, JsonWriter& out) const override {
        int value = static_cast<int>(*static_cast<const E*>(v));
        // When two names share a value, the first one listed is written.
        for (const EnumName& e : enumNames(static_cast<E*>(nullptr)))
            if (e.value == value) {
                out.value(e.name);
                return;
            }
        // A value without a name still appears in the dump, as its number: with names for 0 and 1
        // only, a 3 is written as 3.
        out.value(value);
    }
};

// T cannot be bool: load() and dump() need the address of a real element, and std::vector<bool>
// packs its elements into bits.
template <class T>
struct Codec<std::vector<T>> : ValueCodec {
    std::string kind() const override { return "list of " + codecOf<T>().kind(); }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        auto& list = *static_cast<std::vector<T>*>(v);
        if (n.isNull()) {
            list.clear();
            return;
        }
        if (!n.isSequence()) {
            ctx.error(n, "expected a " + kind() + " (a [ ] or - list)");
            return;
        }
        // Clearing first makes resize() create fresh elements, so nothing from the old list shows
        // through where an element fails to read. Such an element stays at its default and keeps
        // its place: if the second of three ints is bad, the list becomes 1, 0, 3 with an error
        // for the second.
        list.clear();
        list.resize(n.size());
        for (size_t i = 0; i < n.size(); ++i) codecOf<T>().load(&list[i], n[i], ctx);
    }
    void dump(const void* v, JsonWriter& out) const override {
        out.beginArray();
        for (const T& item : *static_cast<const std::vector<T>*>(v)) codecOf<T>().dump(&item, out);
        out.endArray();
    }
    // The elements share the field's name without an index, and only those in the list at the time
    // of the call receive it.
    void name(void* v, const char* fieldName) const override {
        for (T& item : *static_cast<std::vector<T>*>(v)) codecOf<T>().name(&item, fieldName);
    }
};

// Plain records with GLOAM_RECORD.
template <class R>
    requires requires(RecordBuilder<R>& b) { R::describe(b); }
struct Codec<R> : ValueCodec {
    std::vector<FieldInfo> fields;
    // Runs the record's describe() once, when codecOf<R>() is first called; from then on each load
    // and dump of an R uses the same field list.
    Codec() {
        RecordBuilder<R> b(fields);
        R::describe(b);
    }
    std::string kind() const override { return R::recordName(); }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        if (!n.isMap()) {
            ctx.error(n, std::string("expected a ") + R::recordName() + " (a map of its fields)");
            return;
        }
        // The last argument disallows run-time state, which RecordBuilder has no way to register
        // anyway.
        codec::loadFields(v, fields, n, ctx, R::recordName(), false);
    }
    void dump(const void* v, JsonWriter& out) const override { codec::dumpFields(v, fields, out); }
};

// Weak references: to a scene object, a transform, or a component, written as the path of
// the object (the component is the first of the field's type on it).
template <class T>
struct Codec<Ref<T>> : ValueCodec {
    std::string kind() const override {
        if constexpr (std::is_same_v<T, SceneObject>) return "scene object";
        else if constexpr (std::is_same_v<T, Transform>) return "transform";
        else return std::string("reference to ") + T::staticTypeName();
    }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        auto& ref = *static_cast<Ref<T>*>(v);
        if (n.isNull()) {
            ref = nullptr;
            return;
        }
        SceneObject* o = codec::readObjectPath(n, ctx);
        // The reference keeps its earlier target here; only an explicit null in the file clears
        // it.
        if (!o) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            ref = o;
        } else if constexpr (std::is_same_v<T, Transform>) {
            // An object hands out its transform by reference, so unlike a component it needs no
            // check for being absent.
            ref = &o->transform();
        } else {
            Component* c = codec::findComponentOf(*o, T::staticType());
            if (!c) {
                ctx.error(n, "object '" + n.scalar() + "' has no " + T::staticTypeName());
                return;
            }
            // The cast is unchecked and relies on findComponentOf returning only a T or a subtype
            // of it.
            ref = static_cast<T*>(c);
        }
    }
    void dump(const void* v, JsonWriter& out) const override {
        codec::dumpObjectPath(static_cast<const Ref<T>*>(v)->get(), out);
    }
    void name(void* v, const char* fieldName) const override { static_cast<Ref<T>*>(v)->setFieldName(fieldName); }
};

// Assets, by name: a field of type `SoundClip*`, `Material*`, `Template*` ...
template <class T>
    requires std::is_base_of_v<Asset, T>
struct Codec<T*> : ValueCodec {
    std::string kind() const override { return T::assetKind(); }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        // The field borrows the asset: it is a raw pointer that this codec neither counts nor
        // deletes, so the asset must outlive its use by the component.
        auto& p = *static_cast<T**>(v);
        if (n.isNull()) {
            p = nullptr;
            return;
        }
        std::string name;
        if (!codec::readString(n, ctx, name)) return;
        // The lookup happens during the load, so the asset must already be in the store under this
        // name and as this type.
        T* found = ctx.assets().template find<T>(name);
        if (!found) {
            ctx.error(n, std::string("no ") + T::assetKind() + " named '" + name + "'");
            return;
        }
        p = found;
    }
    void dump(const void* v, JsonWriter& out) const override {
        // The field is itself a pointer, so `v` is the address of a T*, not of the asset.
        const T* p = *static_cast<T* const*>(v);
        if (p) out.value(p->name());
        else out.null();
    }
};

// Null and malformed nodes are passed on as well; loadEventList has to deal with them.
template <>
struct Codec<EventList> : ValueCodec {
    std::string kind() const override { return "event list"; }
    void load(void* v, const DocNode& n, LoadContext& ctx) const override {
        codec::loadEventList(*static_cast<EventList*>(v), n, ctx);
    }
    void dump(const void* v, JsonWriter& out) const override {
        codec::dumpEventList(*static_cast<const EventList*>(v), out);
    }
};

}  // namespace gloam
