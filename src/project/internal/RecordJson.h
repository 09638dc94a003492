#pragma once

// A read-only view of a parsed JSON document, for reading records straight from
// the bytes of a project file. One pass checks the whole document and lays its
// values out in a flat list; text is decoded only when a reader asks for it.
//
// Value, Object and Array answer as QJsonValue, QJsonObject and QJsonArray do
// (the same lenient conversions, the last of repeated keys, keys visited in
// QJsonObject's order), so a record's reader can be written once for both. Each
// also converts to its Qt counterpart, for readers that keep a value as it is.
// A document whose keys QJsonDocument cannot tell apart, which it never writes,
// is refused instead (see kKeyWithNul). Of a key repeated in an object of more
// than 16 members it keeps an arbitrary value; the last is read here, as it
// reads smaller objects.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RecordJson {

class Document;
class Object;
class Array;
class KeySet;

class Value
{
public:
    Value() = default;

    QJsonValue::Type type() const;
    bool isUndefined() const { return !m_doc; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; }
    bool isString() const { return type() == QJsonValue::String; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isObject() const { return type() == QJsonValue::Object; }

    bool toBool(bool defaultValue = false) const;
    int toInt(int defaultValue = 0) const;
    double toDouble(double defaultValue = 0.0) const;
    QString toString() const { return toString(QString()); }
    QString toString(const QString &defaultValue) const;
    // The text in UTF-8, as toString().toStdString() gives it; most are their bytes as
    // stored.
    std::string toStdString() const;
    Object toObject() const;
    Array toArray() const;

    QJsonValue toQJson() const;
    operator QJsonValue() const { return toQJson(); }

private:
    friend class Document;
    friend class Object;
    friend class Array;
    Value(const Document *doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

    const Document *m_doc = nullptr;
    std::uint32_t m_index = 0;
};

class Array
{
public:
    Array() = default;

    int size() const { return int(m_count); }
    int count() const { return size(); }
    bool isEmpty() const { return m_count == 0; }
    // Elements are walked in order; at() walks from the start.
    Value at(int i) const;

    class const_iterator
    {
    public:
        Value operator*() const { return Value(m_doc, m_index); }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_left == other.m_left; }
        bool operator!=(const const_iterator &other) const { return m_left != other.m_left; }

    private:
        friend class Array;
        const Document *m_doc = nullptr;
        std::uint32_t m_index = 0;
        std::uint32_t m_left = 0;
    };
    const_iterator begin() const;
    const_iterator end() const;

    QJsonArray toQJson() const;
    operator QJsonArray() const { return toQJson(); }

private:
    friend class Value;
    const Document *m_doc = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_count = 0;
};

class Object
{
public:
    Object() = default;

    int size() const { return int(m_count); }
    bool isEmpty() const { return m_count == 0; }
    Value value(QLatin1String key) const;
    Value value(const QString &key) const;
    bool contains(QLatin1String key) const { return !value(key).isUndefined(); }
    bool contains(const QString &key) const { return !value(key).isUndefined(); }

    struct Member
    {
        QString key;
        Value value;
    };
    // The members as QJsonObject holds them: keys in its order, a repeated key once
    // with its last value.
    std::vector<Member> members() const;
    // Calls fn(key, value) for each of members(), in its order.
    template <typename Fn> void forEachMember(Fn &&fn) const;

    // values[i] = value(the set's key i) for every key of the set. An object whose keys
    // are in order, as every object we write, is matched in one walk beside the set.
    void values(const KeySet &keys, Value *values) const;

    QJsonObject toQJson() const;
    operator QJsonObject() const { return toQJson(); }

private:
    friend class Value;
    friend class Document;
    Value lookup(const char *key, int length) const;
    // The keys are plain and in order: members() holds them as they stand.
    bool inOrder() const;
    // Members are walked by the index of their value: the first is the next node, each
    // one's follower past everything inside it.
    std::uint32_t nextMember(std::uint32_t member) const;
    QString keyText(std::uint32_t member) const;

    const Document *m_doc = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_count = 0;
};

// The keys a reader asks of many objects, put in byte order once.
class KeySet
{
public:
    explicit KeySet(const std::vector<QLatin1String> &keys);

    int size() const { return int(m_keys.size()); }
    QLatin1String key(int i) const { return m_keys[std::size_t(i)]; }

private:
    friend class Object;
    struct Entry
    {
        const char *data;
        int length;
        // Where the key stands in the reader's order.
        int slot;
        quint64 prefix;
        quint64 second;
        // The next entry is the same key, so a member it matches is wanted again.
        bool repeated;
    };
    std::vector<QLatin1String> m_keys;
    std::vector<Entry> m_sorted;
    // A key past ASCII (Latin-1 is not UTF-8 there) sends the whole set through value().
    bool m_walk = true;
};

// Why a document QJsonDocument reads is refused (the error starts with it): a key holds a raw
// NUL byte, by which it merges the key with others and may not find it again.
inline constexpr char kKeyWithNul[] = "a key holds a NUL byte";

// Bounds a document must keep before any of it is laid out.
struct Limits
{
    // Nesting of objects and arrays, the top object counted (as QJsonDocument allows).
    int depth = 1024;
    // Values, keys counted, in the whole document (so members of an object and elements of
    // an array too).
    std::uint32_t values = std::uint32_t(1) << 24;
    // Bytes of one text or key, as written (escapes counted as written).
    std::uint32_t stringBytes = std::uint32_t(1) << 28;
};

class Document
{
public:
    // Strict parse of a whole document whose top level is an object: it accepts what
    // QJsonDocument accepts, but for keys with a NUL byte, and refuses what it refuses. Nothing
    // is kept on failure;
    // `error` gets a short reason.
    static std::shared_ptr<const Document> parse(QByteArray bytes, QString *error = nullptr,
                                                 const Limits &limits = Limits());
    // Room a document let go, for the bytes of the next one: filled in place (resize()
    // within its capacity keeps it), it spares the fresh pages a large buffer costs.
    static QByteArray spareBytes();

    ~Document();

    Object root() const;

private:
    friend class Value;
    friend class Object;
    friend class Array;
    friend class KeySet;
    friend class Parser;
    Document() = default;
    // The buffers of the last document let go, taken by the next parse.
    struct Spare;
    static Spare &spare();

    enum Kind : std::uint8_t { Null, False, True, Integer, Double, String, Array_, Object_ };

    struct Node
    {
        Kind kind = Null;
        // Strings: the bytes hold escapes; objects: the keys are plain (no escapes) and
        // strictly ascending, so unique.
        bool flag = false;
        // Containers: how many members or elements; strings: byte length.
        std::uint32_t count = 0;
        struct Span
        {
            // Containers: the index past this value and everything inside it.
            std::uint32_t end;
            // Strings: where the bytes start; objects of more than a few members: where
            // their members' indexes start in m_members.
            std::uint32_t offset;
        };
        // Sixteen bytes a node: a number needs no span, a plain value ends at the next index.
        union {
            Span span;
            qint64 integer;
            double number = 0.0;
        };
    };

    const Node &node(std::uint32_t index) const { return m_nodes[index]; }
    // The index past the value at `index` and everything inside it.
    std::uint32_t next(std::uint32_t index) const
    {
        const Node &n = m_nodes[index];
        return n.kind >= Array_ ? n.span.end : index + 1;
    }
    QString text(const Node &node) const { return text(node.span.offset, node.count, node.flag); }
    QString text(std::uint32_t offset, std::uint32_t length, bool escaped) const;

    QByteArray m_bytes;
    std::vector<Node> m_nodes;
    // The key of each value that is an object's member, at the value's index, so that a
    // member is found by walking its object without a list of its own. Keys are not values:
    // each holds its first sixteen bytes as two big-endian numbers (zeros past its end), which
    // order and tell apart nearly every key without reaching its text. Entries of values that
    // are no member are never set.
    struct Key
    {
        // Left unset: an entry is filled when its member is read.
        Key() {}
        quint64 prefix;
        quint64 second;
        // Where its bytes are: for a long plain key, those of the first of its kind.
        std::uint32_t offset;
        // Bytes as written, escapes too (bounded well below 2^31).
        std::uint32_t length : 31;
        // Holds escapes: compared as text.
        std::uint32_t escaped : 1;
    };
    const Key &memberKey(std::uint32_t member) const { return m_keys[member]; }
    // `end`: how far the bytes may be read, at `key + length` or past it.
    static quint64 prefixOf(const char *key, std::uint32_t length, const char *end);
    // Bytes 8 to 15 of a key, as prefixOf() gives its first eight.
    static quint64 secondOf(const char *key, std::uint32_t length, const char *end)
    {
        return length > 8 ? prefixOf(key + 8, length - 8, end) : 0;
    }
    QString keyText(const Key &key) const { return text(key.offset, key.length, key.escaped); }
    // A key's bytes equal `key`'s (whose prefixes are given).
    bool keyEquals(const Key &k, const char *key, std::uint32_t length, quint64 prefix,
                   quint64 second) const
    {
        if (k.escaped)
            return escapedKeyEquals(k, key, length);
        return k.prefix == prefix && k.length == length && k.second == second &&
               (length <= 16 ||
                std::memcmp(m_bytes.constData() + k.offset + 16, key + 16, length - 16) == 0);
    }
    bool escapedKeyEquals(const Key &k, const char *key, std::uint32_t length) const;
    // Room for an entry per node, the nodes' room grown alike.
    std::unique_ptr<Key[]> m_keys;
    std::size_t m_keyRoom = 0;
    // For each object of more than a few members, its members' indexes, searched by halves
    // when its keys are in order.
    std::vector<std::uint32_t> m_members;
};

} // namespace RecordJson

namespace RecordJson {

// Calls fn(key, value) for each member in QJsonObject's order, from either kind of object.
template <typename Fn> void forEachMember(const QJsonObject &obj, Fn &&fn)
{
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it)
        fn(it.key(), it.value());
}
template <typename Fn> void forEachMember(const Object &obj, Fn &&fn)
{
    obj.forEachMember(std::forward<Fn>(fn));
}

template <typename Fn> void Object::forEachMember(Fn &&fn) const
{
    if (inOrder()) {
        std::uint32_t member = m_index + 1;
        for (std::uint32_t i = 0; i < m_count; ++i, member = nextMember(member))
            fn(keyText(member), Value(m_doc, member));
        return;
    }
    for (const Member &member : members())
        fn(member.key, member.value);
}

// The values of a set's keys (at most N) in either kind of object, by their place in the set.
template <typename JsonObject, std::size_t N> class Found;

template <std::size_t N> class Found<Object, N>
{
public:
    Found(const Object &obj, const KeySet &keys)
    {
        Q_ASSERT(std::size_t(keys.size()) <= N);
        obj.values(keys, m_values.data());
    }
    const Value &operator[](std::size_t i) const { return m_values[i]; }

private:
    std::array<Value, N> m_values;
};

template <std::size_t N> class Found<QJsonObject, N>
{
public:
    Found(const QJsonObject &obj, const KeySet &keys)
    {
        Q_ASSERT(std::size_t(keys.size()) <= N);
        for (int i = 0; i < keys.size(); ++i)
            m_values[std::size_t(i)] = obj.value(keys.key(i));
    }
    const QJsonValue &operator[](std::size_t i) const { return m_values[i]; }

private:
    std::array<QJsonValue, N> m_values;
};

// The text of a value in UTF-8, from either kind of value.
inline std::string utf8Text(const QJsonValue &value)
{
    return value.toString().toStdString();
}
inline std::string utf8Text(const Value &value)
{
    return value.toStdString();
}

} // namespace RecordJson
