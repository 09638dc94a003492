#pragma once

// The errors of the support processing: one prefix so that a log line or a caller can tell
// them from the other path errors, and the fixed texts the profile routines raise.

#include "../../ToolpathError.h"

#include <string>

namespace toolpath {

inline constexpr char kSupportPathErrorPrefix[] = "SupportPathProcessingNewNew: ";
inline constexpr char kProfileHeightOverflow[] = "profile height overflow";

// Throws ToolpathError with the prefix followed by message.
[[noreturn]] inline void throwSupportPathError(const std::string &message)
{
    throw ToolpathError(kSupportPathErrorPrefix + message);
}

} // namespace toolpath
