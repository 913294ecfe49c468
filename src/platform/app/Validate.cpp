#include "platform/app/Validate.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/services/ServiceSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

namespace gloam {
namespace {

namespace fs = std::filesystem;

// The files a path stands for: a folder's .yaml files (all the way down, in name order), a
// file as it is, a scene's name as its shipped file.
void collect(const std::string& path, std::vector<std::string>& files, std::vector<std::string>& missing) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::vector<std::string> found;
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (it->path().extension() == ".yaml" && it->is_regular_file(typeEc)) found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return;
    }
    const std::string file = sceneFilePath(path);
    if (!file.empty() && fs::is_regular_file(file, ec)) files.push_back(file);
    else missing.push_back(path);
}

// The services' settings have a file name of their own, in the assets and in the data folder.
bool isServicesFile(const std::string& file) { return fs::path(file).filename() == "services.yaml"; }

bool isTemplateFile(const std::string& file) {
    ParsedDocument doc = parseDocumentFile(file);
    return doc.root && doc.root->isMap() && doc.root->get("object") && !doc.root->get("objects");
}

}  // namespace

ValidateReport validateFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files, missing;
    if (paths.empty()) {
        for (const std::string& name : sceneNames()) files.push_back(sceneFilePath(name));
        for (const std::string& name : sceneload::templateNames()) files.push_back(sceneload::templateFilePath(name));
        const std::string services = assetsRoot() + "/services.yaml";
        std::error_code ec;
        if (fs::is_regular_file(services, ec)) files.push_back(services);
    }
    for (const std::string& p : paths) collect(p, files, missing);

    ValidateReport report;
    std::set<std::string> seen;  // a template's lines show once, however many scenes place it
    auto note = [&](const DocError& e) {
        const std::string text = e.text();
        if (!seen.insert(text).second) return;
        report.lines.push_back(text);
        ++(e.warning ? report.warnings : report.errors);
    };
    for (const std::string& m : missing) note({m, {1, 1}, "no such scene, file or folder"});
    report.refused += static_cast<int>(missing.size());

    Runtime runtime;
    // The language tables first: scenes read texts by key from them. They are checked with
    // everything shipped.
    std::vector<DocError> textErrors, textWarnings;
    runtime.texts().loadFolder(assetsRoot() + "/texts", textErrors);
    if (paths.empty()) {
        runtime.texts().check(textErrors, textWarnings);
        report.files += static_cast<int>(runtime.texts().names().size());
        if (!textErrors.empty()) ++report.refused;
        for (const DocError& e : textErrors) note(e);
        for (DocError w : textWarnings) {
            w.warning = true;
            note(w);
        }
    }
    for (const std::string& file : files) {
        ++report.files;
        std::vector<DocError> errors, warnings;
        bool ok = false;
        if (isServicesFile(file)) {
            // As the application reads it: a value that does not fit is an error, kept out.
            ServiceSettings settings;
            ok = loadServiceSettings(file, settings, errors) && errors.empty();
        } else if (isTemplateFile(file)) {
            ok = checkTemplateFile(file, runtime, errors, warnings);
        } else {
            ok = runtime.scenes().validate(file, errors, &warnings);
        }
        if (!ok) {
            ++report.refused;
            if (errors.empty()) errors.push_back({file, {1, 1}, "refused"});
        }
        // In the order of the file: its own lines by place, then those of the templates it places.
        errors.insert(errors.end(), warnings.begin(), warnings.end());
        std::stable_sort(errors.begin(), errors.end(), [&](const DocError& a, const DocError& b) {
            return std::make_tuple(a.file != file, a.file, a.mark.line, a.mark.column) <
                   std::make_tuple(b.file != file, b.file, b.mark.line, b.mark.column);
        });
        for (const DocError& e : errors) note(e);
    }
    return report;
}

int runValidate(const std::vector<std::string>& paths) {
    log::setQuiet(true);
    const ValidateReport report = validateFiles(paths);
    if (report.files == 0 && report.refused == 0) {
        std::fprintf(stderr, "gloam: no scene or template files found\n");
        return 1;
    }
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    std::printf("validate: %d files, %d refused, %d errors, %d warnings\n", report.files, report.refused, report.errors,
                report.warnings);
    return report.refused == 0 ? 0 : 1;
}

}  // namespace gloam
