/*
 * Escapes and unescapes command text byte by byte through tables of rules, one table per mode.
 * flavourTables holds the tables by mode number, activeTable is a copy of one of them, and
 * reverseMap is the inverse of activeTable, to be rebuilt whenever that changes. Escaping settles
 * the mode, checks the length, translates and then emits a signal; unescaping takes the same steps
 * and leaves backslash pairs to parseEscapeSequence(). Arguments, command lines, lists and paths
 * all go through escapeString(), so they share its checks and signals. Refused input comes back
 * unchanged after escapeError().
 */
#include "internal/EscapeSystemManager.h"

#include "internal/ReportNumber.h"

#include <optional>

using Machine::Internal::isCSpace;

namespace {

constexpr char kErrorEmpty[] = "Input string is empty";
constexpr char kErrorTooLong[] = "Input string too long";
constexpr char kContextEscape[] = "escapeString";
constexpr char kContextUnescape[] = "unescapeString";
constexpr char kRefusedEmptyRule[] = "Escape rule with an empty escaped text refused";

constexpr char kHexDigits[] = "0123456789abcdef";

// Plain integers, because flavourTables is keyed by int and modeName() needs constants for its
// case labels.
constexpr int kGrbl = static_cast<int>(EscapeMode::GRBL);
constexpr int kFenrik = static_cast<int>(EscapeMode::Fenrik);
constexpr int kLinux = static_cast<int>(EscapeMode::Linux);
constexpr int kWindows = static_cast<int>(EscapeMode::Windows);
constexpr int kAuto = static_cast<int>(EscapeMode::Auto);

// Control characters of the C locale; bytes above 0x7F are ordinary.
bool isControl(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20
    // without this cast; UTF-8 text would then be hex-escaped.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Starting from v = base makes a character that is no digit fail the final test. 'f' in base 16
// gives 15, while 'g' gives 16 and so -1.
int digitValue(char c, int base)
{
    int v = base;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Reads [begin, end) the way strtol does (leading blanks and a sign, stops at
// the first non-digit); empty without a digit. Callers pass at most three
// characters, so the value cannot overflow.
std::optional<long> scanInteger(const char *begin, const char *end, int base)
{
    const char *p = begin;
    while (p != end && isCSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long value = 0;
    bool digits = false;
    for (; p != end; ++p) {
        const int d = digitValue(*p, base);
        if (d < 0)
            break;
        value = value * base + d;
        digits = true;
    }
    if (!digits)
        return std::nullopt;
    return negative ? -value : value;
}

// Keeps the lowest eight bits: octal 777 is 511 and becomes 0xFF, and -1 becomes 0xFF too.
char lowByte(long value)
{
    return static_cast<char>(static_cast<unsigned long>(value) & 0xFFu);
}

// Always writes two digits, so a tab becomes the four characters \x09. unescapeText() relies on
// that fixed length when it steps over the sequence.
QByteArray hexEscape(char c)
{
    const auto u = static_cast<unsigned char>(c);
    QByteArray out("\\x");
    out.append(kHexDigits[u >> 4]);
    out.append(kHexDigits[u & 0xF]);
    return out;
}

// A rule with enabled = false is not applied when escaping, yet escapeSequenceFor() and the
// unescaping lookups still find it.
void putRule(EscapeTable &table, char character, const char *escaped, const char *description,
             int category, bool enabled = true)
{
    table.insert(character, EscapeRule{character, QByteArray(escaped),
                                       QString::fromLatin1(description), category, enabled});
}

// An empty part never matches. If it did, unescapeText() would advance by zero bytes and loop
// forever.
bool occursAt(const QByteArray &text, int at, const QByteArray &part)
{
    if (part.isEmpty() || at + part.size() > text.size())
        return false;
    return text.mid(at, part.size()) == part;
}

} // namespace

EscapeSystemManager::EscapeSystemManager(QObject *parent) : ModuleBase(parent)
{
    // The tables must exist before one is copied, and the reverse map can only be built from that
    // copy.
    buildTables();
    activeTable = flavourTables.value(kFenrik);
    rebuildReverseMap();
}

EscapeSystemManager::~EscapeSystemManager() = default;

void EscapeSystemManager::initialize() {}

void EscapeSystemManager::cleanup() {}

// Replaces the four built-in tables whole, so running it again also drops the rules that addRule()
// put into them.
void EscapeSystemManager::buildTables()
{
    EscapeTable grbl;
    // The escaped text is four printable characters, a backslash, x, 1 and 8, not the control byte
    // itself.
    putRule(grbl, '\x18', "\\x18", "Cancel (Ctrl+X)", 0);
    // The real-time characters stay as they are; their rules serve lookups only.
    putRule(grbl, '!', "!", "Feed Hold", 0, false);
    putRule(grbl, '~', "~", "Cycle Start/Resume", 0, false);
    putRule(grbl, '?', "?", "Status Report", 0, false);
    flavourTables.insert(kGrbl, grbl);

    // The firmware splits its command line at blanks and treats ?, *, ! and ~
    // as real-time or wildcard characters, hence the placeholder bytes.
    EscapeTable fenrik;
    putRule(fenrik, ' ', "\x01", "Space", 2);
    putRule(fenrik, '?', "\x02", "Question Mark", 1);
    putRule(fenrik, '*', "\x03", "Asterisk", 1);
    putRule(fenrik, '!', "\x04", "Exclamation Mark", 1);
    putRule(fenrik, '~', "\x05", "Tilde", 1);
    putRule(fenrik, '\\', "/", "Backslash (path)", 3);
    flavourTables.insert(kFenrik, fenrik);

    EscapeTable linuxTable;
    putRule(linuxTable, ' ', "\\ ", "Space", 2);
    putRule(linuxTable, '$', "\\$", "Dollar", 1);
    putRule(linuxTable, '`', "\\`", "Backtick", 1);
    putRule(linuxTable, '"', "\\\"", "Double Quote", 1);
    putRule(linuxTable, '\'', "\\'", "Single Quote", 1);
    putRule(linuxTable, '\\', "\\\\", "Backslash", 1);
    flavourTables.insert(kLinux, linuxTable);

    EscapeTable windows;
    putRule(windows, ' ', "^ ", "Space", 2);
    putRule(windows, '&', "^&", "Ampersand", 1);
    putRule(windows, '|', "^|", "Pipe", 1);
    putRule(windows, '<', "^<", "Less Than", 1);
    putRule(windows, '>', "^>", "Greater Than", 1);
    putRule(windows, '^', "^^", "Caret", 1);
    flavourTables.insert(kWindows, windows);
}

// Has to follow every change of activeTable, or parseEscapeSequence() answers from old rules. If
// two characters share an escaped text, the one visited last wins.
void EscapeSystemManager::rebuildReverseMap()
{
    reverseMap.clear();
    for (auto it = activeTable.cbegin(); it != activeTable.cend(); ++it)
        reverseMap.insert(it.value().escaped, it.value().character);
}

// Replaces Auto by the current mode without looking at any text, unlike detectMode(), which goes
// by the content first.
int EscapeSystemManager::resolveAuto(int mode) const
{
    return mode == kAuto ? currentMode : mode;
}

QString EscapeSystemManager::modeName(int mode)
{
    switch (mode) {
    case kGrbl:
        return QStringLiteral("GRBL");
    case kFenrik:
        return QStringLiteral("Fenrik");
    case kLinux:
        return QStringLiteral("Linux");
    case kWindows:
        return QStringLiteral("Windows");
    case kAuto:
        return QStringLiteral("Auto");
    default:
        return QString();
    }
}

QString EscapeSystemManager::signalModeName(int mode)
{
    if (mode == kAuto)
        return QStringLiteral("Auto");
    return mode == kGrbl ? QStringLiteral("GRBL") : QStringLiteral("Fenrik");
}

// Reports through escapeError() and returns false; the callers then hand the text back as it came.
// Empty input is reported as an error too. A text of exactly MAX_INPUT_LENGTH bytes is accepted.
bool EscapeSystemManager::validateInput(const QByteArray &text, const QString &context)
{
    if (text.isEmpty()) {
        emit escapeError(QString::fromLatin1(kErrorEmpty), context);
        return false;
    }
    if (text.size() > MAX_INPUT_LENGTH) {
        emit escapeError(QString::fromLatin1(kErrorTooLong), context);
        return false;
    }
    return true;
}

QByteArray EscapeSystemManager::escapeString(const QByteArray &text, EscapeMode mode)
{
    int m = static_cast<int>(mode);
    if (m == kAuto)
        m = static_cast<int>(detectMode(text));
    if (!validateInput(text, QString::fromLatin1(kContextEscape)))
        return text;
    const QByteArray result = applyEscapeTable(text, m);
    // The signal carries text decoded as UTF-8, so bytes that are not valid UTF-8 show up there as
    // replacement characters; the returned array keeps the real bytes.
    emit escapePerformed(QString::fromUtf8(text), QString::fromUtf8(result), signalModeName(m));
    return result;
}

// Works on the UTF-8 form. The bytes of a non-ASCII character all lie above 0x7F, so they are not
// taken for control characters.
QString EscapeSystemManager::escapeString(const QString &text, EscapeMode mode)
{
    return QString::fromUtf8(escapeString(text.toUtf8(), mode));
}

QByteArray EscapeSystemManager::applyEscapeTable(const QByteArray &text, int mode)
{
    // A mode without a table gets an empty one, so only control characters change.
    const EscapeTable &table = flavourTables[mode];
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto it = table.constFind(c);
        // Rules come before the control check. A disabled rule falls through, so '!' stays as it
        // is in GRBL mode. A raw 0x01 under Fenrik has no rule and becomes \x01 in four
        // characters, which keeps it distinct from the placeholder for a blank.
        if (it != table.cend() && it.value().enabled)
            out.append(it.value().escaped);
        else if (isControl(c))
            out.append(hexEscape(c));
        else
            out.append(c);
    }
    return out;
}

QByteArray EscapeSystemManager::unescapeString(const QByteArray &text, EscapeMode mode)
{
    int m = static_cast<int>(mode);
    if (m == kAuto)
        m = static_cast<int>(detectMode(text));
    if (!validateInput(text, QString::fromLatin1(kContextUnescape)))
        return text;
    const QByteArray result = unescapeText(text, m);
    emit unescapePerformed(QString::fromUtf8(text), QString::fromUtf8(result),
                           signalModeName(m));
    return result;
}

// Walks the text with i as the read position, and each branch moves i by what it consumed. What
// cannot be decoded is copied one byte at a time, so malformed input passes through instead of
// failing.
QByteArray EscapeSystemManager::unescapeText(const QByteArray &text, int mode)
{
    const EscapeTable &table = flavourTables[mode];
    QByteArray out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const char c = text.at(i);
        // Bytes other than a backslash are compared with the escaped texts of the rules, such as
        // "^&" for Windows. A backslash at the very end has no partner and is treated as an
        // ordinary byte.
        if (c != '\\' || i == n - 1) {
            bool matched = false;
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                if (occursAt(text, i, it.value().escaped)) {
                    out.append(it.value().character);
                    i += it.value().escaped.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                out.append(c);
                ++i;
            }
        } else if (text.at(i + 1) == 'x' && i + 3 < n) {
            // Both digit positions must lie inside the text: \x18 at the end just fits, with i + 3
            // being the last index. A shorter \x1 goes to the last branch, where its backslash is
            // kept as text.
            const char *digits = text.constData() + i + 2;
            if (const std::optional<long> v = scanInteger(digits, digits + 2, 16)) {
                out.append(lowByte(*v));
                i += 4;
            } else {
                out.append('\\');
                ++i;
            }
        } else {
            const char decoded = parseEscapeSequence(text.mid(i, 2), static_cast<EscapeMode>(mode));
            // 0 stands for "not decoded". Only the backslash is copied then, and the byte after it
            // is read afresh in the next round.
            if (decoded != 0) {
                out.append(decoded);
                i += 2;
            } else {
                out.append('\\');
                ++i;
            }
        }
    }
    return out;
}

// Tries the reverse map of the active table, then the common backslash escapes, then the table of
// the requested mode. The result 0 also serves as "unknown".
char EscapeSystemManager::parseEscapeSequence(const QByteArray &sequence, EscapeMode mode) const
{
    if (sequence.size() < 2)
        return 0;
    const int m = resolveAuto(static_cast<int>(mode));

    // The active table is asked first, whatever mode was passed. With Fenrik active and Linux
    // requested, "\$" is not found here nor among the common escapes, and is resolved by the table
    // search at the end.
    const auto reverse = reverseMap.constFind(sequence);
    if (reverse != reverseMap.cend())
        return reverse.value();

    if (sequence.at(0) == '\\') {
        switch (sequence.at(1)) {
        case '\\':
            return '\\';
        case '"':
            return '"';
        case '\'':
            return '\'';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'v':
            return '\v';
        case '0':
            return 0;
        default:
            break;
        }
        // unescapeText() passes two bytes, so this needs a caller with a longer sequence; one or
        // two hex digits are read.
        if (sequence.size() >= 3 && sequence.at(1) == 'x') {
            const char *digits = sequence.constData() + 2;
            const int count = qMin(2, sequence.size() - 2);
            const std::optional<long> v = scanInteger(digits, digits + count, 16);
            return v ? lowByte(*v) : 0;
        }
        // Reads up to three octal digits and stops at the first other character: \101 gives 64 + 0
        // + 1 = 65, 'A', while \18 gives 1.
        if (digitValue(sequence.at(1), 8) >= 0) {
            long value = 0;
            for (int k = 1; k <= 3 && k < sequence.size(); ++k) {
                const int d = digitValue(sequence.at(k), 8);
                if (d < 0)
                    break;
                value = value * 8 + d;
            }
            return lowByte(value);
        }
    }

    const auto table = flavourTables.constFind(m);
    if (table == flavourTables.cend())
        return 0;
    for (auto it = table.value().cbegin(); it != table.value().cend(); ++it) {
        if (it.value().escaped == sequence)
            return it.value().character;
    }
    return 0;
}

// The order decides when several signs are present: placeholder bytes win over 0x18, and that over
// the path-like hints. "C:\a" gives Windows, "/home/~x" gives Linux, and text without a hint gets
// the current mode.
EscapeMode EscapeSystemManager::detectMode(const QByteArray &text) const
{
    for (const char c : text) {
        if (c >= '\x01' && c <= '\x05')
            return EscapeMode::Fenrik;
    }
    if (text.contains('\x18'))
        return EscapeMode::GRBL;
    if (text.contains('\\') && text.contains(':'))
        return EscapeMode::Windows;
    if (text.contains('/') && text.contains('~'))
        return EscapeMode::Linux;
    return static_cast<EscapeMode>(currentMode);
}

// Ignores the enabled flag, so '!' in GRBL mode yields "!". A character without a rule gets its
// hex form, 'A' giving \x41.
QByteArray EscapeSystemManager::escapeSequenceFor(char character, EscapeMode mode) const
{
    const auto table = flavourTables.constFind(resolveAuto(static_cast<int>(mode)));
    if (table != flavourTables.cend()) {
        const auto rule = table.value().constFind(character);
        if (rule != table.value().cend())
            return rule.value().escaped;
    }
    return hexEscape(character);
}

// Asks the table of the mode, then the active table, and only then falls back to control
// characters and the blank. A disabled rule in the first table ends the search with false.
bool EscapeSystemManager::isSpecialCharacter(char character, EscapeMode mode) const
{
    const auto table = flavourTables.constFind(resolveAuto(static_cast<int>(mode)));
    if (table != flavourTables.cend()) {
        const auto rule = table.value().constFind(character);
        if (rule != table.value().cend())
            return rule.value().enabled;
    }
    const auto active = activeTable.constFind(character);
    if (active != activeTable.cend())
        return active.value().enabled;
    return isControl(character) || character == ' ';
}

bool EscapeSystemManager::isEscaped(const QByteArray &text, EscapeMode mode) const
{
    // Settled once from the whole text. Left as Auto, the two lookups below would use the current
    // mode instead of the detected one.
    if (mode == EscapeMode::Auto)
        mode = detectMode(text);
    for (const char c : text) {
        if (!isSpecialCharacter(c, mode) || isControl(c) || c == ' ')
            continue;
        const QByteArray sequence = escapeSequenceFor(c, mode);
        if (sequence.size() > text.size() || !text.contains(sequence))
            return false;
    }
    return true;
}

QByteArray EscapeSystemManager::escapeArgument(const QByteArray &argument, EscapeMode mode)
{
    // Auto means Fenrik here; the content of the argument is not examined.
    const EscapeMode used = mode == EscapeMode::Auto ? EscapeMode::Fenrik : mode;
    QByteArray result = escapeString(argument, used);
    // The Fenrik table replaces blanks, so one is left only if the text was too long and came back
    // unescaped, or if a rule set by addRule() yields a blank. Quotes then hold the argument
    // together.
    if (used == EscapeMode::Fenrik && result.contains(' '))
        result = '"' + result + '"';
    return result;
}

// Separating blanks are added after escaping, so they stay real blanks: under Fenrik the argument
// "my file" arrives with byte 0x01 in the middle, as one word. A blank inside command is escaped
// as well, so arguments belong in the list.
QByteArray EscapeSystemManager::buildCommand(const QByteArray &command,
                                             const QList<QByteArray> &arguments, EscapeMode mode)
{
    QByteArray line = escapeString(command, mode);
    for (const QByteArray &argument : arguments) {
        line.append(' ');
        line.append(escapeArgument(argument, mode));
    }
    return line;
}

// Keeps order and count: an entry that is refused, such as an empty one, stays in its place
// unchanged.
QList<QByteArray> EscapeSystemManager::escapeList(const QList<QByteArray> &texts, EscapeMode mode)
{
    QList<QByteArray> out;
    out.reserve(texts.size());
    for (const QByteArray &text : texts)
        out.append(escapeString(text, mode));
    return out;
}

QByteArray EscapeSystemManager::convertPath(const QByteArray &path, EscapeMode mode)
{
    if (mode == EscapeMode::Auto) {
        mode = path.contains('\\') && path.contains(':') ? EscapeMode::Windows
                                                          : EscapeMode::Linux;
    }
    return escapeString(normalizePath(path, mode != EscapeMode::Windows), mode);
}

QByteArray EscapeSystemManager::normalizePath(const QByteArray &path, bool toSlashForm)
{
    QByteArray out;
    out.reserve(path.size() + 4);
    if (!toSlashForm) {
        for (const char c : path)
            out.append(c == '/' ? '\\' : c);
        return out;
    }
    const int n = path.size();
    for (int i = 0; i < n; ++i) {
        const char c = path.at(i);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter && i + 1 < n && path.at(i + 1) == ':') {
            // Drive letter: C: becomes /C.
            out.append('/');
            out.append(c);
            // Skips the colon as well, since the drive letter has already been written.
            ++i;
        } else {
            out.append(c == '\\' ? '/' : c);
        }
    }
    return out;
}

void EscapeSystemManager::addRule(char character, const QByteArray &escaped,
                                  const QString &description, int category)
{
    // An empty escaped text would delete the character when escaping and leave nothing to find it
    // by when unescaping.
    if (escaped.isEmpty()) {
        logWarning(kRefusedEmptyRule);
        return;
    }
    const EscapeRule rule{character, escaped, description, category, true};
    activeTable.insert(character, rule);
    rebuildReverseMap();
    // escapeString() reads flavourTables, not activeTable, and setMode() copies from there, so the
    // rule must be in every table to take effect and to outlast a mode change. An existing rule
    // for the character is replaced.
    for (auto it = flavourTables.begin(); it != flavourTables.end(); ++it)
        it.value().insert(character, rule);
}

void EscapeSystemManager::setMode(EscapeMode mode)
{
    const int m = static_cast<int>(mode);
    // Setting the mode already in use emits no signal and leaves activeTable as it is.
    if (m == currentMode)
        return;
    currentMode = m;
    const auto table = flavourTables.constFind(m);
    // A mode without an entry in flavourTables keeps the previous active table, though currentMode
    // has changed.
    if (table != flavourTables.cend()) {
        activeTable = table.value();
        rebuildReverseMap();
    }
    emit modeChanged(modeName(m));
}

void EscapeSystemManager::resetTables()
{
    buildTables();
    // For a mode without a table this yields an empty one, and the reverse map becomes empty with
    // it.
    activeTable = flavourTables[currentMode];
    rebuildReverseMap();
}
