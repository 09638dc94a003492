#pragma once

#include <QtGlobal>

namespace Machine::Internal {

// Whether the occurrence-th repeat in a row of one log line is written: the
// 1st, 2nd, 4th, 8th and so on. A condition that repeats millions of times (a
// dead link read in a loop) then leaves a few dozen lines that still tell how
// long it lasted. The caller counts, and starts again at 1 when the condition
// ends.
constexpr bool isLoggedRepeat(quint64 occurrence)
{
    return occurrence > 0 && (occurrence & (occurrence - 1)) == 0;
}

} // namespace Machine::Internal
