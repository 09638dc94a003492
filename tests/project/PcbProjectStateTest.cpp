// The PCB document: defaults, enumeration texts, the reading rules that switch machining
// off, newer documents kept read-only, round trips and the lookups over the project.

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>

#include "RecordTestSupport.h"

#include <support/CaseName.h>
#include <support/JsonCompare.h>

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>

using fenrik::test::jsonEqual;
using fenrik::test::parseObject;

namespace {

// An id of -1 means no id. Such a reference still counts as valid when it carries a mesh UUID, so
// reference(-1, {"m"}) is valid and reference(-1) is not. The state stays at the record's default,
// so callers set referenceState themselves where it matters.
PcbGraphicsReference reference(int id, QStringList meshes = {})
{
    PcbGraphicsReference r;
    r.graphicsId = id;
    r.meshUuids = meshes;
    return r;
}

// A document with something in every record, all of it valid and machinable.
PcbProjectState filledDocument()
{
    // The values below must survive the reading rules in fromJson, not just be filled in. A value
    // that reading clears or replaces makes the round trip fail even when reader and writer agree
    // on every key.
    PcbProjectState doc;
    doc.boardMode = PcbBoardMode::DoubleSided;
    doc.outlineSourceSide = PcbSide::Bottom;
    doc.outlineSupportEnabled = false;
    PcbSource source;
    source.sourceId = "id-1";
    source.sourceKind = "Gerber";
    source.originalFileName = "board.GTL";
    source.originalFilePath = "/boards/board.GTL";
    source.displayName = "board.GTL";
    source.sourceSide = PcbSourceSide::Top;
    source.executionSide = PcbSide::Top;
    source.layerType = PcbLayerType::Copper;
    source.classificationSource = PcbClassificationSource::FileName;
    source.machiningEnabled = true;
    source.mappingState = "AutoClassified";
    source.mappingReason = "Recognized from the file extension or file name.";
    source.mechanicalAttributes.function = "copper";
    source.mechanicalAttributes.projectLevelShared = true;
    source.executionAssignmentSource = "rule";
    source.executionRuleVersion = 3;
    source.objectReference = reference(7, {"mesh-a"});
    // A stored Valid is read back as Unresolved, so the sample uses states that reading leaves
    // alone. With Valid here, the JSON written after reading would differ from the first.
    source.objectReference.referenceState = PcbReferenceState::Unresolved;
    source.importedLayers = {{"basic", reference(7)}, {"pad", reference(8)}};
    source.importedLayers[0].objectReference.referenceState = PcbReferenceState::Unresolved;
    source.importedLayers[1].objectReference.referenceState = PcbReferenceState::NeedsRemap;
    source.importContentSha256 = QString(64, 'a');
    source.sharedBottomObjectReference = reference(-1, {"mesh-b"});
    source.sharedBottomObjectReference.referenceState = PcbReferenceState::Invalid;
    // An Error status, relative coordinates or an unsupported construct would clear
    // machiningEnabled on reading, and the round trip would no longer match.
    source.parserState.status = PcbParserStatus::Ready;
    source.parserState.capabilityVersion = "gerber-v1";
    doc.sources = {source};
    doc.topFace.placementTransform.state = PcbTransformState::Configured;
    // The matrix is stored column by column, so index 12 is column 3, row 0 (3 * 4 + 0): a shift
    // of 5 along x. The state has to be Configured for this, because a shifted matrix stored as
    // Identity is read as Invalid and reset.
    doc.topFace.placementTransform.matrix[12] = 5.0;
    doc.bottomFace.alignmentState = PcbAlignmentState::Confirmed;
    doc.bottomFace.manualMirrorApplied = true;
    doc.registrationPins.enabled = true;
    doc.registrationPins.diameterMm = 3.5;
    doc.registrationPins.positions = {{"p1", 1.5, -2.0, reference(9)}};
    doc.registrationPins.positions[0].geometryReference.referenceState =
        PcbReferenceState::Unresolved;
    doc.registrationPins.executionSide = PcbSide::Bottom;
    PcbOutlineFallback fallback;
    // This has to be a real UUID. Reading replaces any other text with a freshly made id, so a
    // short name like the "s1" of the strategy below would not come back.
    fallback.fallbackId = "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b";
    fallback.side = PcbSide::Top;
    fallback.enabled = true;
    // The mode must not be Disabled: reading would then switch the fallback off and drop its
    // references, execution side, task and tool.
    fallback.contourMode = PcbContourMode::DoubleLine;
    fallback.objectReferences = {reference(3)};
    fallback.objectReferences[0].referenceState = PcbReferenceState::Unresolved;
    fallback.executionSide = PcbSide::Top;
    fallback.machiningEnabled = true;
    fallback.taskId = "t";
    fallback.toolId = "tool";
    doc.outlineFallbacks = {fallback};
    PcbLayerStrategy strategy;
    strategy.strategyId = "s1";
    strategy.executionSide = PcbSide::Top;
    strategy.layerType = PcbLayerType::Copper;
    strategy.machiningEnabled = true;
    strategy.sourceIds = QStringList{QStringLiteral("id-1")};
    strategy.processType = "CopperIsolation";
    // The parameters are free-form JSON, so the sample nests an object to show that deeper levels
    // are written and read back too.
    strategy.parameters = QJsonObject{{"passes", 2}, {"nested", QJsonObject{{"a", true}}}};
    doc.layerStrategies = {strategy};
    PcbDrillGroup group;
    group.groupId = "g1";
    group.executionSide = PcbSide::Bottom;
    group.machiningEnabled = true;
    group.nominalToolDiameterMm = 0.8;
    group.features = {{PcbDrillFeatureType::Slot, 1.2, reference(11)}};
    group.features[0].objectReference.referenceState = PcbReferenceState::Unresolved;
    group.holeDiametersMm = {0.8};
    doc.drillGroups = {group};
    // Any page other than the default "setup" will do; with the default, a page id lost on reading
    // would go unnoticed.
    doc.currentWizardPageId = "strategy_drill";
    return doc;
}

} // namespace

TEST(PcbProjectState, DefaultsAndEnumerationTexts)
{
    const PcbProjectState doc;
    EXPECT_EQ(doc.schemaVersion, 1);
    EXPECT_EQ(doc.topFace.side, PcbSide::Top);
    EXPECT_EQ(doc.bottomFace.side, PcbSide::Bottom);
    EXPECT_EQ(doc.topFace.placementTransform.state, PcbTransformState::Unconfigured);
    EXPECT_EQ(doc.topFace.placementTransform.matrix, pcbIdentityMatrix());
    EXPECT_DOUBLE_EQ(doc.registrationPins.diameterMm, 2.0);
    EXPECT_EQ(doc.currentWizardPageId, "setup");

    // Enumeration texts are matched with their exact case: "copper" is not "Copper" and ends as
    // Unknown instead of raising an error.
    EXPECT_EQ(pcbLayerTypeFromString("copper"), PcbLayerType::Unknown);
    EXPECT_EQ(pcbLayerTypeFromString("Ignore"), PcbLayerType::Ignore);
    EXPECT_EQ(pcbReferenceStateToString(PcbReferenceState::Missing), "Missing");
    EXPECT_EQ(pcbReferenceStateFromString("Missing"), PcbReferenceState::Missing);
    // A number without a text of its own must still give one, since toJson has to write something.
    // The fallback differs by enumeration: Missing for a reference state, Unassigned for a side.
    EXPECT_EQ(pcbReferenceStateToString(static_cast<PcbReferenceState>(9)), "Missing");
    EXPECT_EQ(pcbSideToString(static_cast<PcbSide>(3)), "Unassigned");
    EXPECT_EQ(pcbSourceSideFromString(""), PcbSourceSide::Unknown);

    EXPECT_TRUE(reference(-1, {"m"}).isValid());
    EXPECT_TRUE(reference(0).isValid());
    EXPECT_FALSE(reference(-1).isValid());
    // Infinity passes a plain "greater than zero" test, and NaN passes a "reject if zero or less"
    // test because every ordered comparison with it is false. The validity check therefore has to
    // ask for a finite size as well as a positive one.
    const double sizes[] = {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")};
    // The extra parentheses around each feature are needed: the preprocessor would otherwise split
    // the braced list at its commas and hand the macro too many arguments.
    for (double size : sizes)
        EXPECT_FALSE(
            (PcbDrillFeature{PcbDrillFeatureType::RoundHole, size, reference(1)}.isValid()));
    EXPECT_FALSE((PcbDrillFeature{PcbDrillFeatureType::Unknown, 1.0, reference(1)}.isValid()));
    EXPECT_FALSE((PcbDrillFeature{PcbDrillFeatureType::Slot, 1.0, reference(-1)}.isValid()));
}

TEST(PcbProjectState, WrittenAndReadBackEqual)
{
    // The document is written, read into a new object and written again, and the two JSON objects
    // are compared. That alone cannot show a value missing from both, so a few fields are also
    // checked directly after the comparison.
    const PcbProjectState doc = filledDocument();
    const QJsonObject written = doc.toJson();
    PcbProjectState read;
    read.fromJson(written);
    EXPECT_FALSE(read.preservedNewerSchema);
    EXPECT_TRUE(jsonEqual(written, read.toJson()));
    // A fatal check, because the lines after it index sources[0]; going on with an empty list
    // would read past its end.
    ASSERT_EQ(read.sources.size(), 1);
    EXPECT_TRUE(read.sources[0].machiningEnabled);
    EXPECT_EQ(read.sources[0].importedLayers[1].objectReference.referenceState,
              PcbReferenceState::NeedsRemap);
    EXPECT_TRUE(
        written.value("sources").toArray()[0].toObject().value("sourceGeometryImmutable").toBool());
    EXPECT_DOUBLE_EQ(read.topFace.placementTransform.matrix[12], 5.0);
    EXPECT_EQ(read.drillGroups[0].features.size(), 1);
    EXPECT_TRUE(read.drillGroups[0].machiningEnabled);
}

// Generating a board's operations makes it a custom project: its board document is still
// what they machine, and is saved and read back with it. A project that never was a board
// writes none.
TEST(PcbProjectState, AGeneratedBoardKeepsItsDocumentInTheProject)
{
    ProjectData board;
    // A board whose operations have been generated has the same scheme type as a project that
    // never was a board. The writer therefore cannot go by the type alone and has to look at
    // whether the document holds anything.
    board.emSchemeType = SchemeCustom3D;
    board.pcbProject = filledDocument();
    ProjectData read;
    read.fromJson(board.toJson());
    EXPECT_EQ(read.emSchemeType, SchemeCustom3D);
    ASSERT_EQ(read.pcbProject.sources.size(), 1);
    EXPECT_EQ(read.pcbProject.drillGroups.size(), board.pcbProject.drillGroups.size());

    // The scheme type is the same as for the board above and only the document is empty, so the
    // missing SchemeInfoPCB key can come from nothing else.
    ProjectData plain;
    plain.emSchemeType = SchemeCustom3D;
    const QJsonObject schemes = plain.toJson().value(QLatin1String("SchemeInfo")).toObject();
    EXPECT_FALSE(schemes.contains(QLatin1String("SchemeInfoPCB")));
}

TEST(PcbProjectState, NewerFormIsKeptWholeAndReadOnly)
{
    const QJsonObject stored = parseObject(R"({
        "schemaVersion": 2, "boardMode": "DoubleSided", "sources": [{"file": "a.gbr"}],
        "somethingNew": {"deep": [1, 2]}
    })");
    PcbProjectState doc;
    // Version 2 is above the supported 1, so no field is taken over, not even boardMode, whose
    // text this version knows. The stored object is kept as it is and toJson returns it, with
    // somethingNew and the source's unknown "file" key intact.
    doc.fromJson(stored);
    EXPECT_TRUE(doc.preservedNewerSchema);
    EXPECT_EQ(doc.schemaVersion, 2);
    EXPECT_EQ(doc.boardMode, PcbBoardMode::Unknown);
    EXPECT_TRUE(doc.sources.isEmpty());
    EXPECT_TRUE(jsonEqual(stored, doc.toJson()));
    // The copy must carry the preserved object too. Otherwise saving a copied project would
    // replace the newer document with the unread, empty fields.
    const PcbProjectState copy = doc;
    EXPECT_TRUE(jsonEqual(stored, copy.toJson()));

    // The same object is read into again while it still holds the preserved version 2 document, so
    // the first pass also shows that reading drops the old preserved state. Zero, a negative
    // number and the text "2" do not count as newer and fall back to version 1.
    for (const char *version :
         {R"({"schemaVersion": 0})", R"({"schemaVersion": -3})", R"({"schemaVersion": "2"})"}) {
        doc.fromJson(parseObject(version));
        EXPECT_FALSE(doc.preservedNewerSchema) << version;
        EXPECT_EQ(doc.schemaVersion, 1) << version;
    }
}

TEST(PcbProjectState, ReadingRulesSwitchMachiningOff)
{
    struct Case
    {
        const char *name;
        const char *source;
        bool enabled;
        const char *reason;
    };
    // Each source asks for machining and names a layer type and a side, so the parser state alone
    // decides. Relative coordinates and unsupported constructs block machining even when the
    // status is Ready. The standard reason is filled in only where none is stored, which is why
    // "mine" stays.
    const Case cases[] = {
        {"ready copper",
         R"({"layerType": "Copper", "executionSide": "Top", "machiningEnabled": true,
             "parserState": {"status": "Ready"}})",
         true, ""},
        {"parser error",
         R"({"layerType": "Copper", "executionSide": "Top", "machiningEnabled": true,
             "parserState": {"status": "Error"}})",
         false, "Source state requires validation before machining."},
        {"relative coordinates",
         R"({"layerType": "Copper", "executionSide": "Top", "machiningEnabled": true,
             "parserState": {"status": "Ready", "usesRelativeCoordinates": true}})",
         false, "Source state requires validation before machining."},
        {"unsupported construct keeps its reason",
         R"({"layerType": "Copper", "executionSide": "Top", "machiningEnabled": true,
             "mappingReason": "mine",
             "parserState": {"status": "Ready", "unsupportedConstructs": ["step and repeat"]}})",
         false, "mine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbSource source;
        source.fromJson(parseObject(c.source));
        EXPECT_EQ(source.machiningEnabled, c.enabled);
        EXPECT_EQ(source.mappingReason, c.reason);
    }

    PcbOutlineFallback disabled;
    // The Disabled mode wins over "enabled": true. Everything that could lead to an operation goes
    // with it: both references, the execution side, the task and the tool.
    disabled.fromJson(parseObject(R"({"side": "Top", "contourMode": "Disabled", "enabled": true,
        "objectReferences": [{"graphicsId": 1}, {"graphicsId": 2}], "executionSide": "Top",
        "taskId": "t", "toolId": "x"})"));
    EXPECT_FALSE(disabled.enabled);
    EXPECT_TRUE(disabled.objectReferences.isEmpty());
    EXPECT_EQ(disabled.executionSide, PcbSide::Unassigned);
    EXPECT_TRUE(disabled.taskId.isEmpty() && disabled.toolId.isEmpty());
    PcbOutlineFallback off;
    // Neither "enabled" nor "executionSide" is stored here. The execution side is then taken from
    // "side", giving Bottom, while the reference is not kept although the mode is SingleLine.
    off.fromJson(parseObject(R"({"side": "Bottom", "contourMode": "SingleLine",
        "objectReferences": [{"graphicsId": 1}]})"));
    EXPECT_EQ(off.executionSide, PcbSide::Bottom);
    EXPECT_TRUE(off.objectReferences.isEmpty());

    PcbLayerStrategy ignored;
    ignored.fromJson(parseObject(
        R"({"layerType": "Ignore", "executionSide": "Top", "machiningEnabled": true})"));
    EXPECT_FALSE(ignored.machiningEnabled);

    PcbDrillGroup legacy;
    // The one stored feature has size 0 and is invalid, so the older holeReferences list is used
    // instead. With a single diameter of 0.8 there is no doubt about sizes: three references
    // become three round holes of 0.8, and graphics 4 does not appear.
    legacy.fromJson(parseObject(R"({"executionSide": "Bottom", "machiningEnabled": true,
        "nominalToolDiameterMm": 0.8, "holeDiametersMm": [0.8],
        "holeReferences": [{"graphicsId": 1}, {"graphicsId": 2}, {"graphicsId": 3}],
        "features": [{"featureType": "RoundHole", "featureSizeMm": 0,
                      "objectReference": {"graphicsId": 4}}]})"));
    ASSERT_EQ(legacy.features.size(), 3);
    EXPECT_EQ(legacy.features[0].featureType, PcbDrillFeatureType::RoundHole);
    EXPECT_DOUBLE_EQ(legacy.features[2].featureSizeMm, 0.8);
    EXPECT_TRUE(legacy.machiningEnabled);
    PcbDrillGroup mixed;
    // Two diameters, 0.8 and 1.0, leave open which one belongs to the reference. No size is
    // guessed, so the group ends without features and its machining is switched off.
    mixed.fromJson(parseObject(R"({"executionSide": "Bottom", "machiningEnabled": true,
        "nominalToolDiameterMm": 0.8, "holeDiametersMm": [0.8, 1.0],
        "holeReferences": [{"graphicsId": 1}]})"));
    EXPECT_TRUE(mixed.features.isEmpty());
    EXPECT_FALSE(mixed.machiningEnabled);
}

TEST(PcbProjectState, ReferencesAndTransformsAreNotTrustedOnReading)
{
    PcbGraphicsReference r;
    // A stored Valid only says that the reference matched some project earlier, so it must be
    // resolved again. States that already report a problem, such as NeedsRemap, are kept. Without
    // an id or mesh UUID the result is Missing, whatever was stored.
    r.fromJson(parseObject(R"({"graphicsId": 3, "referenceState": "Valid"})"));
    EXPECT_EQ(r.referenceState, PcbReferenceState::Unresolved);
    r.fromJson(parseObject(R"({"graphicsId": 3, "referenceState": "NeedsRemap"})"));
    EXPECT_EQ(r.referenceState, PcbReferenceState::NeedsRemap);
    r.fromJson(parseObject(R"({"graphicsId": -1, "referenceState": "Valid"})"));
    EXPECT_EQ(r.referenceState, PcbReferenceState::Missing);

    const std::string translated = "1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1";
    // The convention goes in without quotes, as a number, and the matrix as a bare list, so a case
    // can vary one part and leave the rest of the JSON well formed.
    const auto transform = [](const std::string &convention, const std::string &format,
                              const std::string &state, const std::string &matrix) {
        return R"({"conventionVersion": )" + convention + R"(, "format": ")" + format +
               R"(", "state": ")" + state + R"(", "matrix": [)" + matrix + "]}";
    };
    const std::string glm = "glm_mat4_column_major_v1";
    struct Case
    {
        std::string json;
        PcbTransformState state;
    };
    // Only the second case is consistent. The others fail for one reason each: an Identity state
    // with a shifted matrix, a convention version of 2, an unknown format, an unknown state text,
    // and a matrix of 15 numbers instead of 16.
    const Case cases[] = {
        {transform("1", glm, "Identity", translated), PcbTransformState::Invalid},
        {transform("1", glm, "Configured", translated), PcbTransformState::Configured},
        {transform("2", glm, "Configured", translated), PcbTransformState::Invalid},
        {transform("1", "other", "Configured", translated), PcbTransformState::Invalid},
        {transform("1", glm, "Sideways", translated), PcbTransformState::Invalid},
        {transform("1", glm, "Configured", "1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0"),
         PcbTransformState::Invalid},
    };
    for (const Case &c : cases) {
        PcbTransform t;
        t.fromJson(parseObject(c.json.c_str()));
        EXPECT_EQ(t.state, c.state) << c.json;
        // The state alone is not enough: the matrix must be reset as well, so that code applying
        // it without looking at the state does not move the board by the rejected values.
        if (c.state == PcbTransformState::Invalid) {
            EXPECT_EQ(t.matrix, pcbIdentityMatrix());
        }
    }
}

TEST(PcbProjectState, ToleratesMistypedValues)
{
    PcbProjectState doc;
    // List entries that are not objects are skipped, not read as empty sources, so one of three
    // remains. The empty page id and the negative diameter fall back to their defaults, and the
    // top face stays Top whatever side is stored for it.
    doc.fromJson(parseObject(R"({"sources": [1, "x", {"sourceId": "a"}],
        "currentWizardPageId": "", "registrationPins": {"diameterMm": -1},
        "topFace": {"side": "Bottom"}})"));
    ASSERT_EQ(doc.sources.size(), 1);
    EXPECT_EQ(doc.sources[0].sourceId, "a");
    EXPECT_EQ(doc.currentWizardPageId, "setup");
    EXPECT_TRUE(doc.outlineSupportEnabled);
    EXPECT_FALSE(doc.registrationPins.enabled);
    EXPECT_DOUBLE_EQ(doc.registrationPins.diameterMm, 2.0);
    EXPECT_EQ(doc.topFace.side, PcbSide::Top);
}

TEST(PcbProjectState, ResolvesReferencesAndRefreshesTheBoardMode)
{
    ProjectData project;
    auto item = std::make_unique<DesignItem>();
    auto *layer = new Graphics;
    layer->setId(5);
    // The two graphics differ in type, and only type 2 can be the target of a reference. Graphics
    // 6 has type 1, so it is not found below even though its id matches.
    layer->setType(2);
    layer->setListMeshesUuids({"mesh-5"});
    auto *model = new Graphics;
    model->setId(6);
    model->setType(1);
    item->setGraphicsList({layer, model});
    project.designItems[0] = std::move(item);

    EXPECT_EQ(PcbProjectState::resolveReference(project, reference(5)).size(), 1);
    // Without a graphics id the lookup goes by mesh UUID and reaches the same layer.
    EXPECT_EQ(PcbProjectState::resolveReference(project, reference(-1, {"mesh-5"})).size(), 1);
    EXPECT_TRUE(PcbProjectState::resolveReference(project, reference(6)).isEmpty());
    EXPECT_TRUE(PcbProjectState::resolveReference(project, reference(-1)).isEmpty());

    PcbProjectState doc;
    // The id is the list size before the append, so the sources get "0", "1" and "2" in the order
    // they are added; the findSource checks rely on this.
    auto add = [&doc](PcbSourceSide side, PcbLayerType type, PcbParserStatus status) {
        PcbSource source;
        source.sourceId = QString::number(doc.sources.size());
        source.sourceSide = side;
        source.layerType = type;
        source.parserState.status = status;
        doc.sources.append(source);
    };
    add(PcbSourceSide::Top, PcbLayerType::Copper, PcbParserStatus::Ready);
    add(PcbSourceSide::Bottom, PcbLayerType::Copper, PcbParserStatus::Error);
    add(PcbSourceSide::SharedMechanical, PcbLayerType::Drill, PcbParserStatus::Ready);
    // The bottom copper has a parser error and does not count, which leaves a board of the top
    // alone. The shared drill file is then assigned to that side, in both its source side and its
    // execution side.
    doc.refreshBoardMode();
    EXPECT_EQ(doc.boardMode, PcbBoardMode::SingleTop);
    EXPECT_EQ(doc.sources[2].sourceSide, PcbSourceSide::Top);
    EXPECT_EQ(doc.sources[2].executionSide, PcbSide::Top);
    // With its error gone the bottom copper counts, and the drilling moves to the Bottom. The
    // first refresh has already overwritten the drill's SharedMechanical with Top, so the second
    // must recognise it without that value.
    doc.sources[1].parserState.status = PcbParserStatus::Ready;
    doc.refreshBoardMode();
    EXPECT_EQ(doc.boardMode, PcbBoardMode::DoubleSided);
    EXPECT_EQ(doc.sources[2].executionSide, PcbSide::Bottom);
    // The result points into doc.sources and is not a copy, so adding or removing sources can
    // leave it dangling.
    EXPECT_EQ(doc.findSource("2"), &doc.sources[2]);
    EXPECT_EQ(doc.findSource("9"), nullptr);
}

// A board outline file serves both sides: a two-sided board keeps it on Top with a Bottom copy,
// while a board of one side alone has it placed on that side. The Bottom side of a board of
// the Bottom alone found no outline, and its copper no tool.
TEST(PcbProjectState, TheBottomSideTakesTheOutlineCopyOnlyOfATwoSidedBoard)
{
    ProjectData project;
    const auto graphics = [](int id) {
        auto *g = new Graphics;
        g->setId(id);
        g->setType(2);
        return g;
    };
    auto top = std::make_unique<DesignItem>();
    top->setGraphicsList({graphics(5)});
    auto bottom = std::make_unique<DesignItem>();
    bottom->setGraphicsList({graphics(6), graphics(7)});
    // Graphics 6 and 7 both sit in design item 1, and the cases still expect 6 for side 1. The
    // lookup goes by id over the project's items, not by the item that matches the side.
    project.designItems[0] = std::move(top);
    project.designItems[1] = std::move(bottom);

    // Side 1 is Top and 2 is Bottom. A copy of -1 means that no Bottom copy exists, and an
    // expected -1 that nothing may be found.
    struct Case
    {
        PcbBoardMode mode;
        PcbSourceSide sourceSide;
        int copy;
        int side;
        int expected;
    };
    // The copy is used only when three things meet: a two-sided board, a shared source and side 2.
    // Change any one of them and graphics 6, the source's own reference, is returned even where
    // copy 7 exists.
    const Case cases[] = {
        {PcbBoardMode::DoubleSided, PcbSourceSide::SharedMechanical, 7, 2, 7},
        {PcbBoardMode::DoubleSided, PcbSourceSide::SharedMechanical, 7, 1, 6},
        // A copy not made yet is no reason to machine the Top placement from below.
        {PcbBoardMode::DoubleSided, PcbSourceSide::SharedMechanical, -1, 2, -1},
        {PcbBoardMode::SingleBottom, PcbSourceSide::SharedMechanical, -1, 2, 6},
        {PcbBoardMode::SingleBottom, PcbSourceSide::SharedMechanical, 7, 2, 6},
        {PcbBoardMode::SingleTop, PcbSourceSide::SharedMechanical, -1, 1, 6},
        {PcbBoardMode::DoubleSided, PcbSourceSide::Bottom, 7, 2, 6},
    };
    for (const Case &c : cases) {
        PcbSource source;
        source.layerType = PcbLayerType::Outline;
        source.sourceSide = c.sourceSide;
        source.objectReference = reference(6);
        source.sharedBottomObjectReference = reference(c.copy);
        project.pcbProject.boardMode = c.mode;
        const QList<Graphics *> found = source.referencesForSide(project, c.side);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " side " << c.side
                                        << " copy " << c.copy);
        if (c.expected < 0) {
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        // A plain EXPECT with a guard, not an ASSERT, which would leave the test and skip the
        // remaining cases.
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1)
            EXPECT_EQ(found[0]->getId(), c.expected);
    }
}

TEST(PcbProjectState, AFallbackReadWithoutAUuidGetsAFreshOne)
{
    // The id keys process-wide outline tables: an empty or crafted one must not be shared.
    for (const char *id : {"", "top", "x|bottom", "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b"}) {
        PcbOutlineFallback fallback;
        fallback.fromJson(QJsonObject{{"fallbackId", QString::fromLatin1(id)}});
        // QUuid is null for text that is no UUID, so this holds only if the first three ids were
        // replaced. The fourth is well formed and must come back unchanged, or saved documents
        // would lose their ids.
        EXPECT_FALSE(QUuid(fallback.fallbackId).isNull()) << id;
        EXPECT_FALSE(fallback.fallbackId.contains(QLatin1Char('|'))) << id;
        if (QUuid(QString::fromLatin1(id)).isNull())
            EXPECT_NE(fallback.fallbackId, QString::fromLatin1(id)) << id;
        else
            EXPECT_EQ(fallback.fallbackId, QString::fromLatin1(id));
    }
    // Two reads without an id must not end at one shared fallback value; each read has to make its
    // own.
    PcbOutlineFallback a, b;
    a.fromJson(QJsonObject{});
    b.fromJson(QJsonObject{});
    EXPECT_NE(a.fallbackId, b.fallbackId);
}
