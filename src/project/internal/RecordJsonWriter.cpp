/*
 * Turns inserted values into indented JSON text in two stages. An insert formats a plain value at
 * once into one shared byte buffer and notes where it lies, while a nested object or array is
 * finished first and kept as a list of pieces. Finishing an object then orders its members, drops
 * repeated and removed keys, and joins the text, so key order and commas are settled only there.
 * Indentation is written into the text and not adjusted later, so a child needs its final depth
 * before its first insert.
 */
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

// Printable ASCII with nothing to escape.
bool isPlainKey(QLatin1String key)
{
    for (int i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key.data()[i]);
        // Must reject every character that appendString would change, since plain keys bypass it.
        // 0x7f passes here and is written unchanged there too.
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

void appendLatin1Key(QByteArray &out, QLatin1String key)
{
    if (isPlainKey(key)) {
        out += '"';
        out.append(key.data(), key.size());
        out += '"';
    } else {
        // Widening to QString lets appendString encode bytes from 0x80 up as UTF-8: the single
        // byte 0xe9 comes out as 0xc3 0xa9.
        appendString(out, QString(key));
    }
}

// Keys in QJsonObject's order: UTF-16 code units, which Latin-1 bytes are.
bool keyLess(const QLatin1String &a, const QString &ownedA, const QLatin1String &b,
             const QString &ownedB)
{
    // A null owned key means that the Latin-1 key is the one in use. With two such keys the bytes
    // can be compared without building strings; on a common prefix the shorter goes first, so "ab"
    // precedes "abc".
    if (ownedA.isNull() && ownedB.isNull()) {
        const int n = std::min(a.size(), b.size());
        const int order = std::memcmp(a.data(), b.data(), std::size_t(n));
        return order < 0 || (order == 0 && a.size() < b.size());
    }
    const QString left = ownedA.isNull() ? QString(a) : ownedA;
    const QString right = ownedB.isNull() ? QString(b) : ownedB;
    return left < right;
}

// QByteArray::number(value, 'g', QLocale::FloatingPointShortest), from the shortest digits
// that read back as the value: the exponent form where it is the shorter one.
void appendShortest(QByteArray &out, double value)
{
    char buf[40];
    // Without a precision argument, to_chars gives the fewest digits that read back as the same
    // double, for example 1.25e+01 for 12.5. The digits and the exponent are taken apart below and
    // laid out again.
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *p = buf;
    const char *end = result.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    const char *e = static_cast<const char *>(std::memchr(p, 'e', std::size_t(end - p)));
    char digits[24];
    int length = 0;
    digits[length++] = *p;
    if (p + 1 < e && p[1] == '.') {
        for (const char *d = p + 2; d < e; ++d)
            digits[length++] = *d;
    }
    while (length > 1 && digits[length - 1] == '0')
        --length;
    int exponent = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    // The decimal point's place counted from the first digit: 12.5 has digits 125 and decpt 2,
    // while 0.001 has digit 1 and decpt -2.
    const int decpt = exponent + 1;
    // The largest decpt still written without an exponent. It grows with the number of digits,
    // because padding a short number with zeros soon takes more room than an exponent.
    int cutoff = 6;
    if (decpt > 0) {
        cutoff = length + 4;
        cutoff += decpt <= 10 ? 1 : (decpt > 100 ? 2 : 1);
        if (length > decpt)
            ++cutoff;
    }
    // 1e20 has one digit and decpt 21 against a cutoff of 6, so it becomes 1e+20. 2^65 has 17
    // digits and decpt 20 against a cutoff of 22, so it stays in plain digits. On the small side
    // 0.0001 (decpt -3) stays plain and 0.00001 (decpt -4) becomes 1e-05.
    if (decpt != length && (decpt <= -4 || decpt > cutoff)) {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out.append(digits + 1, length - 1);
        }
        const int shown = decpt - 1;
        out += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        // The exponent has at least two digits: e-05, not e-5.
        if (magnitude < 10)
            out += '0';
        char text[8];
        const auto written = std::to_chars(text, text + sizeof text, magnitude);
        out.append(text, int(written.ptr - text));
    } else if (decpt <= 0) {
        out += "0.";
        out.append(-decpt, '0');
        out.append(digits, length);
    } else if (decpt >= length) {
        out.append(digits, length);
        // Zeros stand in for the places beyond the shortest digits, so 2^65 is written as
        // 36893488147419103000.
        out.append(decpt - length, '0');
    } else {
        out.append(digits, decpt);
        out += '.';
        out.append(digits + decpt, length - decpt);
    }
}

} // namespace

void Pieces::append(const char *data, int size)
{
    if (size <= 0)
        return;
    // After a take, or at the start, the last part must not grow, so a new one is opened. The
    // minimum of 256 bytes keeps runs of tiny appends from reallocating each time.
    if (!m_tailOwned) {
        m_parts.emplace_back();
        m_parts.back().reserve(std::max(size, 256));
        m_tailOwned = true;
    }
    m_parts.back().append(data, size);
}

void Pieces::reserve(int size)
{
    if (!m_tailOwned) {
        m_parts.emplace_back();
        m_tailOwned = true;
    }
    QByteArray &tail = m_parts.back();
    // Grows only when the free room is too small; the contents and the size stay as they are.
    if (tail.capacity() - tail.size() < size)
        tail.reserve(tail.size() + size);
}

void Pieces::appendSpaces(int count)
{
    static const char kSpaces[] = "                                                                ";
    while (count > 0) {
        const int n = std::min(count, int(sizeof kSpaces) - 1);
        append(kSpaces, n);
        count -= n;
    }
}

void Pieces::take(Pieces &&other)
{
    // Returning early leaves the tail open, so taking nothing does not split the text into another
    // part.
    if (other.m_parts.empty())
        return;
    for (QByteArray &part : other.m_parts)
        m_parts.push_back(std::move(part));
    // The last part is now a buffer moved in from the child. Closing it makes the next append
    // start a part of its own instead of enlarging, and perhaps copying, the child's text.
    m_tailOwned = false;
    other.m_parts.clear();
    other.m_tailOwned = false;
}

QByteArray Pieces::flat() const
{
    qsizetype total = 0;
    for (const QByteArray &part : m_parts)
        total += part.size();
    QByteArray out;
    // The exact total is reserved first, so joining the parts copies each byte once.
    out.reserve(int(total));
    for (const QByteArray &part : m_parts)
        out += part;
    return out;
}

void appendNumber(QByteArray &out, double value)
{
    // JSON has no notation for NaN or the infinities.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const double magnitude = std::fabs(value);
    const bool whole = std::trunc(value) == value;
    // Below 2^53 in magnitude a whole double converts to long long exactly, so the fast integer
    // conversion gives the right digits.
    if (whole && magnitude < 9007199254740992.0) {
        // -0 is written as 0, as Qt writes it.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits,
                                          static_cast<long long>(value) + 0);
        out.append(digits, int(result.ptr - digits));
        return;
    }
    // Whole numbers up to 2^64 in plain digits (rare: Qt's own conversion), the others in
    // the shortest form.
    if (whole && magnitude <= 18446744073709551616.0) {
        out += QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
        return;
    }
    appendShortest(out, value);
}

// Converts UTF-16 to UTF-8 in one pass, escaping only quotes, backslashes, control characters
// below 0x20 and unpaired surrogates. A slash is written as it is, and a null string gives an
// empty pair of quotes.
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
            // Two bytes, five bits and then six: U+00E9 becomes 0xc3 0xa9.
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const uint code = QChar::surrogateToUcs4(u, p[i + 1]);
            // The low half was used together with the high one; without this step it would be met
            // again as a lone surrogate and escaped.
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

// The opening bracket goes where the output stands, with no indent before it. Contents are
// indented at depth + 1 and the closing bracket at depth, so depth must be the level of the line
// on which the value starts. An empty array or object still takes two lines.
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

// Starts a member whose text the caller appends to the returned buffer. The caller must then set
// the length on m_members.back(), before any other insert, because the length is measured from
// this offset to the buffer's end.
QByteArray &ObjectWriter::begin(QLatin1String key)
{
    if (m_members.empty()) {
        m_values.reserve(512);
        m_members.reserve(32);
    }
    Member member;
    member.key = key;
    // An offset rather than a pointer, since the buffer may move as it grows.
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
    // The member is recorded although it has no text: being the latest insert, it also cancels an
    // earlier value of the same key when the object is finished.
    if (value.isUndefined()) {
        begin(key);
        m_members.back().length = kRemoved;
        return;
    }
    appendValue(begin(key), value, m_depth);
    m_members.back().length = m_values.size() - m_members.back().offset;
}

void ObjectWriter::beginChild(QLatin1String key, const QString &ownedKey, Pieces &&text)
{
    if (m_members.empty())
        m_members.reserve(32);
    Member member;
    member.key = key;
    member.ownedKey = ownedKey;
    // The index the child is about to get. Offset and length stay 0, so a child member is never
    // mistaken for a removed one.
    member.child = int(m_children.size());
    m_children.push_back(std::move(text));
    m_members.push_back(std::move(member));
}

void ObjectWriter::insert(QLatin1String key, ObjectWriter &&child)
{
    Pieces text;
    child.finishInto(text);
    beginChild(key, QString(), std::move(text));
}

void ObjectWriter::insert(QLatin1String key, ArrayWriter &&child)
{
    Pieces text;
    child.finishInto(text);
    beginChild(key, QString(), std::move(text));
}

void ObjectWriter::insert(const QString &key, ObjectWriter &&child)
{
    Pieces text;
    child.finishInto(text);
    insert(key, std::move(text));
}

void ObjectWriter::insert(const QString &key, Pieces &&finishedChild)
{
    // A null ownedKey tells keyLess and finishInto to use the Latin-1 key, so a null key must not
    // be stored as it is.
    beginChild(QLatin1String(), key.isNull() ? QString(QLatin1String("")) : key,
               std::move(finishedChild));
}

QByteArray ObjectWriter::document()
{
    Pieces out;
    finishInto(out);
    out.append('\n');
    return out.flat();
}

void ObjectWriter::finishInto(Pieces &out)
{
    const auto less = [&](std::size_t a, std::size_t b) {
        const Member &x = m_members[a];
        const Member &y = m_members[b];
        return keyLess(x.key, x.ownedKey, y.key, y.ownedKey);
    };
    // Indices are sorted instead of members, which leaves m_members in insertion order.
    std::vector<std::size_t> order(m_members.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Tables insert their keys in order: then there is nothing to sort and no key repeats.
    bool ascending = true;
    // The comparison is strict, so an equal neighbour also ends the ascending run and sends the
    // object through the sort and the repeat check.
    for (std::size_t i = 1; i < order.size() && ascending; ++i)
        ascending = less(i - 1, i);
    if (!ascending)
        std::stable_sort(order.begin(), order.end(), less);
    // Of a repeated key the last insert stands.
    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The stable sort leaves equal keys in insertion order, so an entry with an equal
        // successor is outdated. Inserting a, b, a gives the order 0, 2, 1; entry 0 is skipped and
        // entries 2 and 1 are kept.
        if (!ascending && i + 1 < order.size() && !less(order[i], order[i + 1])
            && !less(order[i + 1], order[i]))
            continue;
        // Tested after the repeat check, so a removal hides earlier values of its key, while a
        // later value brings the key back.
        if (m_members[order[i]].length != kRemoved)
            kept.push_back(order[i]);
    }
    // Only an estimate of indent, key and punctuation for each member; appends beyond it still
    // grow the buffer.
    out.reserve(m_values.size() + int(kept.size()) * (4 * m_depth + 32) + 8);
    out.append("{\n", 2);
    QByteArray key;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        Member &member = m_members[kept[i]];
        out.appendSpaces(4 * m_depth);
        if (member.ownedKey.isNull() && isPlainKey(member.key)) {
            out.append('"');
            out.append(member.key.data(), member.key.size());
            out.append("\": ", 3);
        } else {
            key.clear();
            if (member.ownedKey.isNull())
                appendLatin1Key(key, member.key);
            else
                appendString(key, member.ownedKey);
            key += ": ";
            out.append(key);
        }
        // Moves the child's buffers, which works because each child belongs to exactly one member.
        // Children of dropped members are freed by the clear below.
        if (member.child >= 0)
            out.take(std::move(m_children[std::size_t(member.child)]));
        else
            out.append(m_values.constData() + member.offset, member.length);
        if (i + 1 < kept.size())
            out.append(",\n", 2);
        else
            out.append('\n');
    }
    // The closing brace stands one level above the members, at column 0 for a depth of 1.
    out.appendSpaces(4 * (m_depth - 1));
    out.append('}');
    // Cleared only now, as the loop read the plain values out of m_values. The writer is then
    // empty and can be filled again at the same depth.
    m_members.clear();
    m_children.clear();
    m_values.clear();
}

void ArrayWriter::next()
{
    // The separator goes before each element but the first, as it is not known here whether
    // another will follow.
    if (m_count++ > 0)
        m_items.append(",\n", 2);
    m_items.appendSpaces(4 * m_depth);
}

void ArrayWriter::append(const QJsonValue &value)
{
    next();
    m_scratch.clear();
    appendValue(m_scratch, value, m_depth);
    m_items.append(m_scratch);
}

void ArrayWriter::append(ObjectWriter &&child)
{
    next();
    // The child writes its closing brace at its own depth minus one, so it needs this array's
    // depth plus one for the brace to line up with the indent from next().
    child.finishInto(m_items);
}

void ArrayWriter::finishInto(Pieces &out)
{
    out.append("[\n", 2);
    const bool any = m_count > 0;
    out.take(std::move(m_items));
    // The last element has no line break yet. An empty array needs none, since the opening bracket
    // already ended its line.
    if (any)
        out.append('\n');
    out.appendSpaces(4 * (m_depth - 1));
    out.append(']');
    // Makes a reused writer start again without a leading comma.
    m_count = 0;
}

} // namespace RecordJson
