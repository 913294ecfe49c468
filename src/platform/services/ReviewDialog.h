#pragma once
// The local store's review prompt: "Enjoying the game?" with two answers. Closing it, by
// either answer or by the end of its scene, completes the launch of the review flow that
// opened it.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <memory>

namespace gloam {

class ReviewOperation;
class Scene;

class ReviewDialog : public Component {
    GLOAM_COMPONENT(ReviewDialog)
public:
    static ReviewDialog& show(Scene& scene, std::shared_ptr<ReviewOperation> launch);

    void onDestroy() override;
    void Yes();
    void NotNow();
    const std::string& answer() const { return m_answer; }

private:
    void close(const char* answer);
    std::shared_ptr<ReviewOperation> m_launch;
    std::string m_answer;
};

}  // namespace gloam
