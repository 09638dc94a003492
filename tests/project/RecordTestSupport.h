#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace fenrik::test {

// Keys the base operation record writes; every other key belongs to the
// record class.
// clang-format off
inline const QStringList kOperationBaseKeys = {
    "id", "type", "pathName", "showstate", "depth", "safe", "tools", "selectedmeshes",
    "nSelectObjCount", "emPathState", "dPathAngle", "processingTime", "gcodemeshuuidmap",
    "stepmesh_face_selection_map"};
// clang-format on

// The members the record class writes itself.
inline QJsonObject ownMembers(QJsonObject obj)
{
    for (const QString &key : kOperationBaseKeys)
        obj.remove(key);
    return obj;
}

// The members the base record writes.
inline QJsonObject baseMembers(const QJsonObject &obj)
{
    QJsonObject base;
    for (const QString &key : kOperationBaseKeys) {
        if (obj.contains(key))
            base.insert(key, obj.value(key));
    }
    return base;
}

// The object a JSON text holds; a text that does not parse fails the test.
inline QJsonObject parseObject(const char *text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

} // namespace fenrik::test
