#pragma once
// A temporary assets folder (GLOAM_ASSETS points at it while it lives), the templates the
// scene tests place, and a helper that builds scene text the way the scene manager does.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam::test {

namespace fs = std::filesystem;

class TempAssets {
public:
    TempAssets() {
        char pattern[] = "/tmp/gloam-scene-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_root = made ? made : "/tmp/gloam-scene-fallback";
        fs::create_directories(m_root / "scenes");
        fs::create_directories(m_root / "templates");
        setenv("GLOAM_ASSETS", m_root.c_str(), 1);
    }
    ~TempAssets() {
        unsetenv("GLOAM_ASSETS");
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void write(const std::string& relative, std::string_view text) const {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    const fs::path& root() const { return m_root; }

private:
    fs::path m_root;
};

// The templates of the scene tests.
inline void writeTestTemplates(const TempAssets& assets) {
    // Inside a template, paths start at the copy's root: "." is the root, "Eyes" its child.
    assets.write("templates/Monster.yaml", R"(object:
  name: Monster
  tag: Enemy
  components:
    - TestProbe: {m_count: 1, m_target: Eyes, m_partner: Eyes}
  children:
    - name: Eyes
      position: [0, 1.6, 0]
      components:
        - TestProbe: {m_target: ., m_label: eyes}
)");
    // A template placing another; its overrides resolve from the Pack copy's root.
    assets.write("templates/Pack.yaml", R"(object:
  name: Pack
  components:
    - TestProbe: {m_target: Leader/Eyes}
  children:
    - template: Monster
      name: Leader
      overrides:
        - {path: Eyes, TestProbe: {m_partner: .}}
)");
    assets.write("templates/Loop.yaml", R"(object:
  name: Loop
  children:
    - template: LoopB
)");
    assets.write("templates/LoopB.yaml", R"(object:
  name: LoopB
  children:
    - template: Loop
)");
    assets.write("templates/Self.yaml", "object:\n  name: Self\n  children:\n    - template: Self\n");
    // Bomb1 places Bomb2 ten times, which places Bomb3 ten times ... : 11110 copies.
    for (int level = 1; level <= 4; ++level) {
        std::string text = "object:\n  name: Bomb" + std::to_string(level) + "\n  children:\n";
        for (int i = 0; i < 10; ++i) text += "    - template: Bomb" + std::to_string(level + 1) + "\n";
        assets.write("templates/Bomb" + std::to_string(level) + ".yaml", text);
    }
    assets.write("templates/Bomb5.yaml", "object:\n  name: Bomb5\n");
    assets.write("templates/Broken.yaml", R"(object:
  name: Broken
  components:
    - TestProbe: {m_speeed: 2}
)");
    assets.write("templates/Lamp.yaml", R"(testclips:
  - {name: Hum}
object:
  name: Lamp
  components:
    - TestProbe: {m_label: lamp}
)");
}

struct Built {
    std::unique_ptr<Scene> scene;
    std::vector<DocError> errors;
    std::vector<DocError> warnings;
    bool ok = false;
    // Every error and warning as text, one a line, for failure messages.
    std::string report() const {
        std::string s;
        for (const DocError& e : errors) s += e.text() + "\n";
        for (const DocError& w : warnings) s += w.text() + "\n";
        return s;
    }
};

// Parses and builds scene text into a new scene left unborn, as a scene load does.
inline Built buildText(Runtime& runtime, std::string_view text, const std::string& file = "Level.yaml") {
    Built b;
    b.scene = std::make_unique<Scene>(runtime, "Level");
    b.scene->setBuilding(true);
    ParsedDocument doc = parseDocument(text, file);
    if (!doc.root) {
        b.errors = std::move(doc.errors);
        return b;
    }
    b.ok = buildScene(*doc.root, file, *b.scene, runtime.assets(), b.errors, &b.warnings);
    return b;
}

}  // namespace gloam::test
