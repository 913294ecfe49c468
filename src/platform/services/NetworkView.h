#pragma once
// Carried by every copy of a network object that the room service spawns: which object of
// the room it is, which player owns it, and whether that player is the local one.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class NetworkView : public Component {
    GLOAM_COMPONENT(NetworkView)
public:
    void assign(int viewID, int ownerActorNr, bool isMine, std::string objectName) {
        m_viewID = viewID;
        m_ownerActorNr = ownerActorNr;
        m_isMine = isMine;
        m_objectName = std::move(objectName);
    }
    int viewID() const { return m_viewID; }
    int ownerActorNr() const { return m_ownerActorNr; }
    bool isMine() const { return m_isMine; }
    const std::string& objectName() const { return m_objectName; }

private:
    int m_viewID = 0;
    int m_ownerActorNr = 0;
    bool m_isMine = false;
    std::string m_objectName;
};

}  // namespace gloam
