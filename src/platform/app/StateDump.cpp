#include "platform/app/StateDump.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

#include <fstream>

namespace gloam {
namespace {

void dumpVec3(JsonWriter& w, Vec3 v) {
    w.beginArray().value(v.x).value(v.y).value(v.z).endArray();
}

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
        codec::dumpFields(c.get(), c->type().fields(), w);
        w.endObject();
    }
    w.endArray();
    w.endObject();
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
    w.key("settings").beginObject();
    for (const auto& e : runtime.settings().entries()) {
        w.key(e.key);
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
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        log::error("dump", "cannot write the state dump to {}", path);
        return false;
    }
    f << dumpState(runtime) << '\n';
    return static_cast<bool>(f);
}

}  // namespace gloam
