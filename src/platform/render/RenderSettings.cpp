/*
 * Fills a scene's fog and ambient light from its `render` settings map. Static initialisers
 * register two users of one reader: a section handler that reads into a throwaway object to report
 * mistakes, and a service factory that builds the settings a scene really uses. Sharing
 * `readRenderSection` keeps what is reported and what is applied in step.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <cmath>

namespace gloam {

namespace {

// Reads a scene file's render settings, reporting what it cannot use (which then keeps its
// default) through the context.
void readRenderSection(const DocNode& section, LoadContext& ctx, RenderSettings& out) {
    Color& fogColor = out.fogColor;
    Color& ambient = out.ambient;
    float& fogDensity = out.fogDensity;
    // An empty section is no mistake and leaves the defaults, unlike a scalar or a list, which is
    // reported.
    if (section.isNull()) return;
    if (!section.isMap()) {
        ctx.error(section, "expected render settings as a map (fogColor:, fogDensity:, ambient:)");
    } else {
        for (const auto& [key, value] : section.entries()) {
            const std::string& k = key->scalar();
            if (k == "fogColor") codec::readColor(*value, ctx, fogColor);
            else if (k == "ambient") codec::readColor(*value, ctx, ambient);
            else if (k == "fogDensity") {
                // Read into a copy, so that a failed or negative value leaves the earlier density
                // in place.
                float d = fogDensity;
                if (codec::readFloat(*value, ctx, d)) {
                    if (d < 0) ctx.error(*value, "the fog density is 0 or more, not " + value->scalar());
                    else fogDensity = d;
                }
            } else {
                ctx.error(*key, "render settings have no key '" + k + "' (keys: fogColor, fogDensity, ambient)");
            }
        }
    }
}

// The variable exists for its initialiser, which registers the handler during static
// initialisation.
[[maybe_unused]] const bool g_sectionRegistered = [] {
    registerSettingsSection("render", [](const DocNode& section, LoadContext& ctx) {
        RenderSettings unused;
        readRenderSection(section, ctx, unused);
    });
    return true;
}();

}  // namespace

// A scene without the section keeps the defaults set in the class.
RenderSettings::RenderSettings(const Scene& scene) {
    // What the section holds that cannot be used was reported as the scene loaded.
    if (const DocNode* section = scene.settingsSection("render")) {
        LoadContext ctx(scene.name() + ".yaml", nullptr, scene.runtime().assets());
        readRenderSection(*section, ctx, *this);
    }
}

// `fogDensity` is public and may be set to anything during play, so it is checked at each call.
// Infinity reads as no fog too.
float RenderSettings::safeFogDensity() const { return std::isfinite(fogDensity) && fogDensity > 0 ? fogDensity : 0.0f; }

namespace {
const bool g_registered = [] {
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<RenderSettings>(scene); });
    return true;
}();
}  // namespace

}  // namespace gloam
