#pragma once

#include <string>

namespace gcode {

// Text as it may stand in a G-code comment line (a tool name, a header value): a line break in
// it would end the comment and make the rest executable, so control characters, C1 controls and
// the Unicode line and paragraph separators of UTF-8 text become blanks.
std::string commentSafe(const std::string &text);

} // namespace gcode
