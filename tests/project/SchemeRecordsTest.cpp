/*
 * Checks how scheme records and their groups are written to JSON and read back. Maker functions
 * build filled records from a seed, and a table of cases wraps each record type in callables, so
 * one loop can test the key set and the round trip for them all. The remaining tests pin down what
 * reading does with absent, mistyped, empty and repeated values, where the rules differ from field
 * to field. Many of them first set a field to a value that the expected result is not, so that a
 * read which leaves the field alone fails. The last tests cover the face selection map and the 3D
 * records that hold it twice under one key.
 */
#include <project/Tool.h>
#include <project/scheme/BaseScheme.h>
#include <project/scheme/CNC2DSchemeInfo.h>
#include <project/scheme/CNC3DSchemeInfo.h>
#include <project/scheme/LaserSchemeInfo.h>
#include <project/scheme/Relief3DSchemeInfo.h>
#include <project/scheme/Relief4DSchemeInfo.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using fenrik::test::jsonEqual;

namespace {

// The base record and the 3D records both store their face map under this key, so it appears once
// in a written record.
const QString kFaceMapKey = QStringLiteral("stepmesh_face_selection_map");

// Seed 1 gives id "{tool-1}", diameter 2.5, number 11 and pitch 0.25. The makers below use
// separate seed ranges for separate tool members, so tools put in the wrong place can be told
// apart.
Tool makeTool(int seed)
{
    Tool tool;
    tool.setId(QStringLiteral("{tool-%1}").arg(seed));
    tool.setToolName(QStringLiteral("cutter %1").arg(seed));
    tool.setDiameter(1.5 + seed);
    tool.setToolNumber(10 + seed);
    tool.setMetalDuty(1);
    tool.setPitch(0.25 * seed);
    return tool;
}

// Every field differs from a new record's, and records built from different
// seeds differ from each other, so a field that is not read, read into the
// wrong member, or a list read out of order shows up as a JSON difference.
void fillBase(BaseScheme &record, int seed)
{
    const std::string s = std::to_string(seed);
    record.nSelectObjCount = 2 + seed;
    // The first id is repeated at the end and the middle one is not ASCII, so dropping repeats,
    // sorting or a wrong text encoding changes the list.
    record.lstSelectMashID = {"mesh-" + s, "\xc3\xa9t\xc3\xa9-" + s, "mesh-" + s};
    // Face numbers stay above zero for seeds from zero up, because a zero is left out when the map
    // is written.
    record.stepmesh_face_selection_map = {{"mesh-" + s, {3, 1 + seed}}, {"\xc3\xbc", {7}}};
    // Two neighbouring seeds make the order of the list visible.
    record.lstTools = {makeTool(seed), makeTool(seed + 1)};
}

// A named function is needed because the case table takes a pointer to a maker, and fillBase
// returns nothing.
BaseScheme makeBase(int seed)
{
    BaseScheme r;
    fillBase(r, seed);
    return r;
}

// For seed 1 minCornerRadius is about 0.2 in single precision, which has no exact binary form, so
// the round trip also has to keep a float intact when it is stored as a double. Seeds from zero up
// keep both measures away from -1, the value they start with.
Pocket2DScheme makePocket2D(int seed)
{
    Pocket2DScheme r;
    fillBase(r, seed);
    r.startDepth = 0.5 + seed;
    r.endDepth = 4.25 + seed;
    r.sameSize = true;
    r.minCornerRadius = 0.1f * static_cast<float>(seed + 1);
    r.minLineSpacing = 0.3f + static_cast<float>(seed);
    return r;
}

// The two tools come from seeds 21 and 31 when the seed is 1, while the base list holds 1 and 2,
// so swapping toolSelected with toolSelectedDrill shows up.
Thread2DScheme makeThread2D(int seed)
{
    Thread2DScheme r;
    fillBase(r, seed);
    r.startDepth = 0.5 + seed;
    r.endDepth = 5.5 + seed;
    r.inSide = true;
    r.toolSelected = makeTool(20 + seed);
    r.isSetUpToolPath = true;
    r.openingMethod = true;
    r.toolSelectedDrill = makeTool(30 + seed);
    r.sameDiameter = true;
    r.minDiameter = 2.5 + seed;
    r.minCornerRadius = 0.75f + static_cast<float>(seed);
    r.minLineSpacing = 1.25f + static_cast<float>(seed);
    return r;
}

// machiningModel and the flag are the same for each seed. They only have to differ from a new
// record's; the numbers and tools tell seeds apart.
Drill2DScheme makeDrill2D(int seed)
{
    Drill2DScheme r;
    fillBase(r, seed);
    r.machiningModel = 1;
    r.tipDepth = 1.5 + seed;
    r.sameDiameter = true;
    r.minDiameter = 3.25 + seed;
    r.toolSelected = makeTool(40 + seed);
    return r;
}

// cutThrough is set to false because a new record has it true, and a value equal to the starting
// one would prove nothing about reading.
Contour2DScheme makeContour2D(int seed)
{
    Contour2DScheme r;
    fillBase(r, seed);
    r.startDepth = 0.25 + seed;
    r.endDepth = 6.0 + seed;
    r.enableTab = true;
    r.cutThrough = false;
    r.contourPosition = 2;
    r.minCornerRadius = 2.0f + static_cast<float>(seed);
    r.minLineSpacing = 0.5f + static_cast<float>(seed);
    return r;
}

// The depths are decimal fractions with no exact binary form, so a double narrowed to a float on
// the way would come back changed.
Chamfer2DScheme makeChamfer2D(int seed)
{
    Chamfer2DScheme r;
    fillBase(r, seed);
    r.startDepth = 0.1 + seed;
    r.endDepth = 0.9 + seed;
    r.contourPosition = 1;
    r.toolSelected = makeTool(50 + seed);
    return r;
}

// The speed and power ranges differ from those of the image record below, and for one seed speed
// and power are far apart, so exchanging them is visible.
LaserVectorScheme makeLaserVector(int seed)
{
    LaserVectorScheme r;
    fillBase(r, seed);
    r.speed = 1200.0 + seed;
    r.power = 55.5 + seed;
    r.autoSelectObj = true;
    r.laserMode = 1;
    return r;
}

LaserImageScheme makeLaserImage(int seed)
{
    LaserImageScheme r;
    fillBase(r, seed);
    r.speed = 800.0 + seed;
    r.power = 35.0 + seed;
    return r;
}

// The 3D records store only their own face map, so the inherited one is
// filled with the same entries to keep the round trip exact.
template <typename Record> void fillOwnFaces(Record &r, int seed)
{
    // The plain name means the record's own map, which hides the inherited member of the same
    // name. fillBase takes a BaseScheme reference and so fills the inherited map only.
    r.stepmesh_face_selection_map = {{"face-mesh-" + std::to_string(seed), {2, 9 + seed}}};
    // The qualified name reaches the hidden base member. This has to come after fillBase, which
    // would otherwise put its own entries back and leave the two maps different.
    r.BaseScheme::stepmesh_face_selection_map = r.stepmesh_face_selection_map;
}

// The two cutter ids carry different prefixes, so a reader that mixes up the keys gives a
// different object.
Pocket3DScheme makePocket3D(int seed)
{
    Pocket3DScheme r;
    fillBase(r, seed);
    fillOwnFaces(r, seed);
    r.cutterID = QStringLiteral("{cutter-%1}").arg(seed);
    r.smallHoleCutterID = QStringLiteral("{small-%1}").arg(seed);
    r.minCornerRadius = 0.1f + static_cast<float>(seed);
    return r;
}

// Drilling is switched off here because a new record has it on. The other flags are switched on
// for the same reason.
Thread3DScheme makeThread3D(int seed)
{
    Thread3DScheme r;
    fillBase(r, seed);
    fillOwnFaces(r, seed);
    r.bEnableDrilling = false;
    r.bDrillMethod = true;
    r.sameDiameter = true;
    r.sameDepth = true;
    r.cutterID = QStringLiteral("{thread-%1}").arg(seed);
    r.drillID = QStringLiteral("{drill-%1}").arg(seed);
    return r;
}

// drillMethod is a text in this record, while the thread record's bDrillMethod is a flag, so the
// two are neither filled nor stored alike.
Drill3DScheme makeDrill3D(int seed)
{
    Drill3DScheme r;
    fillBase(r, seed);
    fillOwnFaces(r, seed);
    r.sameDiameter = true;
    r.sameDepth = true;
    r.cutterID = QStringLiteral("{drill-%1}").arg(seed);
    r.drillMethod = QStringLiteral("Milling");
    return r;
}

// The model list has two entries and the contour list one, so reading one into the other changes
// lengths as well as names. The three flags are false because they are true in a new record.
Contour3DScheme makeContour3D(int seed)
{
    Contour3DScheme r;
    fillBase(r, seed);
    fillOwnFaces(r, seed);
    r.nModelObjCount = 3 + seed;
    r.nChooseType = 2;
    r.selectModel = false;
    r.lstModelMeshID = {"model-" + std::to_string(seed), "model-b"};
    r.lstContourMeshID = {"contour-" + std::to_string(seed)};
    r.startDepth = 1.0 + seed;
    r.endDepth = 7.5 + seed;
    r.bAddSupportTab = false;
    r.cutThrough = false;
    r.cutterID = QStringLiteral("{contour-%1}").arg(seed);
    return r;
}

// The contour list ends in an empty id, so a reader that skips blanks would return a shorter list.
// The flags are false because they start out true.
Chamfer3DScheme makeChamfer3D(int seed)
{
    Chamfer3DScheme r;
    fillBase(r, seed);
    fillOwnFaces(r, seed);
    r.nModelObjCount = 4 + seed;
    r.nChooseType = 1;
    r.selectModel = false;
    r.alreadyChamfer = false;
    r.lstModelMeshID = {"model-" + std::to_string(seed)};
    r.lstContourMeshID = {"contour-" + std::to_string(seed), ""};
    r.bChamferDir = false;
    r.cutterID = QStringLiteral("{chamfer-%1}").arg(seed);
    return r;
}

// Each list gets records of seed and seed + 1, so both its length and its order have to survive.
CNC2DSchemeInfo makeCNC2D(int seed)
{
    CNC2DSchemeInfo g;
    g.lstPocket2DScheme = {makePocket2D(seed), makePocket2D(seed + 1)};
    g.lstThread2DScheme = {makeThread2D(seed), makeThread2D(seed + 1)};
    g.lstDrill2DScheme = {makeDrill2D(seed), makeDrill2D(seed + 1)};
    g.lstContour2DScheme = {makeContour2D(seed), makeContour2D(seed + 1)};
    g.lstChamfer2DScheme = {makeChamfer2D(seed), makeChamfer2D(seed + 1)};
    return g;
}

LaserSchemeInfo makeLaser(int seed)
{
    LaserSchemeInfo g;
    g.lstLaserVectorScheme = {makeLaserVector(seed), makeLaserVector(seed + 1)};
    g.lstLaserImageScheme = {makeLaserImage(seed), makeLaserImage(seed + 1)};
    return g;
}

// The three lists hold the same record type, so only the seeds can reveal a mix-up. For seed 1 the
// rough list gets 1 and 2, the fine list 3, and the contour list 4 and 5.
Relief3DSchemeInfo makeRelief3D(int seed)
{
    Relief3DSchemeInfo g;
    g.lstRoughScheme = {makeBase(seed), makeBase(seed + 1)};
    g.lstFineScheme = {makeBase(seed + 2)};
    g.lstContourScheme = {makeBase(seed + 3), makeBase(seed + 4)};
    return g;
}

// Both flags start true in a new record and are cleared here. The mesh list has a blank at each
// end, and the rough and fine tools use separate seed ranges because both lists hold the same
// type.
Relief4DSchemeInfo makeRelief4D(int seed)
{
    Relief4DSchemeInfo g;
    g.bEnableTailstock = false;
    g.bAutoTab = false;
    g.nSelectObjCount = 5 + seed;
    g.dDiameter1 = 40.0 + seed;
    g.dDiameter2 = 25.5 + seed;
    g.dLength = 120.0 + seed;
    g.lstSelectMashID = {"", "m-" + std::to_string(seed), ""};
    g.lstRoughTools = {makeTool(60 + seed), makeTool(61 + seed)};
    g.lstFineTools = {makeTool(70 + seed)};
    return g;
}

// Rough and fine pockets share a record type, so the fine list uses seed + 2, which the rough list
// does not contain.
CNC3DSchemeInfo makeCNC3D(int seed)
{
    CNC3DSchemeInfo g;
    g.lstRoughPocket3DScheme = {makePocket3D(seed), makePocket3D(seed + 1)};
    g.lstFinePocket3DScheme = {makePocket3D(seed + 2)};
    g.lstThread3DScheme = {makeThread3D(seed), makeThread3D(seed + 1)};
    g.lstDrill3DScheme = {makeDrill3D(seed), makeDrill3D(seed + 1)};
    g.lstContour3DScheme = {makeContour3D(seed), makeContour3D(seed + 1)};
    g.lstChamfer3DScheme = {makeChamfer3D(seed), makeChamfer3D(seed + 1)};
    return g;
}

// Hides the record type behind functions that take and return JSON, so records and groups with no
// common interface can sit in one table and run through one loop.
struct RoundTripCase
{
    const char *name;
    QStringList keys;                                           // exactly the keys written
    std::function<QJsonObject()> fresh;                         // a new record, written
    std::function<QJsonObject()> filled;                        // a filled record, written
    std::function<QJsonObject(const QJsonObject &)> intoFresh;  // read into a new record, rewritten
    std::function<QJsonObject(const QJsonObject &)> intoFilled; // read into a filled one, rewritten
};

// Record is deduced from the maker's return type, so a case names its type only through the maker.
// The lambdas copy the function pointer and therefore stay usable after this function returns.
template <typename Record>
RoundTripCase roundTrip(const char *name, QStringList keys, Record (*make)(int))
{
    return {name,
            std::move(keys),
            [] { return Record().toJson(); },
            [make] { return make(1).toJson(); },
            [](const QJsonObject &obj) {
                Record r;
                r.fromJson(obj);
                return r.toJson();
            },
            [make](const QJsonObject &obj) {
                // The target is filled from seed 7 and then reads an object written from seed 1.
                // Anything left over from seed 7 makes the rewritten object differ.
                Record r = make(7);
                r.fromJson(obj);
                return r.toJson();
            }};
}

// The order of the keys does not matter, since the test sorts them before comparing. The 3D
// records need no extra entry for their own face map, because it shares the base key.
QStringList withBaseKeys(const QStringList &own)
{
    return QStringList{QStringLiteral("nSelectObjCount"), QStringLiteral("lstSelectMashID"),
                       kFaceMapKey, QStringLiteral("lstTools")} +
           own;
}

// A field added to a record has to be added both to its key list and to its maker. A key missing
// from the list fails the comparison of key sets, and a value the maker leaves alone fails the
// check against a new record. The groups list their own keys only, as they do not write the base
// record's four.
std::vector<RoundTripCase> roundTripCases()
{
    return {
        roundTrip("BaseScheme", withBaseKeys({}), &makeBase),
        roundTrip("Pocket2DScheme",
                  withBaseKeys(
                      {"startDepth", "endDepth", "sameSize", "minCornerRadius", "minLineSpacing"}),
                  &makePocket2D),
        roundTrip(
            "Thread2DScheme",
            withBaseKeys({"startDepth", "endDepth", "inSide", "toolSelected", "isSetUpToolPath",
                          "openingMethod", "toolSelectedDrill", "sameDiameter", "minDiameter",
                          "minCornerRadius", "minLineSpacing"}),
            &makeThread2D),
        roundTrip("Drill2DScheme",
                  withBaseKeys({"machiningModel", "tipDepth", "sameDiameter", "minDiameter",
                                "toolSelected"}),
                  &makeDrill2D),
        roundTrip("Contour2DScheme",
                  withBaseKeys({"startDepth", "endDepth", "enableTab", "cutThrough",
                                "contourPosition", "minCornerRadius", "minLineSpacing"}),
                  &makeContour2D),
        roundTrip("Chamfer2DScheme",
                  withBaseKeys({"startDepth", "endDepth", "contourPosition", "toolSelected"}),
                  &makeChamfer2D),
        roundTrip("LaserVectorScheme",
                  withBaseKeys({"speed", "power", "autoSelectObj", "laserMode"}), &makeLaserVector),
        roundTrip("LaserImageScheme", withBaseKeys({"speed", "power"}), &makeLaserImage),
        roundTrip("Pocket3DScheme",
                  withBaseKeys({"cutterID", "smallHoleCutterID", "minCornerRadius"}),
                  &makePocket3D),
        roundTrip("Thread3DScheme",
                  withBaseKeys({"bEnableDrilling", "bDrillMethod", "sameDiameter", "sameDepth",
                                "cutterID", "drillID"}),
                  &makeThread3D),
        roundTrip("Drill3DScheme",
                  withBaseKeys({"cutterID", "drillMethod", "sameDiameter", "sameDepth"}),
                  &makeDrill3D),
        roundTrip("Contour3DScheme",
                  withBaseKeys({"startDepth", "endDepth", "bAddSupportTab", "cutThrough",
                                "nModelObjCount", "nChooseType", "selectModel", "lstModelMeshID",
                                "lstContourMeshID", "cutterID"}),
                  &makeContour3D),
        roundTrip(
            "Chamfer3DScheme",
            withBaseKeys({"bChamferDir", "nModelObjCount", "nChooseType", "selectModel",
                          "alreadyChamfer", "lstModelMeshID", "lstContourMeshID", "cutterID"}),
            &makeChamfer3D),
        roundTrip("CNC2DSchemeInfo",
                  {"lstPocket2DScheme", "lstThread2DScheme", "lstDrill2DScheme",
                   "lstContour2DScheme", "lstChamfer2DScheme"},
                  &makeCNC2D),
        roundTrip("LaserSchemeInfo", {"lstLaserVectorScheme", "lstLaserImageScheme"}, &makeLaser),
        roundTrip("Relief3DSchemeInfo", {"lstRoughScheme", "lstFineScheme", "lstContourScheme"},
                  &makeRelief3D),
        roundTrip("Relief4DSchemeInfo",
                  {"bEnableTailstock", "bAutoTab", "nSelectObjCount", "dDiameter1", "dDiameter2",
                   "dLength", "lstSelectMashID", "lstRoughTools", "lstFineTools"},
                  &makeRelief4D),
        roundTrip("CNC3DSchemeInfo",
                  {"lstRoughPocket3DScheme", "lstFinePocket3DScheme", "lstThread3DScheme",
                   "lstDrill3DScheme", "lstContour3DScheme", "lstChamfer3DScheme"},
                  &makeCNC3D),
    };
}

// Gives the values that fromJson puts in place of absent keys, not the ones a newly constructed
// Tool has. The tests compare tools read from absent or mistyped members with it.
Tool toolOfEmptyObject()
{
    Tool tool;
    tool.fromJson(QJsonObject());
    return tool;
}

} // namespace

TEST(SchemeRecords, EveryTypeSurvivesWriteAndReadWithItsOwnKeysOnly)
{
    for (const RoundTripCase &c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        const QJsonObject written = c.filled();
        const QJsonObject fresh = c.fresh();

        // Both lists are sorted copies because the table gives its keys in free order. Comparing
        // whole lists catches a key written in excess as well as a missing one.
        QStringList writtenKeys = written.keys();
        QStringList expectedKeys = c.keys;
        writtenKeys.sort();
        expectedKeys.sort();
        EXPECT_EQ(writtenKeys, expectedKeys);
        // A filled value equal to the starting one could come back right without ever being read,
        // so this guards the two round trip checks that follow.
        for (const QString &key : c.keys)
            EXPECT_NE(written.value(key), fresh.value(key))
                << "not a telling value: " << key.toStdString();

        // A key that is written but not read leaves the new record's own value in place, which
        // then differs from the filled one.
        EXPECT_TRUE(jsonEqual(written, c.intoFresh(written)));
        // Reading replaces what the record held; lists are not appended to.
        EXPECT_TRUE(jsonEqual(written, c.intoFilled(written)));
    }
}

TEST(SchemeRecords, ListsKeepTheirOrder)
{
    CNC2DSchemeInfo group;
    // 3, 1, 2 is neither rising nor falling, so sorting the list in either direction, or reversing
    // it, would be noticed.
    for (const double depth : {3.0, 1.0, 2.0}) {
        Pocket2DScheme pocket;
        pocket.startDepth = depth;
        pocket.lstSelectMashID = {"c", "a", "b"};
        group.lstPocket2DScheme.push_back(pocket);
    }

    CNC2DSchemeInfo read;
    read.fromJson(group.toJson());
    // A fatal check, because the lines below index the list up to element 2.
    ASSERT_EQ(read.lstPocket2DScheme.size(), 3u);
    EXPECT_EQ(read.lstPocket2DScheme[0].startDepth, 3.0);
    EXPECT_EQ(read.lstPocket2DScheme[1].startDepth, 1.0);
    EXPECT_EQ(read.lstPocket2DScheme[2].startDepth, 2.0);
    EXPECT_EQ(read.lstPocket2DScheme[0].lstSelectMashID, (std::vector<std::string>{"c", "a", "b"}));
}

TEST(SchemeRecords, SinglePrecisionMeasuresAreWrittenWidened)
{
    Pocket2DScheme pocket;
    pocket.minCornerRadius = 0.1f;
    const QJsonObject obj = pocket.toJson();
    // 0.1f is not 0.1: widened to a double it is 0.10000000149011612. The writer is expected to
    // store that number as it is and not a shortened 0.1.
    EXPECT_EQ(obj.value(QLatin1String("minCornerRadius")).toDouble(), 0.10000000149011612);
    // This measure was not set, so it shows the starting value of -1, which is written like any
    // other number and not left out.
    EXPECT_EQ(obj.value(QLatin1String("minLineSpacing")).toDouble(), -1.0);
}

TEST(SchemeReading, MeasuresAreMinusOneOnlyWhenAbsent)
{
    struct Reader
    {
        // Record types with no shared interface are wrapped in one function type, so the cases
        // below run against each of them.
        const char *name;
        // Reads the object and returns minCornerRadius and, where the record
        // has one, minLineSpacing.
        std::function<std::vector<float>(const QJsonObject &)> read;
    };
    const Reader readers[] = {
        {"Pocket2DScheme",
         [](const QJsonObject &o) {
             Pocket2DScheme r;
             // 9 is not an expected result in the cases below, so the read has to assign the
             // fields, even when their keys are absent.
             r.minCornerRadius = r.minLineSpacing = 9.0f;
             r.fromJson(o);
             return std::vector<float>{r.minCornerRadius, r.minLineSpacing};
         }},
        {"Thread2DScheme",
         [](const QJsonObject &o) {
             Thread2DScheme r;
             r.minCornerRadius = r.minLineSpacing = 9.0f;
             r.fromJson(o);
             return std::vector<float>{r.minCornerRadius, r.minLineSpacing};
         }},
        {"Contour2DScheme",
         [](const QJsonObject &o) {
             Contour2DScheme r;
             r.minCornerRadius = r.minLineSpacing = 9.0f;
             r.fromJson(o);
             return std::vector<float>{r.minCornerRadius, r.minLineSpacing};
         }},
        {"Pocket3DScheme",
         [](const QJsonObject &o) {
             Pocket3DScheme r;
             // This record has no line spacing, so one value is returned. The test object still
             // carries that key, which must not disturb the read.
             r.minCornerRadius = 9.0f;
             r.fromJson(o);
             return std::vector<float>{r.minCornerRadius};
         }},
    };
    struct Case
    {
        const char *name;
        QJsonValue value; // undefined: key absent
        float expected;
    };
    // Absence and a wrong type are told apart: a missing key gives -1, while a key holding a null
    // or a text gives 0. The text "1.5" is not converted to a number.
    const Case cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), -1.0f},
        {"zero", 0, 0.0f},
        {"number", 2.5, 2.5f},
        {"string", "1.5", 0.0f},
        {"null", QJsonValue(), 0.0f},
    };
    for (const Reader &reader : readers) {
        for (const Case &c : cases) {
            QJsonObject obj;
            // When the value is undefined, no key is inserted and the reader gets an empty object.
            if (!c.value.isUndefined()) {
                obj.insert(QLatin1String("minCornerRadius"), c.value);
                obj.insert(QLatin1String("minLineSpacing"), c.value);
            }
            for (const float value : reader.read(obj))
                EXPECT_EQ(value, c.expected) << reader.name << ", " << c.name;
        }
    }
}

TEST(SchemeReading, CutThroughIsTrueWhenAbsentElseItsBooleanValue)
{
    struct Case
    {
        const char *name;
        QJsonValue value; // undefined: key absent
        bool expected;
    };
    // A missing key gives true, but a key that is present with something other than a boolean
    // gives false. The text "yes" and the number 1 therefore both read as false.
    const Case cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), true},
        {"true", true, true},
        {"false", false, false},
        {"string", "yes", false},
        {"number", 1, false},
    };
    for (const Case &c : cases) {
        QJsonObject obj;
        if (!c.value.isUndefined())
            obj.insert(QLatin1String("cutThrough"), c.value);
        Contour2DScheme contour2D;
        // Starting from the opposite of the expected value means that a read which skips the field
        // fails in each case, the absent key included.
        contour2D.cutThrough = !c.expected;
        contour2D.fromJson(obj);
        EXPECT_EQ(contour2D.cutThrough, c.expected) << "Contour2DScheme, " << c.name;
        Contour3DScheme contour3D;
        contour3D.cutThrough = !c.expected;
        contour3D.fromJson(obj);
        EXPECT_EQ(contour3D.cutThrough, c.expected) << "Contour3DScheme, " << c.name;
    }
}

TEST(SchemeReading, EnableDrillingIsFalseOnlyForBooleanFalse)
{
    struct Case
    {
        const char *name;
        QJsonValue value; // undefined: key absent
        bool expected;
    };
    // This differs from cutThrough: a value that is not a boolean counts as true here. The text
    // "false" and the number 0 both leave drilling enabled, and only a real false turns it off.
    const Case cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), true},
        {"true", true, true},
        {"false", false, false},
        {"string", "false", true},
        {"number", 0, true},
    };
    for (const Case &c : cases) {
        QJsonObject obj;
        if (!c.value.isUndefined())
            obj.insert(QLatin1String("bEnableDrilling"), c.value);
        Thread3DScheme thread;
        // The field starts at the opposite of the expected value, so the result must come from the
        // read.
        thread.bEnableDrilling = !c.expected;
        thread.fromJson(obj);
        EXPECT_EQ(thread.bEnableDrilling, c.expected) << c.name;
    }
}

TEST(SchemeReading, FlagsThatStartTrueReadFalseWhenAbsent)
{
    Contour3DScheme contour;
    Chamfer3DScheme chamfer;
    Relief4DSchemeInfo relief;
    // Without this check, finding the flags false after the read would say nothing, as they might
    // have been false from the start.
    ASSERT_TRUE(contour.bAddSupportTab && contour.selectModel);
    ASSERT_TRUE(chamfer.selectModel && chamfer.alreadyChamfer && chamfer.bChamferDir);
    ASSERT_TRUE(relief.bEnableTailstock && relief.bAutoTab);

    // Reading an empty object is therefore not the same as keeping a new record: for these flags a
    // missing key means false, while cutThrough and bEnableDrilling fall back to true.
    contour.fromJson(QJsonObject());
    chamfer.fromJson(QJsonObject());
    relief.fromJson(QJsonObject());
    EXPECT_FALSE(contour.bAddSupportTab);
    EXPECT_FALSE(contour.selectModel);
    EXPECT_FALSE(chamfer.selectModel);
    EXPECT_FALSE(chamfer.alreadyChamfer);
    EXPECT_FALSE(chamfer.bChamferDir);
    EXPECT_FALSE(relief.bEnableTailstock);
    EXPECT_FALSE(relief.bAutoTab);
}

TEST(SchemeReading, AbsentToolIsTheToolOfAnEmptyObject)
{
    const QJsonObject expected = toolOfEmptyObject().toJson();
    // Makes sure the reference tool is itself blank. If it held an id or a diameter, the
    // comparisons below could pass while absent tools read as something else.
    ASSERT_TRUE(expected.value(QLatin1String("id")).toString().isEmpty());
    ASSERT_EQ(expected.value(QLatin1String("diameter")).toDouble(), 0.0);

    Thread2DScheme thread;
    Drill2DScheme drill;
    Chamfer2DScheme chamfer;
    thread.fromJson(QJsonObject());
    drill.fromJson(QJsonObject());
    // A value that is not an object reads as the empty object too.
    chamfer.fromJson(QJsonObject{{"toolSelected", 5}});

    EXPECT_TRUE(jsonEqual(expected, thread.toolSelected.toJson()));
    EXPECT_TRUE(jsonEqual(expected, thread.toolSelectedDrill.toJson()));
    EXPECT_TRUE(jsonEqual(expected, drill.toolSelected.toJson()));
    EXPECT_TRUE(jsonEqual(expected, chamfer.toolSelected.toJson()));
}

TEST(SchemeReading, AbsentListKeysLeaveGroupsEmpty)
{
    // The groups start filled, so a list that ends up empty was emptied by the read.
    CNC2DSchemeInfo cnc2D = makeCNC2D(1);
    LaserSchemeInfo laser = makeLaser(1);
    Relief3DSchemeInfo relief3D = makeRelief3D(1);
    Relief4DSchemeInfo relief4D = makeRelief4D(1);
    CNC3DSchemeInfo cnc3D = makeCNC3D(1);

    // Only one list key present: the others must not keep their old records.
    cnc2D.fromJson(QJsonObject{{"lstPocket2DScheme", QJsonArray{Pocket2DScheme().toJson()}}});
    laser.fromJson(QJsonObject());
    relief3D.fromJson(QJsonObject());
    relief4D.fromJson(QJsonObject());
    // An empty array under one key and no value at all under the others have to lead to the same
    // result.
    cnc3D.fromJson(QJsonObject{{"lstRoughPocket3DScheme", QJsonArray()}});

    EXPECT_EQ(cnc2D.lstPocket2DScheme.size(), 1u);
    EXPECT_TRUE(cnc2D.lstThread2DScheme.empty());
    EXPECT_TRUE(cnc2D.lstDrill2DScheme.empty());
    EXPECT_TRUE(cnc2D.lstContour2DScheme.empty());
    EXPECT_TRUE(cnc2D.lstChamfer2DScheme.empty());
    // Groups made up of lists only can be compared whole with a new group, since an empty list is
    // also what they start with.
    EXPECT_TRUE(jsonEqual(LaserSchemeInfo().toJson(), laser.toJson()));
    EXPECT_TRUE(jsonEqual(Relief3DSchemeInfo().toJson(), relief3D.toJson()));
    EXPECT_TRUE(jsonEqual(CNC3DSchemeInfo().toJson(), cnc3D.toJson()));

    // The four-axis group is checked field by field because its flags start true and read as false
    // when absent, so it would not equal a new group.
    EXPECT_EQ(relief4D.nSelectObjCount, 0);
    EXPECT_EQ(relief4D.dDiameter1, 0.0);
    EXPECT_EQ(relief4D.dLength, 0.0);
    EXPECT_TRUE(relief4D.lstSelectMashID.empty());
    EXPECT_TRUE(relief4D.lstRoughTools.isEmpty());
    EXPECT_TRUE(relief4D.lstFineTools.isEmpty());
}

TEST(SchemeReading, MistypedCommonValuesReadAsZeroOrEmpty)
{
    // The record starts filled, so the zero and the empty map below must have replaced real
    // content.
    BaseScheme record = makeBase(1);
    record.fromJson(QJsonObject{{"nSelectObjCount", "3"},
                                {"lstSelectMashID", QJsonArray{"a", 5, QJsonValue(), "a"}},
                                {kFaceMapKey, QJsonArray{1, 2}},
                                {"lstTools", QJsonArray{7}}});

    // The text "3" is not parsed as a number; the count becomes 0.
    EXPECT_EQ(record.nSelectObjCount, 0);
    // The number and the null each become an empty id and keep their places, so four entries in
    // give four entries out, and the repeated "a" stays.
    EXPECT_EQ(record.lstSelectMashID, (std::vector<std::string>{"a", "", "", "a"}));
    // The value under the face map key is an array and not an object. It reads as an empty map,
    // and the old entries are gone.
    EXPECT_TRUE(record.stepmesh_face_selection_map.empty());
    // An element that is not an object still yields a tool, so the list has one entry and not
    // none. The check is fatal because first() needs an entry to return.
    ASSERT_EQ(record.lstTools.size(), 1);
    EXPECT_TRUE(jsonEqual(toolOfEmptyObject().toJson(), record.lstTools.first().toJson()));
}

TEST(SchemeReading, FourAxisMeshListKeepsEmptyAndRepeatedEntries)
{
    Relief4DSchemeInfo relief;
    relief.fromJson(QJsonObject{{"lstSelectMashID", QJsonArray{"", "m", "m", ""}}});
    // Four entries in, four out, in the same places: blanks are not filtered and the repeated "m"
    // is not merged.
    EXPECT_EQ(relief.lstSelectMashID, (std::vector<std::string>{"", "m", "m", ""}));
}

TEST(SchemeReading, PilotDrillIdIsStoredTrimmed)
{
    Thread3DScheme thread;
    // Reading removes the two leading spaces and the trailing tab, so the id in memory is already
    // trimmed.
    thread.fromJson(QJsonObject{{"drillID", "  {d-1}\t"}});
    EXPECT_EQ(thread.drillID, QStringLiteral("{d-1}"));

    // Setting the member directly bypasses the reader, so this shows that the writer trims as
    // well.
    thread.drillID = QStringLiteral(" {d-2} ");
    EXPECT_EQ(thread.toJson().value(QLatin1String("drillID")).toString(), QStringLiteral("{d-2}"));
}

TEST(FaceSelectionMap, KeepsOnlyPositiveIndicesAndDropsMeshesLeftEmpty)
{
    // A keeps 3 and 5 and loses the zero and the negative. B has only a zero left to offer and
    // disappears, and so does C, whose value is not an array. In D the fraction 2.5 and the text
    // "4" do not count as indices, which leaves 1. The last name checks that a key outside ASCII
    // arrives as UTF-8.
    const QJsonObject faces{
        {"A", QJsonArray{3, 0, -2, 5}},
        {"B", QJsonArray{0}},
        {"C", 7},
        {"D", QJsonArray{2.5, "4", 1}},
        {QString::fromUtf8("\xc3\xbc"), QJsonArray{8}},
    };
    BaseScheme record;
    // The old entry has a name that the input lacks, so merging instead of replacing would leave
    // it in the result.
    record.stepmesh_face_selection_map = {{"stale", {1}}};
    record.fromJson(QJsonObject{{kFaceMapKey, faces}});

    const FaceSelectionMap expected{{"A", {3, 5}}, {"D", {1}}, {"\xc3\xbc", {8}}};
    EXPECT_EQ(record.stepmesh_face_selection_map, expected);
}

TEST(FaceSelectionMap, MeshWithoutFacesIsWrittenEmptyAndReadBackAsAbsent)
{
    BaseScheme record;
    // The zero is left out on writing, but its mesh is not: A is written as [4] and B as an empty
    // array.
    record.stepmesh_face_selection_map = {{"A", {4, 0}}, {"B", {0}}};

    const QJsonObject written = record.toJson();
    EXPECT_TRUE(jsonEqual(QJsonObject{{"A", QJsonArray{4}}, {"B", QJsonArray()}},
                          written.value(kFaceMapKey)));

    BaseScheme read;
    // The reader drops B because no face is left for it. A map naming such a mesh therefore comes
    // back smaller than it was written.
    read.fromJson(written);
    EXPECT_EQ(read.stepmesh_face_selection_map, (FaceSelectionMap{{"A", {4}}}));
}

// The fixture has no state or setup; it only carries the record type to the typed test below.
template <typename Record> class OwnFaceMap : public ::testing::Test
{
};

using ThreeDRecords = ::testing::Types<Pocket3DScheme, Thread3DScheme, Drill3DScheme,
                                       Contour3DScheme, Chamfer3DScheme>;
// Runs the test once for each listed type. Another record with a face map of its own has to be
// added to the list to be covered.
TYPED_TEST_SUITE(OwnFaceMap, ThreeDRecords);

// Both maps share one key: the record's own map is what gets stored, and
// reading fills both from it.
TYPED_TEST(OwnFaceMap, OwnMapIsStoredAndReadIntoBothMaps)
{
    TypeParam record;
    // The two maps are given different contents on purpose. The round trip cases fill them alike
    // and so cannot tell which one was written.
    record.BaseScheme::stepmesh_face_selection_map = {{"a", {1}}};
    record.stepmesh_face_selection_map = {{"b", {2}}};

    const QJsonObject written = record.toJson();
    EXPECT_TRUE(jsonEqual(QJsonObject{{"b", QJsonArray{2}}}, written.value(kFaceMapKey)));

    TypeParam read;
    read.fromJson(written);
    const FaceSelectionMap expected{{"b", {2}}};
    EXPECT_EQ(read.stepmesh_face_selection_map, expected);
    // The base map held mesh "a" when the record was written and holds "b" after reading. What is
    // put only into the inherited map of a 3D record is not stored.
    EXPECT_EQ(read.BaseScheme::stepmesh_face_selection_map, expected);
}
