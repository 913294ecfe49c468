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
// Blended materials are drawn after every opaque object, farthest first, without writing
// depth, and throw no shadows. An alpha material (glass, cobwebs, a dirty window) is lit
// like any other and covers what lies behind it by its alpha (the colour's times the
// texture's). An additive one (a lamp's glow, dust in its light) is not lit: it adds its
// colour and emission, times that alpha, fading where its surface turns edge-on to the eye
// and with distance into the fog.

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
    bool blended() const { return blend != BlendMode::Opaque; }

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
