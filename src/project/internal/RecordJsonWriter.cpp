#include "internal/RecordJsonWriter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>

namespace RecordJson {

namespace {

// A member whose value was inserted as undefined: QJsonObject drops the key.
constexpr int kRemoved = -1;

void appendIndent(QByteArray &out, int depth)
{
    out.append(4 * depth, ' ');
}

const char kHex[] = "0123456789abcdef";

void appendEscape(QByteArray &out, ushort unit)
{
    const char text[6] = {'\\', 'u', kHex[(unit >> 12) & 0xf], kHex[(unit >> 8) & 0xf],
                          kHex[(unit >> 4) & 0xf], kHex[unit & 0xf]};
    out.append(text, 6);
}

void appendLatin1Key(QByteArray &out, QLatin1String key)
{
    bool plain = true;
    for (int i = 0; i < key.size() && plain; ++i) {
        const unsigned char c = static_cast<unsigned char>(key.data()[i]);
        plain = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
    }
    if (plain) {
        out += '"';
        out.append(key.data(), key.size());
        out += '"';
    } else {
        appendString(out, QString(key));
    }
}

// Keys in QJsonObject's order: UTF-16 code units, which Latin-1 bytes are.
bool keyLess(const QLatin1String &a, const QString &ownedA, const QLatin1String &b,
             const QString &ownedB)
{
    if (ownedA.isNull() && ownedB.isNull()) {
        const int n = std::min(a.size(), b.size());
        const int order = std::memcmp(a.data(), b.data(), std::size_t(n));
        return order < 0 || (order == 0 && a.size() < b.size());
    }
    const QString left = ownedA.isNull() ? QString(a) : ownedA;
    const QString right = ownedB.isNull() ? QString(b) : ownedB;
    return left < right;
}

} // namespace

void appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const double magnitude = std::fabs(value);
    const bool whole = std::trunc(value) == value;
    if (whole && magnitude < 9007199254740992.0) {
        // -0 is written as 0, as Qt writes it.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits,
                                          static_cast<long long>(value) + 0);
        out.append(digits, int(result.ptr - digits));
        return;
    }
    // Whole numbers up to 2^64 in plain digits, the others in the shortest form.
    const char format = whole && magnitude <= 18446744073709551616.0 ? 'f' : 'g';
    out += QByteArray::number(value, format, QLocale::FloatingPointShortest);
}

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const ushort *p = text.utf16();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = p[i];
        if (u < 0x80) {
            switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20)
                    appendEscape(out, u);
                else
                    out += char(u);
                break;
            }
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const uint code = QChar::surrogateToUcs4(u, p[i + 1]);
            ++i;
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // A lone half of a pair has no UTF-8 form.
            appendEscape(out, u);
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}

void appendValue(QByteArray &out, const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out += "[\n";
        int left = array.size();
        for (const QJsonValue &element : array) {
            appendIndent(out, depth + 1);
            appendValue(out, element, depth + 1);
            out += --left > 0 ? ",\n" : "\n";
        }
        appendIndent(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out += "{\n";
        int left = object.size();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            appendIndent(out, depth + 1);
            appendString(out, it.key());
            out += ": ";
            appendValue(out, it.value(), depth + 1);
            out += --left > 0 ? ",\n" : "\n";
        }
        appendIndent(out, depth);
        out += '}';
        break;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    }
}

QByteArray &ObjectWriter::begin(QLatin1String key)
{
    Member member;
    member.key = key;
    member.offset = m_values.size();
    m_members.push_back(member);
    return m_values;
}

void ObjectWriter::insert(QLatin1String key, bool value)
{
    begin(key) += value ? "true" : "false";
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    begin(key).append(digits, int(result.ptr - digits));
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, double value)
{
    appendNumber(begin(key), value);
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, const QString &value)
{
    appendString(begin(key), value);
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, const QJsonValue &value)
{
    if (value.isUndefined()) {
        begin(key);
        m_members.back().length = kRemoved;
        return;
    }
    appendValue(begin(key), value, m_depth);
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, const ObjectWriter &child)
{
    begin(key) += child.finish();
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(QLatin1String key, const ArrayWriter &child)
{
    begin(key) += child.finish();
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::insert(const QString &key, const ObjectWriter &child)
{
    begin(QLatin1String());
    m_members.back().ownedKey = key.isNull() ? QString(QLatin1String("")) : key;
    m_values += child.finish();
    m_members.back().length = m_values.size() - m_members.back().offset;
}

QByteArray ObjectWriter::finish() const
{
    std::vector<std::size_t> order(m_members.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Member &x = m_members[a];
        const Member &y = m_members[b];
        return keyLess(x.key, x.ownedKey, y.key, y.ownedKey);
    });
    // Of a repeated key the last insert stands.
    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size()) {
            const Member &x = m_members[order[i]];
            const Member &y = m_members[order[i + 1]];
            if (!keyLess(x.key, x.ownedKey, y.key, y.ownedKey)
                && !keyLess(y.key, y.ownedKey, x.key, x.ownedKey))
                continue;
        }
        if (m_members[order[i]].length != kRemoved)
            kept.push_back(order[i]);
    }
    QByteArray out;
    out.reserve(m_values.size() + int(kept.size()) * (4 * m_depth + 24) + 8);
    out += "{\n";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Member &member = m_members[kept[i]];
        appendIndent(out, m_depth);
        if (member.ownedKey.isNull())
            appendLatin1Key(out, member.key);
        else
            appendString(out, member.ownedKey);
        out += ": ";
        out.append(m_values.constData() + member.offset, member.length);
        out += i + 1 < kept.size() ? ",\n" : "\n";
    }
    appendIndent(out, m_depth - 1);
    out += '}';
    return out;
}

void ArrayWriter::next()
{
    if (m_count++ > 0)
        m_items += ",\n";
    appendIndent(m_items, m_depth);
}

void ArrayWriter::append(const QJsonValue &value)
{
    next();
    appendValue(m_items, value, m_depth);
}

void ArrayWriter::append(const ObjectWriter &child)
{
    next();
    m_items += child.finish();
}

QByteArray ArrayWriter::finish() const
{
    QByteArray out;
    out.reserve(m_items.size() + 4 * m_depth + 4);
    out += "[\n";
    out += m_items;
    if (m_count > 0)
        out += '\n';
    appendIndent(out, m_depth - 1);
    out += ']';
    return out;
}

} // namespace RecordJson
