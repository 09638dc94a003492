/*
 * Reads what a job needs to know from a program file: whether it is text at all, the job data in
 * its header records, and, in one pass, the header, events, run scan and MD5 together.
 * ProgramHeaderReader takes one line per call and answers whether it wants more, so
 * parseProgramHeader() can stop early while readProgramChecks() drops each reader as it finishes
 * and still hashes to the end. Reading starts where the device stands, and none of these functions
 * rewinds it.
 */
#include "ProgramFile.h"

#include "internal/ProgramReaders.h"

#include <platform/Job.h>

#include <QCryptographicHash>

#include <QFile>
#include <QIODevice>
#include <QStringList>

namespace monitor {

namespace {

constexpr qint64 kTextProbeBytes = 4096;
// A header line is short; a longer one is cut there.
constexpr qint64 kMaxHeaderLine = 4096;

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < int(prefix.size()))
        return false;
    int i = 0;
    for (unsigned char c : prefix) {
        // char may be signed, and 0xEF would then compare as a negative number; both sides are
        // taken as unsigned.
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

// Zero is let through here because UTF-16 text is full of it; checkTextProgram() judges the zeros
// by their number and position. Bytes from 128 up pass, so UTF-8 and single-byte encodings do.
bool allowed(unsigned char c)
{
    return c == 0 || c >= 32 || (c >= 7 && c <= 13) || c == 26 || c == 27;
}

// A missing key arrives as an empty string, which does not convert, so it gives the fallback as
// well.
int toInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

double toDouble(const QString &text)
{
    // C-locale conversion whatever the user's locale.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? value : 0.0;
}

} // namespace

TextCheck checkTextProgram(QIODevice &file)
{
    const QByteArray head = file.read(kTextProbeBytes);
    if (head.isEmpty())
        return TextCheck::Text;
    // Marks come before the zero count: UTF-32 text has zeros at both even and odd places and
    // would fail the test below.
    if (startsWith(head, {0xEF, 0xBB, 0xBF}) || startsWith(head, {0x00, 0x00, 0xFE, 0xFF})
        || startsWith(head, {0xFF, 0xFE, 0x00, 0x00}) || startsWith(head, {0xFE, 0xFF})
        || startsWith(head, {0xFF, 0xFE}))
        return TextCheck::Text;
    int zeros = 0;
    int evenZeros = 0;
    bool printable = false;
    for (int i = 0; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (!allowed(c))
            return TextCheck::NotText;
        if (c >= 32)
            printable = true;
        if (c == 0) {
            ++zeros;
            if (i % 2 == 0)
                ++evenZeros;
        }
    }
    // Line ends or zeros alone do not make a text.
    if (!printable)
        return TextCheck::NotText;
    if (zeros > 0) {
        // ASCII in UTF-16 has its zero bytes all on one side of each pair. "G1" with CR LF, low
        // byte first, is 8 bytes with 4 zeros, none at an even index: 4 * 4 >= 8, so it is text. A
        // lone zero in plain ASCII is not.
        const bool utf16 = head.size() % 2 == 0 && zeros >= 2 && zeros * 4 >= head.size()
                           && (evenZeros == zeros || evenZeros == 0);
        if (!utf16)
            return TextCheck::NotText;
    }
    return TextCheck::Text;
}

TextCheck checkTextProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TextCheck::CannotOpen;
    return checkTextProgram(file);
}

// Takes the next line and returns whether another is wanted. The lines must come in order from the
// first, since that one decides whether there is a header.
bool ProgramHeaderReader::read(QByteArray raw)
{
    if (m_done)
        return false;
    raw.truncate(int(kMaxHeaderLine));
    // Without this a file with CR LF line ends would fail the exact comparison with the BEGIN
    // line.
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    if (m_lines++ == 0) {
        m_done = raw != ";@FNK|BEGIN";
        return !m_done;
    }
    // m_lines already includes this line, so the last permitted one is still parsed below before
    // false is returned.
    m_done = m_lines >= kMaxHeaderLines;
    const QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('|'));
    if (parts.size() < 2)
        return !m_done;
    const QString &record = parts.at(1);
    if (record == QLatin1String("END")) {
        m_done = true;
        return false;
    }
    QMap<QString, QString> values;
    for (int i = 2; i < parts.size(); ++i) {
        const int eq = parts.at(i).indexOf(QLatin1Char('='));
        // The first of two equal keys wins, and an empty key is dropped. Only the first '='
        // splits: "name=a=b" gives the value "a=b".
        if (eq > 0 && !values.contains(parts.at(i).left(eq)))
            values.insert(parts.at(i).left(eq), parts.at(i).mid(eq + 1));
    }
    ProgramHeader &header = m_header;
    // Repeated records differ by kind: a later TOOL or TOOLPATH replaces the one with the same
    // number, a later STOCK or ORIGIN replaces the values whole, but the first MATERIAL with a
    // uuid1 stays. A record without a readable number is filed under -1.
    if (record == QLatin1String("TOOL")) {
        header.toolNames[toInt(values.value(QStringLiteral("number")), -1)] =
            values.value(QStringLiteral("name"));
    } else if (record == QLatin1String("TOOLPATH")) {
        ProgramHeader::Toolpath toolpath;
        toolpath.number = toInt(values.value(QStringLiteral("number")), -1);
        toolpath.toolNumber = toInt(values.value(QStringLiteral("tool_number")), -1);
        toolpath.name = values.value(QStringLiteral("name"));
        header.toolpaths[toolpath.number] = toolpath;
    } else if (record == QLatin1String("MATERIAL") && !m_haveMaterial
               && values.contains(QStringLiteral("uuid1"))) {
        header.materialId = values.value(QStringLiteral("uuid1"));
        m_haveMaterial = true;
    } else if (record == QLatin1String("STOCK")) {
        header.stockLength = toDouble(values.value(QStringLiteral("length")));
        header.stockWidth = toDouble(values.value(QStringLiteral("width")));
        header.stockHeight = toDouble(values.value(QStringLiteral("height")));
    } else if (record == QLatin1String("ORIGIN")) {
        // Only a number names a corner: "Same As CAM" moves the origin by it.
        const int id = toInt(values.value(QStringLiteral("id")), -1);
        // Ids 5..9 fold onto 0..4, so 7 gives 2; anything else leaves no origin.
        header.originIndex = id >= 0 && id <= 4 ? id : (id >= 5 && id <= 9 ? id - 5 : -1);
    }
    return !m_done;
}

ProgramHeader parseProgramHeader(QIODevice &file)
{
    ProgramHeaderReader reader;
    while (!file.atEnd() && reader.read(file.readLine(kMaxHeaderLine))) {
    }
    return reader.header();
}

bool readProgramChecks(QIODevice &file, ProgramChecks &checks, const JobContext *job)
{
    ProgramHeaderReader header;
    ProgramEventsReader events;
    ProgramRunScanner runScan;
    QCryptographicHash md5(QCryptographicHash::Md5);
    bool wantHeader = true;
    bool wantEvents = true;
    bool wantRunScan = true;
    QByteArray buffer(int(kMaxProgramLine), Qt::Uninitialized);
    for (std::int64_t line = 1; !file.atEnd(); ++line) {
        const qint64 n = file.readLine(buffer.data(), kMaxProgramLine);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // A view of buffer, not a copy: its bytes change with the next readLine(), so a reader
        // must not keep it past its call.
        const QByteArray piece = QByteArray::fromRawData(buffer.constData(), int(n));
        md5.addData(piece);
        // The flag is tested first, so a reader that has said false is not called again. All three
        // see the same pieces from the same start, which keeps their line numbers in step.
        wantHeader = wantHeader && header.read(piece);
        wantEvents = wantEvents && events.read(piece);
        wantRunScan = wantRunScan && runScan.read(piece);
        // Asked once in 8192 lines to keep the cost of the check out of the loop's ordinary turns.
        if (job && line % 8192 == 0 && job->cancelled())
            return false;
    }
    // Filled only after the loop has ended well, so a failed or cancelled read leaves the caller's
    // checks untouched.
    checks.header = header.header();
    checks.events = events.events();
    checks.runScan = runScan.scan();
    checks.md5 = QString::fromLatin1(md5.result().toHex());
    return true;
}

} // namespace monitor
