// The outline datums of a board's layers in the scene: each side's loops from its usable
// sources, the shared mechanical outline serving both sides, and the outline of a source list.

#include "ControllerFixture.h"

#include <project/PcbProjectState.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <workarea/board/internal/PCBOutlineDatums.h>

#include <QCoreApplication>

namespace controllertest {
namespace {

// Draws rectangles as scene meshes, wraps them in layer sources and checks which closed loop is
// taken as the outline datum. The helper that makes a source ties it to its meshes by id alone, so
// a test changes the outcome through side, layer type, parser state or mesh placement. The checks
// cover matching Top to Bottom, the candidates of one side and the single outline of a source
// list. Rectangles stand at different x positions, so a datum's left edge tells which mesh it came
// from. One test also reads a running count of loop walks, which makes the reuse of earlier
// results visible.
class PcbOutlineDatums : public ControllerTest
{
protected:
    PcbSource source(const char *id, PcbSourceSide side, PcbLayerType type,
                     const std::vector<Mesh *> &meshes)
    {
        PcbSource s;
        s.sourceId = QString::fromLatin1(id);
        s.originalFileName = s.sourceId + QStringLiteral(".gbr");
        s.sourceSide = side;
        s.layerType = type;
        // Ready is what lets a layer take part; the first test turns one source to Error to shut
        // it out.
        s.parserState.status = PcbParserStatus::Ready;
        for (const Mesh *mesh : meshes)
            s.objectReference.meshUuids << QString::fromStdString(mesh->id);
        return s;
    }
    Mesh *rectangle(float x, float y, float w, float h)
    {
        return addOutline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
    static QString text(const char *source)
    {
        return QCoreApplication::translate("PcbOutlineDatums", source);
    }
};

TEST_F(PcbOutlineDatums, MatchesTheSidesOutlinesAndSkipsDrillLayers)
{
    QList<PcbSource> sources;
    sources << source("top", PcbSourceSide::Top, PcbLayerType::Outline, {rectangle(0, 0, 100, 80)});
    // The Bottom is 0.3 wider and 0.2 higher than the Top, so the match has to succeed within a
    // tolerance, not by equality.
    sources << source("bottom", PcbSourceSide::Bottom, PcbLayerType::Outline,
                      {rectangle(200, 0, 100.3f, 80.2f)});
    // A larger drill loop on Bottom would win on box if it were taken.
    sources << source("drill", PcbSourceSide::Bottom, PcbLayerType::Drill,
                      {rectangle(0, 200, 150, 150)});
    // At 160 x 160 this is the largest box of all, and copper can offer loops, so only the Error
    // status keeps it from winning.
    PcbSource broken = source("broken", PcbSourceSide::Bottom, PcbLayerType::Copper,
                              {rectangle(0, 400, 160, 160)});
    broken.parserState.status = PcbParserStatus::Error;
    sources << broken;

    const PcbAutoAlignmentResult match = matchOutlineDatums(scene, sources);
    ASSERT_TRUE(match.success) << match.message.toStdString();
    EXPECT_EQ(match.topDatum.source, QStringLiteral("top"));
    EXPECT_EQ(match.bottomDatum.source, QStringLiteral("bottom"));
    EXPECT_EQ(match.bottomContourCount, 1);
    EXPECT_NEAR(match.bottomDatum.minX, 200.0, 1e-4);
    // The tolerance grows with the board: 2.006 is 2 percent of 100.3, the longest side of the two
    // outlines.
    EXPECT_NEAR(match.allowedDifferenceMm, 2.006, 1e-4);
    EXPECT_EQ(match.topDatum.reason,
              QCoreApplication::translate("PcbOutlineDatums", "Using matched PCB Outline: %1")
                  .arg(QStringLiteral("top.gbr")));
    // The loop walked from one mesh names that mesh.
    EXPECT_EQ(match.topDatum.reference.meshUuids, sources[0].objectReference.meshUuids);

    // Without a scene the result is a failure, whatever the sources hold.
    EXPECT_FALSE(matchOutlineDatums(nullptr, sources).success);
}

TEST_F(PcbOutlineDatums, SharedOutlineServesBothSidesThroughItsOwnReferences)
{
    PcbSource shared = source("shared", PcbSourceSide::SharedMechanical, PcbLayerType::Outline,
                              {rectangle(0, 0, 60, 40)});
    shared.sharedBottomObjectReference.meshUuids
        << QString::fromStdString(rectangle(100, 0, 60, 40)->id);
    const std::vector<PcbDatumCandidate> top =
        outlineDatumCandidates(scene, {shared}, PcbSide::Top);
    const std::vector<PcbDatumCandidate> bottom =
        outlineDatumCandidates(scene, {shared}, PcbSide::Bottom);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    // The two placements are 100 apart, so a side that read the other's reference would show at
    // once in its left edge.
    EXPECT_NEAR(top[0].datum.minX, 0.0, 1e-4);
    EXPECT_NEAR(bottom[0].datum.minX, 100.0, 1e-4);
    EXPECT_TRUE(bottom[0].fromMappedOutline);
}

// A board of one side alone has its shared outline placed on that side itself, with no copy.
TEST_F(PcbOutlineDatums, ABoardOfOneSideAloneReadsTheOutlineItself)
{
    PcbSource shared = source("shared", PcbSourceSide::SharedMechanical, PcbLayerType::Outline,
                              {rectangle(0, 0, 60, 40)});
    shared.sharedBottomObjectReference.meshUuids
        << QString::fromStdString(rectangle(100, 0, 60, 40)->id);
    // The Bottom reference is filled in here too, yet neither one-sided mode may read it: both
    // must give the loop at 0, not the copy at 100.
    for (const PcbBoardMode mode : {PcbBoardMode::SingleBottom, PcbBoardMode::SingleTop}) {
        const std::vector<PcbDatumCandidate> bottom =
            outlineDatumCandidates(scene, {shared}, PcbSide::Bottom, mode);
        ASSERT_EQ(bottom.size(), 1u);
        EXPECT_NEAR(bottom[0].datum.minX, 0.0, 1e-4);
    }
    const std::vector<PcbDatumCandidate> twoSided =
        outlineDatumCandidates(scene, {shared}, PcbSide::Bottom, PcbBoardMode::DoubleSided);
    ASSERT_EQ(twoSided.size(), 1u);
    EXPECT_NEAR(twoSided[0].datum.minX, 100.0, 1e-4);
}

// Every alignment walks both sides' layers again: the same meshes placed the same give the
// loops they gave, without walking them; a moved side or a changed line is walked anew.
TEST_F(PcbOutlineDatums, TheSameLayersAreWalkedOnceAndAMovedSideAgain)
{
    Mesh *top = rectangle(0, 0, 60, 40);
    Mesh *bottom = rectangle(100, 0, 60, 40);
    PcbSource shared =
        source("shared", PcbSourceSide::SharedMechanical, PcbLayerType::Outline, {top});
    shared.sharedBottomObjectReference.meshUuids << QString::fromStdString(bottom->id);
    const auto leftOf = [&](PcbSide side) {
        const std::vector<PcbDatumCandidate> found = outlineDatumCandidates(scene, {shared}, side);
        EXPECT_EQ(found.size(), 1u);
        // An empty result has no first element to read, so -1 stands in and fails the comparison
        // at the call as well.
        return found.empty() ? -1.0 : found[0].datum.minX;
    };
    // The count may already have moved in earlier tests, so the checks below use differences from
    // this value.
    const int before = pcbReferenceLoopWalks();
    EXPECT_NEAR(leftOf(PcbSide::Top), 0.0, 1e-4);
    EXPECT_NEAR(leftOf(PcbSide::Bottom), 100.0, 1e-4);
    EXPECT_EQ(pcbReferenceLoopWalks() - before, 2);
    for (int round = 0; round < 2; ++round) {
        EXPECT_NEAR(leftOf(PcbSide::Top), 0.0, 1e-4);
        EXPECT_NEAR(leftOf(PcbSide::Bottom), 100.0, 1e-4);
    }
    // Four further requests, two for each side, add no walk to the first two.
    EXPECT_EQ(pcbReferenceLoopWalks() - before, 2);

    // The move changes only the mesh's position, not its points: 100 becomes 130 for one more
    // walk, and the Top's kept loop still answers without one.
    bottom->setPosition(bottom->getPosition() + glm::vec3(30.0f, 0.0f, 0.0f));
    EXPECT_NEAR(leftOf(PcbSide::Bottom), 130.0, 1e-4);
    EXPECT_NEAR(leftOf(PcbSide::Top), 0.0, 1e-4);
    EXPECT_EQ(pcbReferenceLoopWalks() - before, 3);
    // The Top outline's first corner pulled out in place.
    top->geometry->position.values.front().x = -5.0f;
    // The first corner is stored again as the last point, so both are moved together and the loop
    // stays closed.
    top->geometry->position.values.back().x = -5.0f;
    EXPECT_NEAR(leftOf(PcbSide::Top), -5.0, 1e-4);
    EXPECT_EQ(pcbReferenceLoopWalks() - before, 4);
}

TEST_F(PcbOutlineDatums, ASourceOffersItsTwelveLargestLoops)
{
    std::vector<Mesh *> loops;
    // Widths run from 1 to 20 at height 10, giving boxes of 10 to 200. The step of 30 leaves a gap
    // of at least 10 between neighbours, so no two loops touch.
    for (int i = 0; i < 20; ++i)
        loops.push_back(rectangle(float(i * 30), 0, float(1 + i), 10));
    const PcbSource copper = source("copper", PcbSourceSide::Top, PcbLayerType::Copper, loops);
    const std::vector<PcbDatumCandidate> found =
        outlineDatumCandidates(scene, {copper}, PcbSide::Top);
    ASSERT_EQ(found.size(), 12u);
    // Largest first: the twelve kept are the widths 20 down to 9, so the areas go from 200 to 90
    // and the eight smallest are dropped.
    EXPECT_NEAR(found.front().boxArea, 200.0, 1e-3);
    EXPECT_NEAR(found.back().boxArea, 90.0, 1e-3);
    EXPECT_TRUE(found.front().datum.inferred);
}

TEST_F(PcbOutlineDatums, OutlineOfASourceListPrefersMappedOutlines)
{
    QList<PcbSource> sources;
    sources << source("copper", PcbSourceSide::Top, PcbLayerType::Copper,
                      {rectangle(0, 0, 120, 90)});
    const PcbOutlineDatum inferred = findPcbOutline(scene, sources);
    ASSERT_TRUE(inferred.valid);
    EXPECT_TRUE(inferred.inferred);
    EXPECT_EQ(inferred.reason, text("No Outline layer is mapped. Using the largest closed contour "
                                    "from %1 (inferred).")
                                   .arg(QStringLiteral("copper.gbr")));
    // The mapped outline covers 2000 against the copper's 10800 and comes later in the list; it
    // wins by its layer type, not by size or order.
    sources << source("edge", PcbSourceSide::Top, PcbLayerType::Outline, {rectangle(0, 0, 50, 40)});
    const PcbOutlineDatum mapped = findPcbOutline(scene, sources);
    EXPECT_FALSE(mapped.inferred);
    EXPECT_EQ(mapped.source, QStringLiteral("edge"));
    EXPECT_NEAR(mapped.height, 0.02, 1e-6);
    EXPECT_EQ(findPcbOutline(scene, {}).reason,
              text("No mapped Outline or usable closed contour was found. Registration pins are "
                   "unavailable."));
}

} // namespace
} // namespace controllertest
