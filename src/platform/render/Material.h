#pragma once
// A surface material: base colour, an optional texture, an emission colour and shader
// keywords. Declared in a scene file's `materials:` section:
//
//   materials:
//     - name: LampGreen
//       color: [0.2, 0.6, 0.2]
//       texture: plaster          # a texture by name (built-in or declared above)
//       tiling: [2, 2]
//       emissionColor: [0.1, 1.0, 0.2]
//       keywords: [_EMISSION]     # enabled at first declaration
//       blend: alpha              # opaque (default), alpha or additive
//
// A material is an asset: every renderer that uses it shares it, and it outlasts scene
// loads, so a keyword switched on in one scene is still on in the next until switched off.
// The emission colour glows only while the keyword "_EMISSION" is enabled.
//
// Blended materials are drawn after everything opaque, without hiding what lies behind
// them, and throw no shadows: alpha ones farthest first, their back faces before their
// front ones, their texture's and colour's alpha the share they cover; additive ones add
// their colour and emission unlit (times that alpha) to what is there, fading where their
// surface turns edge-on to the eye and into the fog: glows for lamps, dust in their light.

#include "platform/core/Types.h"
#include "platform/scene/Assets.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Texture;

enum class BlendMode { Opaque, Alpha, Additive };

class Material : public Asset {
public:
    explicit Material(std::string name) : Asset(std::move(name)) {}

    static const char* assetKind() { return "material"; }
    const char* kind() const override { return assetKind(); }

    Color color{1, 1, 1, 1};
    Texture* texture = nullptr;  // null: the colour alone
    Vec2 tiling{1, 1};
    Color emissionColor{0, 0, 0, 1};
    BlendMode blend = BlendMode::Opaque;

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return m_keywords; }
    // The "_EMISSION" keyword, kept as a flag so drawing compares no strings.
    bool emissionEnabled() const { return m_emission; }

private:
    std::vector<std::string> m_keywords;
    bool m_emission = false;
};

}  // namespace gloam
