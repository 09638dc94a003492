#pragma once

// Lists of plain values in the project's JSON. Readers are lenient: a value
// that is not an array gives an empty list, and an element of another type
// reads as 0, false or the empty text and is kept, so positions still match.

#include "internal/RecordJson.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <string>
#include <type_traits>
#include <vector>

namespace JsonLists {

// Texts held as UTF-8 byte strings (std::vector or QList of std::string).
template <typename List> QJsonArray utf8ToJson(const List &list)
{
    QJsonArray array;
    for (const std::string &text : list)
        array.append(QString::fromUtf8(text.data(), int(text.size())));
    return array;
}

template <typename List = std::vector<std::string>, typename V> List utf8FromJson(const V &value)
{
    List list;
    for (const auto &element : value.toArray())
        list.push_back(RecordJson::utf8Text(element));
    return list;
}

// Numbers and flags; floats are widened to double when written.
template <typename T> QJsonArray valuesToJson(const QList<T> &list)
{
    QJsonArray array;
    for (const T &value : list) {
        if constexpr (std::is_same_v<T, float>)
            array.append(double(value));
        else
            array.append(value);
    }
    return array;
}

template <typename V> QList<double> doublesFromJson(const V &value)
{
    QList<double> list;
    for (const auto &element : value.toArray())
        list.append(element.toDouble());
    return list;
}

template <typename V> QList<float> floatsFromJson(const V &value)
{
    QList<float> list;
    for (const auto &element : value.toArray())
        list.append(float(element.toDouble()));
    return list;
}

template <typename V> QList<bool> boolsFromJson(const V &value)
{
    QList<bool> list;
    for (const auto &element : value.toArray())
        list.append(element.toBool());
    return list;
}

} // namespace JsonLists
