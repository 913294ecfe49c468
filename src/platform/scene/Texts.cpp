/*
 * Reads language tables from YAML, flattens their nested groups into dotted keys, and answers text
 * lookups with a fallback to the base language. Both loading entry points pass each parsed
 * document to add(), which checks the id and lets readGroup() fill the table. The lookups by id
 * and by name load the default folder on first use, so callers need no set-up call. Lookup and
 * language choice share one set of reported messages, which keeps a text drawn every frame from
 * flooding the log.
 */
#include "platform/scene/Texts.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Utf8.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace gloam {
namespace {

// A function-local static, built on first use: TextKey objects at namespace scope in other sources
// register during static initialisation, whose order across sources is not fixed.
std::vector<const TextKey*>& declaredKeys() {
    static std::vector<const TextKey*> keys;
    return keys;
}

// Matches do not overlap, as the search resumes two characters on: "{} of {}" counts 2.
int countFills(std::string_view text) {
    int n = 0;
    for (size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) ++n;
    return n;
}

// Dots are accepted inside a part, so `tips.doorJammed` can be written as one key. A dot at either
// end or two in a row would leave an empty segment and is refused. The empty test must come first,
// since front() and back() need a character.
bool validKeyPart(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    }) && part.front() != '.' && part.back() != '.' && part.find("..") == std::string_view::npos;
}

}  // namespace

const Language::Text* Language::find(std::string_view key) const {
    auto it = m_texts.find(key);
    return it == m_texts.end() ? nullptr : &it->second;
}

// Registers its own address and keeps the `key` pointer without copying the characters, so both
// the object and the string have to last as long as the list is used.
TextKey::TextKey(const char* key, int fills) : m_key(key), m_fills(fills) { declaredKeys().push_back(this); }

const std::vector<const TextKey*>& TextKey::all() { return declaredKeys(); }

// Clearing the tables ends every Language pointer and text view handed out before. The reports are
// cleared too, so a gap that is still there after a reload is logged again.
void Texts::loadFolder(const std::string& folder, std::vector<DocError>& errors) {
    m_languages.clear();
    m_reported.clear();
    // Set before anything can fail, so a missing or empty folder is not read again at each lookup.
    m_loaded = true;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so one entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code typeEc;
        if (it->path().extension() == ".yaml" && it->is_regular_file(typeEc)) files.push_back(it->path());
    }
    // A walk that broke off midway counts as a failure as well: none of the files found until then
    // are read.
    if (ec || files.empty()) {
        errors.push_back({folder, {1, 1}, "no language tables (NAME.yaml) in this folder"});
        return;
    }
    // Directory order is unspecified. Sorting makes id clashes come out the same each time: if
    // English.yaml and Spanish.yaml both say 1, English is added first and keeps it.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        ParsedDocument doc = parseDocumentFile(path.string());
        errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
        if (doc.root) add(*doc.root, path.stem().string(), path.string(), errors);
    }
}

bool Texts::loadLanguage(std::string_view yaml, const std::string& file, std::vector<DocError>& errors) {
    // Keeps a later lookup from calling loadFolder(), which would throw away the language added
    // here.
    m_loaded = true;
    ParsedDocument doc = parseDocument(yaml, file);
    errors.insert(errors.end(), doc.errors.begin(), doc.errors.end());
    if (!doc.root) return false;
    // Counts from here, so the result tells whether add() complained. False does not mean nothing
    // was stored: a table with one bad text is still added with the rest.
    const size_t before = errors.size();
    add(*doc.root, fs::path(file).stem().string(), file, errors);
    return errors.size() == before;
}

// Goes on after most errors, so one pass reports as many problems of the file as it can.
void Texts::add(const DocNode& root, std::string name, std::string file, std::vector<DocError>& errors) {
    if (!root.isMap()) {
        errors.push_back({file, root.mark(), "expected a language table: a map with id: and texts:"});
        return;
    }
    auto language = std::make_unique<Language>();
    language->m_name = std::move(name);
    language->m_file = std::move(file);
    const std::string& where = language->m_file;
    for (const auto& [k, v] : root.entries())
        if (k->scalar() != "id" && k->scalar() != "texts")
            errors.push_back({where, k->mark(), "a language table has no key '" + k->scalar() + "' (keys: id, texts)"});
    // Must come before the id check, or a table read again would clash with its own former id. The
    // former table is gone even if the new one is then left out.
    std::erase_if(m_languages, [&](const auto& l) { return l->m_name == language->m_name; });

    const DocNode* id = root.get("id");
    int value = 0;
    const std::string idText = id && id->isScalar() ? id->scalar() : "";
    // from_chars stops at the first character that is no digit, so "2x" ends before the x and is
    // refused. On overflow or no number it leaves `value` at 0, which the lower bound refuses.
    const auto parsed = std::from_chars(idText.data(), idText.data() + idText.size(), value);
    if (!id) {
        errors.push_back({where, root.mark(), "a language table needs its id: (the stored \"Language\" value that picks it)"});
    } else if (idText.empty() || id->quoted() || parsed.ptr != idText.data() + idText.size() || value < 1) {
        errors.push_back({where, id->mark(), "expected the id as a whole number from 1, found " + id->describe()});
    } else {
        language->m_id = value;
        for (const auto& other : m_languages)
            if (other->m_id == value) {
                errors.push_back({where, id->mark(), "the id " + idText + " is also the id of " + other->m_name});
                // Back to 0, which keeps this table out of the list; the one added earlier keeps
                // the id.
                language->m_id = 0;
            }
    }
    const DocNode* texts = root.get("texts");
    if (!texts || !texts->isMap()) {
        errors.push_back({where, texts ? texts->mark() : root.mark(), "a language table needs texts: (a map of keys and texts)"});
    } else {
        language->m_mark = texts->mark();
        readGroup(*language, *texts, "", errors);
    }
    // A table without a usable id cannot be chosen, and is left out.
    if (language->m_id > 0) m_languages.push_back(std::move(language));
}

// Recurses with the path so far as prefix: `menu` holding `play` is read first as "menu", then
// within it as "menu.play". A bad entry is reported and its siblings are still read.
void Texts::readGroup(Language& language, const DocNode& group, const std::string& prefix,
                      std::vector<DocError>& errors) {
    for (const auto& [k, v] : group.entries()) {
        const std::string& part = k->scalar();
        // A group with a bad name is skipped with everything under it, giving one error for the
        // whole group.
        if (!validKeyPart(part)) {
            errors.push_back({language.m_file, k->mark(), "'" + part + "' is no text key (letters, digits, _ and . between them)"});
            continue;
        }
        const std::string key = prefix.empty() ? part : prefix + "." + part;
        if (v->isMap()) {
            readGroup(language, *v, key, errors);
        } else if (v->isScalar()) {
            // emplace does not overwrite, so the first text stays. Duplicates can come from
            // different spellings: `play` inside `menu` and a top-level `menu.play` make the same
            // key.
            if (!utf8::valid(v->scalar()))
                errors.push_back({language.m_file, v->mark(), "the text of '" + key + "' is no valid UTF-8"});
            else if (!language.m_texts.emplace(key, Language::Text{v->scalar(), v->mark()}).second)
                errors.push_back({language.m_file, k->mark(), "the key '" + key + "' is given twice"});
        } else {
            errors.push_back({language.m_file, v->mark(),
                              "expected the text of '" + key + "' or a group of texts, found " + v->describe()});
        }
    }
}

void Texts::ensureLoaded() {
    if (m_loaded) return;
    std::vector<DocError> errors;
    loadFolder(assetsRoot() + "/texts", errors);
    for (const DocError& e : errors) log::error("texts", "{}", e.text());
}

const Language* Texts::base() { return find(kBaseLanguage); }

// The pointer belongs to the table list and holds until that language is replaced or a folder is
// loaded. Id 0 finds nothing, as add() keeps only positive ids.
const Language* Texts::find(int id) {
    ensureLoaded();
    for (const auto& l : m_languages)
        if (l->m_id == id) return l.get();
    return nullptr;
}

const Language* Texts::find(std::string_view name) {
    ensureLoaded();
    for (const auto& l : m_languages)
        if (l->m_name == name) return l.get();
    return nullptr;
}

std::vector<std::string> Texts::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& l : m_languages) out.push_back(l->m_name);
    return out;
}

// The view points into a table or, when no text is found, at the caller's own `key`, which must
// then outlive the result.
std::string_view Texts::text(int languageId, std::string_view key) {
    const Language* base = this->base();
    const Language* language = languageId > 0 ? find(languageId) : base;
    if (!language) language = base;
    if (language) {
        if (const Language::Text* t = language->find(key)) return t->text;
    }
    // Looked up only when another language was searched above; the base has already failed
    // otherwise. A fallback therefore implies that both `base` and `language` are set.
    const Language::Text* fallback = base && base != language ? base->find(key) : nullptr;
    // Language id and key together, such as "2 menu.play", so the same key missing from another
    // language gets its own report.
    if (firstReport(std::to_string(language ? language->m_id : 0) + " " + std::string(key))) {
        if (fallback)
            log::warn("texts", "'{}' has no {} text in {}; the {} text is shown", key, language->m_name,
                      language->m_file, base->m_name);
        else
            log::error("texts", "no text '{}' in {}; the key is shown instead", key,
                       base ? base->m_file : assetsRoot() + "/texts/" + std::string(kBaseLanguage) + ".yaml");
    }
    return fallback ? std::string_view(fallback->text) : key;
}

bool Texts::firstReport(std::string what) { return m_reported.insert(std::move(what)).second; }

int Texts::chosen(const SettingsStore& store) {
    if (!store.hasKey(kLanguageSetting)) return 0;
    const int id = store.getInt(kLanguageSetting);
    if (find(id)) return id;
    if (firstReport("stored " + std::to_string(id))) {
        log::warn("texts", "the stored \"Language\" {} is no language of the texts ({}); {} is shown", id,
                  sceneload::joinNames(names()), kBaseLanguage);
    }
    return 0;
}

// Works on the tables as loaded; without the base there is nothing to compare with, so it stops
// there.
void Texts::check(std::vector<DocError>& errors, std::vector<DocError>& warnings) {
    const Language* base = this->base();
    if (!base) {
        errors.push_back({assetsRoot() + "/texts/" + std::string(kBaseLanguage) + ".yaml", {1, 1},
                          "no " + std::string(kBaseLanguage) + " texts, which every other language falls back to"});
        return;
    }
    for (const TextKey* key : TextKey::all()) {
        if (!base->find(key->key()))
            errors.push_back({base->m_file, base->m_mark, std::string("no text '") + key->key() + "', which the game shows"});
        for (const auto& l : m_languages) {
            // A missing text is passed over here. With one fill declared, "{} of {}" counts 2 and
            // is an error, in the base as in any other language.
            const Language::Text* t = l->find(key->key());
            if (t && countFills(t->text) != key->fills())
                errors.push_back({l->m_file, t->mark,
                                  std::string("the text of '") + key->key() + "' holds {} " +
                                      std::to_string(countFills(t->text)) + " times; the game fills in " +
                                      std::to_string(key->fills())});
        }
    }
    // Compares both ways: base keys this language lacks, then keys of its own that the base lacks,
    // with the base's keys as candidates for the suggestion.
    for (const auto& l : m_languages) {
        if (l.get() == base) continue;
        for (const auto& [key, t] : base->m_texts)
            if (!l->find(key))
                warnings.push_back({l->m_file, l->m_mark, "'" + key + "' has no " + l->m_name + " text; the " +
                                                              base->m_name + " text is shown"});
        for (const auto& [key, t] : l->m_texts)
            if (!base->find(key))
                warnings.push_back({l->m_file, t.mark, "'" + key + "' is no " + base->m_name + " text, so nothing shows it" +
                                                           sceneload::didYouMean(key, [&] {
                                                               std::vector<std::string> keys;
                                                               for (const auto& [k, v] : base->m_texts) keys.push_back(k);
                                                               return keys;
                                                           }())});
    }
}

std::string_view textOf(const Scene& scene, const TextKey& key) {
    return scene.runtime().texts().text(scene.language(), key.key());
}

// With "{} of {}" and the values 2 and 5, the first pass appends "2" and moves to 2, the second
// appends " of 5" and moves to 8, and the empty rest ends it. Inserted values are not searched, so
// a "{}" inside one stays; surplus values are ignored.
std::string fillText(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size() + 16);
    auto value = values.begin();
    for (size_t pos = 0;;) {
        const size_t at = value == values.end() ? std::string_view::npos : text.find("{}", pos);
        if (at == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, at - pos)).append(*value++);
        pos = at + 2;
    }
}

}  // namespace gloam
