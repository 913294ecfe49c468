#pragma once
// An interface image: a sprite tinted by a colour. A filled image shows only the part
// given by its fill amount (0..1): a bar growing from one side (Horizontal from the Left or
// Right, Vertical from the Bottom or Top) or a wedge turning about the centre (Radial*,
// starting at fillOrigin's side, clockwise or not).

#include "platform/scene/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace gloam {

enum class ImageType { Simple, Filled };
GLOAM_ENUM_NAMES(ImageType, {"Simple", 0}, {"Filled", 1})

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
GLOAM_ENUM_NAMES(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3},
                 {"Radial360", 4})

enum class FillOrigin { Left, Right, Bottom, Top };
GLOAM_ENUM_NAMES(FillOrigin, {"Left", 0}, {"Right", 1}, {"Bottom", 2}, {"Top", 3})

class Image : public Graphic {
    GLOAM_COMPONENT(Image)
public:
    Sprite* sprite = nullptr;  // none: a plain rectangle in `color`
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void awake() override;

    void setSprite(Sprite* s) { sprite = s; }
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1 (a load progress above 1 shows a full bar); NaN is refused with a log line.
    void setFillAmount(float amount);

private:
    float m_fillAmount = 1.0f;
};

}  // namespace gloam
