#pragma once

#include <project/Paths.h>
#include <project/Tool.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

// An operation record class and the stored values that select it.
struct OperationClass
{
    int type;
    const char *className;
    QJsonObject extra; // keys that select the class for the shared code
};

inline const OperationClass kOperationClasses[] = {
    {0, "Pocket2DPath", {}},
    {1, "Contour2DPath", {}},
    {2, "Drill2DPath", {}},
    {3, "LaserImagePath", {}},
    {4, "LaserVectorPath", {}},
    {5, "VCarvePath", {}},
    {6, "Relief3DPath", {}},
    {7, "Pocket3DPath", {}},
    {8, "Contour3DPath", {}},
    {9, "Thread2DPath", {}},
    {10, "Drill3DPath", {}},
    {11, "RotationReliefPath", {}},
    {12, "Thread3DPath", {}},
    {13, "Chamfer2DPath", {}},
    {14, "Chamfer3DPath", {}},
    {15, "RotationV4DPath", {{"rotationV4D", true}}},
    {15, "RotationVReliefPath", {{"pocket_strategy", 1}}},
    {16, "VToolPath", {}},
    {17, "TangentialCutPath", {}},
};

// Gives every value a different one of the same kind: whole numbers (exact in
// single precision too), flipped flags and longer texts, in arrays and nested
// objects too. Members named in `keep` stay as they are at any depth.
inline QJsonValue changedValues(const QJsonValue &value, int &counter, const QStringList &keep = {})
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return !value.toBool();
    case QJsonValue::Double:
        return double(2 + (counter++ % 5));
    case QJsonValue::String:
        return value.toString() + QStringLiteral("x%1").arg(counter++);
    case QJsonValue::Array: {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(changedValues(element, counter, keep));
        return array;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!keep.contains(it.key()))
                it.value() = changedValues(it.value(), counter, keep);
        }
        return object;
    }
    default:
        return value;
    }
}

// The stored form of a record of the kind with every value away from its
// default, lists and maps filled. Made from the class's own writer, so a key
// added later is changed too.
inline QJsonObject filledRecordJson(const OperationClass &kind)
{
    QJsonObject select = kind.extra;
    select.insert("type", kind.type);
    std::unique_ptr<Paths> fresh = Paths::createFromJson(select);
    QJsonObject obj = fresh->toJson();
    obj.insert("id", QStringLiteral("{record-%1}").arg(QLatin1String(kind.className)));
    Tool tool;
    tool.setToolNumber(4);
    obj.insert("tools", QJsonArray{tool.toJson()});
    obj.insert("selectedmeshes", QJsonArray{"{mesh-1}", "{mesh-2}"});
    obj.insert("gcodemeshuuidmap", QJsonObject{{"0", QJsonArray{"{preview}"}}});
    obj.insert("stepmesh_face_selection_map", QJsonObject{{"{mesh-1}", QJsonArray{2, 7}}});
    // The keys that pick the class stay.
    int counter = 0;
    return changedValues(obj, counter, {"type", "rotationV4D", "pocket_strategy", "id"}).toObject();
}

} // namespace fenrik::test
