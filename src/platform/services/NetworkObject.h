#pragma once
// Carried by every copy of a network object that the room service spawns: which object of
// the room it is, which player owns it, and whether that player is the local one.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class NetworkObject : public Component {
    GLOAM_COMPONENT(NetworkObject)
public:
    void assign(int id, int owner, bool isLocal, std::string templateName) {
        m_id = id;
        m_owner = owner;
        m_isLocal = isLocal;
        m_templateName = std::move(templateName);
    }
    int id() const { return m_id; }
    int owner() const { return m_owner; }
    bool isLocal() const { return m_isLocal; }
    const std::string& templateName() const { return m_templateName; }

private:
    int m_id = 0;
    int m_owner = 0;
    bool m_isLocal = false;
    std::string m_templateName;
};

}  // namespace gloam
