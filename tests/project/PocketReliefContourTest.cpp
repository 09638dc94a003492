// Pocket, relief and contour operation records and their support tabs: JSON
// form, defaults, reading rules and copies.

#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/PathRamping.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/SupportTabInfo.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include "RecordTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

using fenrik::test::baseMembers;
using fenrik::test::jsonEqual;
using fenrik::test::ownMembers;

namespace {

// 0.1 stored in single precision and widened again.
constexpr double kWidenedTenth = 0.10000000149011612;

// Shared by all the filled records. The numbers are exact in binary, so they compare equal after a
// round trip in single or double precision, and the object differs from a default PathRamping, as
// the round-trip test demands.
PathRamping sampleRamping()
{
    PathRamping ramping;
    ramping.setUseRamping(true);
    ramping.setRampingType(1);
    ramping.setAngle(12.5);
    ramping.setRampingZ(1.5);
    ramping.setRampingdistance(3.25);
    return ramping;
}

PathTabs sampleTabs()
{
    PathTabs tabs;
    tabs.setSupportTabs(2);
    tabs.setTabsShape(1);
    tabs.setTabsLayout(1);
    tabs.setTabsDistance(20.5);
    tabs.setTabsWidth(3.5);
    tabs.setTabsHeight(1.25);
    // The automatic tab count is a public field and has no setter call like the others.
    tabs.tabsAutoNums = 4;
    return tabs;
}

// Every field set, no two floats alike, so a swapped key shows.
SupportTabInfo sampleTab(int n)
{
    // The argument n makes tabs distinguishable: type, distance, floats and both texts all depend
    // on it, so a list that loses, repeats or reorders its tabs shows in the comparison.
    SupportTabInfo tab;
    tab.shape = 1;
    tab.type = 2 + n;
    tab.distancenum = 4.75 + n;
    // The 17 float fields get values 1.5 apart, starting at 0.1 * (n + 1). For n = 0 they run from
    // 0.1 for length to 24.1 for normalz. The distance is set separately because it is a double.
    float value = 0.1f * static_cast<float>(n + 1);
    for (float *field :
         {&tab.length, &tab.width, &tab.positionx, &tab.positiony, &tab.positionz,
          &tab.lineseg_startx, &tab.lineseg_starty, &tab.lineseg_startz, &tab.lineseg_endx,
          &tab.lineseg_endy, &tab.lineseg_endz, &tab.intersect_pointx, &tab.intersect_pointy,
          &tab.intersect_pointz, &tab.normalx, &tab.normaly, &tab.normalz}) {
        *field = value;
        value += 1.5f;
    }
    tab.idmesh = "tab-marker-" + std::to_string(n);
    tab.mesh_uuid = "{model-" + std::to_string(n) + "}";
    return tab;
}

void fillBase(Paths &record)
{
    // Base members count too, since the round trip compares the whole JSON and not only a class's
    // own keys. Two tools are added so that lists with one entry per tool can hold more than one
    // value.
    record.setPathName(QStringLiteral("[T3]Roughing"));
    auto *tool = new Tool;
    tool->setToolNumber(3);
    tool->setDiameter(6.0);
    record.addTool(tool);
    tool = new Tool;
    tool->setToolNumber(12);
    tool->setToolName(QStringLiteral("Ball 2"));
    record.addTool(tool);
    record.setSelectedMeshes({"mesh-a", "mesh-b"});
    record.depth().setEndDepth(-3.5);
}

// Every own member has to differ from its default in recordCases, or the round-trip test stops at
// the key that was left out. A new key in the class therefore needs a value here and an entry in
// ownDefaults.
std::unique_ptr<Paths> filledPocket2D()
{
    auto record = std::make_unique<Pocket2DPath>();
    fillBase(*record);
    record->setPathDirection(1);
    record->setPocketStrategy(1);
    record->setDirection(3);
    record->setParallelAngle(33.5);
    record->setPositionOffset(0.75);
    record->setPathOrder(2);
    record->setRamping(sampleRamping());
    record->setEnableStartPosition(true);
    record->spiral = true;
    return record;
}

std::unique_ptr<Paths> filledPocket3D()
{
    auto record = std::make_unique<Pocket3DPath>();
    fillBase(*record);
    record->setEnableStartPosition(true);
    record->setPathDirection(1);
    record->setPocketStrategy(1);
    record->setDirection(1);
    record->setParallelAngle(45.5);
    record->setPositionOffset(0.25);
    record->setPathOrder(3);
    record->setToolContainment(2);
    record->setRamping(sampleRamping());
    // Both allowance lists are single precision. 0.1f is written as the slightly larger double it
    // widens to, and reading narrows that to the same float, so the round trip is still exact.
    record->setRadialAllowance({0.1f, 0.3f});
    record->setAxialAllowance({0.2f, 0.05f});
    record->setFinishing({true, false});
    return record;
}

std::unique_ptr<Paths> filledRelief3D()
{
    auto record = std::make_unique<Relief3DPath>();
    fillBase(*record);
    // Unlike the 3D pocket's allowances these are doubles, so 0.1 is written as 0.1. The bound
    // offset set below is single precision again.
    record->setMachiningAllowance({0.1, 0.35});
    record->setSideAllowance({0.2, 0.45});
    record->setFinishing({false, true});
    record->setBounding(2);
    record->setBoundOffset(0.1f);
    record->setPocketStrategy(1);
    record->setDirection(2);
    record->setParallelAngle(15.5);
    record->setPathDirection(1);
    record->setToolContainment(1);
    record->setRamping(sampleRamping());
    record->setReliefDirection(1);
    record->setEnableStartPosition(true);
    return record;
}

std::unique_ptr<Paths> filledRotationRelief()
{
    auto record = std::make_unique<RotationReliefPath>();
    fillBase(*record);
    record->setMachiningAllowance({0.15, 0.3});
    // One entry each for two tools: the lists are written at the length they have and are not
    // filled up to the number of tools.
    record->setSideAllowance({0.25});
    record->setFinishing({true});
    record->setBounding(1);
    record->setBoundOffset(1.7f);
    record->setRamping(sampleRamping());
    record->setReliefDirection(1);
    record->setHaveTailTop(true);
    record->setEnableStartPosition(true);
    // This value is also needed by the absent-key test: it is the one own member of this record
    // that keeps what was set when its key is missing.
    record->setIsSquareStockShape(true);
    return record;
}

std::unique_ptr<Paths> filledContour2D()
{
    auto record = std::make_unique<Contour2DPath>();
    fillBase(*record);
    record->setContourPosition(2);
    record->setOffset(0.35);
    record->setWorkDirection(1);
    record->setPathOrder(1);
    record->setRamping(sampleRamping());
    record->setTabs(sampleTabs());
    record->setSupportMeshesUuid({"support-1", "support-2"});
    // The default group is -1, not 0, so 7 differs both from the default and from the 0 an absent
    // key gives.
    record->setGroupId(7);
    record->setEnableStartPosition(true);
    record->setSupportTabList({sampleTab(0), sampleTab(1)});
    record->useHelix = true;
    record->helixStartOffset = 0.6;
    record->useHelixRetract = true;
    record->retractLayerDepth = 1.25;
    return record;
}

std::unique_ptr<Paths> filledContour3D()
{
    auto record = std::make_unique<Contour3DPath>();
    fillBase(*record);
    record->setEndOffset(0.45);
    record->isShowStrategy2 = true;
    record->setPocketStrategy(1);
    record->setDirection(3);
    record->setParallelAngle(60.5);
    record->bEnableStartPosition = true;
    record->setContourPosition(1);
    record->setPositionOffset(0.15);
    record->setWorkDirection(1);
    record->setPathOrder(2);
    record->setRamping(sampleRamping());
    record->setTabs(sampleTabs());
    record->setSupportMeshesUuid({"support-3"});
    record->setGroupId(4);
    // The choose type is not written to JSON, so the record tests do not cover this value; a test
    // of its own checks the default and the copy.
    record->setChooseType(1);
    record->setModelObjCount(2);
    record->setContourMeshIds({"contour-1", "contour-2"});
    record->setModelMeshIds({"model-1"});
    // The default is true here, so the sample has to turn the flag off to differ from it.
    record->selectModel = false;
    record->setSupportTabList({sampleTab(2)});
    record->keepModelOpaque = true;
    // The outer-only and inner-only flags are set together on purpose of the comparison alone: the
    // record stores each as given and does not let one clear the other on reading.
    record->outerContourOnly = true;
    record->innerContourOnly = true;
    record->smallHoleInnerContourOnly = true;
    record->useHelix = true;
    record->helixStartOffset = 0.8;
    record->useHelixRetract = true;
    record->retractLayerDepth = 0.5;
    return record;
}

// The tests see a record only through Paths, so each case brings functions that build the concrete
// class. Every call gives a new object, and no test sees what another changed.
struct RecordCase
{
    const char *name;
    int type;
    std::function<std::unique_ptr<Paths>()> makeFresh;
    std::function<std::unique_ptr<Paths>()> makeFilled;
    // The class's own members in a fresh record's JSON, exactly.
    std::function<QJsonObject()> ownDefaults;
    // Own members that differ from ownDefaults after a filled record reads an
    // object carrying none of its own keys.
    QJsonObject afterReadingNoOwnKeys;
    // Keys that must hold a whole number; a fraction, a text or a boolean under them is read as 0.
    QStringList intKeys;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages.
// Without it, the case would be printed as raw bytes.
void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

// Passed by name, without a call, as the makeFresh function of a case; the returned pointer is
// already converted to the base class.
template <typename Record> std::unique_ptr<Paths> fresh()
{
    return std::make_unique<Record>();
}

std::vector<RecordCase> recordCases()
{
    // The members follow the order of RecordCase: name, type code, the two builders, the defaults,
    // the exceptions for absent keys and the integer keys. The defaults are a lambda, so the
    // nested ramping and tab objects are built when a test asks for them.
    return {
        {"Pocket2DPath",
         0,
         fresh<Pocket2DPath>,
         filledPocket2D,
         [] {
             return QJsonObject{
                 {"enablestartposition", false},
                 {"path_direction", 0},
                 {"pocket_strategy", 0},
                 {"direction", 0},
                 {"spiral", false},
                 {"pathOrder", 0},
                 {"parallel_angle", 0.0},
                 {"position_offset", 0.0},
                 {"Ramping_clear", PathRamping().toJson()},
             };
         },
         {},
         {"path_direction", "pocket_strategy", "direction", "pathOrder"}},
        {"Pocket3DPath",
         7,
         fresh<Pocket3DPath>,
         filledPocket3D,
         [] {
             // The spellings enablestartpoition and finshing belong to the stored form of this
             // record, while the relief records use enablestartposition and finishing. Names are
             // compared exactly, so aligning them here or in the class would lose values from
             // stored projects.
             return QJsonObject{
                 {"enablestartpoition", false},
                 {"path_direction", 0},
                 {"pocket_strategy", 0},
                 {"direction", 0},
                 {"pathOrder", 0},
                 {"toolcontainment", 0},
                 {"parallel_angle", 0.0},
                 {"position_offset", 0.0},
                 {"Ramping_clear", PathRamping().toJson()},
                 {"radial_allowance", QJsonArray()},
                 {"axial_allowance", QJsonArray()},
                 {"finshing", QJsonArray()},
             };
         },
         {},
         {"path_direction", "pocket_strategy", "direction", "pathOrder", "toolcontainment"}},
        {"Relief3DPath",
         6,
         fresh<Relief3DPath>,
         filledRelief3D,
         [] {
             // Lists without entries are written as empty arrays, not left out, so a fresh record
             // still has every one of these keys.
             return QJsonObject{
                 {"enablestartposition", false},
                 {"machining_allowance", QJsonArray()},
                 {"lstSideAllowance", QJsonArray()},
                 {"finishing", QJsonArray()},
                 {"bounding", 0},
                 {"bound_offset", 0.0},
                 {"pocket_strategy", 0},
                 {"direction", 0},
                 {"parallel_angle", 0.0},
                 {"path_direction", 0},
                 {"toolcontainment", 0},
                 {"Ramping_clear", PathRamping().toJson()},
                 {"reliefdirection", 0},
             };
         },
         {},
         {"bounding", "pocket_strategy", "direction", "path_direction", "toolcontainment",
          "reliefdirection"}},
        {"RotationReliefPath",
         11,
         fresh<RotationReliefPath>,
         filledRotationRelief,
         [] {
             // This record has no strategy, direction, angle or containment keys, so only two
             // integer keys are left to test.
             return QJsonObject{
                 {"enablestartposition", false},
                 {"machining_allowance", QJsonArray()},
                 {"lstSideAllowance", QJsonArray()},
                 {"finishing", QJsonArray()},
                 {"bounding", 0},
                 {"bound_offset", 0.0},
                 {"Ramping_clear", PathRamping().toJson()},
                 {"reliefdirection", 0},
                 {"haveTailTop", false},
                 {"bIsSquareStockShape", false},
             };
         },
         // The stock shape is read only when its key is present.
         {{"bIsSquareStockShape", true}},
         {"bounding", "reliefdirection"}},
        {"Contour2DPath",
         1,
         fresh<Contour2DPath>,
         filledContour2D,
         [] {
             // Two defaults are not zero, groupid and retractLayerDepth. These are the ones for
             // which a fresh record and a record read without the keys differ, hence the
             // exceptions listed after this lambda.
             return QJsonObject{
                 {"contourPosition", 0},
                 {"offset", 0.0},
                 {"workDirection", 0},
                 {"pathOrder", 0},
                 {"ramping", PathRamping().toJson()},
                 {"tab", PathTabs().toJson()},
                 {"supportmeshesuuid", QJsonArray()},
                 {"groupid", -1},
                 {"enablestartposition", false},
                 {"support_tab_list", QJsonArray()},
                 {"useHelix", false},
                 {"helixStartOffset", 0.0},
                 {"useHelixRetract", false},
                 {"retractLayerDepth", 2.0},
             };
         },
         // Absent keys overwrite the constructor's defaults.
         {{"groupid", 0}, {"retractLayerDepth", 0.0}},
         {"contourPosition", "workDirection", "pathOrder", "groupid"}},
        {"Contour3DPath",
         8,
         fresh<Contour3DPath>,
         filledContour3D,
         [] {
             // The naming differs from the other records key by key: pocketStrategy and
             // parallelAngle here, but position_offset with an underscore. With selectModel
             // starting as true there are three defaults that an absent key does not reproduce.
             return QJsonObject{
                 {"endOffset", 0.0},
                 {"isShowStrategy2", false},
                 {"pocketStrategy", 0},
                 {"direction", 0},
                 {"parallelAngle", 0.0},
                 {"bEnableStartPosition", false},
                 {"contourPosition", 0},
                 {"position_offset", 0.0},
                 {"workDirection", 0},
                 {"pathOrder", 0},
                 {"ramping", PathRamping().toJson()},
                 {"tab", PathTabs().toJson()},
                 {"supportmeshesuuid", QJsonArray()},
                 {"groupid", -1},
                 {"nModelObjCount", 0},
                 {"lstContourMeshID", QJsonArray()},
                 {"lstModelMeshID", QJsonArray()},
                 {"selectModel", true},
                 {"support_tab_list", QJsonArray()},
                 {"keepModelOpaque", false},
                 {"outerContourOnly", false},
                 {"innerContourOnly", false},
                 {"smallHoleInnerContourOnly", false},
                 {"useHelix", false},
                 {"helixStartOffset", 0.0},
                 {"useHelixRetract", false},
                 {"retractLayerDepth", 2.0},
             };
         },
         {{"groupid", 0}, {"retractLayerDepth", 0.0}, {"selectModel", false}},
         {"pocketStrategy", "direction", "contourPosition", "workDirection", "pathOrder", "groupid",
          "nModelObjCount"}},
    };
}

// Each TEST_P of this fixture runs once for each of the six record kinds, so a rule checked here
// holds for all of them. An exception belongs in the RecordCase data, not in a test body.
class RecordKinds : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(RecordKinds, FreshRecordHasItsTypeCodeAndDefaults)
{
    const RecordCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.makeFresh();

    EXPECT_EQ(record->getType(), c.type);
    // The comparison works in both directions: a key missing from the record and a key missing
    // from ownDefaults both fail, so the table stays complete.
    EXPECT_TRUE(jsonEqual(c.ownDefaults(), ownMembers(record->toJson())));
}

TEST_P(RecordKinds, RoundTripKeepsEveryValue)
{
    const RecordCase &c = GetParam();
    const QJsonObject written = c.makeFilled()->toJson();
    const QJsonObject defaults = c.ownDefaults();
    // Otherwise the round trip would not show a key that is never read.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        ASSERT_NE(written.value(it.key()), it.value())
            << "sample leaves " << it.key().toStdString();

    // The target starts with defaults, and the check above has shown that each own default differs
    // from the sample. A key that fromJson ignores therefore shows up when the record is written
    // again.
    const std::unique_ptr<Paths> read = c.makeFresh();
    read->fromJson(written);

    EXPECT_TRUE(jsonEqual(written, read->toJson()));
}

// Reloading defaults into a record already in use reads a second object into
// it; nothing may pile up (support tabs did).
TEST_P(RecordKinds, ReadingTheSameObjectTwiceGivesTheSameRecord)
{
    const RecordCase &c = GetParam();
    const QJsonObject written = c.makeFilled()->toJson();

    const std::unique_ptr<Paths> read = c.makeFresh();
    read->fromJson(written);
    read->fromJson(written);

    EXPECT_TRUE(jsonEqual(written, read->toJson()));
}

TEST_P(RecordKinds, AbsentOwnKeysReadAsZeroNotAsTheRecordsValues)
{
    const RecordCase &c = GetParam();
    // The record starts filled, not fresh, so a member that reading leaves untouched would still
    // show its sample value.
    const std::unique_ptr<Paths> record = c.makeFilled();
    const QJsonObject baseOnly = baseMembers(c.makeFresh()->toJson());

    record->fromJson(baseOnly);

    // The expected result is the defaults with the listed exceptions laid over them. For
    // Contour2DPath the group is 7 before reading; the key is absent, so it becomes 0 and not the
    // constructor's -1, and the retract depth goes from 1.25 to 0.0.
    QJsonObject expected = c.ownDefaults();
    for (auto it = c.afterReadingNoOwnKeys.begin(); it != c.afterReadingNoOwnKeys.end(); ++it)
        expected.insert(it.key(), it.value());
    EXPECT_TRUE(jsonEqual(expected, ownMembers(record->toJson())));
}

TEST_P(RecordKinds, IntegerKeyHoldingAFractionOrAnotherTypeReadsAsZero)
{
    const RecordCase &c = GetParam();
    const QJsonObject written = c.makeFilled()->toJson();

    for (const QString &key : c.intKeys) {
        // Nothing is converted: 2.5 is not cut to 2, "3" is not parsed and true does not become 1.
        // The groupid key tells most, because its default of -1 would show if the member were
        // merely left alone.
        for (const QJsonValue &stored : {QJsonValue(2.5), QJsonValue("3"), QJsonValue(true)}) {
            QJsonObject obj = written;
            obj.insert(key, stored);
            const std::unique_ptr<Paths> read = c.makeFresh();
            read->fromJson(obj);
            EXPECT_EQ(read->toJson().value(key), QJsonValue(0))
                << key.toStdString() << " holding " << stored.toVariant().toString().toStdString();
        }
    }
}

TEST_P(RecordKinds, CopyKeepsParametersAndDropsGenerationResults)
{
    const RecordCase &c = GetParam();
    std::unique_ptr<Paths> source = c.makeFilled();
    // The neighbour stays owned by this test; the source only lists its plain pointer as a path
    // for rest machining.
    const std::unique_ptr<Paths> neighbour = c.makeFresh();
    source->setPathState(1);
    source->setPathAngle(90.0);
    source->setProcessingTime(55.0);
    source->setGcodeMeshUuidMap({{1, {"preview-1", "preview-2"}}});
    // The copy is expected to have this flag on, so it is turned off here; otherwise a copied
    // value could not be told from a reset one.
    source->setRestMachining(false);
    source->setRestMachiningPaths({neighbour.get()});
    // Taken before the copy and kept as a value, because the source is destroyed before the last
    // comparison.
    const QJsonObject sourceJson = source->toJson();

    const std::unique_ptr<Paths> copy = source->duplicate();

    ASSERT_TRUE(copy);
    // Applied to a reference to a polymorphic object, typeid gives the class of the object itself.
    // The check thus shows that duplicate, called through the base class, returns the full record
    // and not a part of it.
    const Paths &copied = *copy;
    const Paths &original = *source;
    EXPECT_EQ(typeid(copied), typeid(original));
    QJsonObject expected = sourceJson;
    // Four results of a generation go back to their starting values: state 0, angle -1, time 3120
    // and no preview meshes. All other keys must equal the source's, so a parameter forgotten in
    // the copy fails here.
    expected.insert("emPathState", 0);
    expected.insert("dPathAngle", -1.0);
    expected.insert("processingTime", 3120.0);
    expected.insert("gcodemeshuuidmap", QJsonObject());
    EXPECT_TRUE(jsonEqual(expected, copy->toJson()));
    // Rest machining is checked through the getters, because the JSON comparison above expects no
    // difference for it.
    EXPECT_TRUE(copy->isRestMachining());
    EXPECT_TRUE(copy->getRestMachiningPaths().isEmpty());

    const QList<Tool *> sourceTools = source->getTools();
    const QList<Tool *> copyTools = copy->getTools();
    ASSERT_EQ(copyTools.size(), sourceTools.size());
    // Equal tool lists are not enough. Each pointer must differ, or editing a tool in the copy
    // would change the source as well.
    for (int i = 0; i < copyTools.size(); ++i)
        EXPECT_NE(copyTools[i], sourceTools[i]) << "tool " << i << " is shared";

    // The copy owns its own tools: they outlive the source record.
    source.reset();
    EXPECT_TRUE(jsonEqual(sourceJson.value("tools"), copy->toJson().value("tools")));
}

// The lambda supplies the last part of the test name, as in
// PocketReliefContour/RecordKinds.RoundTripKeepsEveryValue/Contour3DPath. GoogleTest needs these
// names to be unique and made of letters and digits, which limits what a case can be called.
INSTANTIATE_TEST_SUITE_P(PocketReliefContour, RecordKinds, ::testing::ValuesIn(recordCases()),
                         [](const ::testing::TestParamInfo<RecordCase> &param) {
                             return std::string(param.param.name);
                         });

// How list and single-precision members read odd values. Lists keep one entry
// per element, so entry i stays with tool i.
struct MemberReadCase
{
    // One key of one record: stored is put in its place before reading, and writtenBack is what
    // toJson must give under that key afterwards.
    const char *name;
    std::function<std::unique_ptr<Paths>()> makeFresh;
    const char *key;
    QJsonValue stored;
    QJsonValue writtenBack;
};

void PrintTo(const MemberReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// One list tests three things: 0.1 changes when narrowed to single precision, 0.25 does not, and
// "x" is no number at all.
const QJsonArray kTenthsWithText = {0.1, 0.25, "x"};

std::vector<MemberReadCase> memberReadCases()
{
    // Both results have three entries. The text becomes 0.0 and is not dropped, since dropping it
    // would shift later entries to the wrong tool. Only the first entry tells a float list from a
    // double list.
    const QJsonArray narrowed = {kWidenedTenth, 0.25, 0.0};
    const QJsonArray exact = {0.1, 0.25, 0.0};
    // Flag lists accept real booleans only, so 1 and "true" both read as false. Mesh lists turn a
    // non-text entry into an empty text, and a plain number where a list belongs gives an empty
    // list. The last case checks that text outside ASCII, given as UTF-8 bytes, comes back
    // unchanged.
    return {
        {"Pocket3DRadialAllowanceIsSingle", fresh<Pocket3DPath>, "radial_allowance",
         kTenthsWithText, narrowed},
        {"Pocket3DAxialAllowanceIsSingle", fresh<Pocket3DPath>, "axial_allowance", kTenthsWithText,
         narrowed},
        {"Pocket3DFinshingTakesOnlyBooleans", fresh<Pocket3DPath>, "finshing",
         QJsonArray{true, 1, false}, QJsonArray{true, false, false}},
        {"Relief3DMachiningAllowanceIsDouble", fresh<Relief3DPath>, "machining_allowance",
         kTenthsWithText, exact},
        {"Relief3DSideAllowanceIsDouble", fresh<Relief3DPath>, "lstSideAllowance", kTenthsWithText,
         exact},
        {"Relief3DFinishingTakesOnlyBooleans", fresh<Relief3DPath>, "finishing",
         QJsonArray{true, "x"}, QJsonArray{true, false}},
        {"Relief3DBoundOffsetIsSingle", fresh<Relief3DPath>, "bound_offset", 0.1, kWidenedTenth},
        {"RotationReliefMachiningAllowanceIsDouble", fresh<RotationReliefPath>,
         "machining_allowance", kTenthsWithText, exact},
        {"RotationReliefSideAllowanceIsDouble", fresh<RotationReliefPath>, "lstSideAllowance",
         kTenthsWithText, exact},
        {"RotationReliefFinishingTakesOnlyBooleans", fresh<RotationReliefPath>, "finishing",
         QJsonArray{false, "true", true}, QJsonArray{false, false, true}},
        {"RotationReliefBoundOffsetIsSingle", fresh<RotationReliefPath>, "bound_offset", 0.1,
         kWidenedTenth},
        {"Relief3DListThatIsNoArrayReadsEmpty", fresh<Relief3DPath>, "machining_allowance", 0.5,
         QJsonArray()},
        {"Contour2DSupportMeshTextsOnly", fresh<Contour2DPath>, "supportmeshesuuid",
         QJsonArray{"a", 5}, QJsonArray{"a", ""}},
        {"Contour3DSupportMeshTextsOnly", fresh<Contour3DPath>, "supportmeshesuuid",
         QJsonArray{5, "b"}, QJsonArray{"", "b"}},
        {"Contour3DContourMeshTextsOnly", fresh<Contour3DPath>, "lstContourMeshID",
         QJsonArray{"c", false}, QJsonArray{"c", ""}},
        {"Contour3DModelMeshTextsOnly", fresh<Contour3DPath>, "lstModelMeshID",
         QJsonArray{"\xe6\xa8\xa1\xe5\x9e\x8b", "d"}, QJsonArray{"\xe6\xa8\xa1\xe5\x9e\x8b", "d"}},
    };
}

class MemberReading : public ::testing::TestWithParam<MemberReadCase>
{
};

TEST_P(MemberReading, WritesBackWhatWasKept)
{
    const MemberReadCase &c = GetParam();
    // Starting from a complete object leaves the tested key as the only thing that differs from a
    // fresh record.
    QJsonObject obj = c.makeFresh()->toJson();
    obj.insert(c.key, c.stored);

    const std::unique_ptr<Paths> read = c.makeFresh();
    read->fromJson(obj);

    EXPECT_TRUE(jsonEqual(c.writtenBack, read->toJson().value(c.key)));
}

INSTANTIATE_TEST_SUITE_P(PocketReliefContour, MemberReading, ::testing::ValuesIn(memberReadCases()),
                         [](const ::testing::TestParamInfo<MemberReadCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(Pocket3DPath, ReadsTheStartFlagOnlyUnderItsOwnSpelling)
{
    QJsonObject obj = Pocket3DPath().toJson();
    obj.remove("enablestartpoition");
    obj.insert("enablestartposition", true);
    // The flag starts as true, so the false expected below proves two things: the spelling used by
    // other records is not accepted, and the missing key resets the flag instead of leaving it.
    Pocket3DPath read;
    read.setEnableStartPosition(true);
    read.fromJson(obj);
    EXPECT_FALSE(read.getEnableStartPosition());

    // Both spellings are now present, and the record's own one takes effect.
    obj.insert("enablestartpoition", true);
    read.fromJson(obj);
    EXPECT_TRUE(read.getEnableStartPosition());
}

TEST(RotationReliefPath, StockShapeChangesOnlyWhenItsKeyIsPresent)
{
    struct Case
    {
        bool before;
        QJsonValue stored; // undefined: key absent
        bool after;
    };
    // An absent key leaves the flag as it was, true or false, while a stored value always replaces
    // it. The record's other own members differ: they are reset when their keys are missing.
    const Case cases[] = {
        {true, QJsonValue(QJsonValue::Undefined), true},
        {false, QJsonValue(QJsonValue::Undefined), false},
        {true, false, false},
        {false, true, true},
    };
    for (const Case &c : cases) {
        QJsonObject obj = RotationReliefPath().toJson();
        // A fresh record writes this key, so it has to be taken out before an absent key can be
        // tested.
        obj.remove("bIsSquareStockShape");
        if (!c.stored.isUndefined())
            obj.insert("bIsSquareStockShape", c.stored);
        RotationReliefPath record;
        record.setIsSquareStockShape(c.before);
        record.fromJson(obj);
        EXPECT_EQ(record.getIsSquareStockShape(), c.after)
            << "before " << c.before << ", stored "
            << c.stored.toVariant().toString().toStdString();
    }
}

TEST(Contour3DPath, SmallHoleFlagFallsBackToTheOlderKey)
{
    struct Case
    {
        QJsonObject keys;
        bool expected;
    };
    // The older key counts only when the newer one is absent. The third case matters most: a
    // stored false under the newer key must win over true under the older one, so combining the
    // two with "or" would be wrong.
    const Case cases[] = {
        {{{"fineHoleInnerContourOnly", true}}, true},
        {{{"smallHoleInnerContourOnly", true}}, true},
        {{{"smallHoleInnerContourOnly", false}, {"fineHoleInnerContourOnly", true}}, false},
        {{{"smallHoleInnerContourOnly", true}, {"fineHoleInnerContourOnly", false}}, true},
        {{}, false},
    };
    for (const Case &c : cases) {
        QJsonObject obj = Contour3DPath().toJson();
        obj.remove("smallHoleInnerContourOnly");
        for (auto it = c.keys.begin(); it != c.keys.end(); ++it)
            obj.insert(it.key(), it.value());
        Contour3DPath record;
        // The flag starts as the opposite of the expected result, so a reader that does not touch
        // it fails in every case, including the one with no keys.
        record.smallHoleInnerContourOnly = !c.expected;
        record.fromJson(obj);
        EXPECT_EQ(record.smallHoleInnerContourOnly, c.expected)
            << QJsonDocument(c.keys).toJson(QJsonDocument::Compact).toStdString();

        // Writing uses the newer key alone, so a record read from the older form is converted the
        // next time it is saved.
        const QJsonObject written = record.toJson();
        EXPECT_EQ(written.value("smallHoleInnerContourOnly"), QJsonValue(c.expected));
        EXPECT_FALSE(written.contains("fineHoleInnerContourOnly"));
    }
}

TEST(Contour3DPath, UnstoredFieldsStartEmptyAndCopiesDropTheDialogState)
{
    // These members are not part of the JSON, so the round-trip tests cannot see them; their
    // starting values and their copying are checked here instead.
    Contour3DPath record;
    EXPECT_EQ(record.getChooseType(), 0);
    EXPECT_FALSE(record.appliedFromDialog);
    EXPECT_TRUE(record.sceneNamesA.empty());
    EXPECT_TRUE(record.sceneNamesB.empty());
    EXPECT_TRUE(jsonEqual(SupportTabInfo().toJson(), record.tabScratch.toJson()));

    // Each member gets a value unlike its default, so a dropped one and a copied one can be told
    // apart in the copy.
    record.setChooseType(1);
    record.appliedFromDialog = true;
    record.sceneNamesA = {"scene-a"};
    record.sceneNamesB = {"scene-b", "scene-c"};
    record.tabScratch = sampleTab(3);

    // The copy constructor treats the members differently: the dialog flag and both name lists
    // start empty again, while the choose type and the scratch tab are carried over. A defaulted
    // copy constructor would copy them all and fail here.
    const Contour3DPath copy(record);
    EXPECT_FALSE(copy.appliedFromDialog);
    EXPECT_TRUE(copy.sceneNamesA.empty());
    EXPECT_TRUE(copy.sceneNamesB.empty());
    EXPECT_EQ(copy.getChooseType(), 1);
    EXPECT_TRUE(jsonEqual(sampleTab(3).toJson(), copy.tabScratch.toJson()));
}

TEST(Contour2DPath, CopyCarriesTheSpareTab)
{
    Contour2DPath record;
    EXPECT_TRUE(jsonEqual(SupportTabInfo().toJson(), record.tabScratch.toJson()));
    // The scratch tab is not among the record's JSON keys, so a copy that lost it would pass the
    // JSON comparisons of the record tests.
    record.tabScratch = sampleTab(1);

    const Contour2DPath copy(record);
    EXPECT_TRUE(jsonEqual(sampleTab(1).toJson(), copy.tabScratch.toJson()));
}

// Issue: "support_tab_list" was appended to on every read.
TEST(ContourSupportTabs, ReadingReplacesTheTabsTheRecordHolds)
{
    QJsonObject stored = Contour2DPath().toJson();
    // The stored list has one tab and the record already holds two others. Replacing gives one
    // tab, made with n = 5; appending would give three.
    stored.insert("support_tab_list", supportTabListToJson({sampleTab(5)}));

    Contour2DPath contour2D;
    contour2D.setSupportTabList({sampleTab(0), sampleTab(1)});
    contour2D.fromJson(stored);
    const std::vector<SupportTabInfo> tabs2D = contour2D.getSupportTabList();
    ASSERT_EQ(tabs2D.size(), 1u);
    EXPECT_TRUE(jsonEqual(sampleTab(5).toJson(), tabs2D[0].toJson()));

    // The 3D contour is a separate class with the same key, so it is checked separately.
    stored = Contour3DPath().toJson();
    stored.insert("support_tab_list", supportTabListToJson({sampleTab(5)}));
    Contour3DPath contour3D;
    contour3D.setSupportTabList({sampleTab(0), sampleTab(1)});
    contour3D.fromJson(stored);
    const std::vector<SupportTabInfo> tabs3D = contour3D.getSupportTabList();
    ASSERT_EQ(tabs3D.size(), 1u);
    EXPECT_TRUE(jsonEqual(sampleTab(5).toJson(), tabs3D[0].toJson()));
}

TEST(SupportTabInfo, FreshTabWritesEveryKeyAsZeroOrEmpty)
{
    // All 22 keys are written even when nothing is set. The two texts are empty strings, not
    // missing keys or null.
    const QJsonObject expected = {
        {"shape", 0},
        {"type", 0},
        {"distancenum", 0.0},
        {"length", 0.0},
        {"width", 0.0},
        {"positionx", 0.0},
        {"positiony", 0.0},
        {"positionz", 0.0},
        {"idmesh", ""},
        {"mesh_uuid", ""},
        {"lineseg_startx", 0.0},
        {"lineseg_starty", 0.0},
        {"lineseg_startz", 0.0},
        {"lineseg_endx", 0.0},
        {"lineseg_endy", 0.0},
        {"lineseg_endz", 0.0},
        {"intersect_pointx", 0.0},
        {"intersect_pointy", 0.0},
        {"intersect_pointz", 0.0},
        {"normalx", 0.0},
        {"normaly", 0.0},
        {"normalz", 0.0},
    };
    EXPECT_TRUE(jsonEqual(expected, SupportTabInfo().toJson()));
}

TEST(SupportTabInfo, RoundTripKeepsEveryField)
{
    // With n = 4 the type is 6, the distance 8.75 and the floats start at 0.5. Since no two floats
    // are equal, a value read into the wrong field changes the second JSON.
    const QJsonObject written = sampleTab(4).toJson();
    SupportTabInfo read;
    read.fromJson(written);
    EXPECT_TRUE(jsonEqual(written, read.toJson()));
}

// Positions, segment, intersection and normal are single precision; the
// distance is a double.
TEST(SupportTabInfo, SinglePrecisionFieldsAreWidenedWhenWritten)
{
    QJsonObject stored = SupportTabInfo().toJson();
    // JSON has one number type, so isDouble is also true for the two integer keys; they are given
    // their own odd values after the loop. Assigning through the iterator changes the stored
    // object in place.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().isDouble())
            it.value() = 0.1;
    }
    stored.insert("shape", 1.5);
    stored.insert("type", "2");

    SupportTabInfo tab;
    tab.fromJson(stored);
    const QJsonObject written = tab.toJson();

    for (auto it = written.begin(); it != written.end(); ++it) {
        const QString key = it.key();
        // The integer fields read the fraction 1.5 and the text "2" as 0. The distance returns
        // exactly 0.1, while every other number comes back as 0.1 narrowed to a float and widened
        // again.
        if (key == "shape" || key == "type") {
            EXPECT_EQ(it.value(), QJsonValue(0)) << key.toStdString();
        } else if (key == "distancenum") {
            EXPECT_EQ(it.value(), QJsonValue(0.1));
        } else if (it.value().isDouble()) {
            EXPECT_EQ(it.value(), QJsonValue(kWidenedTenth)) << key.toStdString();
        }
    }
}

TEST(SupportTabInfo, ListReaderToleratesOddElements)
{
    // A value that is no array gives an empty list, not one default tab.
    EXPECT_TRUE(supportTabListFromJson(QJsonValue(3)).empty());

    // The element 7 is no object, yet it still produces a tab with default values. The list keeps
    // its length, and later tabs keep their positions.
    const std::vector<SupportTabInfo> tabs =
        supportTabListFromJson(QJsonArray{sampleTab(1).toJson(), 7});
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_TRUE(jsonEqual(sampleTab(1).toJson(), tabs[0].toJson()));
    EXPECT_TRUE(jsonEqual(SupportTabInfo().toJson(), tabs[1].toJson()));
}

} // namespace
