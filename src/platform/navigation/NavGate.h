#pragma once
// A passage of the navigation mesh that can be shut for agents: a doorway whose door may
// be locked. The bake cuts the gate's box out of the floor as polygons of their own
// (the floor still runs through), and while the gate is closed no path and no agent
// crosses them; opening it lets paths through again and agents that were held short of it
// plan again. The box is the object's box of `size` around `center` (its scale applied),
// taken axis-aligned in the world; make it as deep as the door leaf is thick, or deeper.
//
// A gate takes part in a bake when its object is active and it is enabled; a gate that was
// not there at the bake blocks nothing until the mesh is baked again. A disabled gate
// blocks nothing. The door leaf itself must stay out of the bake (a layer that the scene's
// navigation does not bake, such as Interact), or the doorway would be a wall for good.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <vector>

namespace gloam {

class NavigationWorld;

class NavGate : public Component {
    GLOAM_COMPONENT(NavGate)
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f, 2.0f, 1.0f};
    bool closed = false;

    void onEnable() override;
    void onDisable() override;

    // Shuts or opens the passage for agents at once.
    void setClosed(bool shut);
    void SetClosed(bool shut) { setClosed(shut); }
    // Whether agents are kept out now: closed, enabled and active.
    bool blocking() const { return closed && isActiveAndEnabled(); }
    // The box in world space; false (with a log line once) when the fields make no box.
    bool worldBox(Vec3& min, Vec3& max) const;
    // Polygons of the current mesh that belong to the gate.
    int polygonCount() const { return static_cast<int>(m_polys.size()); }

private:
    friend class NavigationWorld;
    NavigationWorld* world() const;

    std::vector<uint32_t> m_polys;  // filled by the world at each bake
    bool m_baked = false;           // part of the current mesh
    mutable bool m_warnedBox = false;
    bool m_warnedUnbaked = false;
};

}  // namespace gloam
