// Every operation record class, reached through the project reader's dispatch
// by type code, keeps every value it writes.

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/Tool.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include "RecordTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using fenrik::test::filledRecordJson;
using fenrik::test::jsonEqual;
using fenrik::test::kOperationClasses;
using fenrik::test::OperationClass;

TEST(OperationRecords, DispatchByTypeCode)
{
    for (const OperationClass &kind : kOperationClasses) {
        // Some codes need more than the type to pick the class, so the extra keys go in first and
        // the type is added to them.
        QJsonObject obj = kind.extra;
        obj.insert("type", kind.type);
        EXPECT_EQ(Paths::kindNameForJson(obj), kind.className) << kind.type;
    }
    // Code 15 stands for two classes. With keys of both present the four-axis job wins, and it is
    // also the choice when no deciding key exists.
    EXPECT_EQ(Paths::kindNameForJson({{"type", 15}, {"rotationV4D", true}, {"pocket_strategy", 1}}),
              "RotationV4DPath");
    EXPECT_EQ(Paths::kindNameForJson({{"type", 15}}), "RotationV4DPath");
    // An unknown code, a negative one, a fraction, a number given as text and a missing key must
    // all be refused.
    for (const QJsonValue &type : {QJsonValue(18), QJsonValue(-1), QJsonValue(2.5), QJsonValue("3"),
                                   QJsonValue(QJsonValue::Undefined)}) {
        QJsonObject obj;
        if (!type.isUndefined())
            obj.insert("type", type);
        // Both entry points have to agree: no class name and no record, rather than a record of
        // some default class.
        EXPECT_TRUE(Paths::kindNameForJson(obj).isEmpty());
        EXPECT_EQ(Paths::createFromJson(obj), nullptr);
    }
}

TEST(OperationRecords, EveryClassKeepsEveryValueThroughTheProjectReader)
{
    for (const OperationClass &kind : kOperationClasses) {
        // Names the class in every failure of this pass, since all classes share one test.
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
        // The temporary duplicate lives until the end of the statement, and toJson() returns an
        // object of its own.
        const QJsonObject duplicate = record->duplicate()->toJson();
        EXPECT_EQ(duplicate.value("emPathState").toInt(), 0);
        EXPECT_EQ(duplicate.value("dPathAngle").toDouble(), -1.0);
        EXPECT_TRUE(duplicate.value("gcodemeshuuidmap").toObject().isEmpty());
        // The duplicate keeps the id, unlike a record made from scratch.
        EXPECT_EQ(duplicate.value("id"), stored.value("id"));
    }
}

TEST(OperationRecords, NewRecordsCarryTheirTypeCodeAndAFreshId)
{
    for (const OperationClass &kind : kOperationClasses) {
        std::unique_ptr<Paths> a = Paths::createForType(kind.type);
        // Two records of the same type are needed to show that the id is made per record and not
        // per class.
        std::unique_ptr<Paths> b = Paths::createForType(kind.type);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getType(), kind.type);
        EXPECT_EQ(a->getId().size(), 38u);
        EXPECT_NE(a->getId(), b->getId());
    }
    // An unknown code yields null, so callers must check the result before using it.
    EXPECT_EQ(Paths::createForType(18), nullptr);
}
