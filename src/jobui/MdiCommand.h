#pragma once

#include <QByteArray>
#include <QString>


// The check of a line typed into the console before it goes to the machine. The machine reads
// one printable ASCII line per command; anything else could end a line early or start a
// second command, so it is refused rather than cleaned. Its motion is checked by
// MdiLineChecker.
namespace jobui {

enum class MdiCheck
{
    Accepted,
    Empty,
    TooLong,
    // Line breaks, tabs, escape and the other control characters, including the machine's
    // real-time bytes.
    ControlCharacter,
    NotAscii,
};

constexpr int kMaxMdiLineLength = 255;

// Leading and trailing spaces are dropped; line is filled only when accepted.
MdiCheck checkMdiLine(const QString &text, QString *line = nullptr);

} // namespace jobui
