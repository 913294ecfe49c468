/*
 * Registers the four fields of the component as named state, each under its own member name.
 */
#include "platform/services/NetworkObject.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(NetworkObject)
t.state("m_id", &NetworkObject::m_id);
t.state("m_owner", &NetworkObject::m_owner);
t.state("m_isLocal", &NetworkObject::m_isLocal);
t.state("m_templateName", &NetworkObject::m_templateName);
GLOAM_COMPONENT_END

}  // namespace gloam
