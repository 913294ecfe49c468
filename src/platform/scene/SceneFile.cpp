/*
 * Builds a scene from a parsed document and works out where scene files live. buildScene walks the
 * top-level sections once, setting `objects:` aside, then picks the language, creates the objects,
 * fills their fields and test-builds the templates that were read but not placed. One LoadSession,
 * current for the whole call, gathers warnings and the record of templates, while errors wait in
 * the builder until a flush moves them to the caller's list. Checks of settings sections come from
 * a process-wide registry, to be filled before a load that should know them.
 */
#include "platform/scene/SceneFile.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/Template.h"
#include "platform/scene/Texts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

namespace fs = std::filesystem;

namespace gloam {
namespace {

using sceneload::Origin;

std::vector<std::string> sceneSections() {
    std::vector<std::string> names = AssetStore::sectionNames();
    names.insert(names.begin(), {"settings", "objects"});
    return names;
}

struct SettingsSection {
    std::string name;
    SettingsSectionCheck check;
};

// A static inside the function is built on first use, so a module can register during static
// initialisation, whatever order the source files are initialised in.
std::vector<SettingsSection>& settingsSections() {
    static std::vector<SettingsSection> sections;
    return sections;
}

// Each section of `settings:` through the check its module registered; what the checks find
// and the sections no module reads are warnings at their place.
void checkSettings(const DocNode& settings, LoadContext& ctx) {
    std::vector<std::string> names;
    for (const SettingsSection& s : settingsSections()) names.push_back(s.name);
    std::sort(names.begin(), names.end());
    for (const auto& [k, v] : settings.entries()) {
        const std::string& key = k->scalar();
        const auto known = std::find_if(settingsSections().begin(), settingsSections().end(),
                                        [&](const SettingsSection& s) { return s.name == key; });
        if (known == settingsSections().end()) {
            ctx.warn(*k, "the settings have no section '" + key + "'" + sceneload::didYouMean(key, names) +
                             " (sections: " + sceneload::joinNames(names) + "); it is ignored");
            continue;
        }
        // The check gets a context of its own because its errors must not land among the scene's:
        // they are passed on as warnings below, so a bad setting does not refuse the scene here.
        LoadContext check(ctx.file(), nullptr, ctx.assets());
        known->check(*v, check);
        for (const DocError& e : check.errors()) ctx.warn(e.mark, e.message + "; the default stays");
    }
}

bool hasScenes(const fs::path& root) {
    std::error_code ec;
    return fs::is_directory(root / "scenes", ec);
}

// Builds once each template that a field names but nothing placed, so its mistakes show
// when the scene loads and not when a copy is first made in play.
void checkUnplacedTemplates(Scene& scene, AssetStore& assets, sceneload::LoadSession& session,
                            std::vector<DocError>& errors) {
    // The index and the size are read afresh each turn because checking one template can read
    // others and append them: if A alone is listed and one of its fields names B, the list grows
    // to two and B is checked next.
    for (size_t i = 0; i < session.loaded.size(); ++i) {
        const Template* t = session.loaded[i];
        if (std::find(session.built.begin(), session.built.end(), t) != session.built.end()) continue;
        // Building mode keeps the copy unborn, and the scratch scene is dropped at the end of the
        // turn. Errors join the scene's own list, so a broken template refuses the scene even
        // though nothing places it.
        Scene scratch(scene.runtime(), "template check");
        scratch.setBuilding(true);
        sceneload::SceneBuilder check(scratch, assets, errors);
        check.buildTemplate(*t, nullptr);
        check.fillFields();
        check.flush();
    }
}

// The language the scene's texts are read in: its settings' `language` (a table's name)
// when set, else the stored "Language".
int chooseLanguage(Scene& scene, LoadContext& ctx) {
    Texts& texts = scene.runtime().texts();
    const DocNode* pinned = scene.settingsSection("language");
    if (!pinned) return texts.chosen(scene.runtime().settings());
    if (pinned->isScalar())
        if (const Language* language = texts.find(pinned->scalar())) return language->id();
    ctx.error(*pinned, "no language " + pinned->describe() + " among the texts (" + sceneload::joinNames(texts.names()) +
                           ")");
    // The build goes on with 0 so that more errors can be found; the one just reported already
    // makes buildScene return false.
    return 0;
}

// Whether the language is among the tables is told when the scene is built.
[[maybe_unused]] const bool g_languageSectionRegistered = [] {
    registerSettingsSection("language", [](const DocNode& section, LoadContext& ctx) {
        if (!section.isScalar()) ctx.error(section, "expected the name of a language, found " + section.describe());
    });
    return true;
}();

}  // namespace

void registerSettingsSection(std::string name, SettingsSectionCheck check) {
    settingsSections().push_back({std::move(name), check});
}

bool buildScene(const DocNode& root, const std::string& file, Scene& scene, AssetStore& assets,
                std::vector<DocError>& errors, std::vector<DocError>* warnings) {
    // The list may already hold errors of the caller. With 3 on entry and 2 found here it ends at
    // 5, and only the last two are sorted and count against this scene.
    const size_t before = errors.size();
    sceneload::LoadSession session(errors);
    // Has to outlive the builder's last flush, which hands its warnings to the current session.
    sceneload::SessionScope scope(session);
    sceneload::SceneBuilder builder(scene, assets, errors);
    const Origin origin{&file, nullptr};
    try {
        if (root.isMap()) {
            const DocNode* objects = nullptr;
            for (const auto& [k, v] : root.entries()) {
                const std::string& key = k->scalar();
                if (key == "settings") {
                    if (v->isMap()) {
                        // A copy, because the document stays with the caller and may be freed
                        // while the scene still uses its settings.
                        scene.setSettings(v->clone());
                        checkSettings(*v, builder.context(origin));
                    } else if (!v->isNull()) {
                        builder.error(origin, *v, "expected settings as a map of sections (navigation: {...}, ...)");
                    }
                } else if (key == "objects") {
                    objects = v.get();
                } else if (AssetStore::sectionLoader(key)) {
                    sceneload::loadAssetSection(key, *v, builder.context(origin));
                } else if (key == "object") {
                    builder.error(origin, *k, "a scene lists its objects under objects: (object: is for template files)");
                } else {
                    const std::vector<std::string> accepted = sceneSections();
                    builder.error(origin, *k, "a scene file has no section '" + key + "'" + sceneload::didYouMean(key, accepted) +
                                                  " (sections: " + sceneload::joinNames(accepted) + ")");
                }
            }
            scene.setLanguage(chooseLanguage(scene, builder.context(origin)));
            if (objects && objects->isSequence()) {
                for (size_t i = 0; i < objects->size(); ++i) builder.buildObject((*objects)[i], nullptr, origin);
            } else if (objects && !objects->isNull()) {
                builder.error(origin, *objects, "expected a list of objects (- name: ...)");
            }
            builder.fillFields();
            builder.flush();
            // Comes after fillFields because reading a field that names a template can be what
            // loads it.
            checkUnplacedTemplates(scene, assets, session, errors);
        } else if (!root.isNull()) {
            builder.error(origin, root, "expected a scene: a map with objects: (and settings:, asset sections)");
        }
    } catch (const std::exception& e) {
        builder.error(origin, root, std::string("the scene could not be built: ") + e.what());
    }
    // Picks up what the flush above did not: the error for a root that is no map, or those
    // collected before an exception.
    builder.flush();
    // The scene's own lines first, in file order, then those of its templates.
    auto inOrder = [&](const DocError& a, const DocError& b) {
        auto key = [&](const DocError& e) {
            // False sorts before true, so lines of the scene file lead. For Cave.yaml, errors at
            // Door.yaml:3, Cave.yaml:12 and Cave.yaml:4 come out as Cave 4, Cave 12, Door 3. The
            // cref keeps the file name from being copied at each comparison.
            return std::make_tuple(e.file != file, std::cref(e.file), e.mark.line, e.mark.column);
        };
        return key(a) < key(b);
    };
    std::stable_sort(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end(), inOrder);
    std::stable_sort(session.warnings.begin(), session.warnings.end(), inOrder);
    if (warnings) warnings->insert(warnings->end(), session.warnings.begin(), session.warnings.end());
    else
        for (const DocError& w : session.warnings) log::warn("scene", "{}", w.text());
    return errors.size() == before;
}

std::string assetsRoot() {
    if (const char* env = std::getenv("GLOAM_ASSETS"); env && *env) return env;
    if (hasScenes("assets")) return "assets";
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        // An installed game keeps its assets in <prefix>/share/gloam beside <prefix>/bin.
        for (const char* up : {"../share/gloam", "../assets", "../../assets"}) {
            fs::path candidate = (exe.parent_path() / up).lexically_normal();
            if (hasScenes(candidate)) return candidate.string();
        }
#ifdef GLOAM_SOURCE_DIR
    return std::string(GLOAM_SOURCE_DIR) + "/assets";
#else
    return "assets";
#endif
}

std::string sceneFilePath(const std::string& nameOrPath) {
    // Comes first, for paths as well as names, since file calls stop at the first NUL and would
    // open something other than the whole string says.
    if (nameOrPath.find('\0') != std::string::npos) {
        log::warn("scene", "a scene name or path holds a NUL byte; refused");
        return {};
    }
    // The size test keeps size() - 5 from wrapping round on short names. `Cave` is a name, while
    // `Cave.yaml` is a path from the working directory, not from scenes/.
    const bool isPath = nameOrPath.find('/') != std::string::npos ||
                        (nameOrPath.size() >= 5 && nameOrPath.compare(nameOrPath.size() - 5, 5, ".yaml") == 0);
    if (isPath) return nameOrPath;
    if (nameOrPath.empty() || nameOrPath.find("..") != std::string::npos || nameOrPath.find('\\') != std::string::npos) {
        log::warn("scene", "'{}' is no scene name (the file stem of a scene, without '..' or '\\'); refused", nameOrPath);
        return {};
    }
    return assetsRoot() + "/scenes/" + nameOrPath + ".yaml";
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(assetsRoot() + "/scenes", ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that failing to query one entry skips that entry and does not end
        // the loop.
        std::error_code typeEc;
        if (it->path().extension() == ".yaml" && it->is_regular_file(typeEc)) names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace gloam
