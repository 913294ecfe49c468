#pragma once
// The texts players read, one table per language: assets/texts/NAME.yaml, whose stem names
// the language (English, Spanish):
//
//   id: 2                      # the stored "Language" value that picks it
//   texts:
//     menu:                    # groups nest; the key of PLAY below is menu.play
//       play: JUGAR
//     tips.doorJammed: ¡La puerta está atascada!
//
// A scene names a text in any string field as {key: menu.play}; the loader puts in the
// text of the scene's language (its settings' `language: Spanish`, else the stored
// "Language", else English). English is the base: a key it lacks refuses the scene with the
// key's place in the scene file; a key another language lacks shows the English text, with
// one warning. The code's own texts are declared as TextKey values, so --validate checks
// them as it checks the scenes'. Texts are UTF-8; "{}" in a code text marks where the game
// puts a name or a number.

#include "platform/scene/Document.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Scene;
class SettingsStore;

// int: the language chosen on the language screen (1 = English, 2 = Spanish).
inline constexpr std::string_view kLanguageSetting = "Language";

class Language {
public:
    struct Text {
        std::string text;
        DocMark mark;
    };

    const std::string& name() const { return m_name; }
    const std::string& file() const { return m_file; }
    int id() const { return m_id; }
    // Where the file's texts begin, for messages about the language as a whole.
    DocMark mark() const { return m_mark; }
    const Text* find(std::string_view key) const;
    const std::map<std::string, Text, std::less<>>& texts() const { return m_texts; }

private:
    friend class Texts;
    std::string m_name, m_file;
    int m_id = 0;
    DocMark m_mark{1, 1};
    std::map<std::string, Text, std::less<>> m_texts;
};

// A text the code shows, by key. Declare each at namespace scope in the source that shows
// it; `fills` is how many "{}" the code fills in.
class TextKey {
public:
    explicit TextKey(const char* key, int fills = 0);
    TextKey(const TextKey&) = delete;
    TextKey& operator=(const TextKey&) = delete;
    const char* key() const { return m_key; }
    int fills() const { return m_fills; }
    // Every key declared in the program.
    static const std::vector<const TextKey*>& all();

private:
    const char* m_key;
    int m_fills;
};

class Texts {
public:
    static constexpr std::string_view kBaseLanguage = "English";

    // Reads every *.yaml of the folder, replacing what was read before. Errors (file:line:
    // column) go to `errors`; the languages and texts that could be read stay.
    void loadFolder(const std::string& folder, std::vector<DocError>& errors);
    // Adds one language from text (a language of the same name is replaced). False with
    // errors when the text is refused.
    bool loadLanguage(std::string_view yaml, const std::string& file, std::vector<DocError>& errors);
    // The first time a text is wanted without any loaded: reads <assets>/texts and logs its errors.
    void ensureLoaded();

    const Language* base();
    const Language* find(int id);
    const Language* find(std::string_view name);
    std::vector<std::string> names();

    // The text of `key` in the language of that id (0 or an unknown id: the base). A key
    // the language lacks gives the base's text with one warning; one the base lacks gives
    // the key itself with one error.
    std::string_view text(int languageId, std::string_view key);
    // The stored language, or 0 (the base) when none is stored or no table has that id
    // (one warning).
    int chosen(const SettingsStore& store);

    // Every language against the base and against the code's keys (--validate): keys a
    // language lacks or the base does not know are warnings; code keys the base lacks, and
    // code texts whose "{}" do not match what the code fills in, are errors.
    void check(std::vector<DocError>& errors, std::vector<DocError>& warnings);

private:
    void add(const DocNode& root, std::string name, std::string file, std::vector<DocError>& errors);
    void readGroup(Language& language, const DocNode& group, const std::string& prefix, std::vector<DocError>& errors);

    std::vector<std::unique_ptr<Language>> m_languages;
    bool m_loaded = false;
    // Each fallback and each unknown stored language is reported once.
    bool firstReport(std::string what);
    std::set<std::string> m_reported;
};

// The text in the language the scene was loaded in.
std::string_view textOf(const Scene& scene, const TextKey& key);
// The text with each "{}" replaced by the next value; "{}" beyond the values stay as written.
std::string fillText(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace gloam
