#pragma once
// The local store's purchase sheet: asks the player to confirm one purchase. The answer
// is read by the store; a sheet that goes without an answer (its scene ended) counts as
// cancelled.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <memory>
#include <string>

namespace gloam {

class Scene;

struct StoreDecision {
    bool answered = false;
    bool agreed = false;
};

class StoreSheet : public Component {
    GLOAM_COMPONENT(StoreSheet)
public:
    static StoreSheet& show(Scene& scene, const std::string& productId, std::shared_ptr<StoreDecision> decision);

    void onDestroy() override;
    void Buy();
    void Cancel();

private:
    void answer(bool agreed);
    std::shared_ptr<StoreDecision> m_decision;
    std::string m_productId;
};

}  // namespace gloam
