/*
 * Checks how four classes of toolpath record (tangential cut, four-axis job, rotary V relief and
 * V-carve) store, read, copy and duplicate their values. A table holds for each class a factory,
 * its type code and three JSON texts, and the parameterised tests run the same contract over every
 * row. Behaviour that belongs to one class, such as support tabs, the four-axis program or unsaved
 * spare members, has its own tests further down. Expected objects mostly start from what the
 * record itself writes, with the keys under test laid on top, so the read has to come after that
 * snapshot.
 */
#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/RotationV4DPath.h>
#include <project/operation/RotationVReliefPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/VCarvePath.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include "RecordTestSupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

using fenrik::test::jsonEqual;
using fenrik::test::parseObject;

namespace {

// The base keys `record` writes, plus `own`; anything else the record writes
// shows up as a difference.
QJsonObject baseKeysWith(const Paths &record, const QJsonObject &own = {})
{
    // Values are taken at the moment of the call, so a test that wants the state before a read
    // must call this first.
    const QJsonObject written = record.toJson();
    QJsonObject obj = fenrik::test::baseMembers(written);
    // QJsonObject::insert replaces an existing key, so a value in `own` wins over a base member of
    // the same name.
    for (auto it = own.begin(); it != own.end(); ++it)
        obj.insert(it.key(), it.value());
    return obj;
}

// The five keys of a ramping object with nothing set. It is kept as text because it is pasted into
// larger JSON texts, not inserted as an object.
const char *const kZeroRamping =
    R"({"useRamping": false, "rampingType": 0, "angle": 0, "rampingZ": 0, "rampingdistance": 0})";

// One record class: how to make it, its own keys holding values unlike the
// defaults, what a new record writes, and what an object without its own keys
// reads as.
struct FourAxisKindCase
{
    // Also becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Builds a new record on each call, so no test sees values left behind by another.
    std::function<std::unique_ptr<Paths>()> make;
    // Not unique: the four-axis job and the rotary relief both use 15, which is why the tests
    // compare the class as well.
    int typeCode;
    // A reference is enough here, since type_info objects live until the program ends and copying
    // the case cannot leave it dangling.
    const std::type_info &kind;
    // JSON text that is read into a record and must come back unchanged.
    QString ownKeys;
    // JSON text for a record that was constructed but has read nothing.
    QString defaults;
    // Differs from `defaults` only for the tangential cut, where "retractLayerDepth" goes from 2
    // to 0 and "groupid" from -1 to 0.
    QString missingKeys;
};

// The placeholder stands unquoted where a value belongs, so a text with @RAMP in it is not valid
// JSON until it has passed through here. Text without the placeholder comes back unchanged.
QString withZeroRamping(const char *text)
{
    // QString::replace substitutes every occurrence, and the UTF-8 decoding keeps non-ASCII text
    // intact.
    return QString::fromUtf8(text).replace(QStringLiteral("@RAMP"), QLatin1String(kZeroRamping));
}

std::vector<FourAxisKindCase> fourAxisKindCases()
{
    // Fractions that pass through single precision must be exactly representable, or the round
    // trip would change them: "bound_offset" is 0.25 here, while 0.1 has a test of its own. The
    // four-axis job expects "rotationV4D" to be true even when the key was absent, so the record
    // writes it regardless of what it read. Its snapshot entry has just two keys and must come
    // back with just those two. A new own key has to be added to all three texts of its class,
    // because an unexpected key counts as a difference.
    return {
        {"TangentialCut", [] { return std::make_unique<TangentialCutPath>(); }, 17,
         typeid(TangentialCutPath), QStringLiteral(R"({
            "contourPosition": 2, "enablestartposition": true, "workDirection": 1,
            "pathOrder": 3, "offset": 0.75, "useHelix": true, "useHelixRetract": true,
            "helixStartOffset": 0.5, "retractLayerDepth": 1.25, "groupid": 7,
            "ramping": {"useRamping": true, "rampingType": 1, "angle": 12.5,
                        "rampingZ": 1.5, "rampingdistance": 4},
            "tab": {"supportTabs": 1, "tabsShape": 1, "tabsLayout": 2, "tabsDistance": 30,
                    "tabsWidth": 4, "tabsHeight": 1.5, "tabsAutoNums": 6},
            "supportmeshesuuid": ["mesh-1", "网格-2"],
            "support_tab_list": [{
                "shape": 1, "type": 2, "distancenum": 3.5, "length": 4.5, "width": 1.25,
                "positionx": 10.5, "positiony": -2.25, "positionz": 0.5,
                "idmesh": "tab-marker-1", "mesh_uuid": "mesh-1",
                "lineseg_startx": 1, "lineseg_starty": 2, "lineseg_startz": 3,
                "lineseg_endx": 4, "lineseg_endy": 5, "lineseg_endz": 6,
                "intersect_pointx": 2.5, "intersect_pointy": 3.5, "intersect_pointz": 4.5,
                "normalx": 0, "normaly": -1, "normalz": 0}]
         })"),
         withZeroRamping(R"({
            "contourPosition": 0, "enablestartposition": false, "workDirection": 0,
            "pathOrder": 0, "offset": 0, "useHelix": false, "useHelixRetract": false,
            "helixStartOffset": 0, "retractLayerDepth": 2, "groupid": -1, "ramping": @RAMP,
            "tab": {"supportTabs": 0, "tabsShape": 0, "tabsLayout": 0, "tabsDistance": 0,
                    "tabsWidth": 0, "tabsHeight": 0, "tabsAutoNums": 0},
            "supportmeshesuuid": [], "support_tab_list": []
         })"),
         withZeroRamping(R"({
            "contourPosition": 0, "enablestartposition": false, "workDirection": 0,
            "pathOrder": 0, "offset": 0, "useHelix": false, "useHelixRetract": false,
            "helixStartOffset": 0, "retractLayerDepth": 0, "groupid": 0, "ramping": @RAMP,
            "tab": {"supportTabs": 0, "tabsShape": 0, "tabsLayout": 0, "tabsDistance": 0,
                    "tabsWidth": 0, "tabsHeight": 0, "tabsAutoNums": 0},
            "supportmeshesuuid": [], "support_tab_list": []
         })")},
        {"FourAxisJob", [] { return std::make_unique<RotationV4DPath>(); }, 15,
         typeid(RotationV4DPath), QStringLiteral(R"({
            "rotationV4D": true,
            "rotationV4DProgram": "; 粗加工\nG0 X0 A0\nG1 A90 F800\n",
            "rotationV4DTools": [{"toolName": "Rough", "toolNumber": 1}]
         })"),
         QStringLiteral(
             R"({"rotationV4D": true, "rotationV4DProgram": "", "rotationV4DTools": []})"),
         QStringLiteral(
             R"({"rotationV4D": true, "rotationV4DProgram": "", "rotationV4DTools": []})")},
        {"RotaryVRelief", [] { return std::make_unique<RotationVReliefPath>(); }, 15,
         typeid(RotationVReliefPath), QStringLiteral(R"({
            "enablestartposition": true, "machining_allowance": [0.5, 0.25, 0],
            "finishing": [true, false, true], "bounding": 2, "bound_offset": 0.25,
            "pocket_strategy": 1, "direction": 3, "parallel_angle": 45, "path_direction": 1,
            "toolcontainment": 2, "reliefdirection": 1,
            "Ramping_clear": {"useRamping": true, "rampingType": 0, "angle": 30,
                              "rampingZ": 2, "rampingdistance": 5}
         })"),
         withZeroRamping(R"({
            "enablestartposition": false, "machining_allowance": [], "finishing": [],
            "bounding": 0, "bound_offset": 0, "pocket_strategy": 0, "direction": 0,
            "parallel_angle": 0, "path_direction": 0, "toolcontainment": 0,
            "reliefdirection": 0, "Ramping_clear": @RAMP
         })"),
         withZeroRamping(R"({
            "enablestartposition": false, "machining_allowance": [], "finishing": [],
            "bounding": 0, "bound_offset": 0, "pocket_strategy": 0, "direction": 0,
            "parallel_angle": 0, "path_direction": 0, "toolcontainment": 0,
            "reliefdirection": 0, "Ramping_clear": @RAMP
         })")},
        {"VCarve", [] { return std::make_unique<VCarvePath>(); }, 5, typeid(VCarvePath),
         QStringLiteral(R"({
            "enableclear": true, "path_direction": 1, "pocket_strategy": 1, "direction": 1,
            "pathOrder": 2, "parallel_angle": 30, "position_offset": 0.2, "maxDepth": 3,
            "Ramping_clear": {"useRamping": true, "rampingType": 1, "angle": 15,
                              "rampingZ": 1, "rampingdistance": 2.5}
         })"),
         withZeroRamping(R"({
            "enableclear": false, "path_direction": 0, "pocket_strategy": 0, "direction": 0,
            "pathOrder": 0, "parallel_angle": 0, "position_offset": 0, "maxDepth": 0,
            "Ramping_clear": @RAMP
         })"),
         withZeroRamping(R"({
            "enableclear": false, "path_direction": 0, "pocket_strategy": 0, "direction": 0,
            "pathOrder": 0, "parallel_angle": 0, "position_offset": 0, "maxDepth": 0,
            "Ramping_clear": @RAMP
         })")},
    };
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FourAxisKindCase &c, std::ostream *os)
{
    *os << c.name;
}

// Empty on purpose: TEST_P needs a fixture class to supply GetParam(), and the tests share no
// set-up.
class TangentialFourAxisVCarveKinds : public ::testing::TestWithParam<FourAxisKindCase>
{
};

// Turns one text of the table into an object; the placeholder must already be replaced.
QJsonObject parse(const QString &text)
{
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the whole parse.
    return parseObject(text.toUtf8().constData());
}

// Base values are borrowed from the record under test, so this checks the type code, the own
// defaults and the absence of further keys, not the base values themselves.
TEST_P(TangentialFourAxisVCarveKinds, NewRecordWritesItsTypeAndDefaults)
{
    const FourAxisKindCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.make();
    EXPECT_EQ(record->getType(), c.typeCode);
    EXPECT_TRUE(jsonEqual(baseKeysWith(*record, parse(c.defaults)), record->toJson()));
}

// The same object serves as input and as expectation. A key that is written but ignored on reading
// would come back with its default and fail.
TEST_P(TangentialFourAxisVCarveKinds, WritesBackEveryOwnKeyItRead)
{
    const FourAxisKindCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.make();
    // Built before fromJson(), while the record still holds its defaults; only the own keys differ
    // from those.
    const QJsonObject stored = baseKeysWith(*record, parse(c.ownKeys));
    record->fromJson(stored);
    EXPECT_TRUE(jsonEqual(stored, record->toJson()));
}

// Goes through the static factory, which has nothing but the JSON to choose the class from. For
// code 15 the type alone does not decide, so the own keys must be filled in first.
TEST_P(TangentialFourAxisVCarveKinds, ProjectReaderRebuildsTheSameClass)
{
    const FourAxisKindCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.make();
    record->fromJson(baseKeysWith(*record, parse(c.ownKeys)));

    const std::unique_ptr<Paths> rebuilt = Paths::createFromJson(record->toJson());
    ASSERT_NE(rebuilt, nullptr);
    // typeid reports the dynamic class only for an object of a polymorphic type; applied to the
    // unique_ptr it would name the pointer type. The named reference also keeps a dereference out
    // of the typeid operand.
    const Paths &made = *rebuilt;
    EXPECT_EQ(typeid(made), c.kind);
    EXPECT_TRUE(jsonEqual(record->toJson(), rebuilt->toJson()));
}

// Absent keys overwrite whatever the record held, including the constructor's
// defaults ("groupid" -1, "retractLayerDepth" 2), and lists are emptied.
TEST_P(TangentialFourAxisVCarveKinds, MissingOwnKeysReadAsZero)
{
    // The record is first filled with values unlike the defaults, otherwise a reader that skipped
    // absent keys could pass unnoticed.
    const FourAxisKindCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.make();
    record->fromJson(baseKeysWith(*record, parse(c.ownKeys)));

    // With no second argument only the base members are passed, so every own key is absent in this
    // second read.
    record->fromJson(baseKeysWith(*record));
    EXPECT_TRUE(jsonEqual(baseKeysWith(*record, parse(c.missingKeys)), record->toJson()));
}

// A duplicate keeps the id and the parameters but loses what generation produced: the path state,
// angle and preview meshes go back to 0, -1 and empty.
TEST_P(TangentialFourAxisVCarveKinds, DuplicateIsSameClassWithSameParameters)
{
    const FourAxisKindCase &c = GetParam();
    const std::unique_ptr<Paths> record = c.make();
    QJsonObject stored = baseKeysWith(*record, parse(c.ownKeys));
    // These three values all differ from the reset ones, so a duplicate that merely copied the
    // fields would fail the checks below.
    stored.insert(QStringLiteral("emPathState"), 1);
    stored.insert(QStringLiteral("dPathAngle"), 90);
    stored.insert(QStringLiteral("gcodemeshuuidmap"), parseObject(R"({"0": ["preview-1"]})"));
    record->fromJson(stored);

    const std::unique_ptr<Paths> copy = record->duplicate();
    const Paths &made = *copy;
    EXPECT_EQ(typeid(made), c.kind);
    EXPECT_EQ(copy->getId(), record->getId());
    EXPECT_EQ(copy->getPathState(), 0);
    EXPECT_EQ(copy->getPathAngle(), -1.0);
    EXPECT_TRUE(copy->getGcodeMeshUuidMap().empty());
    // The four-axis job's program is a generation result too.
    const QStringList results = {
        QStringLiteral("emPathState"),        QStringLiteral("dPathAngle"),
        QStringLiteral("processingTime"),     QStringLiteral("gcodemeshuuidmap"),
        QStringLiteral("rotationV4DProgram"), QStringLiteral("rotationV4DTools")};
    // The listed keys are left out of the comparison because they may differ after duplication;
    // every other key has to match.
    EXPECT_TRUE(jsonEqual(record->toJson(), copy->toJson(), results));
}

// The case table is built by calling the function at registration, and each test then runs once
// per row.
INSTANTIATE_TEST_SUITE_P(Records, TangentialFourAxisVCarveKinds, ::testing::ValuesIn(fourAxisKindCases()),
                         [](const ::testing::TestParamInfo<FourAxisKindCase> &param) {
                             // The outer `param` is GoogleTest's info object and the inner one is
                             // the table row, whose name becomes the test suffix.
                             return std::string(param.param.name);
                         });

// The mesh id shows which list a tab came from and x shows its place in that list, so a test can
// check origin and order.
SupportTabInfo tabOn(const char *meshId, float x)
{
    SupportTabInfo tab;
    tab.mesh_uuid = meshId;
    tab.idmesh = std::string("marker-") + meshId;
    tab.positionx = x;
    tab.length = 3.0f;
    return tab;
}

// Produces stored JSON from a real record rather than by hand, so it carries every key the class
// writes. Tabs get x = 0, 1, 2 and so on; a count of 0 gives an empty list.
QJsonObject storedTangentialCut(int tabCount)
{
    TangentialCutPath source;
    std::vector<SupportTabInfo> tabs;
    for (int i = 0; i < tabCount; ++i)
        tabs.push_back(tabOn("stored", float(i)));
    source.setSupportTabList(tabs);
    source.setSupportMeshesUuid({"stored"});
    return source.toJson();
}

// Reading used to append the stored tabs to the held ones, so every re-read
// (a default file, a clone) multiplied the tabs the toolpath cuts around.
TEST(TangentialCutRecord, ReadingReplacesHeldSupportTabs)
{
    // Starts with two tabs and one mesh under another id, so leftovers can be told apart from the
    // stored ones.
    TangentialCutPath record;
    record.setSupportTabList({tabOn("held", 1.0f), tabOn("held", 2.0f)});
    record.setSupportMeshesUuid({"held"});

    record.fromJson(storedTangentialCut(3));
    // The second read is the repeat case: a reader that appended would end with 2 + 3 + 3 = 8 tabs
    // instead of 3.
    record.fromJson(storedTangentialCut(3));

    const std::vector<SupportTabInfo> tabs = record.getSupportTabList();
    // Fatal on purpose, since the loop below compares by index and means nothing with a different
    // count.
    ASSERT_EQ(tabs.size(), 3u);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i].mesh_uuid, "stored");
        EXPECT_EQ(tabs[i].positionx, float(i));
    }
    EXPECT_EQ(record.getSupportMeshesUuid(), QList<std::string>({"stored"}));
}

// A doubled list would show as 4 tabs here instead of 2.
TEST(TangentialCutRecord, CloneKeepsTabCount)
{
    TangentialCutPath record;
    record.fromJson(storedTangentialCut(2));

    const std::unique_ptr<Paths> copy = record.clone();
    // clone() returns the base type, so the cast both proves the class and gives access to the tab
    // list. The pointer is borrowed from `copy` and is valid only as long as that lives.
    const auto *cut = dynamic_cast<const TangentialCutPath *>(copy.get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getSupportTabList().size(), 2u);
}

// Covers the copy constructor directly. The scratch tab has no key in the JSON the record writes,
// so a round trip through JSON could not carry it and only the constructor can.
TEST(TangentialCutRecord, CopyCarriesTabsScratchTabAndHelixSettings)
{
    TangentialCutPath record;
    record.setSupportTabList({tabOn("a", 1.0f), tabOn("b", 2.0f)});
    record.tabScratch = tabOn("scratch", 7.0f);
    record.useHelix = true;
    record.helixStartOffset = 0.4;
    record.useHelixRetract = true;
    record.retractLayerDepth = 0.8;
    // The raw pointer is kept to compare addresses later; the test leaves the tool with the record
    // and does not delete it.
    Tool *tool = new Tool();
    tool->setToolName(QStringLiteral("Drag knife"));
    record.addTool(tool);

    const TangentialCutPath copy(record);
    ASSERT_EQ(copy.getSupportTabList().size(), 2u);
    EXPECT_EQ(copy.getSupportTabList()[1].mesh_uuid, "b");
    EXPECT_EQ(copy.tabScratch.mesh_uuid, "scratch");
    EXPECT_EQ(copy.tabScratch.positionx, 7.0f);
    EXPECT_TRUE(copy.useHelix);
    EXPECT_EQ(copy.helixStartOffset, 0.4);
    EXPECT_TRUE(copy.useHelixRetract);
    EXPECT_EQ(copy.retractLayerDepth, 0.8);
    ASSERT_EQ(copy.getTools().size(), 1);
    // Different addresses with equal names show that the copy holds tools of its own. With a
    // shared pointer, editing a tool in one record would change the other.
    EXPECT_NE(copy.getTools().first(), tool);
    EXPECT_EQ(copy.getTools().first()->getToolName(), QStringLiteral("Drag knife"));
}

// The class fixes its own code: a stored 11 neither changes getType() nor reappears in the output.
TEST(FourAxisJobRecord, ReadingKeepsTypeCode15)
{
    RotationV4DPath record;
    QJsonObject stored = record.toJson();
    stored.insert(QStringLiteral("type"), 11);
    record.fromJson(stored);
    EXPECT_EQ(record.getType(), 15);
    EXPECT_EQ(record.toJson().value(QStringLiteral("type")).toInt(), 15);
}

// Values other than the name and number stay as the Tool constructor leaves them.
Tool namedTool(const char *name, int number)
{
    Tool tool;
    tool.setToolName(QString::fromUtf8(name));
    tool.setToolNumber(number);
    return tool;
}

// A four-axis job read with `tools`, a program and a snapshot of `snapshotOf`.
void loadGenerated(RotationV4DPath &record, const QList<Tool> &tools, const QList<Tool> &snapshotOf,
                   const char *program)
{
    // The current tools and the snapshot are passed separately because the record compares them
    // before it hands out the program. Every caller here passes the same list twice, which is the
    // state right after generation.
    QJsonArray toolArray;
    for (const Tool &tool : tools)
        toolArray.append(tool.toJson());
    QJsonArray snapshot;
    for (const Tool &tool : snapshotOf)
        snapshot.append(tool.toJson());
    // Starts from what the record writes now, so keys not replaced below keep their present
    // values.
    QJsonObject stored = record.toJson();
    stored.insert(QStringLiteral("tools"), toolArray);
    stored.insert(QStringLiteral("rotationV4DTools"), snapshot);
    stored.insert(QStringLiteral("rotationV4DProgram"), QString::fromUtf8(program));
    stored.insert(QStringLiteral("emPathState"), 1);
    record.fromJson(stored);
}

// Exactly three tools, the one count that ensureFourAxisTools() leaves alone.
const QList<Tool> kThreeTools = {namedTool("Rough", 1), namedTool("Middle", 2),
                                 namedTool("Finish", 3)};

// The program is withheld, not deleted: raising one feed rate by 100 hides it, and restoring the
// old rate brings it back. Adding a fourth tool hides it too, although the first three still
// match.
TEST(FourAxisJobRecord, ProgramIsExportedOnlyWhileToolsMatchSnapshot)
{
    RotationV4DPath record;
    loadGenerated(record, kThreeTools, kThreeTools, "G0 A0\n");
    EXPECT_EQ(record.programForCurrentTools(), "G0 A0\n");

    // This points at the record's own tool, so the edit reaches the current tools and leaves the
    // snapshot as it was.
    Tool *middle = record.getTools().at(1);
    const int feed = middle->getFeedrate();
    middle->setFeedrate(feed + 100);
    EXPECT_EQ(record.programForCurrentTools(), "");
    middle->setFeedrate(feed);
    EXPECT_EQ(record.programForCurrentTools(), "G0 A0\n");

    record.addTool(new Tool(namedTool("Extra", 4)));
    EXPECT_EQ(record.programForCurrentTools(), "");
}

// The copy constructor takes the tools but not the results of generation. Both the program and the
// snapshot are empty and the path state returns from 1 to 0, so the copy has nothing to export.
TEST(FourAxisJobRecord, CopyMustBeGeneratedAgain)
{
    RotationV4DPath record;
    loadGenerated(record, kThreeTools, kThreeTools, "G0 A0\n");

    const RotationV4DPath copy(record);
    EXPECT_EQ(copy.getProgram(), "");
    EXPECT_TRUE(copy.getToolsSnapshot().isEmpty());
    EXPECT_EQ(copy.getPathState(), 0);
    EXPECT_EQ(copy.programForCurrentTools(), "");
    ASSERT_EQ(copy.getTools().size(), 3);
    EXPECT_NE(copy.getTools().at(0), record.getTools().at(0));
    EXPECT_EQ(copy.getTools().at(2)->getToolName(), QStringLiteral("Finish"));
}

// Holds only what is checked per stage from a table; values common to all three stages stand as
// literals in the test.
struct StageExpectation
{
    const char *name;
    int number;
    int type;
    // Equals the 3.175 cutter diameter for the first two stages and narrows to 0.2 for the last.
    double tipDiameter;
    double angle;
    // Half of `angle`, so 30 gives 15. The tool holds both numbers, and they have to agree.
    double halfAngle;
};

// Order matters, because entry i is compared with tool i of the record. The names are the
// untranslated source texts, so no translator for them may be installed while this table is used.
const StageExpectation kStages[] = {
    {"Rough", 1, 1, 3.175, 0.0, 0.0},
    {"Middle", 2, 1, 3.175, 0.0, 0.0},
    {"Finish", 3, 7, 0.2, 30.0, 15.0},
};

struct EnsureCase
{
    const char *name;
    // Number of tools before the call. Three is left out because it is the case where nothing may
    // change.
    int toolCount;
};

void PrintTo(const EnsureCase &c, std::ostream *os)
{
    *os << c.name;
}

// A separate fixture, since the parameter type differs from that of the record kinds.
class EnsureFourAxisTools : public ::testing::TestWithParam<EnsureCase>
{
};

// Records without exactly three tools get the three stage tools, built from
// the first tool so values the stages do not set (here the metal duty) carry over.
TEST_P(EnsureFourAxisTools, ReplacesToolsByStageToolsFromFirstTool)
{
    const int count = GetParam().toolCount;
    QList<Tool> tools;
    for (int i = 0; i < count; ++i) {
        // Template numbers start at 9, so four tools get 9 to 12 and none can be mistaken for the
        // stage numbers 1 to 3.
        Tool tool = namedTool("Template", 9 + i);
        tool.setMetalDuty(1);
        // Type and corner radius are set to values no stage has (5 and 0.7), so the checks below
        // show that they are overwritten, unlike the metal duty.
        tool.setToolType(5);
        tool.setCornerRadius(0.7);
        tools.append(tool);
    }
    RotationV4DPath record;
    // The program and a matching snapshot are loaded so that the empty program at the end is an
    // effect of replacing the tools.
    loadGenerated(record, tools, tools, "G0 A0\n");

    record.ensureFourAxisTools();

    // Fetched after the call, because the tools held before it have been replaced.
    const QList<Tool *> made = record.getTools();
    ASSERT_EQ(made.size(), 3);
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kStages[i].name);
        const Tool &tool = *made[i];
        EXPECT_EQ(tool.getToolName(), QString::fromLatin1(kStages[i].name));
        EXPECT_EQ(tool.getToolNumber(), kStages[i].number);
        EXPECT_EQ(tool.getToolType(), kStages[i].type);
        EXPECT_EQ(tool.getDiameter(), 3.175);
        EXPECT_EQ(tool.getHandleDiameter(), 3.175);
        EXPECT_EQ(tool.getTipDiameter(), kStages[i].tipDiameter);
        EXPECT_EQ(tool.getAngle(), kStages[i].angle);
        EXPECT_EQ(tool.getHalfAngle(), kStages[i].halfAngle);
        EXPECT_EQ(tool.getCornerRadius(), 0.0);
        EXPECT_EQ(tool.getStickoutLength(), 200.0);
        EXPECT_EQ(tool.getShoulderLength(), 200.0);
        EXPECT_EQ(tool.getFluteLength(), 200.0);
        EXPECT_EQ(tool.getFeedrate(), 800);
        EXPECT_EQ(tool.getPlungeFeedrate(), 200);
        EXPECT_EQ(tool.getSpindleSpeed(), 12000);
        EXPECT_EQ(tool.getCoolant(), 0);
        EXPECT_EQ(tool.getStepDown(), 0.5);
        EXPECT_EQ(tool.getStepOver(), 10.0);
        EXPECT_EQ(tool.getStepOverMM(), 0.2);
        // With an empty list there is no first tool to build from, so the duty is 0; with 2 or 4
        // tools it is the template's 1.
        EXPECT_EQ(tool.getMetalDuty(), count > 0 ? 1 : 0);
        EXPECT_FALSE(tool.getId().isEmpty());
        // Stage tools start from a copied tool but must not keep its id, or two different tools
        // would answer to one id.
        for (const Tool &old : tools)
            EXPECT_NE(tool.getId(), old.getId());
        ids.insert(tool.getId());
    }
    // A set drops duplicates, so a size of 3 means the stage tools differ from each other as well.
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(record.getProgram(), "");
}

INSTANTIATE_TEST_SUITE_P(ToolCounts, EnsureFourAxisTools,
                         ::testing::Values(EnsureCase{"NoTools", 0}, EnsureCase{"TwoTools", 2},
                                           EnsureCase{"FourTools", 4}),
                         [](const ::testing::TestParamInfo<EnsureCase> &param) {
                             return std::string(param.param.name);
                         });

// The stage tools take their names in the window's language: a translator that marks what
// it is asked for shows them in the record.
TEST(FourAxisJobRecord, StageToolsAreNamedInTheWindowsLanguage)
{
    class Marking : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            // Only the context "RotationV4DPath" is answered. A null string tells Qt that this
            // translator has no entry, so texts of other contexts fall through to the next
            // translator or to the source text.
            return QLatin1String(context) == QLatin1String("RotationV4DPath")
                       ? QStringLiteral("[%1]").arg(QLatin1String(source))
                       : QString();
        }
    } marking;
    // Has to be installed before the tools are made, since the name is stored in the tool at that
    // moment.
    QCoreApplication::installTranslator(&marking);
    RotationV4DPath record;
    record.ensureFourAxisTools();
    // Removed before the checks, so later tests that expect the plain names are not affected.
    QCoreApplication::removeTranslator(&marking);
    QStringList names;
    for (const Tool *tool : record.getTools())
        names << tool->getToolName();
    EXPECT_EQ(names, (QStringList{"[Rough]", "[Middle]", "[Finish]"}));
}

TEST(FourAxisJobRecord, EnsureLeavesThreeToolsAndProgramAlone)
{
    RotationV4DPath record;
    loadGenerated(record, kThreeTools, kThreeTools, "G0 A0\n");
    const QList<Tool *> before = record.getTools();
    const QJsonObject written = record.toJson();

    record.ensureFourAxisTools();

    // Compares pointers, so the very same tool objects must remain; equal replacements would fail.
    EXPECT_EQ(record.getTools(), before);
    EXPECT_TRUE(jsonEqual(written, record.toJson()));
}

// The offset is held as a float: 0.1 is rounded to the nearest float and becomes
// 0.10000000149011612 when widened to double for writing.
TEST(RotaryVReliefRecord, BoundOffsetKeepsSinglePrecision)
{
    RotationVReliefPath record;
    QJsonObject stored = record.toJson();
    stored.insert(QStringLiteral("bound_offset"), 0.1);
    record.fromJson(stored);

    EXPECT_EQ(record.getBoundOffset(), 0.1f);
    EXPECT_EQ(record.toJson().value(QStringLiteral("bound_offset")).toDouble(),
              0.10000000149011612);
}

TEST(RotaryVReliefRecord, ListElementsOfWrongTypeReadAsZeroAndFalse)
{
    RotationVReliefPath record;
    QJsonObject stored = record.toJson();
    // A wrong element keeps its place instead of being dropped: 0.5, "x", 2 reads as 0.5, 0, 2.
    // This matters when positions in the two lists are to stay aligned.
    stored.insert(QStringLiteral("machining_allowance"), QJsonArray{0.5, QStringLiteral("x"), 2});
    stored.insert(QStringLiteral("finishing"), QJsonArray{true, QStringLiteral("x"), 1});
    // Twice: the lists are replaced, not extended.
    record.fromJson(stored);
    record.fromJson(stored);

    EXPECT_EQ(record.getMachiningAllowance(), QList<double>({0.5, 0.0, 2.0}));
    // The number 1 is not a JSON boolean and reads as false, just like the text does.
    EXPECT_EQ(record.getFinishing(), QList<bool>({true, false, false}));
}

// The copy constructor carries the spare value although it is not written under "spare", while
// both lists are copied in order.
TEST(RotaryVReliefRecord, CopyCarriesSpareValueAndLists)
{
    RotationVReliefPath record;
    record.setSpareValue(4.5);
    record.setMachiningAllowance({0.3, 0.1});
    record.setFinishing({false, true});

    const RotationVReliefPath copy(record);
    EXPECT_EQ(copy.getSpareValue(), 4.5);
    EXPECT_EQ(copy.getMachiningAllowance(), QList<double>({0.3, 0.1}));
    EXPECT_EQ(copy.getFinishing(), QList<bool>({false, true}));
    EXPECT_FALSE(copy.toJson().contains(QStringLiteral("spare")));
}

// Two ways of copying give different results: the copy constructor takes the spare tool along,
// whereas a round trip through JSON leaves the reader with the one it was constructed with.
TEST(VCarveRecord, SpareToolIsCopiedButNeverStored)
{
    VCarvePath record;
    record.spareTool.setToolName(QStringLiteral("Spare V-bit"));
    record.maxDepth = 3.0;

    const VCarvePath copy(record);
    EXPECT_EQ(copy.spareTool.getToolName(), QStringLiteral("Spare V-bit"));
    EXPECT_EQ(copy.maxDepth, 3.0);

    VCarvePath read;
    read.fromJson(record.toJson());
    EXPECT_EQ(read.maxDepth, 3.0);
    // The id is excluded because two separately made tools do not share one; everything else must
    // equal a new tool.
    EXPECT_TRUE(jsonEqual(Tool().toJson(), read.spareTool.toJson(), {QStringLiteral("id")}));
}

} // namespace
