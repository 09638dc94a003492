#include "internal/RecordJson.h"

#include "internal/RecordJsonBytes.h"

#include <QByteArray>

#include <climits>
#include <cstring>

namespace RecordJson {

Object Document::root() const
{
    return Value(this, 0).toObject();
}

namespace {

// A byte order mark at the start of a text, which QString::fromUtf8 drops.
bool startsWithMark(const char *p, std::size_t length)
{
    return length >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0;
}

// QString::fromUtf8 drops a byte order mark at the start of what it is given. QJsonDocument
// reads a text without escapes that way too, but one with escapes character by character,
// keeping every mark: so the runs between escapes keep theirs.
QString utf8Text(const char *p, int length)
{
    int marks = 0;
    while (startsWithMark(p + 3 * marks, std::size_t(length - 3 * marks)))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(p, length);
    return QString(marks, QChar(0xfeff)) + QString::fromUtf8(p + 3 * marks, length - 3 * marks);
}

} // namespace

QString Document::text(std::uint32_t offset, std::uint32_t length, bool escaped) const
{
    const char *p = m_bytes.constData() + offset;
    const char *end = p + length;
    if (!escaped)
        return QString::fromUtf8(p, int(length));
    QString out;
    out.reserve(int(length));
    while (p != end) {
        const char *run = p;
        while (p != end && *p != '\\')
            ++p;
        if (p != run)
            out += utf8Text(run, int(p - run));
        if (p == end)
            break;
        ++p; // the backslash; the scan made sure an escape follows
        const char e = *p++;
        switch (e) {
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            ushort unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = ushort((unit << 4) | hexDigit(p[i]));
            p += 4;
            out += QChar(unit);
            break;
        }
        default:
            // Any other escaped character stands for itself, as QJsonDocument reads it. A byte
            // past ASCII it widens as a signed char and stores as the pair of that "code point".
            if (static_cast<unsigned char>(e) >= 0x80) {
                const uint code = uint(int(static_cast<signed char>(e)));
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QLatin1Char(e);
            }
            break;
        }
    }
    return out;
}

quint64 Document::prefixOf(const char *key, std::uint32_t length, const char *end)
{
    if (end - key >= 8) {
        const quint64 word = qFromBigEndian<quint64>(key);
        return length >= 8 ? word : (length == 0 ? 0 : word & (~quint64(0) << (64 - 8 * length)));
    }
    quint64 prefix = 0;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(length, 8); ++i)
        prefix |= quint64(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
    return prefix;
}

bool Document::escapedKeyEquals(const Key &k, const char *key, std::uint32_t length) const
{
    return keyText(k) == QString::fromUtf8(key, int(length));
}

QJsonValue::Type Value::type() const
{
    if (!m_doc)
        return QJsonValue::Undefined;
    switch (m_doc->node(m_index).kind) {
    case Document::Null:
        return QJsonValue::Null;
    case Document::False:
    case Document::True:
        return QJsonValue::Bool;
    case Document::Integer:
    case Document::Double:
        return QJsonValue::Double;
    case Document::String:
        return QJsonValue::String;
    case Document::Array_:
        return QJsonValue::Array;
    case Document::Object_:
        return QJsonValue::Object;
    }
    return QJsonValue::Undefined;
}

bool Value::toBool(bool defaultValue) const
{
    if (!m_doc)
        return defaultValue;
    const Document::Kind kind = m_doc->node(m_index).kind;
    if (kind == Document::True)
        return true;
    if (kind == Document::False)
        return false;
    return defaultValue;
}

int Value::toInt(int defaultValue) const
{
    if (!m_doc)
        return defaultValue;
    const Document::Node &n = m_doc->node(m_index);
    if (n.kind == Document::Integer)
        return n.integer >= INT_MIN && n.integer <= INT_MAX ? int(n.integer) : defaultValue;
    if (n.kind == Document::Double) {
        // Only a whole number in range is an int, as QJsonValue has it.
        if (n.number >= double(INT_MIN) && n.number <= double(INT_MAX) && int(n.number) == n.number)
            return int(n.number);
    }
    return defaultValue;
}

double Value::toDouble(double defaultValue) const
{
    if (!m_doc)
        return defaultValue;
    const Document::Node &n = m_doc->node(m_index);
    if (n.kind == Document::Integer)
        return double(n.integer);
    if (n.kind == Document::Double)
        return n.number;
    return defaultValue;
}

QString Value::toString(const QString &defaultValue) const
{
    if (!m_doc || m_doc->node(m_index).kind != Document::String)
        return defaultValue;
    return m_doc->text(m_doc->node(m_index));
}

std::string Value::toStdString() const
{
    if (!m_doc || m_doc->node(m_index).kind != Document::String)
        return std::string();
    const Document::Node &n = m_doc->node(m_index);
    const char *p = m_doc->m_bytes.constData() + n.span.offset;
    // The parser let only well-formed UTF-8 through, which a QString gives back byte for
    // byte: but for escapes, and a leading byte order mark QString::fromUtf8 drops.
    if (n.flag || startsWithMark(p, n.count))
        return toString().toStdString();
    return std::string(p, n.count);
}

Object Value::toObject() const
{
    Object object;
    if (m_doc && m_doc->node(m_index).kind == Document::Object_) {
        object.m_doc = m_doc;
        object.m_index = m_index;
        object.m_count = m_doc->node(m_index).count;
    }
    return object;
}

Array Value::toArray() const
{
    Array array;
    if (m_doc && m_doc->node(m_index).kind == Document::Array_) {
        array.m_doc = m_doc;
        array.m_index = m_index;
        array.m_count = m_doc->node(m_index).count;
    }
    return array;
}

QJsonValue Value::toQJson() const
{
    if (!m_doc)
        return QJsonValue(QJsonValue::Undefined);
    const Document::Node &n = m_doc->node(m_index);
    switch (n.kind) {
    case Document::Null:
        return QJsonValue(QJsonValue::Null);
    case Document::False:
        return false;
    case Document::True:
        return true;
    case Document::Integer:
        return QJsonValue(n.integer);
    case Document::Double:
        return n.number;
    case Document::String:
        return m_doc->text(n);
    case Document::Array_:
        return toArray().toQJson();
    case Document::Object_:
        return toObject().toQJson();
    }
    return QJsonValue();
}

Array::const_iterator &Array::const_iterator::operator++()
{
    m_index = m_doc->next(m_index);
    --m_left;
    return *this;
}

Array::const_iterator Array::begin() const
{
    const_iterator it;
    it.m_doc = m_doc;
    it.m_index = m_index + 1;
    it.m_left = m_count;
    return it;
}

Array::const_iterator Array::end() const
{
    const_iterator it;
    it.m_doc = m_doc;
    return it;
}

Value Array::at(int i) const
{
    if (i < 0 || std::uint32_t(i) >= m_count)
        return Value();
    std::uint32_t index = m_index + 1;
    for (int k = 0; k < i; ++k)
        index = m_doc->next(index);
    return Value(m_doc, index);
}

QJsonArray Array::toQJson() const
{
    QJsonArray array;
    for (const Value &element : *this)
        array.append(element.toQJson());
    return array;
}

Value Object::lookup(const char *key, int length) const
{
    if (!m_doc || m_count == 0)
        return Value();
    const Document::Node &self = m_doc->node(m_index);
    const char *base = m_doc->m_bytes.constData();
    const std::uint32_t size = std::uint32_t(length);
    const KeyBytes wanted{size, Document::prefixOf(key, size, key + length),
                          Document::secondOf(key, size, key + length), key};
    if (m_count > kScannedMembers) {
        const std::uint32_t *members = m_doc->m_members.data() + self.span.offset;
        if (self.flag) {
            // Many plain ascending keys: a binary search on their bytes.
            std::uint32_t lo = 0, hi = m_count;
            while (lo < hi) {
                const std::uint32_t mid = (lo + hi) / 2;
                const Document::Key &k = m_doc->memberKey(members[mid]);
                const int order =
                    compareKeys({k.length, k.prefix, k.second, base + k.offset}, wanted);
                if (order == 0)
                    return Value(m_doc, members[mid]);
                if (order < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return Value();
        }
        // From the end: a repeated key reads as its last value.
        for (std::uint32_t i = m_count; i-- > 0;) {
            if (m_doc->keyEquals(m_doc->memberKey(members[i]), key, size, wanted.prefix,
                                 wanted.second))
                return Value(m_doc, members[i]);
        }
        return Value();
    }
    // A repeated key reads as its last value; keys in order are not repeated.
    Value found;
    std::uint32_t member = m_index + 1;
    for (std::uint32_t i = 0; i < m_count; ++i, member = m_doc->next(member)) {
        if (m_doc->keyEquals(m_doc->memberKey(member), key, size, wanted.prefix, wanted.second)) {
            found = Value(m_doc, member);
            if (self.flag)
                break;
        }
    }
    return found;
}

Value Object::value(QLatin1String key) const
{
    // Latin-1 past ASCII is not UTF-8: those keys are compared as text.
    const char *data = key.data();
    for (int i = 0; i < key.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return value(QString(key));
    }
    return lookup(data, key.size());
}

Value Object::value(const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    return lookup(utf8.constData(), utf8.size());
}

bool Object::inOrder() const
{
    return m_doc && m_doc->node(m_index).flag;
}

std::uint32_t Object::nextMember(std::uint32_t member) const
{
    return m_doc->next(member);
}

QString Object::keyText(std::uint32_t member) const
{
    return m_doc->keyText(m_doc->memberKey(member));
}

std::vector<Object::Member> Object::members() const
{
    std::vector<Member> members;
    if (!m_doc)
        return members;
    const Document::Node &self = m_doc->node(m_index);
    members.reserve(m_count);
    std::uint32_t member = m_index + 1;
    for (std::uint32_t i = 0; i < m_count; ++i, member = m_doc->next(member))
        members.push_back({keyText(member), Value(m_doc, member)});
    // Plain keys in ascending bytes are in code point order, QJsonObject's order.
    if (self.flag)
        return members;
    // QJsonObject's order as its parser leaves it: code points, except between two keys
    // with escapes, which it holds as UTF-16 and compares by code unit (a key past U+FFFF
    // then comes before one from U+E000). Of repeated keys the last stays.
    struct Sorted
    {
        QVector<uint> codePoints;
        bool escaped;
        std::size_t index;
    };
    std::vector<Sorted> order;
    order.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        order.push_back(
            {members[i].key.toUcs4(), bool(m_doc->memberKey(members[i].value.m_index).escaped), i});
    // Code points alone do not tell keys apart that differ in a lone surrogate (an escaped byte
    // past ASCII makes one): both read as U+FFFD, while QJsonObject keeps them apart by their
    // code units.
    std::stable_sort(order.begin(), order.end(), [&](const Sorted &a, const Sorted &b) {
        const QString &ak = members[a.index].key, &bk = members[b.index].key;
        if ((a.escaped && b.escaped) || a.codePoints == b.codePoints)
            return ak < bk;
        return a.codePoints < b.codePoints;
    });
    std::vector<Member> unique;
    unique.reserve(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() &&
            members[order[i + 1].index].key == members[order[i].index].key)
            continue;
        unique.push_back(std::move(members[order[i].index]));
    }
    return unique;
}

KeySet::KeySet(const std::vector<QLatin1String> &keys) : m_keys(keys)
{
    m_sorted.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QLatin1String key = keys[i];
        for (int c = 0; c < key.size(); ++c)
            m_walk = m_walk && static_cast<unsigned char>(key.data()[c]) < 0x80;
        const std::uint32_t length = std::uint32_t(key.size());
        const char *end = key.data() + key.size();
        m_sorted.push_back({key.data(), key.size(), int(i),
                            Document::prefixOf(key.data(), length, end),
                            Document::secondOf(key.data(), length, end), false});
    }
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Entry &a, const Entry &b) {
        return compareBytes(a.data, a.length, b.data, b.length) < 0;
    });
    for (std::size_t i = 0; i + 1 < m_sorted.size(); ++i) {
        const Entry &a = m_sorted[i];
        const Entry &b = m_sorted[i + 1];
        m_sorted[i].repeated = compareBytes(a.data, a.length, b.data, b.length) == 0;
    }
}

void Object::values(const KeySet &set, Value *values) const
{
    if (!m_doc || !m_doc->node(m_index).flag || !set.m_walk) {
        for (int i = 0; i < set.size(); ++i)
            values[i] = value(set.m_keys[std::size_t(i)]);
        return;
    }
    const char *base = m_doc->m_bytes.constData();
    // The members are walked once beside the set's keys, both ascending.
    std::uint32_t member = m_index + 1;
    std::uint32_t left = m_count;
    for (const KeySet::Entry &wanted : set.m_sorted) {
        Value found;
        while (left != 0) {
            const Document::Key &k = m_doc->memberKey(member);
            const int order = compareKeys(
                {k.length, k.prefix, k.second, base + k.offset},
                {std::uint32_t(wanted.length), wanted.prefix, wanted.second, wanted.data});
            if (order < 0) {
                member = m_doc->next(member);
                --left;
                continue;
            }
            // The keys ascend, so a member found is no later key's, unless the same key is
            // wanted again.
            if (order == 0) {
                found = Value(m_doc, member);
                if (!wanted.repeated) {
                    member = m_doc->next(member);
                    --left;
                }
            }
            break;
        }
        values[wanted.slot] = found;
    }
}

QJsonObject Object::toQJson() const
{
    QJsonObject object;
    for (const Member &member : members())
        object.insert(member.key, member.value.toQJson());
    return object;
}

} // namespace RecordJson
