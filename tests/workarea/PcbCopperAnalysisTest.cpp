// The copper analyses of a board side read from the scene: copper from the copper
// strategy's sources (pad graphics left out), the outline layer as the board, the gap between
// two pads measured through the scene, and the failures the reader reports.

#include "ControllerFixture.h"

#include <pcb/PcbGapGeometry.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <workarea/board/internal/PCBCopperAnalysis.h>
#include <workarea/board/internal/PCBOutlineDatums.h>
#include <pcb/RecentResults.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace controllertest {
namespace {

class PcbCopperAnalysis : public ControllerTest
{
protected:
    // A ready source of that type on the Top side whose graphics name the meshes.
    void addSource(const QString &id, PcbLayerType type, int graphicsId, const QString &name,
                   const std::vector<Mesh *> &meshes)
    {
        ProjectData &project = manager->projectData();
        if (!project.designItems[0])
            project.designItems[0] = std::make_unique<DesignItem>();
        auto *graphics = new Graphics;
        graphics->setId(graphicsId);
        graphics->setType(2);
        graphics->setName(name);
        std::vector<std::string> uuids;
        for (const Mesh *mesh : meshes)
            uuids.push_back(mesh->id);
        graphics->setListMeshesUuids(uuids);
        QList<Graphics *> list = project.designItems[0]->getGraphicsList();
        list << graphics;
        project.designItems[0]->setGraphicsList(list);

        PcbSource *source = project.pcbProject.findSource(id);
        if (!source) {
            project.pcbProject.sources.append(PcbSource());
            source = &project.pcbProject.sources.back();
            source->sourceId = id;
            source->layerType = type;
            source->executionSide = PcbSide::Top;
            source->sourceSide = PcbSourceSide::Top;
            source->parserState.status = PcbParserStatus::Ready;
            source->mappingState = QStringLiteral("Mapped");
        }
        source->objectReference.addGraphics({graphics});
    }

    // The Top copper of those rings on a 30 mm board, as the window reads it for a job.
    PcbSideCopperSnapshot snapshotOf(const std::vector<std::vector<Clip::PointD>> &rings)
    {
        std::vector<Mesh *> copper;
        for (const std::vector<Clip::PointD> &ring : rings) {
            std::vector<glm::vec2> points;
            for (const Clip::PointD &p : ring)
                points.push_back({float(p.x), float(p.y)});
            copper.push_back(addOutline(points));
        }
        Mesh *board = addOutline({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
        addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", copper);
        addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
        manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;
        PcbSideCopperSnapshot snapshot;
        EXPECT_TRUE(readPcbSideCopperSnapshot(*manager, 1, {}, scene, snapshot, nullptr));
        return snapshot;
    }
};

TEST_F(PcbCopperAnalysis, MeasuresTheGapBetweenTwoPadsOfTheScene)
{
    Mesh *padA = addOutline({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
    Mesh *padB = addOutline({{8.3, 5}, {11, 5}, {11, 8}, {8.3, 8}});
    Mesh *board = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    // A pad layer over everything: left out, else it would fill the gap.
    Mesh *pads = addOutline({{4, 4}, {12, 4}, {12, 9}, {4, 9}});
    addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", {padA, padB});
    addSource("cu", PcbLayerType::Copper, 2, "F_Cu--pad", {pads});
    addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
    manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;

    const PcbClearanceResult r = analyzeCopperClearance(*manager, 1, 1.0, 0.0, scene);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_NEAR(r.minimumWidth, 0.3, 1e-3);
    EXPECT_EQ(r.copperContourCount, 2);
    EXPECT_EQ(r.outlineContourCount, 1);

    const PcbCoverageResult c = analyzeCopperCoverage(*manager, 1, 1.0, scene);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_NEAR(c.boardArea, 400.0, 1e-6);
    EXPECT_NEAR(c.clearanceArea, 400.0 - 9.0 - 8.1, 1e-3);

    // Nothing on the Bottom.
    EXPECT_EQ(
        analyzeCopperClearance(*manager, 2, 1.0, 0.0, scene).message,
        QStringLiteral("No valid Bottom copper geometry is available for clearance analysis."));
}

// The side's copper is read again by every page visit and analysis: made from the same line
// objects it is taken as it was made, and made anew once an object moves or changes.
TEST_F(PcbCopperAnalysis, TheSameCopperIsMadeOnceAndAMovedPadIsReadAgain)
{
    Mesh *padA = addOutline({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
    Mesh *padB = addOutline({{8.3, 5}, {11, 5}, {11, 8}, {8.3, 8}});
    Mesh *board = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", {padA, padB});
    addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
    manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;
    const auto gap = [this] {
        const PcbClearanceResult r = analyzeCopperClearance(*manager, 1, 1.0, 0.0, scene);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.minimumWidth;
    };

    // Counted from the first reading: another test may have left the same copper made.
    EXPECT_NEAR(gap(), 0.3, 1e-3);
    const int before = pcbCopperGeometryBuilds();
    PcbSideCopperGeometry first;
    ASSERT_TRUE(readPcbSideCopperGeometry(*manager, 1, {}, scene, first, nullptr));
    EXPECT_NEAR(gap(), 0.3, 1e-3);
    PcbSideCopperGeometry again;
    ASSERT_TRUE(readPcbSideCopperGeometry(*manager, 1, {}, scene, again, nullptr));
    EXPECT_EQ(pcbCopperGeometryBuilds() - before, 0);
    EXPECT_EQ(again.copper->rings, first.copper->rings);
    EXPECT_EQ(again.copperContourCount, 2);

    // The second pad pushed 0.2 mm further off.
    padB->setPosition(padB->getPosition() + glm::vec3(0.2f, 0.0f, 0.0f));
    padB->updateMatrixWorld();
    EXPECT_NEAR(gap(), 0.5, 1e-3);
    EXPECT_EQ(pcbCopperGeometryBuilds() - before, 1);
    // A vertex of the first pad changed in place.
    padA->geometry->position.values[0].x -= 1.0f;
    padA->geometry->position.values.back().x -= 1.0f;
    gap();
    EXPECT_EQ(pcbCopperGeometryBuilds() - before, 2);
}

// The memos hold copies of a board's segments: the scene's reset, as a project closes, lets them
// go, and the same board read afterwards is made anew with the same answers.
TEST_F(PcbCopperAnalysis, ClosingTheProjectLetsTheBoardMemosGo)
{
    const auto build = [this] {
        Mesh *padA = addOutline({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
        Mesh *padB = addOutline({{8.3, 5}, {11, 5}, {11, 8}, {8.3, 8}});
        Mesh *board = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", {padA, padB});
        addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
        manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;
    };
    const auto analyse = [this] {
        const PcbToolSuitabilityResult r =
            analyzeCopperToolSuitability(*manager, 1, {0.5, 0.2}, 1.0, scene);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        const PcbSource *edge = manager->projectData().pcbProject.findSource("edge");
        EXPECT_EQ(referenceContourDatums(scene, edge->objectReference).size(), 1u);
        return r;
    };
    build();
    const PcbToolSuitabilityResult before = analyse();
    // The side's copper, the edge's loops, the suitability answer and its coverage's area.
    EXPECT_EQ(pcbBoardMemoEntries(), 4u);
    EXPECT_EQ(before.selectedIndex, 1);

    controller->resetScene();
    EXPECT_EQ(pcbBoardMemoEntries(), 0u);

    // The same board in a fresh project: the same segments, so only a memo let go makes it anew.
    SetUp();
    build();
    const int builds = pcbCopperGeometryBuilds();
    const PcbToolSuitabilityResult after = analyse();
    EXPECT_EQ(pcbCopperGeometryBuilds() - builds, 1);
    EXPECT_EQ(after.selectedIndex, before.selectedIndex);
    EXPECT_EQ(after.coverage.reachableArea, before.coverage.reachableArea);
    EXPECT_EQ(after.coverage.clearanceArea, before.coverage.clearanceArea);
}

// The nesting the merge found of a side's copper goes with that copper's memo: two boards read
// one after the other each get back their own, as often as they are read, and the scene's reset
// lets it go with the memo.
TEST_F(PcbCopperAnalysis, EachBoardKeepsItsOwnCopperNestingTillTheSceneGoes)
{
    const auto read = [this](const std::vector<std::vector<Clip::PointD>> &rings) {
        return snapshotOf(rings);
    };
    // A pad round a hole round an island, and three pads apart.
    const PcbSideCopperSnapshot nested = read({{{2, 2}, {20, 2}, {20, 20}, {2, 20}},
                                               {{5, 5}, {17, 5}, {17, 17}, {5, 17}},
                                               {{8, 8}, {14, 8}, {14, 14}, {8, 14}}});
    SetUp();
    const PcbSideCopperSnapshot apart = read({{{2, 2}, {6, 2}, {6, 6}, {2, 6}},
                                              {{10, 2}, {14, 2}, {14, 6}, {10, 6}},
                                              {{18, 2}, {22, 2}, {22, 6}, {18, 6}}});

    std::weak_ptr<const pcbregions::RingNesting> kept;
    {
        std::vector<PcbSideCopperGeometry> made(4);
        // Each board twice, the other between: the second read is the memo's.
        for (std::size_t k = 0; k < made.size(); ++k)
            ASSERT_TRUE(buildPcbSideCopperGeometry(k % 2 ? apart : nested, made[k], nullptr));
        for (const PcbSideCopperGeometry &g : made)
            EXPECT_TRUE(g.copper->nesting);
        // Each board its own: one nesting handed to both would be the other's for one of them.
        EXPECT_NE(made[0].copper->nesting, made[1].copper->nesting);
        EXPECT_EQ(made[2].copper->nesting, made[0].copper->nesting);
        EXPECT_EQ(made[3].copper->nesting, made[1].copper->nesting);
        kept = made[0].copper->nesting;
    }
    // Held by the memo alone now.
    EXPECT_FALSE(kept.expired());
    controller->resetScene();
    EXPECT_TRUE(kept.expired());
}

// The same analysis of a side's copper, over any region.
PcbToolSuitabilityResult suitabilityOver(PcbSharedCopper copper)
{
    const Clip::PathsD board{{{0, 0}, {30, 0}, {30, 30}, {0, 30}}};
    return pcbContourAnalyses(std::move(copper), board, 1).suitability({0.9, 0.3, 0.1}, 1.0, {});
}

// Two pads close together, a pad round a hole round an island beside them.
const std::vector<std::vector<Clip::PointD>> kPadsAndIsland{
    {{2, 2}, {6, 2}, {6, 6}, {2, 6}},
    {{6.5, 2}, {10, 2}, {10, 6}, {6.5, 6}},
    {{12, 12}, {26, 12}, {26, 26}, {12, 26}},
    {{15, 15}, {23, 15}, {23, 23}, {15, 23}},
    {{18, 18}, {20, 18}, {20, 20}, {18, 20}}};

// A side's copper read twice is the memo's one region, not a copy; held by an analysis it
// stays whole while the board is reloaded and other boards push it out of the memo, and the
// analyses over it answer as over a plain copy.
TEST_F(PcbCopperAnalysis, HeldCopperOutlivesTheBoardReloadedAndPushedOut)
{
    const PcbSideCopperSnapshot board = snapshotOf(kPadsAndIsland);
    PcbSideCopperGeometry held, again;
    ASSERT_TRUE(buildPcbSideCopperGeometry(board, held, nullptr));
    ASSERT_TRUE(buildPcbSideCopperGeometry(board, again, nullptr));
    EXPECT_EQ(again.copper.get(), held.copper.get());
    const Clip::PathsD rings = held.copper->rings;
    ASSERT_FALSE(rings.empty());
    const std::weak_ptr<const PcbCopperRegion> watched = held.copper;
    again = PcbSideCopperGeometry();

    // The board reloaded: the memos let go, then two other boards fill the copper memo.
    controller->resetScene();
    EXPECT_EQ(pcbBoardMemoEntries(), 0u);
    for (double dx : {1.0, 2.0}) {
        SetUp();
        std::vector<std::vector<Clip::PointD>> moved = kPadsAndIsland;
        for (std::vector<Clip::PointD> &ring : moved)
            for (Clip::PointD &p : ring)
                p.x += dx;
        PcbSideCopperGeometry other;
        ASSERT_TRUE(buildPcbSideCopperGeometry(snapshotOf(moved), other, nullptr));
        EXPECT_NE(other.copper->rings, rings);
    }
    EXPECT_EQ(held.copper->rings, rings);

    pcbForgetCopperSuitability();
    const PcbToolSuitabilityResult copied =
        suitabilityOver(std::make_shared<const PcbCopperRegion>(PcbCopperRegion(rings)));
    pcbForgetCopperSuitability();
    const PcbToolSuitabilityResult shared = suitabilityOver(held.copper);
    ASSERT_TRUE(copied.ok);
    ASSERT_TRUE(shared.ok);
    EXPECT_EQ(shared.selectedIndex, copied.selectedIndex);
    EXPECT_EQ(shared.coverage.reachableArea, copied.coverage.reachableArea);
    EXPECT_EQ(shared.coverage.clearanceArea, copied.coverage.clearanceArea);

    // The answer remembered holds the region itself, and lets it go with the board.
    held = PcbSideCopperGeometry();
    EXPECT_FALSE(watched.expired());
    controller->resetScene();
    EXPECT_TRUE(watched.expired());
}

// Two analyses of one side at once, as the page's job and a tool check run: both are handed
// the one region, both read it whole, and both answer as one analysis alone does.
TEST_F(PcbCopperAnalysis, TwoAnalysesAtOnceShareTheCopperWhole)
{
    const PcbSideCopperSnapshot board = snapshotOf(kPadsAndIsland);
    forgetPcbBoardMemos();
    PcbSideCopperGeometry alone;
    ASSERT_TRUE(buildPcbSideCopperGeometry(board, alone, nullptr));
    const Clip::PathsD rings = alone.copper->rings;
    const PcbToolSuitabilityResult expected =
        suitabilityOver(std::make_shared<const PcbCopperRegion>(PcbCopperRegion(rings)));
    ASSERT_TRUE(expected.ok);
    alone = PcbSideCopperGeometry();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "both made anew" : "both from the memo");
        if (round == 0)
            forgetPcbBoardMemos();
        pcbForgetCopperSuitability();
        PcbSideCopperGeometry made[2];
        PcbToolSuitabilityResult answers[2];
        bool built[2] = {false, false};
        const auto job = [&](int k) {
            built[k] = buildPcbSideCopperGeometry(board, made[k], nullptr);
            if (built[k])
                answers[k] = suitabilityOver(made[k].copper);
        };
        std::thread other(job, 1);
        job(0);
        other.join();
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(built[k]);
            EXPECT_EQ(made[k].copper->rings, rings);
            ASSERT_TRUE(answers[k].ok);
            EXPECT_EQ(answers[k].selectedIndex, expected.selectedIndex);
            EXPECT_EQ(answers[k].coverage.reachableArea, expected.coverage.reachableArea);
        }
        if (round == 1)
            EXPECT_EQ(made[0].copper.get(), made[1].copper.get());
    }
}

// The copper is made from the segments less the outline's loops: read again with the same
// segments but another outline taken out, it is made anew, not taken from the memo.
TEST_F(PcbCopperAnalysis, AnotherOutlineTakenOutMakesTheCopperAnew)
{
    const std::vector<glm::vec2> edge{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    Mesh *pad = addOutline({{5, 5}, {8, 5}, {8, 8}, {5, 8}});
    // The board's edge drawn on the copper layer too, as it is taken out of it.
    Mesh *drawnEdge = addOutline(edge);
    Mesh *board = addOutline(edge);
    addSource("cu", PcbLayerType::Copper, 1, "F_Cu--basic", {pad, drawnEdge});
    addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
    manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;
    PcbSideCopperSnapshot read;
    ASSERT_TRUE(readPcbSideCopperSnapshot(*manager, 1, {}, scene, read, nullptr));
    ASSERT_EQ(read.filtered.size(), 1u);
    PcbSideCopperSnapshot none = read;
    none.filtered.clear();
    PcbSideCopperSnapshot moved = read;
    for (PcbContourPoint &p : moved.filtered.front().points)
        p.x += 1.0;
    computeContourMetrics(moved.filtered.front());
    const struct
    {
        const char *name;
        const PcbSideCopperSnapshot &snapshot;
        std::int32_t contours;
    } cases[] = {
        {"the outline taken out", read, 1},
        {"nothing taken out", none, 2},
        {"an outline 1 mm off the drawn edge", moved, 2},
        {"the outline taken out again", read, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PcbSideCopperGeometry g;
        ASSERT_TRUE(buildPcbSideCopperGeometry(c.snapshot, g, nullptr));
        EXPECT_EQ(g.copperContourCount, c.contours);
        EXPECT_EQ(g.copper->rings.size(), std::size_t(c.contours));
    }
}

// Two jobs making one side's copper side by side both keep it: the second must not push the
// other side's copper out of the board's memo.
TEST(PcbBoardMemo, KeptAgainLeavesTheOthers)
{
    RecentResults<int, int, 2> memo;
    memo.keep(1, 10);
    memo.keep(2, 20);
    memo.keep(2, 21);
    EXPECT_EQ(memo.size(), 2u);
    const int *first = memo.find(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 10);
    const int *second = memo.find(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, 21);
}

TEST_F(PcbCopperAnalysis, ReaderFailures)
{
    Mesh *open = addPoints({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {2, 1}});
    Mesh *board = addOutline({{-5, -5}, {20, -5}, {20, 20}, {-5, 20}});
    addSource("cu", PcbLayerType::Copper, 1, "Cu", {open});
    addSource("edge", PcbLayerType::Outline, 3, "Edge", {board});
    manager->projectData().pcbProject.boardMode = PcbBoardMode::SingleTop;
    EXPECT_EQ(analyzeCopperClearance(*manager, 1, 1.0, 0.0, scene).message,
              QStringLiteral("PCB clearance analysis found an open or unpaired branched contour."));
    EXPECT_EQ(analyzeCopperClearance(*manager, 1, 1.0, 0.0, nullptr).message,
              QStringLiteral("PCB clearance analysis cannot access the current scene."));
}

} // namespace
} // namespace controllertest
