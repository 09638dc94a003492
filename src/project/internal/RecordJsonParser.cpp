// The one pass that checks a project file's JSON and lays its values out for the readers,
// and the buffers kept from one document for the next.
#include "internal/RecordJson.h"

#include "internal/RecordJsonBytes.h"

#include <QByteArray>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace RecordJson {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the well-formed UTF-8 sequence at `p` (a lead byte of 0x80 or more), or 0:
// overlong forms, surrogates and code points past U+10FFFF are refused, as Qt refuses them.
int utf8Sequence(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = p[0];
    int length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        min = 0x80;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        min = 0x800;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3f);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighs = 0x8080808080808080ull;

quint64 eightBytes(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

// Of eight bytes as eightBytes() loads them, how many come before the first with a bit of
// `marks` set (marks != 0).
int firstMarkedByte(quint64 marks)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return int(qCountTrailingZeroBits(marks) / 8);
#else
    return int(qCountLeadingZeroBits(marks) / 8);
#endif
}

} // namespace

class Parser
{
public:
    Parser(Document &doc, const Limits &limits) : m_doc(doc), m_limits(limits) {}

    bool run()
    {
        const QByteArray &bytes = m_doc.m_bytes;
        m_begin = bytes.constData();
        m_p = m_begin;
        m_end = m_begin + bytes.size();
        // As QJsonDocument does, a byte order mark is passed over.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xef\xbb\xbf", 3) == 0)
            m_p += 3;
        // Room for the values and keys an indented document of records holds (a member
        // takes a dozen bytes or more); pages never reached stay untouched, so no copy to
        // the exact size is made at the end. Beyond that the lists grow as they must.
        const std::size_t room =
            std::min<std::size_t>(std::size_t(bytes.size()) / 16 + 16, m_limits.values);
        m_doc.m_nodes.reserve(room);
        if (m_doc.m_keyRoom < room)
            growKeys(room);
        skipSpace();
        if (m_p == m_end || *m_p != '{')
            return fail("the document is not an object");
        if (!parseValue(0))
            return false;
        skipSpace();
        if (m_p != m_end)
            return fail("garbage at the end of the document");
        return true;
    }

    QString error;

private:
    bool fail(const char *why)
    {
        if (error.isEmpty())
            error = QString::fromLatin1("%1 at offset %2").arg(QLatin1String(why)).arg(m_p - m_begin);
        return false;
    }

    Q_ALWAYS_INLINE void skipSpace()
    {
        // Indented documents are mostly runs of spaces: sixteen or eight bytes at a time, and
        // the run's end found in the last block.
        const char *p = m_p;
        const char *const end = m_end;
        while (p != end && isSpace(*p)) {
            ++p;
            // A lone space, as after a colon, needs no block.
            if (p != end && !isSpace(*p))
                break;
#ifdef __SSE2__
            const __m128i spaces = _mm_set1_epi8(' ');
            while (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const unsigned other =
                    unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, spaces))) ^ 0xffffu;
                if (other != 0) {
                    p += qCountTrailingZeroBits(other);
                    goto passed;
                }
                p += 16;
            }
#endif
            while (end - p >= 8) {
                const quint64 other = eightBytes(p) ^ (kOnes * ' ');
                if (other != 0) {
                    p += firstMarkedByte(other);
                    break;
                }
                p += 8;
            }
#ifdef __SSE2__
        passed:;
#endif
        }
        m_p = p;
    }

    // Keys count as values against the bound: those of closed objects and the pending ones.
    bool withinValues() const { return m_values < m_limits.values; }

    Q_ALWAYS_INLINE bool push(Document::Kind kind, std::uint32_t &index)
    {
        if (!withinValues())
            return fail("too many values");
        ++m_values;
        index = std::uint32_t(m_doc.m_nodes.size());
        m_doc.m_nodes.emplace_back();
        m_doc.m_nodes.back().kind = kind;
        return true;
    }

    Q_ALWAYS_INLINE bool parseValue(int depth)
    {
        if (m_p == m_end)
            return fail("unterminated document");
        switch (*m_p) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            return parseString();
        case 't':
            return parseLiteral("true", Document::True);
        case 'f':
            return parseLiteral("false", Document::False);
        case 'n':
            return parseLiteral("null", Document::Null);
        default:
            return parseNumber();
        }
    }

    Q_ALWAYS_INLINE bool parseLiteral(const char *word, Document::Kind kind)
    {
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return fail("illegal value");
        m_p += length;
        std::uint32_t index;
        if (!push(kind, index))
            return false;
        return true;
    }

    // The token QJsonDocument takes for a number; it is then read whole or refused.
    Q_ALWAYS_INLINE bool parseNumber()
    {
        const char *start = m_p;
        bool isInt = true;
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        const char *digits = m_p;
        // Whole numbers of up to 18 digits, nearly all a record holds, are summed as they
        // are passed; they cannot overflow.
        quint64 whole = 0;
        if (m_p != m_end && *m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
                whole = whole * 10 + quint64(*m_p - '0');
                ++m_p;
            }
        }
        const std::ptrdiff_t wholeDigits = m_p - digits;
        // A fraction's digits go on into the sum while it has room.
        std::ptrdiff_t fractionDigits = 0;
        if (m_p != m_end && *m_p == '.') {
            isInt = false;
            ++m_p;
            const char *fraction = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
                if (m_p - fraction + wholeDigits < 18)
                    whole = whole * 10 + quint64(*m_p - '0');
                ++m_p;
            }
            fractionDigits = m_p - fraction;
        }
        bool exponent = false;
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            isInt = false;
            exponent = true;
            ++m_p;
            if (m_p != m_end && (*m_p == '-' || *m_p == '+'))
                ++m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p == m_end)
            return fail("unterminated number");
        std::uint32_t index;
        if (!push(Document::Integer, index))
            return false;
        Document::Node &node = m_doc.m_nodes[index];
        if (isInt && wholeDigits > 0 && wholeDigits <= 18) {
            node.integer = negative ? -qint64(whole) : qint64(whole);
            return true;
        }
        if (isInt) {
            qint64 n = 0;
            const auto [ptr, ec] = std::from_chars(start, m_p, n);
            if (ec == std::errc() && ptr == m_p) {
                node.integer = n;
                return true;
            }
        }
        node.kind = Document::Double;
        // Of up to 15 digits and no exponent, the digits and the power of ten are exact as
        // doubles, so their quotient is the nearest double, as the plain reader gives it.
        if (!exponent && wholeDigits > 0 && fractionDigits > 0 &&
            wholeDigits + fractionDigits <= 15) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double magnitude = double(whole) / kTens[fractionDigits];
            return setNumber(node, negative ? -magnitude : magnitude);
        }
        double d = 0.0;
        const auto [ptr, ec] = std::from_chars(start, m_p, d);
        if (ec == std::errc() && ptr == m_p)
            return setNumber(node, d);
        // The forms the plain reader leaves (out of range, tiny): Qt's own conversion decides.
        bool ok = false;
        d = QByteArray::fromRawData(start, int(m_p - start)).toDouble(&ok);
        if (!ok)
            return fail("illegal number");
        return setNumber(node, d);
    }

    // A whole number that fits is held as an integer, as QJsonDocument holds it (so -0.0
    // reads as 0).
    static bool setNumber(Document::Node &node, double d)
    {
        // In range, the number is whole when its integer part is itself.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(qint64(d)) == d) {
            node.kind = Document::Integer;
            node.integer = qint64(d);
        } else {
            node.number = d;
        }
        return true;
    }

    // Scans a string; its node holds the bytes between the quotes, escapes undone on reading.
    Q_ALWAYS_INLINE bool parseString()
    {
        const char *start = nullptr;
        bool escaped = false;
        if (!scanString<false>(start, escaped))
            return false;
        std::uint32_t index;
        if (!push(Document::String, index))
            return false;
        Document::Node &node = m_doc.m_nodes[index];
        node.flag = escaped;
        node.span.offset = std::uint32_t(start - m_begin);
        node.count = std::uint32_t(m_p - 1 - start);
        return true;
    }

#ifdef __SSE2__
    // The bytes of the sixteen at `p` that are not plain: a quote, a backslash, one past ASCII
    // (and for a key a NUL), one bit each.
    template <bool Key> static Q_ALWAYS_INLINE unsigned stopsIn(const char *p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                    v);
        if (Key)
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        return unsigned(_mm_movemask_epi8(stop));
    }
#endif

    // Passes over a string, its closing quote too; `start` is where its bytes begin. A key's
    // scan also tells whether its bytes, as written, hold a NUL.
    template <bool Key>
    Q_ALWAYS_INLINE bool scanString(const char *&start, bool &escaped, bool *nul = nullptr)
    {
#ifdef __SSE2__
        // Most keys and texts are plain and end within their first block: read here, and
        // anything else by the whole scan, kept out of line.
        const char *first = m_p + 1;
        if (m_end - first >= 16) {
            const unsigned marks = stopsIn<Key>(first);
            const unsigned length = qCountTrailingZeroBits(marks);
            if (marks != 0 && first[length] == '"' && length <= m_limits.stringBytes) {
                start = first;
                escaped = false;
                if (Key)
                    *nul = false;
                m_p = first + length + 1;
                return true;
            }
        }
#endif
        return scanWholeString<Key>(start, escaped, nul);
    }

    template <bool Key>
    Q_NEVER_INLINE bool scanWholeString(const char *&start, bool &escaped, bool *nul)
    {
        const char *p = m_p + 1;
        const char *const end = m_end;
        start = p;
        escaped = false;
        bool hasNul = false;
        while (true) {
            // Blocks of plain bytes at a time: no quote, no backslash, nothing past ASCII (and
            // for a key no NUL); in the last block, straight to the first byte that is not
            // plain.
#ifdef __SSE2__
            while (end - p >= 16) {
                const unsigned marks = stopsIn<Key>(p);
                if (marks != 0) {
                    p += qCountTrailingZeroBits(marks);
                    goto stopped;
                }
                p += 16;
            }
#endif
            while (end - p >= 8) {
                const quint64 v = eightBytes(p);
                const quint64 quote = v ^ (kOnes * '"');
                const quint64 slash = v ^ (kOnes * '\\');
                // A borrow may mark bytes past a quote, a backslash or a NUL, never before one.
                quint64 stop = ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | v;
                if (Key)
                    stop |= (v - kOnes) & ~v;
                stop &= kHighs;
                if (stop != 0) {
                    p += firstMarkedByte(stop);
                    break;
                }
                p += 8;
            }
#ifdef __SSE2__
        stopped:
#endif
            if (p == end) {
                m_p = p;
                return fail("unterminated string");
            }
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"')
                break;
            if (c == '\\') {
                escaped = true;
                ++p;
                if (p == end) {
                    m_p = p;
                    return fail("unterminated string");
                }
                const unsigned char e = static_cast<unsigned char>(*p);
                if (e == 'u') {
                    if (end - p < 5) {
                        m_p = p;
                        return fail("illegal escape");
                    }
                    for (int i = 1; i <= 4; ++i) {
                        if (hexDigit(p[i]) < 0) {
                            m_p = p;
                            return fail("illegal escape");
                        }
                    }
                    p += 5;
                } else {
                    // Any other byte, one past ASCII too, is taken alone as QJsonDocument
                    // takes it; what follows it is read as UTF-8 again.
                    hasNul = hasNul || e == 0;
                    ++p;
                }
                continue;
            }
            if (c < 0x80) {
                hasNul = hasNul || c == 0;
                ++p;
                continue;
            }
            const int length = utf8Sequence(reinterpret_cast<const unsigned char *>(p),
                                            reinterpret_cast<const unsigned char *>(end));
            if (length == 0) {
                m_p = p;
                return fail("invalid UTF-8 string");
            }
            p += length;
        }
        m_p = p;
        if (std::size_t(p - start) > m_limits.stringBytes)
            return fail("text too long");
        m_p = p + 1;
        if (Key)
            *nul = hasNul;
        return true;
    }

    bool enter(int depth)
    {
        if (depth > m_limits.depth)
            return fail("too deeply nested");
        return true;
    }

    bool parseArray(int depth)
    {
        if (!enter(depth))
            return false;
        ++m_p;
        std::uint32_t index;
        if (!push(Document::Array_, index))
            return false;
        std::uint32_t count = 0;
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
        } else {
            // Space is passed before each value: at the start and after each comma.
            while (true) {
                if (!parseValue(depth))
                    return false;
                ++count;
                skipSpace();
                if (m_p == m_end)
                    return fail("unterminated array");
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    if (m_p != m_end && *m_p == ']')
                        return fail("value missing after a comma");
                    continue;
                }
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                return fail("missing comma in array");
            }
        }
        Document::Node &node = m_doc.m_nodes[index];
        node.count = count;
        node.span.end = std::uint32_t(m_doc.m_nodes.size());
        return true;
    }

    bool parseObject(int depth)
    {
        if (!enter(depth))
            return false;
        ++m_p;
        std::uint32_t index;
        if (!push(Document::Object_, index))
            return false;
        std::uint32_t count = 0;
        // The keys are plain and strictly ascending so far; the last plain one.
        bool ordered = true;
        KeyBytes previous{0, 0, 0, nullptr};
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
        } else {
            // Space is passed before each key: at the start and after each comma.
            while (true) {
                if (m_p == m_end || *m_p != '"')
                    return fail("missing key");
                const char *start = nullptr;
                bool escaped = false;
                bool nul = false;
                if (!scanString<true>(start, escaped, &nul))
                    return false;
                if (!withinValues())
                    return fail("too many values");
                ++m_values;
                const std::uint32_t length = std::uint32_t(m_p - 1 - start);
                // QJsonDocument compares a key without escapes only up to a NUL byte: it
                // merges such a key with others and may not find it again. No key it writes
                // holds a raw NUL.
                if (nul)
                    return fail(kKeyWithNul);
                // The key is kept beside its value, the next node, and checked against the
                // one before it while its bytes are at hand.
                const std::size_t value = m_doc.m_nodes.size();
                if (value >= m_doc.m_keyRoom)
                    growKeys(value + 1);
                Document::Key &k = m_doc.m_keys[value];
                k.offset = std::uint32_t(start - m_begin);
                k.length = length;
                k.escaped = escaped;
                if (escaped) {
                    // An escaped key is compared as text.
                    k.prefix = 0;
                    k.second = 0;
                    ordered = false;
                } else {
                    k.prefix = Document::prefixOf(start, length, m_end);
                    k.second = Document::secondOf(start, length, m_end);
                    if (length > 16)
                        k.offset = firstOfItsKind(start, length, k.prefix, k.second);
                    const KeyBytes bytes{length, k.prefix, k.second, start};
                    if (ordered && count != 0 && compareKeys(previous, bytes) >= 0)
                        ordered = false;
                    previous = bytes;
                }
                ++count;
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return fail("missing colon");
                ++m_p;
                skipSpace();
                if (!parseValue(depth))
                    return false;
                skipSpace();
                if (m_p == m_end)
                    return fail("unterminated object");
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    if (m_p != m_end && *m_p == '}')
                        return fail("member missing after a comma");
                    continue;
                }
                if (*m_p == '}') {
                    ++m_p;
                    break;
                }
                return fail("missing comma in object");
            }
        }
        Document::Node &node = m_doc.m_nodes[index];
        node.count = count;
        node.span.end = std::uint32_t(m_doc.m_nodes.size());
        node.span.offset = 0;
        node.flag = ordered;
        if (count > kScannedMembers) {
            // Too many to walk for each key asked: their indexes listed, for a search by
            // halves.
            node.span.offset = std::uint32_t(m_doc.m_members.size());
            std::uint32_t member = index + 1;
            for (std::uint32_t i = 0; i < count; ++i, member = m_doc.next(member))
                m_doc.m_members.push_back(member);
        }
        return true;
    }

    // A long key's bytes are reached past its prefixes: one seen before, as records repeat
    // their keys, is pointed at the bytes of that first one, which stay at hand, rather than
    // its own, which lie anywhere in the document. The same bytes, so the same key.
    std::uint32_t firstOfItsKind(const char *start, std::uint32_t length, quint64 prefix,
                                 quint64 second)
    {
        constexpr quint64 kSpread = 0x9e3779b97f4a7c15ull;
        const std::size_t slot =
            std::size_t(((prefix ^ (second * kSpread) ^ length) * kSpread) >> 56) %
            m_longKeys.size();
        LongKey &known = m_longKeys[slot];
        if (known.length == length && known.prefix == prefix && known.second == second &&
            std::memcmp(m_begin + known.offset + 16, start + 16, length - 16) == 0)
            return known.offset;
        known = {prefix, second, length, std::uint32_t(start - m_begin)};
        return known.offset;
    }

    // Room for the key entries of `needed` nodes at least; those set so far are kept.
    Q_NEVER_INLINE void growKeys(std::size_t needed)
    {
        const std::size_t room = std::max(needed, 2 * m_doc.m_keyRoom);
        std::unique_ptr<Document::Key[]> keys(new Document::Key[room]);
        if (m_doc.m_keyRoom != 0)
            std::memcpy(static_cast<void *>(keys.get()), m_doc.m_keys.get(),
                        std::min(m_doc.m_keyRoom, m_doc.m_nodes.size()) * sizeof(Document::Key));
        m_doc.m_keys = std::move(keys);
        m_doc.m_keyRoom = room;
    }

    Document &m_doc;
    const Limits &m_limits;
    const char *m_begin = nullptr;
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    // Values and keys so far.
    std::uint32_t m_values = 0;
    // The long keys last seen, by a hash of their prefixes: a slot holds the latest.
    struct LongKey
    {
        quint64 prefix;
        quint64 second;
        std::uint32_t length;
        std::uint32_t offset;
    };
    std::array<LongKey, 256> m_longKeys{};
};

// A project's document is megabytes: its buffers are kept for the next one rather than
// handed back to the system, whose fresh pages would each fault on first touch. Larger ones
// go back, so a huge document does not stay held.
struct Document::Spare
{
    static constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
    std::mutex lock;
    QByteArray bytes;
    std::vector<Node> nodes;
    std::unique_ptr<Key[]> keys;
    std::size_t keyRoom = 0;
    std::vector<std::uint32_t> members;
};

Document::Spare &Document::spare()
{
    // Never destroyed: a document held by another static may go after it would.
    static Spare *const kept = new Spare;
    return *kept;
}

QByteArray Document::spareBytes()
{
    Spare &kept = spare();
    QByteArray bytes;
    {
        const std::lock_guard<std::mutex> hold(kept.lock);
        bytes.swap(kept.bytes);
    }
    // Marked reserved, so that emptying it keeps the room.
    bytes.reserve(bytes.capacity());
    bytes.resize(0);
    return bytes;
}

Document::~Document()
{
    Spare &kept = spare();
    const bool keepBytes =
        m_bytes.isDetached() && std::size_t(m_bytes.capacity()) <= Spare::kKeptBytes;
    const bool keepNodes = m_nodes.capacity() * sizeof(Node) <= Spare::kKeptBytes;
    const bool keepKeys = m_keyRoom * sizeof(Key) <= Spare::kKeptBytes;
    const bool keepMembers = m_members.capacity() * sizeof(std::uint32_t) <= Spare::kKeptBytes;
    const std::lock_guard<std::mutex> hold(kept.lock);
    // The larger room is the one worth keeping.
    if (keepBytes && m_bytes.capacity() > kept.bytes.capacity())
        kept.bytes.swap(m_bytes);
    if (keepNodes && m_nodes.capacity() > kept.nodes.capacity())
        kept.nodes.swap(m_nodes);
    if (keepKeys && m_keyRoom > kept.keyRoom) {
        kept.keys.swap(m_keys);
        std::swap(kept.keyRoom, m_keyRoom);
    }
    if (keepMembers && m_members.capacity() > kept.members.capacity())
        kept.members.swap(m_members);
}

std::shared_ptr<const Document> Document::parse(QByteArray bytes, QString *error,
                                                const Limits &limits)
{
    // Offsets are 32-bit.
    if (bytes.size() >= INT_MAX) {
        if (error)
            *error = QStringLiteral("the document is too large");
        return nullptr;
    }
    auto doc = std::shared_ptr<Document>(new Document);
    doc->m_bytes = std::move(bytes);
    {
        Spare &kept = spare();
        const std::lock_guard<std::mutex> hold(kept.lock);
        doc->m_nodes.swap(kept.nodes);
        doc->m_keys.swap(kept.keys);
        std::swap(doc->m_keyRoom, kept.keyRoom);
        doc->m_members.swap(kept.members);
    }
    doc->m_nodes.clear();
    doc->m_members.clear();
    Parser parser(*doc, limits);
    if (!parser.run()) {
        if (error)
            *error = parser.error;
        return nullptr;
    }
    return doc;
}

} // namespace RecordJson
