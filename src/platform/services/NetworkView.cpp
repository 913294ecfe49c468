/*
 * Registers the view's four fields as named state, each under the name of its member.
 */
#include "platform/services/NetworkView.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(NetworkView)
t.state("m_viewID", &NetworkView::m_viewID);
t.state("m_ownerActorNr", &NetworkView::m_ownerActorNr);
t.state("m_isMine", &NetworkView::m_isMine);
t.state("m_objectName", &NetworkView::m_objectName);
GLOAM_COMPONENT_END

}  // namespace gloam
