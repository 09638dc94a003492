/*
 * Trims a typed line, tests it for emptiness, bad characters and length in that order, and hands
 * it out only when it passes all three.
 */
#include "MdiCommand.h"

namespace jobui {

MdiCheck checkMdiLine(const QString &text, QString *line)
{
    // Only spaces are trimmed: a trailing line break is refused, not swallowed.
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    if (trimmed.isEmpty())
        return MdiCheck::Empty;
    for (const QChar c : trimmed) {
        // Control codes are tested before the ASCII limit, so 0x85 gives ControlCharacter and 0xe9
        // gives NotAscii; the first bad character decides.
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return MdiCheck::ControlCharacter;
        if (u > 0x7e)
            return MdiCheck::NotAscii;
    }
    if (trimmed.size() > kMaxMdiLineLength)
        return MdiCheck::TooLong;
    if (line)
        *line = trimmed;
    return MdiCheck::Accepted;
}

} // namespace jobui
