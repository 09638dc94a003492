#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Lenient reads of rule sets, requests and answers: a value of another kind reads as empty.
namespace toolrec {

inline QJsonObject asObject(const QJsonValue &v)
{
    return v.isObject() ? v.toObject() : QJsonObject();
}

inline QJsonArray asArray(const QJsonValue &v)
{
    return v.isArray() ? v.toArray() : QJsonArray();
}

inline double asNumber(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

} // namespace toolrec
