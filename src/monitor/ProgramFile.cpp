#include "ProgramFile.h"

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
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

bool allowed(unsigned char c)
{
    return c == 0 || c >= 32 || (c >= 7 && c <= 13) || c == 26 || c == 27;
}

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
    if (!printable)
        return TextCheck::NotText;
    if (zeros > 0) {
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

ProgramHeader parseProgramHeader(QIODevice &file)
{
    ProgramHeader header;
    QByteArray first = file.readLine(kMaxHeaderLine);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    if (first != ";@FNK|BEGIN")
        return header;
    bool haveMaterial = false;
    for (int n = 1; n < kMaxHeaderLines && !file.atEnd(); ++n) {
        QByteArray raw = file.readLine(kMaxHeaderLine);
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('|'));
        if (parts.size() < 2)
            continue;
        const QString &record = parts.at(1);
        if (record == QLatin1String("END"))
            break;
        QMap<QString, QString> values;
        for (int i = 2; i < parts.size(); ++i) {
            const int eq = parts.at(i).indexOf(QLatin1Char('='));
            if (eq > 0 && !values.contains(parts.at(i).left(eq)))
                values.insert(parts.at(i).left(eq), parts.at(i).mid(eq + 1));
        }
        if (record == QLatin1String("TOOL")) {
            header.toolNames[toInt(values.value(QStringLiteral("number")), -1)] =
                values.value(QStringLiteral("name"));
        } else if (record == QLatin1String("TOOLPATH")) {
            ProgramHeader::Toolpath toolpath;
            toolpath.number = toInt(values.value(QStringLiteral("number")), -1);
            toolpath.toolNumber = toInt(values.value(QStringLiteral("tool_number")), -1);
            toolpath.name = values.value(QStringLiteral("name"));
            header.toolpaths[toolpath.number] = toolpath;
        } else if (record == QLatin1String("MATERIAL") && !haveMaterial
                   && values.contains(QStringLiteral("uuid1"))) {
            header.materialId = values.value(QStringLiteral("uuid1"));
            haveMaterial = true;
        } else if (record == QLatin1String("STOCK")) {
            header.stockLength = toDouble(values.value(QStringLiteral("length")));
            header.stockWidth = toDouble(values.value(QStringLiteral("width")));
            header.stockHeight = toDouble(values.value(QStringLiteral("height")));
        } else if (record == QLatin1String("ORIGIN")) {
            // Only a number names a corner: "Same As CAM" moves the origin by it.
            const int id = toInt(values.value(QStringLiteral("id")), -1);
            header.originIndex = id >= 0 && id <= 4 ? id : (id >= 5 && id <= 9 ? id - 5 : -1);
        }
    }
    return header;
}

} // namespace monitor
