// The board outline of each side in the scene and the filter that takes it out of a layer's
// lines before machining: an L-shaped outline repeated in a copper layer, carried over to the
// turned-over Bottom of a two-sided board, the generated single and double lines checked
// against Boost.Geometry, and the outline of real boards.

#include "ControllerFixture.h"
#include "OwnProject.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>

#include <pcb/PcbOutlineState.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/operation/Contour2DPath.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <workarea/board/internal/PCBDerivedGraphics.h>
#include <workarea/board/PCBGenerationContext.h>
#include <workarea/board/internal/PCBGeneratedOutline.h>
#include <workarea/board/internal/PCBOutlineContours.h>
#include <workarea/board/PCBOutlineFilter.h>
#include <workarea/board/internal/PCBOutlinePlacement.h>
#include <workarea/board/internal/PCBOutlineState.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/sym_difference.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/agnostic/buffer_distance_symmetric.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_circle.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>
#include <boost/geometry/strategies/cartesian/distance_projected_point.hpp>
#include <boost/geometry/strategies/cartesian/distance_pythagoras.hpp>

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace controllertest {
namespace outlinefilter {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;
using BgRegion = bg::model::multi_polygon<BgPolygon>;

using Ring = std::vector<glm::vec2>;

// An L: 60 x 40 with a 30 x 20 bite out of its top right corner.
const Ring kL = {{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}};

Ring shifted(const Ring &ring, glm::vec2 by)
{
    Ring out;
    for (const glm::vec2 &p : ring)
        out.push_back(p + by);
    return out;
}

// Each x goes to 2 * about - x, so about 230 the corner at 200 lands on 260. The mirrored ring
// runs the other way round, which polygonOf puts right before areas are taken.
Ring mirroredX(const Ring &ring, float about)
{
    Ring out;
    for (const glm::vec2 &p : ring)
        out.push_back({2.0f * about - p.x, p.y});
    return out;
}

// The polygon type is counter-clockwise and open, so no closing point is needed. The correction
// turns a clockwise ring round; without it the area would come out negative and spoil the
// comparisons.
BgPolygon polygonOf(const std::vector<PcbContourPoint> &points)
{
    BgPolygon polygon;
    for (const PcbContourPoint &p : points)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    bg::correct(polygon);
    return polygon;
}

BgPolygon polygonOf(const Ring &ring)
{
    std::vector<PcbContourPoint> points;
    for (const glm::vec2 &p : ring)
        points.push_back({p.x, p.y});
    return polygonOf(points);
}

// Counts area that lies in just one of the two shapes, so a missing piece and an extra piece both
// add to it. It is zero only when the shapes cover the same ground, which comparing two areas
// could not tell.
double symmetricDifference(const BgPolygon &a, const BgPolygon &b)
{
    BgRegion out;
    bg::sym_difference(a, b, out);
    return bg::area(out);
}

// Segment ends as rounded text, sorted: the multiset of a line list.
std::vector<std::string> segmentSet(const std::vector<glm::vec3> &positions)
{
    std::vector<std::string> out;
    auto text = [](const glm::vec3 &p) {
        // Three decimals absorb float noise from the matrices, and z is left out, so only the plan
        // position is compared.
        return QStringLiteral("%1,%2").arg(p.x, 0, 'f', 3).arg(p.y, 0, 'f', 3).toStdString();
    };
    for (std::size_t i = 0; i + 1 < positions.size(); i += 2) {
        std::string a = text(positions[i]), b = text(positions[i + 1]);
        // The smaller end goes first, so a segment drawn from either end gives the same text.
        if (b < a)
            std::swap(a, b);
        out.push_back(a + "-" + b);
    }
    // Sorting removes the drawing order but keeps repeats, so a segment left in twice still
    // differs from one left in once.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives a plain segment list, two positions for each segment. The index wraps round, so a ring of
// six corners closes itself and yields twelve positions.
std::vector<glm::vec3> segmentsOf(const std::vector<Ring> &rings,
                                  const std::vector<std::pair<glm::vec2, glm::vec2>> &tracks)
{
    std::vector<glm::vec3> positions;
    for (const Ring &ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            // Drawn backwards, so the copy starts elsewhere and runs the other way.
            positions.emplace_back(ring[(i + 1) % ring.size()], 0.0f);
            positions.emplace_back(ring[i], 0.0f);
        }
    for (const auto &[a, b] : tracks) {
        positions.emplace_back(a, 0.0f);
        positions.emplace_back(b, 0.0f);
    }
    return positions;
}

// Sets up a project with a Top face and offers what the tests below need: line meshes, layers on
// either side, a fallback outline picked on the Top, and the resulting lines in world coordinates.
// Sides are passed to the tested functions as 1 for Top and 2 for Bottom, while the design items
// and the current machining angle count from 0.
class PcbOutlineFilter : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.designItems[0] = std::make_unique<DesignItem>();
        // The Top item carries the id of the coordinate node that is current now, which links the
        // project's face to the node in the scene.
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        project.nGraphihcessMaxNum = 50;
    }
    PcbProjectState &board() { return manager->projectData().pcbProject; }
    const ProjectData &project() { return manager->projectData(); }
    Mesh *addLines(const std::vector<glm::vec3> &positions)
    {
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        // In this mode every two positions are one separate segment, which is the form segmentsOf
        // produces.
        geometry->drawMode = kDrawLines;
        Mesh *mesh = scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
        mesh->updateMatrixWorld();
        return mesh;
    }
    int addLayer(PcbSourceSide side, const std::vector<Mesh *> &meshes, PcbLayerType type)
    {
        // The counter is static, so ids go on rising across the tests of one process and no two
        // layers added here share one.
        static int nextId = 300;
        std::vector<std::string> ids;
        for (Mesh *mesh : meshes)
            ids.push_back(mesh->id);
        fenrik::test::addBoardLayer(side, ids, ++nextId, type);
        return nextId;
    }
    // The Bottom face under its own coordinate node, the current one while layers are added.
    void addBottomFace()
    {
        // Only the project side is made here. The switch of the current angle on the next line
        // must come before the Bottom's meshes are added, and backToTop must follow before
        // anything else is added for the Top.
        manager->projectData().designItems[1] = std::make_unique<DesignItem>();
        manager->projectData().emCurMachiningAngle = 1;
    }
    void backToTop() { manager->projectData().emCurMachiningAngle = 0; }
    // Appends a fallback and returns a reference into the board's list. Adding to or clearing that
    // list ends the reference, so a test that reuses the list has to call this again. The picked
    // mesh and the additional ones go into a single reference, picked first.
    PcbOutlineFallback &topFallback(Mesh *picked, PcbContourMode mode,
                                    const std::vector<Mesh *> &more = {})
    {
        PcbOutlineFallback fallback;
        // A fresh id for each fallback keeps the outlines generated for one from being taken for
        // another's.
        fallback.fallbackId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        fallback.side = fallback.executionSide = PcbSide::Top;
        fallback.enabled = fallback.machiningEnabled = true;
        fallback.contourMode = mode;
        fallback.independentLayerState = QStringLiteral("Manual");
        PcbGraphicsReference reference;
        reference.meshUuids << QString::fromStdString(picked->id);
        for (Mesh *mesh : more)
            reference.meshUuids << QString::fromStdString(mesh->id);
        reference.referenceState = PcbReferenceState::Valid;
        fallback.objectReferences << reference;
        board().outlineFallbacks << fallback;
        return board().outlineFallbacks.last();
    }
    // Filtered copies are put in this layer, so comparing the count before and after shows whether
    // a call made, reused or replaced one.
    std::size_t unsavedCount() { return scene->layers["nosave"].size(); }
    std::vector<glm::vec3> worldPositions(const std::string &id)
    {
        Mesh *mesh = scene->findMeshRecursive(id);
        // The fatal form of this check cannot be used in a function that returns a value, so the
        // test goes on and the null mesh is answered with an empty list.
        EXPECT_NE(mesh, nullptr);
        if (!mesh)
            return {};
        // The parents' matrices are refreshed first, because a group or coordinate node may have
        // moved since the mesh's world matrix was last computed.
        updateWorldMatrixChain(mesh);
        std::vector<glm::vec3> out;
        for (const glm::vec3 &p : mesh->geometry->position.values)
            out.push_back(glm::vec3(mesh->worldMatrix * glm::vec4(p, 1.0f)));
        return out;
    }
    static std::vector<PcbContourPoint> polygonFromSegments(const std::vector<glm::vec3> &xyz)
    {
        std::vector<PcbContourPoint> points;
        // Takes the start of each segment only, so eight positions give four corners. That holds
        // for segments that run head to tail round the loop; a shuffled list would give a tangled
        // polygon.
        for (std::size_t i = 0; i < xyz.size(); i += 2)
            points.push_back({xyz[i].x, xyz[i].y});
        return points;
    }
};

TEST_F(PcbOutlineFilter, ACopperLayerKeepsOnlyWhatIsNotTheOutline)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *outline = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    addLayer(PcbSourceSide::Top, {outline}, PcbLayerType::Outline);
    const std::vector<std::pair<glm::vec2, glm::vec2>> tracks = {{{5, 5}, {25, 5}},
                                                                 {{25, 5}, {25, 15}}};
    // The outline drawn again in the copper with two tracks, one of them along its edge.
    Mesh *copper = addLines(segmentsOf(std::vector<Ring>{kL}, tracks));
    // Nothing is left of this mesh once the outline is taken out, so its id has to leave the list
    // instead of pointing to an empty copy.
    Mesh *onlyOutline = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    Mesh *other = addLines(segmentsOf(std::vector<Ring>{{{100, 0}, {110, 0}, {110, 10}}}, {}));
    addLayer(PcbSourceSide::Top, {copper, onlyOutline, other}, PcbLayerType::Copper);

    // The list holds a repeat and an id that names no mesh, so the filter has to cope with both
    // while it replaces ids.
    std::vector<std::string> ids = {copper->id, copper->id, onlyOutline->id, "no-such-mesh",
                                    other->id};
    const std::size_t before = unsavedCount();
    filterOutlineFromMachiningMeshes(*manager, 1, ids, scene);
    // Five ids become two: both copper entries share one filtered copy, the mesh that was all
    // outline and the unknown id are dropped, and the triangle away from the outline keeps its own
    // id.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], other->id);
    ASSERT_NE(ids[0], copper->id);
    Mesh *filtered = scene->findMeshRecursive(ids[0]);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->name, "PCB outline-filtered machining geometry " + copper->id);
    // The copy serves machining only: it is neither shown nor pickable, and its layer keeps it
    // apart from the board's own meshes.
    EXPECT_FALSE(filtered->isVisible());
    EXPECT_FALSE(filtered->pickable);
    EXPECT_EQ(scene->layerOf(filtered), "nosave");
    EXPECT_EQ(segmentSet(worldPositions(ids[0])), segmentSet(segmentsOf({}, tracks)));
    EXPECT_EQ(unsavedCount(), before + 1);

    // Unchanged data finds the same copy; a moved track makes a new one in its place.
    std::vector<std::string> again = {copper->id};
    filterOutlineFromMachiningMeshes(*manager, 1, again, scene);
    EXPECT_EQ(again, std::vector<std::string>{ids[0]});
    EXPECT_EQ(unsavedCount(), before + 1);
    // The last position is the end of the second track, which goes from (25, 15) to (26, 15). The
    // mesh keeps its id, so the change can be noticed only through its points.
    copper->geometry->position.values.back().x += 1.0f;
    again = {copper->id};
    filterOutlineFromMachiningMeshes(*manager, 1, again, scene);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], ids[0]);
    // The outdated copy is removed when its successor is made; otherwise each edit would leave one
    // more hidden mesh behind.
    EXPECT_EQ(scene->findMeshRecursive(ids[0]), nullptr);
    EXPECT_EQ(unsavedCount(), before + 1);

    // A board without an outline gets its list back as it was.
    board().sources.removeFirst();
    // With no outline to take out, even the unknown id stays, though the same id was dropped
    // above.
    std::vector<std::string> unfiltered = {copper->id, "no-such-mesh"};
    filterOutlineFromMachiningMeshes(*manager, 1, unfiltered, scene);
    EXPECT_EQ(unfiltered, (std::vector<std::string>{copper->id, "no-such-mesh"}));
}

// The Bottom layers of a two-sided board lie where they were drawn over the Top (here lined up
// 200 to the right): the L picked on the Top is the same L there, not turned over, and the
// Bottom copper's copy of it is what is taken out.
TEST_F(PcbOutlineFilter, ATopOutlineCrossesOntoTheBottomAsDrawn)
{
    Mesh *topCopper = addLines(segmentsOf(std::vector<Ring>{kL}, {{{5, 5}, {20, 5}}}));
    addLayer(PcbSourceSide::Top, {topCopper}, PcbLayerType::Copper);
    Mesh *picked = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    // The picked line belongs to a silkscreen layer, so no layer is mapped as the outline and it
    // can come only from the fallback added below.
    addLayer(PcbSourceSide::Top, {picked}, PcbLayerType::Silkscreen);
    const Ring bottomL = shifted(kL, {200, 0});
    addBottomFace();
    Mesh *bottomCopper = addLines(segmentsOf(std::vector<Ring>{bottomL}, {{{215, 30}, {225, 30}}}));
    addLayer(PcbSourceSide::Bottom, {bottomCopper}, PcbLayerType::Copper);
    backToTop();
    // Refreshed once both sides have their layers; the check that follows makes sure the board
    // really counts as two-sided, since the crossing to the Bottom depends on it.
    board().refreshBoardMode();
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    board().bottomFace.manualMirrorApplied = true;
    topFallback(picked, PcbContourMode::SingleLine);

    const std::vector<PcbOutlineContour> top = sideOutlineContours(*manager, 1, scene);
    ASSERT_EQ(top.size(), 1u);
    const std::vector<PcbOutlineContour> bottom = sideOutlineContours(*manager, 2, scene);
    ASSERT_EQ(bottom.size(), 1u);
    // Equal to the L moved across, and far from it turned over: the check can fail.
    const double area = bg::area(polygonOf(bottomL));
    EXPECT_LT(symmetricDifference(polygonOf(bottom[0].points), polygonOf(bottomL)), 1e-3 * area);
    // The L shifted by 200 spans 200 to 260, so turning it over about 230 keeps its box and moves
    // only the bite. Bite and filled corner of 600 each differ, 1200 in all, against a limit of a
    // tenth of 1800.
    EXPECT_GT(
        symmetricDifference(polygonOf(bottom[0].points), polygonOf(mirroredX(bottomL, 230.0f))),
        0.1 * area);

    // The Bottom copper holds the L at the shifted place, so it is cleaned only if the outline was
    // carried across; its one track has to survive.
    std::vector<std::string> ids = {bottomCopper->id};
    filterOutlineFromMachiningMeshes(*manager, 2, ids, scene);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(segmentSet(worldPositions(ids[0])),
              segmentSet(segmentsOf({}, {{{215, 30}, {225, 30}}})));
    // The same pick has to work on its own side too, where no shift applies.
    ids = {topCopper->id};
    filterOutlineFromMachiningMeshes(*manager, 1, ids, scene);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(segmentSet(worldPositions(ids[0])), segmentSet(segmentsOf({}, {{{5, 5}, {20, 5}}})));
}

// The polygon lies slightly inside the true circle: with 256 points and radius 50 the middle of a
// side is about 0.004 short, well below the tolerances used with it.
Ring circleRing(float r, int n = 256)
{
    Ring out;
    for (int i = 0; i < n; ++i)
        out.push_back(
            {r * std::cos(float(2 * M_PI * i / n)), r * std::sin(float(2 * M_PI * i / n))});
    return out;
}

// A rounded rectangle of the half sizes with corner radius r.
Ring roundedRect(float hx, float hy, float r)
{
    Ring out;
    const float cx = hx - r, cy = hy - r;
    const float corners[4][2] = {{cx, cy}, {-cx, cy}, {-cx, -cy}, {cx, -cy}};
    // Each corner takes a quarter turn starting at 90 degrees times k, with both ends included.
    // That gives 25 points a corner and 100 in all, and the straight sides are simply the steps
    // from one arc to the next.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 24; ++i) {
            const float a = float(M_PI / 2 * k + M_PI / 2 * i / 24);
            out.push_back({corners[k][0] + r * std::cos(a), corners[k][1] + r * std::sin(a)});
        }
    return out;
}

// Grows the outer ring by the given distance, or shrinks it when the distance is negative, and
// measures how far the made line is from that. Boost computes the offset on its own, so the
// generated outline is not checked against itself.
double bufferDifference(const std::vector<PcbContourPoint> &made, const Ring &outer, double by)
{
    BgRegion buffered;
    bg::buffer(polygonOf(outer), buffered, bg::strategy::buffer::distance_symmetric<double>(by),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(360),
               bg::strategy::buffer::end_round(), bg::strategy::buffer::point_circle());
    BgRegion out;
    bg::sym_difference(polygonOf(made), buffered, out);
    return bg::area(out);
}

TEST_F(PcbOutlineFilter, GeneratedOutlinesAgreeWithBoostGeometry)
{
    board().boardMode = PcbBoardMode::SingleTop;
    struct Case
    {
        const char *name;
        Ring outer, inner;
    };
    // Each inner ring is the outer one moved in by exactly 2. For the rectangles the half sizes
    // and the radius all drop by 2, so the corner centres stay at (34, 19) and the gap is even
    // round the corners too.
    const Case cases[] = {{"circles 50 / 48", circleRing(50), circleRing(48)},
                          {"rounded rectangles", roundedRect(40, 25, 6), roundedRect(38, 23, 4)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty list, so the fallback added next is the only one on the
        // board.
        board().outlineFallbacks.clear();
        Mesh *outer = addLines(segmentsOf(std::vector<Ring>{c.outer}, {}));
        Mesh *inner = addLines(segmentsOf(std::vector<Ring>{c.inner}, {}));
        const PcbOutlineFallback &twice = topFallback(outer, PcbContourMode::DoubleLine, {inner});
        const PcbOutlineBuildResult centre = generateFallbackOutline(*manager, twice, 1, scene);
        ASSERT_TRUE(centre.ok) << centre.message.toStdString();
        // The object id begins with the number of the derived layer it belongs to: 2 for the Top
        // here, 3 for the Bottom in the last test.
        EXPECT_TRUE(centre.objectId.startsWith(QLatin1String("pcb-derived-2:")));
        const std::vector<PcbContourPoint> line =
            polygonFromSegments(worldPositions(centre.objectId.toStdString()));
        const double area = bg::area(polygonOf(c.outer));
        EXPECT_LT(bufferDifference(line, c.outer, -1.0), 2e-3 * area);
        // Half as far in is plainly another line.
        EXPECT_GT(bufferDifference(line, c.outer, -0.5), 4e-3 * area);

        // Clearing the list ends the reference held in twice, which is not used after this point.
        board().outlineFallbacks.clear();
        const PcbOutlineFallback &once = topFallback(outer, PcbContourMode::SingleLine);
        const PcbOutlineBuildResult single = generateFallbackOutline(*manager, once, 1, scene);
        ASSERT_TRUE(single.ok) << single.message.toStdString();
        const std::vector<PcbContourPoint> same =
            polygonFromSegments(worldPositions(single.objectId.toStdString()));
        // A single line is used as it was drawn, with no offset. Compared with the inner circle it
        // differs by about 616, far over the limit of about 79, so a mix-up of the two would be
        // caught.
        EXPECT_LT(bufferDifference(same, c.outer, 0.0), 1e-4 * area);
        EXPECT_GT(bufferDifference(same, c.inner, 0.0), 1e-2 * area);
    }
}

TEST_F(PcbOutlineFilter, AGeneratedOutlineIsPublishedInTheProjectItIsMadeFor)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *picked = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    topFallback(picked, PcbContourMode::SingleLine);
    // Made after the fallback was added, because the outline is then built from the fallback found
    // in this project's own list.
    OwnProject own(*manager);
    PcbOutlineFallback &fallback = own.projectData().pcbProject.outlineFallbacks.last();
    const PcbOutlineBuildResult made = generateFallbackOutline(own, fallback, 1, scene);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    const Graphics *layer = findPcbDerivedGraphics(own.projectData(), 2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getListMeshesUuids(), std::vector<std::string>{made.objectId.toStdString()});
    // The recorded state yields a bit for each published side, and the lowest one stands for the
    // Top.
    EXPECT_EQ(pcbGeneratedOutlineBits(fallback.independentLayerState) & 1, 1);
    EXPECT_TRUE(own.isProjectModified());

    // The outline services answer for, and mark, the project they were given.
    own.setProjectModified(false);
    // The flag was reset just before, so it can be set again only by the call through these
    // services.
    PcbSceneOutlineServices services(own, scene);
    EXPECT_TRUE(services.generatedObjectExists(1));
    services.markModified();
    EXPECT_TRUE(own.isProjectModified());

    EXPECT_FALSE(manager->isProjectModified());
    // SetUp gave the manager a design item, so an empty list shows that the items are now with the
    // other project and that publishing put none back here.
    EXPECT_TRUE(manager->projectData().designItems.empty());
}

TEST_F(PcbOutlineFilter, AnUnchangedOutlineIsFoundAgainAndAPreviewedSourceComesBack)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *picked = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    PcbOutlineFallback &fallback = topFallback(picked, PcbContourMode::SingleLine);
    // Asked for with side 0 here and side 1 below, the fallback gives one and the same object, so
    // the number of unsaved meshes stays as it is.
    const PcbOutlineBuildResult first = generateFallbackOutline(*manager, fallback, 0, scene);
    ASSERT_TRUE(first.ok);
    const std::size_t count = unsavedCount();
    EXPECT_EQ(generateFallbackOutline(*manager, fallback, 1, scene).objectId, first.objectId);
    EXPECT_EQ(unsavedCount(), count);
    ASSERT_NE(findPcbDerivedGraphics(manager->projectData(), 2), nullptr);
    EXPECT_EQ(findPcbDerivedGraphics(manager->projectData(), 2)->getListMeshesUuids(),
              std::vector<std::string>{first.objectId.toStdString()});

    // Previewed on its own side the picked line is hidden; hiding all shows it again even
    // though the outline is hidden too, and so does discarding after a second preview.
    showFallbackOutlinePreview(*manager, fallback, 1, scene);
    EXPECT_TRUE(scene->findMeshRecursive(first.objectId.toStdString())->isVisible());
    EXPECT_FALSE(picked->isVisible());
    // Works on the whole project, not on one fallback, and gives back the visibility of the line
    // that the preview had hidden.
    hideGeneratedOutlines(manager->projectData(), scene);
    EXPECT_TRUE(picked->isVisible());
    showFallbackOutlinePreview(*manager, fallback, 1, scene);
    EXPECT_FALSE(picked->isVisible());
    // The outline is hidden by hand first, so bringing the picked line back cannot depend on the
    // outline still being visible when it is discarded.
    scene->findMeshRecursive(first.objectId.toStdString())->setVisible(false);
    discardGeneratedOutline(fallback, scene);
    EXPECT_TRUE(picked->isVisible());
    EXPECT_EQ(scene->findMeshRecursive(first.objectId.toStdString()), nullptr);

    // A moved contour is another outline under the same key.
    const PcbOutlineBuildResult before = generateFallbackOutline(*manager, fallback, 1, scene);
    // Only the mesh's position changes, not its points, so an outline compared by local points
    // alone would wrongly be found again.
    picked->setPosition({1.0f, 0.0f, 0.0f});
    const PcbOutlineBuildResult moved = generateFallbackOutline(*manager, fallback, 1, scene);
    ASSERT_TRUE(moved.ok);
    EXPECT_NE(moved.objectId, before.objectId);
    EXPECT_EQ(scene->findMeshRecursive(before.objectId.toStdString()), nullptr);

    // The user deleting the published outline is told, not papered over.
    fallback.independentLayerState = QStringLiteral("ManualGeneratedTop");
    // The state set above says that a Top outline was published. Taking its layer away by hand
    // leaves the project as if the user had deleted it, and the next build has to report that
    // instead of making a new one.
    removePcbDerivedGraphics(manager->projectData(), 2);
    EXPECT_TRUE(isGeneratedOutlineMissing(project()));
    EXPECT_EQ(generateFallbackOutline(*manager, fallback, 1, scene).message,
              pcbOutlineDeletedText());
    fallback.contourMode = PcbContourMode::Disabled;
    // Back to a state with nothing published, so the deletion no longer applies and the disabled
    // mode is what gets reported.
    fallback.independentLayerState = QStringLiteral("Manual");
    EXPECT_EQ(generateFallbackOutline(*manager, fallback, 1, scene).message,
              pcbOutlineModeDisabledText());
}

// An outline previewed on the strategy page is put away when the run hands its operations
// over: the cut along it shows, not the pink line over it, and the picked line is back.
TEST_F(PcbOutlineFilter, AFinishedRunHidesThePreviewedOutline)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *picked = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    addLayer(PcbSourceSide::Top, {picked}, PcbLayerType::Outline);
    PcbOutlineFallback &fallback = topFallback(picked, PcbContourMode::SingleLine);
    showFallbackOutlinePreview(*manager, fallback, 1, scene);
    // Building after the preview gives the object id needed for the lookup below and must leave
    // the outline visible; the checks that follow fix that starting state, so the later ones prove
    // a change.
    const PcbOutlineBuildResult made = generateFallbackOutline(*manager, fallback, 1, scene);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    Mesh *outline = scene->findMeshRecursive(made.objectId.toStdString());
    ASSERT_NE(outline, nullptr);
    ASSERT_TRUE(outline->isVisible());
    ASSERT_FALSE(picked->isVisible());
    ASSERT_TRUE(findPcbDerivedGraphics(manager->projectData(), 2) &&
                findPcbDerivedGraphics(manager->projectData(), 2)->getShowState());

    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    auto *cut = new Contour2DPath;
    // The operation is registered for the Top before the commit, which then receives the same one
    // in its list.
    run.registerOperation(cut, 1, 6);
    ASSERT_TRUE(run.commitExecutionCoordinates({cut}, controller, &message))
        << message.toStdString();
    EXPECT_FALSE(outline->isVisible());
    // The derived layer's own show state has to go off along with the mesh, or project and scene
    // would disagree about the outline.
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 2)->getShowState());
    EXPECT_TRUE(picked->isVisible());
}

TEST_F(PcbOutlineFilter, ASecondFallbackWhoseIdStartsTheSameKeepsItsOutline)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *picked = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    // Both are copies, not references into the board, so changing the id of b leaves the stored
    // fallback alone.
    PcbOutlineFallback a = topFallback(picked, PcbContourMode::SingleLine);
    PcbOutlineFallback b = a;
    // The first id is now the beginning of the second. A search that matched only the start of the
    // key would remove b's outline together with a's.
    b.fallbackId = a.fallbackId + QStringLiteral("x");
    const PcbOutlineBuildResult madeA = generateFallbackOutline(*manager, a, 1, scene);
    const PcbOutlineBuildResult madeB = generateFallbackOutline(*manager, b, 1, scene);
    ASSERT_TRUE(madeA.ok && madeB.ok);
    discardGeneratedOutline(a, scene);
    EXPECT_EQ(scene->findMeshRecursive(madeA.objectId.toStdString()), nullptr);
    EXPECT_NE(scene->findMeshRecursive(madeB.objectId.toStdString()), nullptr);
    // Clears the whole side instead of one fallback, so the remaining outline goes and the derived
    // layer with it.
    removeGeneratedOutlineObjects(manager->projectData(), 1, scene);
    EXPECT_EQ(scene->findMeshRecursive(madeB.objectId.toStdString()), nullptr);
    EXPECT_EQ(findPcbDerivedGraphics(manager->projectData(), 2), nullptr);
}

// Picking held to the outline source: other layers' meshes unpickable, their own flags back
// after the restore (an already unpickable mesh stays so); the selection counted and taken as
// the outline through the scene.
TEST_F(PcbOutlineFilter, OnlyTheOutlineSourceCanBePickedAndItsSelectionBecomesTheOutline)
{
    board().boardMode = PcbBoardMode::SingleTop;
    Mesh *contour = addLines(segmentsOf(std::vector<Ring>{kL}, {}));
    addLayer(PcbSourceSide::Top, {contour}, PcbLayerType::Copper);
    board().sources.last().originalFileName = QStringLiteral("board.GTL");
    Mesh *silk = addLines(segmentsOf(std::vector<Ring>{shifted(kL, {100, 0})}, {}));
    Mesh *already = addLines(segmentsOf(std::vector<Ring>{shifted(kL, {200, 0})}, {}));
    addLayer(PcbSourceSide::Top, {silk, already}, PcbLayerType::Silkscreen);
    // Set before picking is restricted, so the restore has a mesh whose own flag was already off.
    already->pickable = false;
    PcbOutlineFallback &fallback = pcbEnsureOutlineFallback(board(), 1);
    fallback.contourMode = PcbContourMode::SingleLine;

    // The second call finds silk already unpickable. If it noted that as the mesh's own flag, the
    // restore would leave silk unpickable for good.
    restrictPickingToOutlineSource(*manager, scene, 1);
    restrictPickingToOutlineSource(*manager, scene, 1);
    EXPECT_TRUE(contour->pickable);
    EXPECT_FALSE(silk->pickable);
    restoreOutlinePickability(scene);
    EXPECT_TRUE(silk->pickable);
    EXPECT_FALSE(already->pickable);
    // The side without the outline is left alone.
    restrictPickingToOutlineSource(*manager, scene, 2);
    // Side 2 has no outline source here, and restricting to nothing would leave no mesh to pick.
    EXPECT_TRUE(silk->pickable);

    // Both meshes are selected, but only the one from the outline source counts, so the result is
    // one contour and not two.
    scene->selection = {contour, silk};
    EXPECT_EQ(countSelectedOutlineContours(*manager, 1, scene), 1);
    EXPECT_EQ(countSelectedOutlineContours(*manager, 2, scene), 0);
    QString message;
    ASSERT_TRUE(useSelectionAsOutline(*manager, 1, &message, scene)) << message.toStdString();
    // Looked up again in the board after the call, so the checks read what was stored there.
    const PcbOutlineFallback &taken = *pcbFindOutlineFallback(board(), 1);
    EXPECT_TRUE(taken.enabled && taken.machiningEnabled);
    // The fallback had no reference before; now it has exactly one, and silk, though selected, is
    // not in it.
    ASSERT_EQ(taken.objectReferences.size(), 1);
    EXPECT_EQ(taken.objectReferences[0].meshUuids,
              QStringList{QString::fromStdString(contour->id)});
    // Its generated outline was published and recorded.
    EXPECT_NE(findPcbDerivedGraphics(manager->projectData(), 2), nullptr);
    EXPECT_EQ(taken.independentLayerState, "ManualGeneratedTop");
    bool changed = false;
    PcbSceneOutlineServices services(*manager, scene);
    // Synchronising straight after the selection was taken must find everything in place: the side
    // is ready and nothing is reported as changed, so the project is not touched a second time.
    const PcbOutlineSideStatus status =
        pcbSynchronizeOutlineSide(board(), 1, true, changed, services);
    EXPECT_TRUE(status.ready);
    EXPECT_FALSE(changed);
}

// A double line picked on the Top of a two-sided board: the Bottom's outline is the picked pair
// moved onto the Bottom centreline (not turned over), and the Bottom copper's copy of both
// lines goes.
TEST_F(PcbOutlineFilter, ADoubleLineCrossesWithBothItsLinesAsDrawn)
{
    const Ring outerL = {{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}};
    // Every side of the inner L lies 0.5 inside the outer one, those along the bite included: 20
    // becomes 19.5 and 30 becomes 29.5.
    const Ring innerL = {{0.5f, 0.5f},   {59.5f, 0.5f},  {59.5f, 19.5f},
                         {29.5f, 19.5f}, {29.5f, 39.5f}, {0.5f, 39.5f}};
    Mesh *outer = addLines(segmentsOf(std::vector<Ring>{outerL}, {}));
    Mesh *inner = addLines(segmentsOf(std::vector<Ring>{innerL}, {}));
    addLayer(PcbSourceSide::Top, {outer, inner}, PcbLayerType::Silkscreen);
    Mesh *topCopper = addLines(segmentsOf(std::vector<Ring>{outerL}, {{{5, 5}, {9, 5}}}));
    addLayer(PcbSourceSide::Top, {topCopper}, PcbLayerType::Copper);
    const Ring bottomOuter = shifted(outerL, {200, 0});
    const Ring bottomInner = shifted(innerL, {200, 0});
    addBottomFace();
    // This track lies in the bite, outside the L. It has to stay, since the filter takes out lines
    // that repeat the outline and does not cut the layer to the board's shape.
    const std::vector<std::pair<glm::vec2, glm::vec2>> track = {{{240, 30}, {250, 30}}};
    Mesh *bottomCopper = addLines(segmentsOf(std::vector<Ring>{bottomOuter, bottomInner}, track));
    addLayer(PcbSourceSide::Bottom, {bottomCopper}, PcbLayerType::Copper);
    backToTop();
    board().refreshBoardMode();
    board().bottomFace.manualMirrorApplied = true;
    topFallback(outer, PcbContourMode::DoubleLine, {inner});

    const std::vector<PcbOutlineContour> bottom = sideOutlineContours(*manager, 2, scene);
    // Both lines come back as contours of their own, outer first, since the filter needs each of
    // them to find its copy in the copper.
    ASSERT_EQ(bottom.size(), 2u);
    const double area = bg::area(polygonOf(bottomOuter));
    EXPECT_LT(symmetricDifference(polygonOf(bottom[0].points), polygonOf(bottomOuter)),
              1e-3 * area);
    EXPECT_LT(symmetricDifference(polygonOf(bottom[1].points), polygonOf(bottomInner)),
              1e-3 * area);
    std::vector<std::string> ids = {bottomCopper->id};
    filterOutlineFromMachiningMeshes(*manager, 2, ids, scene);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(segmentSet(worldPositions(ids[0])), segmentSet(segmentsOf({}, track)));
}

// A shared outline placed once for each side: a picked Top line's counterpart is the line at
// the same place among the Bottom copy's lines, and the centreline is built from those.
TEST_F(PcbOutlineFilter, ASharedOutlinesLinesHaveTheirCounterpartsOnTheOtherSide)
{
    // Each line is first attached to the coordinate node and then moved under the group. The
    // source will name the group's id only, so the search for lines has to go down to its
    // children.
    auto group = [this](const std::string &name, const std::vector<Ring> &rings) {
        Mesh *g = scene->attachToAxisNode(new Mesh(name, nullptr, 1));
        std::vector<Mesh *> leaves;
        for (const Ring &ring : rings) {
            Mesh *leaf = addLines(segmentsOf(std::vector<Ring>{ring}, {}));
            g->add(leaf);
            leaves.push_back(leaf);
        }
        return std::make_pair(g, leaves);
    };
    const Ring outerC = circleRing(20), innerC = circleRing(18);
    const auto [top, topLines] = group("shared-top", {outerC, innerC});
    const auto [low, lowLines] =
        group("shared-bottom", {shifted(outerC, {100, 0}), shifted(innerC, {100, 0})});
    // Built by hand because it needs two references, one for each side; the board mode is set
    // directly as well.
    PcbSource shared;
    shared.sourceId = QStringLiteral("shared");
    shared.sourceSide = PcbSourceSide::SharedMechanical;
    shared.layerType = PcbLayerType::Outline;
    shared.objectReference.meshUuids << QString::fromStdString(top->id);
    shared.sharedBottomObjectReference.meshUuids << QString::fromStdString(low->id);
    board().sources << shared;
    board().boardMode = PcbBoardMode::DoubleSided;

    std::vector<Mesh *> mapped;
    // The picks are given inner first, and the counterparts have to come back in the same order.
    // Both circles share a centre, so their size is what tells them apart.
    ASSERT_TRUE(
        mapSelectionToOtherPlacement(project(), {topLines[1], topLines[0]}, 1, 2, scene, mapped));
    EXPECT_EQ(mapped, (std::vector<Mesh *>{lowLines[1], lowLines[0]}));
    // One counterpart cannot serve two picks, and the same side has none.
    EXPECT_FALSE(
        mapSelectionToOtherPlacement(project(), {topLines[0], topLines[0]}, 1, 2, scene, mapped));
    EXPECT_TRUE(mapped.empty());
    EXPECT_FALSE(mapSelectionToOtherPlacement(project(), {topLines[0]}, 1, 1, scene, mapped));

    const PcbOutlineFallback &twice =
        topFallback(topLines[0], PcbContourMode::DoubleLine, {topLines[1]});
    // The fallback names Top lines, while side 2 is asked for: the build has to swap in the lower
    // circles before it works out the centreline.
    const PcbOutlineBuildResult built = buildCenterlineOutline(*manager, twice, 2, scene);
    ASSERT_TRUE(built.ok) << built.message.toStdString();
    EXPECT_TRUE(built.objectId.startsWith(QLatin1String("pcb-derived-3:")));
    const std::vector<PcbContourPoint> line =
        polygonFromSegments(worldPositions(built.objectId.toStdString()));
    // Radii 20 and 18 give a centreline of radius 19, which is the outer circle shifted by 100 and
    // shrunk by 1. The tolerance is a share of the outer circle's area, pi times 400, and comes to
    // about 2.5.
    EXPECT_LT(bufferDifference(line, shifted(outerC, {100, 0}), -1.0), 2e-3 * M_PI * 400);
}

} // namespace outlinefilter
} // namespace controllertest
