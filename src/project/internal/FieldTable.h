#pragma once

// Field tables: a record's stored keys with the members they hold and the
// kind of each value, written and read by one loop, so that a writer and its
// reader cannot drift apart. The kind follows from the member's type (bool,
// int, double, float stored as double, text, lists, face maps, nested records
// and lists of them) unless a field names another codec.

#include "FaceSelection.h"
#include "internal/JsonLists.h"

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

inline void fromValue(const QJsonValue &value, bool &member)
{
    member = value.toBool();
}
inline void fromValue(const QJsonValue &value, int &member)
{
    member = value.toInt();
}
inline void fromValue(const QJsonValue &value, double &member)
{
    member = value.toDouble();
}
inline void fromValue(const QJsonValue &value, float &member)
{
    member = static_cast<float>(value.toDouble());
}
inline void fromValue(const QJsonValue &value, QString &member)
{
    member = value.toString();
}
inline void fromValue(const QJsonValue &value, std::string &member)
{
    member = value.toString().toStdString();
}
inline void fromValue(const QJsonValue &value, QList<double> &list)
{
    list = JsonLists::doublesFromJson(value);
}
inline void fromValue(const QJsonValue &value, QList<float> &list)
{
    list = JsonLists::floatsFromJson(value);
}
inline void fromValue(const QJsonValue &value, QList<bool> &list)
{
    list = JsonLists::boolsFromJson(value);
}
inline void fromValue(const QJsonValue &value, QVector<int> &list)
{
    list.clear();
    for (const QJsonValue &element : value.toArray())
        list.append(element.toInt());
}
inline void fromValue(const QJsonValue &value, std::vector<std::string> &list)
{
    list = JsonLists::utf8FromJson(value);
}
inline void fromValue(const QJsonValue &value, QList<std::string> &list)
{
    list = JsonLists::utf8FromJson<QList<std::string>>(value);
}
inline void fromValue(const QJsonValue &value, FaceSelectionMap &map)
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
template <typename Record>
auto fromValue(const QJsonValue &value, Record &record) -> decltype(record.fromJson(QJsonObject()))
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
template <typename List>
auto fromValue(const QJsonValue &value, List &list)
    -> decltype(std::declval<typename List::value_type &>().fromJson(QJsonObject()))
{
    const QJsonArray array = value.toArray();
    list.clear();
    for (const QJsonValue &element : array) {
        typename List::value_type record;
        record.fromJson(element.toObject());
        list.push_back(std::move(record));
    }
}

// The kind of value a field holds. Plain uses the member type's conversions
// above; the others are for the few values stored another way.
struct Plain
{
    template <typename T> static QJsonValue write(const T &member) { return toValue(member); }
    template <typename T> static void read(const QJsonValue &value, T &member)
    {
        fromValue(value, member);
    }
};

// A nested record read into a fresh record rather than in place, so values
// its reader leaves alone take the new record's defaults.
struct FreshRecord : Plain
{
    template <typename T> static void read(const QJsonValue &value, T &member)
    {
        T record;
        record.fromJson(value.toObject());
        member = std::move(record);
    }
};

// A flag that is true unless stored as the JSON value false.
struct TrueUnlessFalse : Plain
{
    static void read(const QJsonValue &value, bool &member) { member = value.toBool(true); }
};

// A flag that is true when its key is absent, else its boolean value (a
// mistyped value reads as false).
struct TrueWhenAbsent : Plain
{
    static void read(const QJsonValue &value, bool &member)
    {
        member = value.isUndefined() || value.toBool();
    }
};

// Text stored and read without surrounding white space.
struct Trimmed : Plain
{
    static QJsonValue write(const QString &member) { return member.trimmed(); }
    static void read(const QJsonValue &value, QString &member)
    {
        member = value.toString().trimmed();
    }
};

// Bytes as Base64 text; no bytes are stored as null, which readers expect
// rather than "". The lenient decoder skips characters outside the alphabet.
struct Base64 : Plain
{
    static QJsonValue write(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return QJsonValue(QJsonValue::Null);
        return QString::fromLatin1(bytes.toBase64());
    }
    static void read(const QJsonValue &value, QByteArray &bytes)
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

// Reads every field in table order.
template <typename Record>
void read(Record &record, const Fields<Record> &fields, const QJsonObject &obj)
{
    for (const Field<Record> &f : fields) {
        QJsonValue value = obj.value(f.key);
        if (value.isUndefined() && f.olderKey.size() > 0)
            value = obj.value(f.olderKey);
        if (value.isUndefined() && f.absent == Absent::KeepMember)
            continue;
        f.read(record, value);
    }
}

} // namespace FieldTable
