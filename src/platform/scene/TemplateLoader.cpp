// Template files: reading them into the asset store (once, on demand), and creating copies
// of a template in a running scene.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"

#include <algorithm>
#include <filesystem>

namespace gloam {
namespace {

using sceneload::LoadSession;

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Reads and checks the shape of a template file; the object itself is checked when built.
std::unique_ptr<Template> readTemplateFile(AssetStore& store, std::string_view name, const std::string& file,
                                           std::vector<DocError>& errors) {
    ParsedDocument doc = parseDocumentFile(file);
    if (!doc.root) {
        errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
        return nullptr;
    }
    const DocNode& root = *doc.root;
    LoadContext ctx(file, nullptr, store);
    const DocNode* object = nullptr;
    if (!root.isMap()) {
        ctx.error(root, "expected a template: a map with object: (the object it makes) and optional asset sections");
    } else {
        std::vector<std::string> accepted = AssetStore::sectionNames();
        accepted.insert(accepted.begin(), "object");
        for (const auto& [k, v] : root.entries()) {
            const std::string& key = k->scalar();
            if (key == "object") object = v.get();
            else if (key == "objects") ctx.error(*k, "a template holds one object, under object:");
            else if (!AssetStore::sectionLoader(key))
                ctx.error(*k, "a template file has no section '" + key + "'" + sceneload::didYouMean(key, accepted) +
                                  " (sections: " + sceneload::joinNames(accepted) + ")");
        }
        if (!object) ctx.error(root, "a template needs object: with the object it makes");
        else if (!object->isMap()) ctx.error(*object, "expected the template's object: a map with name, components, children ...");
    }
    if (!ctx.hasErrors())
        for (const auto& [k, v] : root.entries())
            if (k->scalar() != "object") sceneload::loadAssetSection(k->scalar(), *v, ctx);
    if (ctx.hasErrors()) {
        ctx.takeErrors(errors);
        return nullptr;
    }
    return std::make_unique<Template>(std::string(name), file, object->clone());
}

std::unique_ptr<Template> readTemplate(AssetStore& store, std::string_view name, std::vector<DocError>& errors) {
    return readTemplateFile(store, name, sceneload::templateFilePath(name), errors);
}

// Asked by the asset store for a template it does not hold yet: `Template*` fields and
// placements name templates that are read the first time they are needed.
std::unique_ptr<Asset> provideTemplate(AssetStore& store, std::string_view name) {
    if (!sceneload::isPlainName(name) || !fileExists(sceneload::templateFilePath(name))) return nullptr;
    LoadSession* session = sceneload::currentSession();
    if (session && std::find(session->failed.begin(), session->failed.end(), name) != session->failed.end())
        return nullptr;
    std::vector<DocError> errors;
    std::unique_ptr<Template> t;
    try {
        t = readTemplate(store, name, errors);
    } catch (const std::exception& e) {
        errors.push_back({sceneload::templateFilePath(name), {1, 1}, std::string("the template could not be read: ") + e.what()});
    }
    if (!t) {
        if (session) {
            session->failed.emplace_back(name);
            session->errors->insert(session->errors->end(), errors.begin(), errors.end());
        } else {
            for (const DocError& e : errors) log::error("scene", "{}", e.text());
        }
        return nullptr;
    }
    if (session) session->loaded.push_back(t.get());
    return t;
}

[[maybe_unused]] const bool g_providerRegistered = [] {
    AssetStore::registerStoreProvider<Template>(provideTemplate);
    return true;
}();

}  // namespace

Template* loadTemplate(const std::string& name, AssetStore& assets, std::vector<DocError>& errors) {
    if (!sceneload::isPlainName(name)) {
        errors.push_back({name, {1, 1}, "'" + name + "' is no template name: the file name of a template without .yaml (no '/' or '..')"});
        return nullptr;
    }
    LoadSession session(errors);
    sceneload::SessionScope scope(session);
    Template* t = assets.find<Template>(name);
    const std::string file = sceneload::templateFilePath(name);
    if (!t && !fileExists(file))
        errors.push_back({file, {1, 1}, "no template named '" + name + "'" + sceneload::didYouMean(name, sceneload::templateNames())});
    return t;
}

bool checkTemplateFile(const std::string& path, Runtime& runtime, std::vector<DocError>& errors,
                       std::vector<DocError>& warnings) {
    const size_t before = errors.size();
    LoadSession session(errors);
    sceneload::SessionScope scope(session);
    // Its own copy of the file, so a template of the same name already in the store (the
    // shipped one, when another file is checked) does not stand in for it.
    std::unique_ptr<Template> t =
        readTemplateFile(runtime.assets(), std::filesystem::path(path).stem().string(), path, errors);
    if (t) {
        Scene scratch(runtime, "template check");
        scratch.setBuilding(true);
        sceneload::SceneBuilder builder(scratch, runtime.assets(), errors);
        try {
            builder.buildTemplate(*t, nullptr);
            builder.fillFields();
        } catch (const std::exception& e) {
            errors.push_back({path, {1, 1}, std::string("the template could not be built: ") + e.what()});
        }
        builder.flush();
    }
    warnings.insert(warnings.end(), session.warnings.begin(), session.warnings.end());
    return errors.size() == before;
}

SceneObject* instantiate(const Template& t, Scene& scene, Transform* parent) {
    if (parent && &parent->sceneObject().scene() != &scene) {
        log::error("scene", "template '{}' not created: the parent '{}' belongs to another scene", t.name(),
                   parent->sceneObject().path());
        return nullptr;
    }
    std::vector<DocError> errors;
    LoadSession session(errors);
    sceneload::SessionScope scope(session);
    sceneload::SceneBuilder builder(scene, scene.runtime().assets(), errors);
    const bool wasBuilding = scene.isBuilding();
    SceneObject* root = nullptr;
    // Built unborn, so no hook sees the copy before every field is in place.
    scene.setBuilding(true);
    try {
        root = builder.buildTemplate(t, parent);
        builder.fillFields();
    } catch (const std::exception& e) {
        errors.push_back({t.file(), {1, 1}, std::string("the copy could not be built: ") + e.what()});
    }
    builder.flush();
    // A copy's warnings were reported when the scene that names its template loaded.
    session.warnings.clear();
    scene.setBuilding(wasBuilding);
    if (!errors.empty() || !root) {
        for (const DocError& e : errors) log::error("scene", "{}", e.text());
        log::error("scene", "template '{}' not created", t.name());
        // Never woken, so it goes without a hook; lookups skip it until the end of the frame.
        if (SceneObject* partial = builder.firstCreated()) scene.destroy(*partial);
        return nullptr;
    }
    if (!wasBuilding) scene.bringToLife(*root);
    return root;
}

}  // namespace gloam
