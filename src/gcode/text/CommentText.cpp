/*
 * Flattens UTF-8 text to a single line by putting one space in place of each control character or
 * Unicode line break; other bytes pass through unchanged.
 */
#include "internal/CommentText.h"

namespace gcode {

std::string commentSafe(const std::string &text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Past the end the lookahead reads 0, which matches no continuation byte, so a sequence
        // cut short there is copied as it stands.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0u;
        if (c < 0x20 || c == 0x7f) {
            safe += ' ';
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) { // C1 controls, NEL among them
            safe += ' ';
            ++i;
        } else if (c == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9)) {
            safe += ' '; // line and paragraph separators
            i += 2;
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

} // namespace gcode
