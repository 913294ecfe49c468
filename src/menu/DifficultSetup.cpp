/*
 * Binds the fields of one difficulty record to the names that scene data uses for them.
 */
#include "menu/DifficultSetup.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

void DifficultSetup::describe(RecordBuilder<DifficultSetup>& r) {
    r.field("name", &DifficultSetup::name)
        .field("m_difficultId", &DifficultSetup::m_difficultId)
        .field("m_description", &DifficultSetup::m_description);
}

}  // namespace gloam
