/*
 * Adds one key to a counter after a delay, using a separate routine for each call.
 */
#include "interaction/SumarLlave.h"

#include "platform/scene/FieldCodecs.h"
#include "platform/ui/TextLabel.h"

#include <charconv>

namespace gloam {

void SumarLlave::Sumar() { startRoutine(Calculo()); }

Routine SumarLlave::Calculo() {
    co_await wait(2.0f);
    // Incremented after the wait, so overlapping calls build on each other: two from 4 give 5,
    // then 6.
    m_conteo += 1;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, m_conteo).ptr;
    m_keysConteo->setText(std::string_view(digits, static_cast<size_t>(end - digits)));
}

GLOAM_COMPONENT_BEGIN(SumarLlave)
    t.field("m_keysConteo", &SumarLlave::m_keysConteo);
    t.field("m_conteo", &SumarLlave::m_conteo);
    t.op("Sumar", &SumarLlave::Sumar);
GLOAM_COMPONENT_END

}  // namespace gloam
