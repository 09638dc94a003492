// Every operation record class, reached through the project reader's dispatch
// by type code, keeps every value it writes.

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/Tool.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using fenrik::test::jsonEqual;

namespace {

struct TypeClass
{
    int type;
    const char *className;
    QJsonObject extra; // keys that select the class for the shared code
};

const TypeClass kTypeClasses[] = {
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

// Keys whose values pick the record class; they are kept as they are.
bool selectsClass(const QString &key)
{
    return key == QLatin1String("type") || key == QLatin1String("rotationV4D")
           || key == QLatin1String("pocket_strategy") || key == QLatin1String("id");
}

// Gives every value a different one of the same kind: whole numbers (exact in
// single precision too), flipped flags and longer texts.
QJsonValue changed(const QJsonValue &value, int &counter)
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
            array.append(changed(element, counter));
        return array;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!selectsClass(it.key()))
                it.value() = changed(it.value(), counter);
        }
        return object;
    }
    default:
        return value;
    }
}

QJsonObject filledRecordJson(const TypeClass &kind)
{
    QJsonObject select = kind.extra;
    select.insert("type", kind.type);
    std::unique_ptr<Paths> fresh = Paths::createFromJson(select);
    QJsonObject obj = fresh->toJson();
    obj.insert("id", QStringLiteral("{record-%1}").arg(kind.className));
    Tool tool;
    tool.setToolNumber(4);
    obj.insert("tools", QJsonArray{tool.toJson()});
    obj.insert("selectedmeshes", QJsonArray{"{mesh-1}", "{mesh-2}"});
    obj.insert("gcodemeshuuidmap", QJsonObject{{"0", QJsonArray{"{preview}"}}});
    obj.insert("stepmesh_face_selection_map", QJsonObject{{"{mesh-1}", QJsonArray{2, 7}}});
    int counter = 0;
    return changed(obj, counter).toObject();
}

} // namespace

TEST(OperationRecords, DispatchByTypeCode)
{
    for (const TypeClass &kind : kTypeClasses) {
        QJsonObject obj = kind.extra;
        obj.insert("type", kind.type);
        EXPECT_EQ(Paths::kindNameForJson(obj), kind.className) << kind.type;
    }
    EXPECT_EQ(Paths::kindNameForJson({{"type", 15}, {"rotationV4D", true}, {"pocket_strategy", 1}}),
              "RotationV4DPath");
    EXPECT_EQ(Paths::kindNameForJson({{"type", 15}}), "RotationV4DPath");
    for (const QJsonValue &type : {QJsonValue(18), QJsonValue(-1), QJsonValue(2.5), QJsonValue("3"),
                                   QJsonValue(QJsonValue::Undefined)}) {
        QJsonObject obj;
        if (!type.isUndefined())
            obj.insert("type", type);
        EXPECT_TRUE(Paths::kindNameForJson(obj).isEmpty());
        EXPECT_EQ(Paths::createFromJson(obj), nullptr);
    }
}

TEST(OperationRecords, EveryClassKeepsEveryValueThroughTheProjectReader)
{
    for (const TypeClass &kind : kTypeClasses) {
        SCOPED_TRACE(kind.className);
        const QJsonObject stored = filledRecordJson(kind);

        // The way a project reads it: a design item rebuilds its records.
        DesignItem item;
        item.fromJson({{"path", QJsonArray{stored}}});
        ASSERT_EQ(item.getPathList().size(), 1);
        const Paths *record = item.getPathList().first();
        EXPECT_EQ(record->getType(), kind.type);
        EXPECT_TRUE(jsonEqual(stored, record->toJson()));
        EXPECT_TRUE(jsonEqual(stored, item.toJson().value("path").toArray().first()));

        // A project copy keeps it all, a duplicate drops the generation results.
        EXPECT_TRUE(jsonEqual(stored, record->clone()->toJson()));
        const QJsonObject duplicate = record->duplicate()->toJson();
        EXPECT_EQ(duplicate.value("emPathState").toInt(), 0);
        EXPECT_EQ(duplicate.value("dPathAngle").toDouble(), -1.0);
        EXPECT_TRUE(duplicate.value("gcodemeshuuidmap").toObject().isEmpty());
        EXPECT_EQ(duplicate.value("id"), stored.value("id"));
    }
}

TEST(OperationRecords, NewRecordsCarryTheirTypeCodeAndAFreshId)
{
    for (const TypeClass &kind : kTypeClasses) {
        std::unique_ptr<Paths> a = Paths::createForType(kind.type);
        std::unique_ptr<Paths> b = Paths::createForType(kind.type);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getType(), kind.type);
        EXPECT_EQ(a->getId().size(), 38u);
        EXPECT_NE(a->getId(), b->getId());
    }
    EXPECT_EQ(Paths::createForType(18), nullptr);
}
