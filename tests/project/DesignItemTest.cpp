/*
 * Checks how a design item, its operation records and its layers move between JSON and live
 * objects, and who owns those objects. The tests read a JSON text with fromJson, inspect or edit
 * the resulting raw pointer lists, then compare the output of toJson with what went in. Two tables
 * drive the choice of record class and the text form of colours. The tests that edit lists copy
 * them out, change the copy and hand it back through a setter, because the item deletes whatever
 * its lists hold. Each test builds its own objects, so the order in which they run does not
 * matter.
 */
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>

#include "support/JsonCompare.h"
#include "support/QtPrinters.h"

#include "RecordTestSupport.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using fenrik::test::jsonEqual;
using fenrik::test::parseObject;

namespace {

// Accepts just the braced form with lower-case hex digits in groups of 8-4-4-4-12. An id in upper
// case or without braces does not match.
bool isBracedUuid(const std::string &id)
{
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    return pattern.match(QString::fromStdString(id)).hasMatch();
}

// A side with two layers (one half transparent) and operation records of known
// kinds, plus records no kind reads: type 18, no type, a textual type, a
// fractional type and a non-object.
const char *const kStoredItem = R"({
    "name": "Top",
    "originPoint": 4,
    "fileName": "board.gbr",
    "id": 2,
    "graphicsshow": true,
    "pathsshow": false,
    "active": true,
    "uuid": "节点-7",
    "images": [
        {"name": "Copper", "id": 3, "type": 1, "color": "#80ff0000",
         "activeState": true, "showState": false, "list_meshes_uuids": ["m1", "m2"]},
        {"name": "Edge", "id": 4, "type": 1, "color": "#00ff00",
         "activeState": false, "showState": true, "list_meshes_uuids": []}
    ],
    "path": [
        {"id": "{p-1}", "type": 0, "pathName": "Pocket",
         "depth": {"start": 0, "end": -1.5}, "futureKey": [1, 2, 3]},
        {"type": 18, "id": "{p-2}", "newKind": {"x": 1}},
        {"id": "{p-3}", "type": 15, "rotationV4D": false, "pocket_strategy": 2},
        {"id": "{p-4}", "pathName": "no type"},
        {"id": "{p-5}", "type": "3"},
        {"id": "{p-6}", "type": 2.5},
        7,
        {"id": "{p-7}", "type": 17, "tabs": {"count": 4}}
    ]
})";

// Works in three stages: the live lists after reading, the written "path" array entry by entry,
// then the remaining keys as one object. The array needs its own check because writing reorders
// it.
TEST(DesignItem, RoundTripKeepsLayersAndEveryOperationRecord)
{
    const QJsonObject stored = parseObject(kStoredItem);
    DesignItem item;
    item.fromJson(stored);

    const QList<Paths *> records = item.getPathList();
    // Eight stored entries give three records, from indexes 0, 2 and 7. The assertion ends the
    // test on a wrong count, before the list is indexed below.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0]->getId(), "{p-1}");
    EXPECT_EQ(records[1]->getId(), "{p-3}");
    EXPECT_EQ(records[1]->getType(), 15);
    EXPECT_EQ(records[2]->getId(), "{p-7}");
    ASSERT_EQ(item.getGraphicsList().size(), 2);
    EXPECT_EQ(item.getUuid(), std::string("节点-7"));

    // Known records are written by their classes; the unreadable ones follow
    // unchanged, in file order.
    const QJsonArray storedPath = stored.value(QStringLiteral("path")).toArray();
    const QJsonObject written = item.toJson();
    const QJsonArray writtenPath = written.value(QStringLiteral("path")).toArray();
    ASSERT_EQ(writtenPath.size(), 8);
    EXPECT_EQ(writtenPath[0].toObject().value(QStringLiteral("pathName")).toString(), "Pocket");
    EXPECT_TRUE(jsonEqual(records[1]->toJson(), writtenPath[1]));
    // Position in the written array to position in the stored one: 0 to 0, 1 to 2, 2 to 7. The
    // known records keep their relative order but close the gaps left by the unreadable ones.
    const int storedIndex[] = {0, 2, 7};
    for (int i = 0; i < 3; ++i) {
        const QJsonValue storedId = storedPath[storedIndex[i]].toObject().value(QStringLiteral("id"));
        EXPECT_EQ(writtenPath[i].toObject().value(QStringLiteral("id")), storedId);
    }
    // The five unreadable entries, stored at 1, 3, 4, 5 and 6, must turn up at 3 to 7 of the
    // written array, right after the three known records. The bare number 7 is among them, so
    // entries that are not objects have to survive too.
    const QJsonArray kept{storedPath[1], storedPath[3], storedPath[4], storedPath[5], storedPath[6]};
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(jsonEqual(kept[i], writtenPath[3 + i])) << i;
    // With "path" removed from both sides, everything else must match exactly, including both
    // layers, the half transparent colour and the non-ASCII uuid.
    QJsonObject rest = written;
    rest.remove(QStringLiteral("path"));
    QJsonObject storedRest = stored;
    storedRest.remove(QStringLiteral("path"));
    EXPECT_TRUE(jsonEqual(storedRest, rest));

    // The order settles after one write: known records already come first, so reading and writing
    // again must change nothing.
    DesignItem reread;
    reread.fromJson(written);
    EXPECT_TRUE(jsonEqual(written, reread.toJson()));
}

TEST(DesignItem, UnknownRecordsAreDroppedByANewRead)
{
    // Re-reading replaces everything, including records kept from the last read.
    DesignItem item;
    item.fromJson(parseObject(kStoredItem));
    item.fromJson(parseObject(R"({"path": [{"id": "a", "type": 1}]})"));

    const QJsonArray path = item.toJson().value(QStringLiteral("path")).toArray();
    // The first read left five unreadable entries and three records behind. A size of one shows
    // that neither group is carried into the second read.
    ASSERT_EQ(path.size(), 1);
    EXPECT_EQ(path[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_TRUE(item.getGraphicsList().isEmpty());
}

struct KindCase
{
    const char *json;
    const char *kind; // empty: no record
};

// Each row pairs a record with the class name expected for it. A number with no fraction counts as
// an integer, so 3.0 selects like 3 while 2.5 selects nothing. For type 15 a rotationV4D of
// boolean true wins over everything else; otherwise the mere presence of pocket_strategy, even as
// null, picks RotationVReliefPath, and its absence picks RotationV4DPath. The text "true" does not
// count as true.
const KindCase kKindCases[] = {
    {R"({"type": 0})", "Pocket2DPath"},
    {R"({"type": 1})", "Contour2DPath"},
    {R"({"type": 2})", "Drill2DPath"},
    {R"({"type": 3})", "LaserImagePath"},
    {R"({"type": 4})", "LaserVectorPath"},
    {R"({"type": 5})", "VCarvePath"},
    {R"({"type": 6})", "Relief3DPath"},
    {R"({"type": 7})", "Pocket3DPath"},
    {R"({"type": 8})", "Contour3DPath"},
    {R"({"type": 9})", "Thread2DPath"},
    {R"({"type": 10})", "Drill3DPath"},
    {R"({"type": 11})", "RotationReliefPath"},
    {R"({"type": 12})", "Thread3DPath"},
    {R"({"type": 13})", "Chamfer2DPath"},
    {R"({"type": 14})", "Chamfer3DPath"},
    {R"({"type": 16})", "VToolPath"},
    {R"({"type": 17})", "TangentialCutPath"},
    {R"({"type": 3.0})", "LaserImagePath"},
    // The shared code 15.
    {R"({"type": 15})", "RotationV4DPath"},
    {R"({"type": 15, "pocket_strategy": 1})", "RotationVReliefPath"},
    {R"({"type": 15, "rotationV4D": false, "pocket_strategy": null})", "RotationVReliefPath"},
    {R"({"type": 15, "rotationV4D": false})", "RotationV4DPath"},
    {R"({"type": 15, "rotationV4D": true, "pocket_strategy": 1})", "RotationV4DPath"},
    {R"({"type": 15, "rotationV4D": "true", "pocket_strategy": 1})", "RotationVReliefPath"},
    // No kind.
    {R"({"type": 18})", ""},
    {R"({"type": -1})", ""},
    {R"({"type": 2.5})", ""},
    {R"({"type": "3"})", ""},
    {R"({"type": true})", ""},
    {R"({"type": null})", ""},
    {R"({})", ""},
};

// Runs both entry points over the same table so that they cannot drift apart: a type that has a
// name must also yield an object, and one without a name must yield null.
TEST(PathsKind, ChosenFromStoredType)
{
    for (const KindCase &c : kKindCases) {
        SCOPED_TRACE(c.json);
        const QJsonObject obj = parseObject(c.json);
        EXPECT_EQ(Paths::kindNameForJson(obj), QString::fromLatin1(c.kind));

        const std::unique_ptr<Paths> record = Paths::createFromJson(obj);
        // Looks at the first character of the name; an empty name is just its terminator, which
        // stands for an expected null.
        EXPECT_EQ(record != nullptr, *c.kind != '\0');
    }
}

// A missing id and an empty one are treated alike, and each gets its own fresh value, while an
// existing id stays as it is even if it is no uuid.
TEST(DesignItem, GivesBracedUuidOnlyToRecordsWithoutId)
{
    DesignItem item;
    item.fromJson(parseObject(R"({"path": [
        {"type": 0},
        {"type": 1, "id": ""},
        {"type": 2, "id": "keep-me"}
    ]})"));

    const QList<Paths *> records = item.getPathList();
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(isBracedUuid(records[0]->getId())) << records[0]->getId();
    EXPECT_TRUE(isBracedUuid(records[1]->getId())) << records[1]->getId();
    EXPECT_NE(records[0]->getId(), records[1]->getId());
    EXPECT_EQ(records[2]->getId(), "keep-me");

    // The new ids are what gets saved.
    const QJsonArray path = item.toJson().value(QStringLiteral("path")).toArray();
    // Comparing with the id held in memory shows that it is fixed when the record is read. An id
    // made up at write time would differ from it.
    EXPECT_EQ(path[0].toObject().value(QStringLiteral("id")).toString(),
              QString::fromStdString(records[0]->getId()));
}

TEST(DesignItem, MissingListsAndScalarsReadAsEmpty)
{
    DesignItem item;
    item.fromJson(QJsonObject{});

    EXPECT_TRUE(item.getGraphicsList().isEmpty());
    EXPECT_TRUE(item.getPathList().isEmpty());
    EXPECT_TRUE(item.getName().isEmpty());
    EXPECT_EQ(item.getId(), 0);
    EXPECT_FALSE(item.getActive());

    const QJsonObject written = item.toJson();
    // toArray() yields an empty array for an absent key as well, so these two checks hold whether
    // the key is left out or written as an empty list.
    EXPECT_TRUE(written.value(QStringLiteral("images")).toArray().isEmpty());
    EXPECT_TRUE(written.value(QStringLiteral("path")).toArray().isEmpty());
}

// Alpha is written in front of the colour digits: 10, 20, 30 with alpha 128 becomes "#800a141e",
// and the opaque version drops the pair and becomes "#0a141e". Alpha 0 is still a valid colour and
// must stay distinct from no colour at all.
TEST(Graphics, ColourKeepsAlphaOnlyWhenNotOpaque)
{
    struct ColourCase
    {
        QColor colour;
        const char *written;
    };
    const ColourCase cases[] = {
        {QColor(10, 20, 30), "#0a141e"},
        {QColor(10, 20, 30, 128), "#800a141e"},
        {QColor(255, 255, 255, 0), "#00ffffff"},
        // Written as an empty text so that "no colour" does not come back black.
        {QColor(), ""},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.written);
        Graphics layer;
        layer.setColor(c.colour);
        const QJsonObject written = layer.toJson();
        EXPECT_EQ(written.value(QStringLiteral("color")).toString(),
                  QString::fromLatin1(c.written));

        Graphics reread;
        reread.fromJson(written);
        // Validity is compared first because the components of an invalid colour carry no meaning;
        // rgba() then covers alpha along with the three channels.
        EXPECT_EQ(reread.getColor().isValid(), c.colour.isValid());
        if (c.colour.isValid()) {
            EXPECT_EQ(reread.getColor().rgba(), c.colour.rgba());
        }
    }
}

TEST(Graphics, UnreadableColourIsInvalid)
{
    for (const char *json : {R"({"color": "no colour"})", R"({"color": 16711680})", R"({})"}) {
        SCOPED_TRACE(json);
        Graphics layer;
        // Starts from a valid colour so that the invalid result has to come from fromJson, which
        // must clear the old value even when the key is missing.
        layer.setColor(Qt::red);
        layer.fromJson(parseObject(json));
        EXPECT_FALSE(layer.getColor().isValid());
    }
}

TEST(DesignItem, WriteSkipsNullAndUnknownTypeRecords)
{
    // Built as a known class and then given type 42, so the object is intact but its type has no
    // kind. Writing goes by the stored type, not by the class of the object.
    std::unique_ptr<Paths> unknownKind = Paths::createForType(0);
    unknownKind->setId("odd");
    unknownKind->setType(42);

    DesignItem item;
    item.fromJson(parseObject(R"({"path": [{"id": "a", "type": 0}, {"id": "b", "type": 1}]})"));
    QList<Paths *> records = item.getPathList();
    // The list becomes a, null, b, odd. Placing the null in the middle checks that writing skips
    // it and carries on, instead of stopping there.
    records.insert(1, nullptr);
    records.append(unknownKind.release());
    item.setPathList(records);

    const QJsonArray path = item.toJson().value(QStringLiteral("path")).toArray();
    ASSERT_EQ(path.size(), 2);
    EXPECT_EQ(path[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_EQ(path[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("b"));
}

TEST(DesignItem, TakesOverRecordsGivenThroughSetters)
{
    // Under ASan this pins the contract: what was set is deleted by the item,
    // what the caller removed is the caller's to delete.
    DesignItem item;
    item.fromJson(parseObject(R"({"images": [{"id": 1}], "path": [{"id": "a", "type": 0}]})"));

    // This is a copy of the list, but the pointers in it are still the item's own. After
    // takeFirst() the item goes on listing record "a" until setPathList() is called, and in
    // between both the item and the unique_ptr would delete it.
    QList<Paths *> records = item.getPathList();
    std::unique_ptr<Paths> removed(records.takeFirst());
    std::unique_ptr<Paths> added = Paths::createFromJson(parseObject(R"({"id": "b", "type": 4})"));
    records.append(added.release());
    item.setPathList(records);

    QList<Graphics *> layers = item.getGraphicsList();
    layers.append(new Graphics());
    item.setGraphicsList(layers);

    ASSERT_EQ(item.getPathList().size(), 1);
    EXPECT_EQ(item.getPathList()[0]->getId(), "b");
    EXPECT_EQ(item.getGraphicsList().size(), 2);
}

TEST(DesignItem, CloneIsIndependentOfItsSource)
{
    auto source = std::make_unique<DesignItem>();
    source->fromJson(parseObject(kStoredItem));
    QList<Paths *> sourceRecords = source->getPathList();
    // The null entry checks that cloning copes with a gap in the list. It does not show up in the
    // JSON taken below, since writing skips nulls.
    sourceRecords.append(nullptr);
    source->setPathList(sourceRecords);
    const QJsonObject before = source->toJson();

    std::unique_ptr<DesignItem> copy = source->clone();
    EXPECT_TRUE(jsonEqual(before, copy->toJson()));

    // No record or layer is shared.
    std::set<const void *> sourcePointers;
    for (const Paths *record : source->getPathList())
        sourcePointers.insert(record);
    for (const Graphics *layer : source->getGraphicsList())
        sourcePointers.insert(layer);
    for (const Paths *record : copy->getPathList()) {
        // The source list contains a null too, so its address is in the set; without this check a
        // null in the copy would be counted as a shared record.
        if (record) {
            EXPECT_EQ(sourcePointers.count(record), 0u);
        }
    }
    for (const Graphics *layer : copy->getGraphicsList())
        EXPECT_EQ(sourcePointers.count(layer), 0u);
    EXPECT_EQ(copy->getPathList().size(), source->getPathList().size());

    // Changes one value at each level, the item, a record and a layer, so a shallow copy at one of
    // them would show up in the source's JSON.
    copy->setName(QStringLiteral("changed"));
    copy->getPathList()[0]->setId("changed");
    copy->getGraphicsList()[0]->setName(QStringLiteral("changed"));
    EXPECT_TRUE(jsonEqual(before, source->toJson()));

    // Destroying the copy deletes its records and layers. Had one been shared, the source would
    // now be reading freed memory.
    copy.reset();
    EXPECT_TRUE(jsonEqual(before, source->toJson()));

    // And the other way round: the clone outlives its source.
    std::unique_ptr<DesignItem> survivor = source->clone();
    source.reset();
    EXPECT_TRUE(jsonEqual(before, survivor->toJson()));
}

} // namespace
