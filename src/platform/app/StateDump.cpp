/*
 * Turns the running game into one JSON text by passing a single JsonWriter through a chain of
 * helpers. dumpState opens the root object, and the helpers append wherever the writer has got to,
 * so the order of the calls is the order of the keys. Helpers that write a key need an open object
 * around them; those that write a bare value need their key written just before. Without a scene
 * the object and light lists are still there, but empty.
 */
#include "platform/app/StateDump.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

#include <fstream>

namespace gloam {
namespace {

void dumpVec3(JsonWriter& w, Vec3 v) {
    w.beginArray().value(v.x).value(v.y).value(v.z).endArray();
}

// The list is flat: an object does not contain its children, so the hierarchy has to be read back
// from the paths.
void dumpObject(JsonWriter& w, SceneObject& o) {
    w.beginObject();
    w.key("path").value(o.path());
    w.key("name").value(o.name());
    w.key("tag").value(o.tag());
    w.key("layer").value(o.layer());
    w.key("active").value(o.activeInHierarchy());
    w.key("activeSelf").value(o.activeSelf());
    w.key("position");
    dumpVec3(w, o.transform().position());
    w.key("rotation");
    dumpVec3(w, o.transform().eulerAngles());
    w.key("localPosition");
    dumpVec3(w, o.transform().localPosition());
    w.key("components").beginArray();
    for (const auto& c : o.components()) {
        w.beginObject();
        w.key("type").value(c->typeName());
        w.key("enabled").value(c->enabled());
        w.key("fields");
        // The field table comes from the component's own runtime type, so a derived component
        // shows its own fields although it is held through a base pointer.
        codec::dumpFields(c.get(), c->type().fields(), w);
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

void dumpColor(JsonWriter& w, const Color& c) { w.beginArray().value(c.r).value(c.g).value(c.b).value(c.a).endArray(); }

// Materials are shared assets that outlast scenes: their colours and keyword state.
void dumpMaterials(JsonWriter& w, const AssetStore& assets) {
    w.key("materials").beginArray();
    assets.forEach<Material>([&](const Material& m) {
        w.beginObject();
        w.key("name").value(m.name());
        w.key("color");
        dumpColor(w, m.color);
        w.key("emissionColor");
        dumpColor(w, m.emissionColor);
        w.key("emission").value(m.emissionEnabled());
        w.key("keywords").beginArray();
        for (const std::string& k : m.keywords()) w.value(k);
        w.endArray();
        w.key("texture");
        // A material without a texture still gets the key, with null, so readers find the same
        // keys in each entry.
        if (m.texture) w.value(m.texture->name());
        else w.null();
        w.endObject();
    });
    w.endArray();
}

// Every light of the scene, in hierarchy order; `shining` when enabled on an active object.
void dumpLights(JsonWriter& w, const Scene* scene) {
    w.key("lights").beginArray();
    if (scene)
        scene->visit([&](SceneObject& o) {
            for (const auto& c : o.components()) {
                // This test also makes the cast below valid. Types derived from Light pass it, and
                // an object with two lights gives two entries with the same path.
                if (!Light::staticType().isBaseOf(c->type())) continue;
                const auto& l = static_cast<const Light&>(*c);
                w.beginObject();
                w.key("path").value(o.path());
                w.key("enabled").value(l.enabled());
                w.key("shining").value(l.isActiveAndEnabled());
                w.key("intensity").value(l.intensity);
                w.key("color");
                dumpColor(w, l.color);
                w.endObject();
            }
        });
    w.endArray();
}

}  // namespace

std::string dumpState(Runtime& runtime) {
    JsonWriter w;
    w.beginObject();
    Scene* scene = runtime.scene();
    w.key("scene").value(scene ? scene->name() : std::string());
    w.key("time").value(runtime.time().time);
    w.key("unscaledTime").value(runtime.time().unscaledTime);
    w.key("frame").value(static_cast<unsigned long long>(runtime.time().frameCount));
    w.key("timeScale").value(runtime.time().timeScale);
    w.key("objects").beginArray();
    if (scene) scene->visit([&](SceneObject& o) { dumpObject(w, o); });
    w.endArray();
    dumpMaterials(w, runtime.assets());
    dumpLights(w, scene);
    w.key("settings").beginObject();
    for (const auto& e : runtime.settings().entries()) {
        w.key(e.key);
        // get_if gives null for a type the variant does not hold, so at most one branch writes,
        // and a number reaches the writer as the int or float it was stored as.
        if (auto* i = std::get_if<int>(&e.value)) w.value(*i);
        else if (auto* f = std::get_if<float>(&e.value)) w.value(*f);
        else if (auto* s = std::get_if<std::string>(&e.value)) w.value(*s);
    }
    w.endObject();
    w.key("log").beginArray();
    for (const auto& line : log::recent()) w.value(line);
    w.endArray();
    w.endObject();
    return w.str();
}

bool writeStateDump(Runtime& runtime, const std::string& path) {
    // Opened before the dump is built, so a path that cannot be written costs no dump. Opening
    // also empties an earlier file there, and binary mode keeps the line ends the same on each
    // platform.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        log::error("dump", "cannot write the state dump to {}", path);
        return false;
    }
    f << dumpState(runtime) << '\n';
    return static_cast<bool>(f);
}

}  // namespace gloam
