/*
 * Turns tool groups, their tools with cutting data and a material map into one byte array and
 * back. write() streams the fields through QDataStream, while read() pulls the same fields in the
 * same order through ExchangeReader, which decodes by hand so that lengths and counts are checked
 * before memory is taken. The layout has no field tags, so both functions and the minimum sizes
 * must change together. After its first error the reader returns only zero or empty values, and
 * read() then gives up the whole result.
 */
#include "ExchangeFile.h"

#include <QDataStream>
#include <QtEndian>

#include <cstring>

namespace {

// Smallest encodings, used to bound counts by the bytes left.
constexpr qint64 kMinString = 4;
// Three strings, three integers, three doubles, the coolant integer, the disabled byte and the
// date string: 12 + 12 + 24 + 4 + 1 + 4 = 57 bytes. A minimum above the real encoding would make
// count() refuse valid files.
constexpr qint64 kMinProperties = 3 * kMinString + 3 * 4 + 3 * 8 + 4 + 1 + kMinString;
// Two strings, number and type, thirteen doubles, metal duty and the entry count: 8 + 8 + 104 + 4
// + 4 = 128 bytes.
constexpr qint64 kMinTool = 2 * kMinString + 2 * 4 + 13 * 8 + 4 + 4;
constexpr qint64 kMinGroup = 3 * kMinString + 4;
// The fifth string is the map key, written ahead of the material's own four; the single byte is
// the official flag.
constexpr qint64 kMinMaterial = 5 * kMinString + 1;

// m_pos stays between 0 and the data size, because it advances only after a length has been
// compared with left().
class ExchangeReader
{
public:
    explicit ExchangeReader(const QByteArray &bytes) : m_data(bytes) {}

    // The error text itself is the failure flag, so fail() must be given a non-empty reason.
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    qint64 left() const { return m_data.size() - m_pos; }

    void fail(const QString &why)
    {
        // The first reason is kept, since later ones would only be consequences of it.
        if (m_error.isEmpty())
            m_error = why;
    }

    qint32 int32()
    {
        if (!take(4))
            return 0;
        // take() has already moved past the value, hence the step back by 4.
        return qFromBigEndian<qint32>(m_data.constData() + m_pos - 4);
    }

    double real()
    {
        if (!take(8))
            return 0.0;
        const quint64 bits = qFromBigEndian<quint64>(m_data.constData() + m_pos - 8);
        double value;
        // Copies the bit pattern; a cast would convert the integer's numeric value instead.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    bool boolean()
    {
        if (!take(1))
            return false;
        return m_data.at(m_pos - 1) != 0;
    }

    QString string()
    {
        // The prefix counts bytes, not characters, and 0xFFFFFFFF is QDataStream's mark for a null
        // string. A length of 0 gives an empty string that is not null, so the difference survives
        // a round trip.
        const quint32 size = static_cast<quint32>(int32());
        if (failed() || size == 0xFFFFFFFFu)
            return QString();
        // Each UTF-16 unit takes two bytes, so an odd length is refused. A length of 6 needs 6
        // bytes left and gives three units.
        if (size % 2 != 0 || size > static_cast<quint64>(left())) {
            fail(QStringLiteral("string length %1 does not fit").arg(size));
            return QString();
        }
        QString text(static_cast<int>(size / 2), Qt::Uninitialized);
        const char *source = m_data.constData() + m_pos;
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromBigEndian<quint16>(source + 2 * i));
        m_pos += size;
        return text;
    }

    // A record count that the remaining bytes can hold at `minimum` bytes each.
    int count(qint64 minimum, const char *what)
    {
        const qint32 n = int32();
        if (failed())
            return 0;
        // Dividing the bytes left gives the highest believable count: with 100 bytes left and a
        // minimum of 16, a count of 6 passes and 7 is refused.
        if (n < 0 || n > left() / minimum) {
            fail(QStringLiteral("%1 count %2 does not fit").arg(QLatin1String(what)).arg(n));
            return 0;
        }
        return n;
    }

private:
    bool take(qint64 n)
    {
        // Once failed, nothing more is consumed, even if bytes remain, because the position may no
        // longer be at the start of a field.
        if (failed())
            return false;
        if (left() < n) {
            fail(QStringLiteral("truncated file"));
            return false;
        }
        m_pos += n;
        return true;
    }

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray &m_data;
    qint64 m_pos = 0;
    QString m_error;
};

void writeString(QDataStream &out, const QString &text)
{
    out << text;
}

} // namespace

namespace ExchangeFile {

bool Material::operator==(const Material &other) const
{
    // Compares every field; a new member left out here would let differing materials count as
    // equal.
    return materialID == other.materialID && materialCategoryID == other.materialCategoryID &&
           materialSubcategoryName == other.materialSubcategoryName &&
           lastUpdateDate == other.lastUpdateDate && official == other.official;
}

QByteArray write(const Contents &contents)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding so that it does not follow the default of the Qt release in use. Double
    // precision gives the 8 bytes that real() expects.
    out.setVersion(QDataStream::Qt_5_15);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << qint32(contents.groups.size());
    for (const ToolGroup &group : contents.groups) {
        writeString(out, group.getId());
        writeString(out, group.getName());
        writeString(out, group.getParentId());
        const QList<Tool> tools = group.getTools();
        out << qint32(tools.size());
        for (const Tool &tool : tools) {
            writeString(out, tool.getId());
            writeString(out, tool.getToolName());
            out << qint32(tool.getToolNumber()) << qint32(tool.getToolType())
                << tool.getHandleDiameter() << tool.getStickoutLength() << tool.getShoulderLength()
                << tool.getFluteLength() << tool.getDiameter() << tool.getTipDiameter()
                << tool.getCornerRadius() << tool.getAngle() << tool.getHalfAngle()
                << tool.getThreadSpecification() << tool.getPitch() << tool.getThreadAngle()
                << tool.getDrillDiameter() << qint32(tool.getMetalDuty());
            const QList<ToolMaterialProperty> params = tool.getMaterialParams();
            out << qint32(params.size());
            // read() takes this record apart field by field, so the entry's stream operator has to
            // emit exactly that order and those widths.
            for (const ToolMaterialProperty &entry : params)
                out << entry;
        }
    }
    out << qint32(contents.materials.size());
    // QMap iterates in key order, so the sequence does not depend on the order of insertion.
    for (auto it = contents.materials.constBegin(); it != contents.materials.constEnd(); ++it) {
        writeString(out, it.key());
        writeString(out, it->materialID);
        writeString(out, it->materialCategoryID);
        writeString(out, it->materialSubcategoryName);
        writeString(out, it->lastUpdateDate);
        out << it->official;
    }
    return bytes;
}

std::optional<Contents> read(const QByteArray &bytes, QString *error)
{
    ExchangeReader in(bytes);
    Contents contents;
    const int groupCount = in.count(kMinGroup, "group");
    for (int g = 0; g < groupCount && !in.failed(); ++g) {
        ToolGroup group;
        group.setId(in.string());
        group.setName(in.string());
        group.setParentId(in.string());
        QList<Tool> tools;
        const int toolCount = in.count(kMinTool, "tool");
        for (int t = 0; t < toolCount && !in.failed(); ++t) {
            Tool tool;
            tool.setId(in.string());
            tool.setToolName(in.string());
            tool.setToolNumber(in.int32());
            tool.setToolType(in.int32());
            tool.setHandleDiameter(in.real());
            tool.setStickoutLength(in.real());
            tool.setShoulderLength(in.real());
            tool.setFluteLength(in.real());
            tool.setDiameter(in.real());
            tool.setTipDiameter(in.real());
            tool.setCornerRadius(in.real());
            tool.setAngle(in.real());
            tool.setHalfAngle(in.real());
            tool.setThreadSpecification(in.real());
            tool.setPitch(in.real());
            tool.setThreadAngle(in.real());
            tool.setDrillDiameter(in.real());
            tool.setMetalDuty(in.int32());
            // The tool record holds no group id; it follows from the group the tool is nested in.
            tool.setGroupId(group.getId());
            QList<ToolMaterialProperty> params;
            const int entryCount = in.count(kMinProperties, "cutting data");
            for (int e = 0; e < entryCount && !in.failed(); ++e) {
                ToolMaterialProperty entry;
                entry.propertiesId = in.string();
                entry.materialId = in.string();
                entry.materialSubcategoryName = in.string();
                entry.spindleSpeed = in.int32();
                entry.feedRate = in.int32();
                entry.plungeFeedRate = in.int32();
                entry.stepOverPercent = in.real();
                entry.stepOver = in.real();
                entry.stepDown = in.real();
                entry.coolant = in.int32();
                entry.disabled = in.boolean();
                entry.lastUpdateDate = in.string();
                params.append(entry);
            }
            tool.setMaterialParams(params);
            tools.append(tool);
        }
        group.setTools(tools);
        contents.groups.append(group);
    }
    const int materialCount = in.count(kMinMaterial, "material");
    for (int m = 0; m < materialCount && !in.failed(); ++m) {
        const QString key = in.string();
        Material material;
        material.materialID = in.string();
        material.materialCategoryID = in.string();
        material.materialSubcategoryName = in.string();
        material.lastUpdateDate = in.string();
        material.official = in.boolean();
        // A key that occurs twice keeps the later material.
        contents.materials.insert(key, material);
    }
    // Leftover bytes mean the layout was not the expected one, even when each field could be
    // decoded.
    if (!in.failed() && in.left() != 0)
        in.fail(QStringLiteral("unexpected data after the materials"));
    // Whatever was filled in before the failure is dropped; the error text is written only here.
    if (in.failed()) {
        if (error)
            *error = in.error();
        return std::nullopt;
    }
    return contents;
}

} // namespace ExchangeFile
