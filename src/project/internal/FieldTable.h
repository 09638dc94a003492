#pragma once

// Field tables: a record's stored keys with the members they hold and the
// kind of each value, written and read by one loop, so that a writer and its
// reader cannot drift apart. The kind follows from the member's type (bool,
// int, double, float stored as double, text, lists, face maps, nested records
// and lists of them) unless a field names another codec.

#include "FaceSelection.h"
#include "internal/JsonLists.h"
#include "internal/RecordJson.h"
#include "internal/RecordJsonWriter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace FieldTable {

// Plain values. Readers are lenient: a missing or mistyped value reads as 0,
// false or the empty text, as Qt's QJsonValue conversions give them.
inline QJsonValue toValue(bool value)
{
    return value;
}
inline QJsonValue toValue(int value)
{
    return value;
}
inline QJsonValue toValue(double value)
{
    return value;
}
inline QJsonValue toValue(float value)
{
    return double(value);
}
inline QJsonValue toValue(const QString &value)
{
    return value;
}
inline QJsonValue toValue(const std::string &value)
{
    return QString::fromUtf8(value.data(), int(value.size()));
}
inline QJsonValue toValue(const QList<double> &list)
{
    return JsonLists::valuesToJson(list);
}
inline QJsonValue toValue(const QList<float> &list)
{
    return JsonLists::valuesToJson(list);
}
inline QJsonValue toValue(const QList<bool> &list)
{
    return JsonLists::valuesToJson(list);
}
inline QJsonValue toValue(const QVector<int> &list)
{
    QJsonArray array;
    for (int value : list)
        array.append(value);
    return array;
}
inline QJsonValue toValue(const std::vector<std::string> &list)
{
    return JsonLists::utf8ToJson(list);
}
inline QJsonValue toValue(const QList<std::string> &list)
{
    return JsonLists::utf8ToJson(list);
}
inline QJsonValue toValue(const FaceSelectionMap &map)
{
    return faceSelectionMapToJson(map);
}

template <typename V> void fromValue(const V &value, bool &member)
{
    member = value.toBool();
}
template <typename V> void fromValue(const V &value, int &member)
{
    member = value.toInt();
}
template <typename V> void fromValue(const V &value, double &member)
{
    member = value.toDouble();
}
template <typename V> void fromValue(const V &value, float &member)
{
    member = static_cast<float>(value.toDouble());
}
template <typename V> void fromValue(const V &value, QString &member)
{
    member = value.toString();
}
template <typename V> void fromValue(const V &value, std::string &member)
{
    member = RecordJson::utf8Text(value);
}
template <typename V> void fromValue(const V &value, QList<double> &list)
{
    list = JsonLists::doublesFromJson(value);
}
template <typename V> void fromValue(const V &value, QList<float> &list)
{
    list = JsonLists::floatsFromJson(value);
}
template <typename V> void fromValue(const V &value, QList<bool> &list)
{
    list = JsonLists::boolsFromJson(value);
}
template <typename V> void fromValue(const V &value, QVector<int> &list)
{
    list.clear();
    for (const auto &element : value.toArray())
        list.append(element.toInt());
}
template <typename V> void fromValue(const V &value, std::vector<std::string> &list)
{
    list = JsonLists::utf8FromJson(value);
}
template <typename V> void fromValue(const V &value, QList<std::string> &list)
{
    list = JsonLists::utf8FromJson<QList<std::string>>(value);
}
template <typename V> void fromValue(const V &value, FaceSelectionMap &map)
{
    map = faceSelectionMapFromJson(value);
}

// Nested records (anything with toJson()/fromJson()) are read in place; a
// value that is not an object reads as {}.
template <typename Record>
auto toValue(const Record &record) -> decltype(QJsonValue(record.toJson()))
{
    return record.toJson();
}
template <typename V, typename Record>
auto fromValue(const V &value, Record &record) -> decltype(record.fromJson(value.toObject()))
{
    record.fromJson(value.toObject());
}

// Lists of records: an array of objects, each read into a fresh record.
template <typename List>
auto toValue(const List &list) -> decltype(list.begin()->toJson(), QJsonValue())
{
    QJsonArray array;
    for (const auto &record : list)
        array.append(record.toJson());
    return array;
}
template <typename V, typename List>
auto fromValue(const V &value, List &list)
    -> decltype(std::declval<typename List::value_type &>().fromJson(value.toObject()))
{
    const auto array = value.toArray();
    list.clear();
    for (const auto &element : array) {
        typename List::value_type record;
        record.fromJson(element.toObject());
        list.push_back(std::move(record));
    }
}

// Values written straight to a record writer: plain values and nested records (and lists
// of them) that can write themselves; anything else through its QJsonValue.
inline void putValue(RecordJson::ObjectWriter &out, QLatin1String key, bool value)
{
    out.insert(key, value);
}
inline void putValue(RecordJson::ObjectWriter &out, QLatin1String key, int value)
{
    out.insert(key, value);
}
inline void putValue(RecordJson::ObjectWriter &out, QLatin1String key, double value)
{
    out.insert(key, value);
}
inline void putValue(RecordJson::ObjectWriter &out, QLatin1String key, float value)
{
    out.insert(key, double(value));
}
inline void putValue(RecordJson::ObjectWriter &out, QLatin1String key, const QString &value)
{
    out.insert(key, value);
}

template <int N> struct Rank : Rank<N - 1>
{
};
template <> struct Rank<0>
{
};

template <typename Record>
auto putRanked(RecordJson::ObjectWriter &out, QLatin1String key, const Record &record, Rank<2>)
    -> decltype(record.writeJson(out))
{
    out.insertRecord(key, record);
}
template <typename List>
auto putRanked(RecordJson::ObjectWriter &out, QLatin1String key, const List &list, Rank<1>)
    -> decltype(list.begin()->writeJson(out), void())
{
    RecordJson::ArrayWriter array(out.depth() + 1);
    for (const auto &record : list)
        array.appendRecord(record);
    out.insert(key, std::move(array));
}
template <typename T>
void putRanked(RecordJson::ObjectWriter &out, QLatin1String key, const T &member, Rank<0>)
{
    out.insert(key, toValue(member));
}
template <typename T> void putValue(RecordJson::ObjectWriter &out, QLatin1String key, const T &member)
{
    putRanked(out, key, member, Rank<2>());
}

// The kind of value a field holds. Plain uses the member type's conversions
// above; the others are for the few values stored another way.
struct Plain
{
    // A codec that writes its values another way says false, so that the record writer
    // writes what write() gives.
    static constexpr bool kPlainWrite = true;
    template <typename T> static QJsonValue write(const T &member) { return toValue(member); }
    template <typename V, typename T> static void read(const V &value, T &member)
    {
        fromValue(value, member);
    }
};

// A nested record read into a fresh record rather than in place, so values
// its reader leaves alone take the new record's defaults.
struct FreshRecord : Plain
{
    template <typename V, typename T> static void read(const V &value, T &member)
    {
        T record;
        record.fromJson(value.toObject());
        member = std::move(record);
    }
};

// A flag that is true unless stored as the JSON value false.
struct TrueUnlessFalse : Plain
{
    template <typename V> static void read(const V &value, bool &member)
    {
        member = value.toBool(true);
    }
};

// A flag that is true when its key is absent, else its boolean value (a
// mistyped value reads as false).
struct TrueWhenAbsent : Plain
{
    template <typename V> static void read(const V &value, bool &member)
    {
        member = value.isUndefined() || value.toBool();
    }
};

// Text stored and read without surrounding white space.
struct Trimmed : Plain
{
    static constexpr bool kPlainWrite = false;
    static QJsonValue write(const QString &member) { return member.trimmed(); }
    template <typename V> static void read(const V &value, QString &member)
    {
        member = value.toString().trimmed();
    }
};

// Bytes as Base64 text; no bytes are stored as null, which readers expect
// rather than "". The lenient decoder skips characters outside the alphabet.
struct Base64 : Plain
{
    static constexpr bool kPlainWrite = false;
    static QJsonValue write(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return QJsonValue(QJsonValue::Null);
        return QString::fromLatin1(bytes.toBase64());
    }
    template <typename V> static void read(const V &value, QByteArray &bytes)
    {
        bytes = QByteArray::fromBase64(value.toString().toLatin1());
    }
};

// How a missing key is read.
enum class Absent
{
    Empty,      // as a missing or mistyped value: 0, false, empty (or the codec's rule)
    KeepMember, // the member keeps its value
};

template <typename Record> struct Field
{
    QLatin1String key;
    QJsonValue (*write)(const Record &record);
    void (*read)(Record &record, const QJsonValue &value);
    // The same read from a parsed document's view.
    void (*readView)(Record &record, const RecordJson::Value &value);
    // The write straight to a record writer.
    void (*put)(const Record &record, RecordJson::ObjectWriter &out, QLatin1String key);
    Absent absent = Absent::Empty;
    // Read instead when `key` is absent (an older spelling); never written.
    QLatin1String olderKey{};
};

template <typename Record> using Fields = std::vector<Field<Record>>;

template <typename MemberPointer> struct MemberOf;
template <typename Record, typename T> struct MemberOf<T Record::*>
{
    using Type = Record;
};

// The field of the data member `Member` (a pointer to member) under `key`.
template <auto Member, typename Codec = Plain,
          typename Record = typename MemberOf<decltype(Member)>::Type>
Field<Record> field(QLatin1String key, Absent absent = Absent::Empty,
                    QLatin1String olderKey = QLatin1String())
{
    return {key, [](const Record &record) { return Codec::write(record.*Member); },
            [](Record &record, const QJsonValue &value) { Codec::read(value, record.*Member); },
            [](Record &record, const RecordJson::Value &value) {
                Codec::read(value, record.*Member);
            },
            [](const Record &record, RecordJson::ObjectWriter &out, QLatin1String key) {
                if constexpr (Codec::kPlainWrite)
                    putValue(out, key, record.*Member);
                else
                    out.insert(key, Codec::write(record.*Member));
            },
            absent, olderKey};
}

// A table made of several parts (a family's shared fields and a record's own).
template <typename Record> Fields<Record> join(std::initializer_list<Fields<Record>> parts)
{
    Fields<Record> fields;
    for (const Fields<Record> &part : parts)
        fields.insert(fields.end(), part.begin(), part.end());
    return fields;
}

// The table sorted by key, as an object orders its keys.
template <typename Record> Fields<Record> byKey(Fields<Record> fields)
{
    std::stable_sort(fields.begin(), fields.end(), [](const Field<Record> &a, const Field<Record> &b) {
        return QString(a.key) < QString(b.key);
    });
    return fields;
}

// Inserts every field in table order.
template <typename Record>
void write(const Record &record, const Fields<Record> &fields, QJsonObject &obj)
{
    for (const Field<Record> &f : fields)
        obj.insert(f.key, f.write(record));
}

template <typename Record>
void write(const Record &record, const Fields<Record> &fields, RecordJson::ObjectWriter &out)
{
    for (const Field<Record> &f : fields)
        f.put(record, out, f.key);
}

template <typename Record>
void readField(const Field<Record> &f, Record &record, const QJsonValue &value)
{
    f.read(record, value);
}
template <typename Record>
void readField(const Field<Record> &f, Record &record, const RecordJson::Value &value)
{
    f.readView(record, value);
}

template <typename Record, typename Object, typename Value>
void readFound(Record &record, const Field<Record> &f, const Object &obj, Value value)
{
    if (value.isUndefined() && f.olderKey.size() > 0)
        value = obj.value(f.olderKey);
    if (value.isUndefined() && f.absent == Absent::KeepMember)
        return;
    readField(f, record, value);
}

// Reads every field in table order, from a QJsonObject.
template <typename Record>
void read(Record &record, const Fields<Record> &fields, const QJsonObject &obj)
{
    for (const Field<Record> &f : fields)
        readFound(record, f, obj, obj.value(f.key));
}

// The table's keys, for finding them all in one walk of a document's object.
// `first` and then the table's keys, for a record read beside its base.
template <typename Record>
RecordJson::KeySet keysOf(const Fields<Record> &fields,
                          std::vector<QLatin1String> first = std::vector<QLatin1String>())
{
    std::vector<QLatin1String> keys = std::move(first);
    keys.reserve(keys.size() + fields.size());
    for (const Field<Record> &f : fields)
        keys.push_back(f.key);
    return RecordJson::KeySet(keys);
}

// A table read from a document's view: the values are found first, then read in table
// order, beside the values of `base` other keys, found in the same walk and handed to
// readBase(values) first: `keys` holds those keys, then the table's.
template <typename Record, typename ReadBase>
void readBeside(Record &record, std::size_t base, ReadBase &&readBase, const Fields<Record> &fields,
                const RecordJson::KeySet &keys, const RecordJson::Object &obj)
{
    constexpr std::size_t kOnStack = 96;
    RecordJson::Value onStack[kOnStack];
    std::vector<RecordJson::Value> onHeap;
    RecordJson::Value *values = onStack;
    if (base + fields.size() > kOnStack) {
        onHeap.resize(base + fields.size());
        values = onHeap.data();
    }
    obj.values(keys, values);
    readBase(values);
    for (std::size_t i = 0; i < fields.size(); ++i)
        readFound(record, fields[i], obj, values[base + i]);
}

// The table alone from a document's view.
template <typename Record>
void read(Record &record, const Fields<Record> &fields, const RecordJson::KeySet &keys,
          const RecordJson::Object &obj)
{
    readBeside(
        record, 0, [](const RecordJson::Value *) {}, fields, keys, obj);
}

} // namespace FieldTable
