// The window's side of the headless checks (tests/cam/ProjectPocketTest.cpp): a real drawing
// (or model) imported into the work area, a 2D pocket (or a profile with automatic tabs and a
// drilling, two chamfers, a 3D relief...) calculated the way Calculate does it, the program
// exported and the project saved. Runs only as that test's child.

#include "CalculateOnJob.h"
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>

#include <support/TempAppData.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Two environment variables steer the tests: one names the folder the results go to, the other the
// file to import, and a test without both skips. Each test clears the process-wide project,
// imports under a displaced coordinate node, hands path records to the current design item and
// calculates them through a CutterPathDesignArea. Only then does it export the calculated records
// and save the project beside the program, closing the project last. The scene and the project are
// reached through singletons, so the helpers pass around bare Mesh and record pointers that stay
// valid only while that project is open.
const char *const kOutputFolder = "FENRIK_TEST_CAM_OUTPUT";
// Holds a line drawing for most tests, but the path of a solid model for the relief and the 3D
// drilling.
const char *const kDrawingFile = "FENRIK_TEST_CAM_DRAWING";

// Every closed line drawing of more than two positions below the mesh.
void closedDrawings(Mesh *mesh, std::vector<Mesh *> &out)
{
    // Covers both a null root and a null child, since the recursion below passes children on
    // unchecked.
    if (!mesh)
        return;
    // The geometry pointer is tested before its positions are read, so a mesh without geometry
    // falls out here. One open segment has two positions and is dropped by the count before
    // isClosedPolyline is asked.
    if (mesh->kind == MeshKind::Shape && mesh->geometry &&
        mesh->geometry->position.values.size() > 2 && mesh->isClosedPolyline())
        out.push_back(mesh);
    // Children are searched whether or not the mesh itself was taken, so outlines below a plain
    // group are found too. A parent comes out ahead of its children, an order the stable sort in
    // importOutlines keeps for equal areas.
    for (Mesh *child : mesh->children)
        closedDrawings(child, out);
}

// The area of the bounding box, not of the outline: a diamond 10 wide and 4 high counts as 40,
// although it encloses 20. That is enough to rank outlines by extent.
double planArea(Mesh *mesh)
{
    // An empty box has no meaningful size, so it counts as 0 and sorts behind every outline with
    // an area.
    const Box3 box = mesh->worldBoundingBox();
    return box.isEmpty() ? 0.0 : double(box.size().x) * double(box.size().y);
}

// Compares boxes in x and y alone; height plays no part. The comparisons are strict, so a box
// sharing an edge with the outer one, or equal to it, is not inside. An outline lying in a notch
// of a concave outer shape still passes, as only the boxes are compared.
bool inside(const Box3 &inner, const Box3 &outer)
{
    return inner.min.x > outer.min.x && inner.min.y > outer.min.y && inner.max.x < outer.max.x &&
           inner.max.y < outer.max.y;
}

// The work area with the drawing imported under a coordinate node placed off its origin;
// the widest closed outline with every closed outline inside it as its islands.
std::vector<Mesh *> importOutlines(const QString &drawing)
{
    ProjectManager *manager = ProjectManager::instance();
    DesignAreaController *controller = DesignAreaController::instance();
    // The scene pointer and the node are taken after the reset, so nothing here holds on to what
    // the scene had before it.
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string node =
        scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string());
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function returning a
    // vector does not allow. The import therefore goes on after a failure here, and the callers
    // stop on an empty result.
    EXPECT_TRUE(scene->setCurrentAxisNode(node));
    ProjectData &project = manager->projectData();
    // An item already current is kept with its own uuid. Otherwise a new one takes the node's id
    // as its uuid and is filed under the current machining angle; the check below confirms that
    // the project finds it there. addToProject depends on that item.
    if (!manager->currentDesignItem()) {
        auto item = std::make_unique<DesignItem>();
        item->setUuid(node);
        project.designItems[project.emCurMachiningAngle] = std::move(item);
    }
    EXPECT_NE(manager->currentDesignItem(), nullptr);
    // Placed off the node's origin: the work frame must come through the file as it is.
    scene->currentAxisNode()->setPosition(glm::vec3(12.5f, -7.25f, 0.0f));
    // Refreshed by hand after the move and before a layer is attached, so the world boxes compared
    // below are measured with the node in its final place.
    scene->currentAxisNode()->updateMatrixWorld();

    ModelLoader loader;
    const std::vector<Mesh *> layers = loader.load(drawing.toStdWString(), 0, false);
    EXPECT_FALSE(layers.empty()) << loader.lastError.toStdString();
    for (Mesh *layer : layers) {
        // Attached first, then measured: the layer's box should belong to its place under the
        // node.
        EXPECT_NE(scene->attachToAxisNode(layer), nullptr);
        layer->updateBoundingBox();
    }
    std::vector<Mesh *> closed;
    for (Mesh *layer : layers)
        closedDrawings(layer, closed);
    EXPECT_FALSE(closed.empty()) << "no closed outline in " << drawing.toStdString();
    // Guards the front() calls below, as EXPECT has not ended the function.
    if (closed.empty())
        return {};
    // Widest first, and stable so that equal areas keep the import's order: areas 100, 400, 400
    // make the first of the two 400s the outline on every run.
    std::stable_sort(closed.begin(), closed.end(),
                     [](Mesh *a, Mesh *b) { return planArea(a) > planArea(b); });
    // The outline always stands at the front and the islands follow. The tests rely on this when
    // they take chosen.front() as the outer shape.
    std::vector<Mesh *> chosen{closed.front()};
    const Box3 outer = closed.front()->worldBoundingBox();
    // Starts at 1 because the outline is already in. Islands come in falling area, and one nested
    // in another island is taken as well, since each is compared with the outer box only.
    for (std::size_t i = 1; i < closed.size(); ++i)
        if (inside(closed[i]->worldBoundingBox(), outer))
            chosen.push_back(closed[i]);
    return chosen;
}

// A line drawing through the points beside the drawing's outline, in its plane (the same
// parent and placement), back to the first when closed, in segment pairs as an import makes
// one.
Mesh *addDrawing(Mesh &beside, const std::vector<glm::vec2> &points, bool closed)
{
    std::vector<glm::vec3> positions;
    // Expects at least two points. A closed square of 4 points gives 4 segments and 8 positions;
    // an open line of 2 points gives 1 segment and 2 positions.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        positions.emplace_back(points[i], 0.0f);
        // The remainder matters for the last segment of a closed drawing alone, where it leads
        // back to point 0. An open drawing stops one segment earlier and never wraps.
        positions.emplace_back(points[(i + 1) % points.size()], 0.0f);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    // Each two positions are a segment of their own, so a corner shared by two segments is stored
    // twice.
    geometry->drawMode = kDrawLines;
    auto *mesh = new Mesh(geometry, nullptr, MeshKind::Shape);
    // The points are given in the outline's own coordinates. Taking both its local matrix and its
    // parent puts the new mesh in the same frame, so the node's displacement applies to both
    // alike; the outline must therefore have a parent already.
    mesh->setMatrix(beside.localMatrix, false);
    beside.parent->add(mesh);
    mesh->updateBoundingBox();
    return mesh;
}

// Two 2 mm square islands inside the outline and one such square outside it, added to
// shapes; the outline's box in its own plane.
Box3 besideTheDrawing(Mesh &outline, std::vector<Mesh *> &shapes)
{
    // Built from the geometry's raw positions and not from the world box, because addDrawing
    // expects coordinates of the outline's own plane. A world box would bring in the node's
    // displacement a second time.
    Box3 part;
    for (const glm::vec3 &p : outline.geometry->position.values)
        part.expandByPoint(p);
    const glm::vec2 c(part.center());
    // A quarter of the height: in a box 40 high the squares are centred 10 above and 10 below the
    // middle and reach from 9 to 11. A box more than 4 high and 2 wide keeps them apart and within
    // its edges. The third spans 11 to 13 beyond the right edge.
    const float h = 0.25f * part.size().y;
    for (const glm::vec2 &at :
         {c + glm::vec2(0, h), c - glm::vec2(0, h), glm::vec2(part.max.x + 12, c.y)})
        shapes.push_back(addDrawing(outline,
                                    {at + glm::vec2(-1, -1), at + glm::vec2(1, -1),
                                     at + glm::vec2(1, 1), at + glm::vec2(-1, 1)},
                                    true));
    // The outline's box alone; the square added beside it is not counted in.
    return part;
}

// The record handed to the project's current item.
template <typename Record> Record *addToProject(std::unique_ptr<Record> made)
{
    // Taken before release() empties the unique_ptr. The returned pointer does not own the record,
    // which now belongs with the item's list.
    Record *record = made.get();
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    // The list is a local copy, so the append reaches the item only through setPathList.
    QList<Paths *> list = item->getPathList();
    list.append(made.release());
    item->setPathList(list);
    return record;
}

} // namespace

TEST(WindowPocketProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    // qEnvironmentVariable gives an empty string for an unset variable, so unset and set to
    // nothing both skip. The skip comes before the project is touched.
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless pocket check of tests/cam";
    // Declared ahead of the work area, so it is destroyed after it.
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    // The project is shared by all tests of the process, so whatever an earlier one put there has
    // to go first.
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    const std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());

    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")));
    tools.push_back(controllertest::flatTool(1.0, 2, QStringLiteral("1 Flat")));
    Pocket2DPath *record = addToProject(controllertest::pocketOf(chosen, std::move(tools), 1.5));
    std::int32_t answer = controllertest::calculateInArea(area, record);
    // With an outline and islands a refusal is answered by a second try without the islands, so
    // the exported pocket may have none. A lone outline gets no second try, and its refusal fails
    // the test below.
    if (answer != 0 && chosen.size() > 1) {
        // Islands that cross each other bound no region: the outline alone then.
        record->setSelectedMeshes({chosen.front()->id});
        answer = controllertest::calculateInArea(area, record);
    }
    ASSERT_EQ(answer, 0);
    // Checked besides the answer: the record itself must be marked as calculated before it is
    // exported.
    ASSERT_EQ(record->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({record}, QDir(output).filePath("pocket.nc"), &error))
        << error.toStdString();
    // Saved after the calculation, so the file describes the same records the program was written
    // from.
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("pocket.fks"), error))
        << error.toStdString();
    // Comes last, because the record pointers belong to the project being closed. A failed ASSERT
    // returns before this line; the next test then starts from its own clearProject.
    area.closeProject();
}

TEST(WindowProfileDrillProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless profile and drilling check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    const std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());

    // Outside the widest outline with four automatic box tabs.
    auto profile = std::make_unique<Contour2DPath>();
    // Only the outline is profiled; the islands are left for the drilling.
    controllertest::setUpRecord(*profile, {chosen.front()},
                                controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")), 2.0,
                                QStringLiteral("Profile"));
    // Position 0 cuts outside the outline. The 2D chamfer test uses 1 for inside and 2 for along
    // the line.
    profile->setContourPosition(0);
    PathTabs tabs;
    tabs.setSupportTabs(1);
    tabs.setTabsShape(1);
    tabs.setTabsLayout(1);
    tabs.setTabsWidth(4.0);
    tabs.setTabsHeight(1.0);
    tabs.tabsAutoNums = 4;
    // The tabs are a separate value, so they are filled in completely before being set on the
    // record.
    profile->setTabs(tabs);
    Contour2DPath *contour = addToProject(std::move(profile));
    ASSERT_EQ(controllertest::calculateInArea(area, contour), 0);
    ASSERT_EQ(contour->getPathState(), 1);
    // A successful calculation does not by itself show that automatic tabs were placed, so the
    // list is checked too.
    ASSERT_FALSE(contour->getSupportTabList().empty());

    // A hole at each island, or at the outline itself without any; a retract after each level.
    std::vector<Mesh *> holes(chosen.begin() + (chosen.size() > 1 ? 1 : 0), chosen.end());
    auto drilling = std::make_unique<Drill2DPath>();
    // An outline with three islands gives three shapes to drill; an outline alone gives one, so
    // the selection is never empty.
    controllertest::setUpRecord(*drilling, holes,
                                controllertest::flatTool(2.0, 2, QStringLiteral("2 Drill")), 3.0,
                                QStringLiteral("Drilling"));
    drilling->setRetractPosition(2);
    drilling->setRetractDistance(0.5);
    Drill2DPath *drill = addToProject(std::move(drilling));
    ASSERT_EQ(controllertest::calculateInArea(area, drill), 0);
    ASSERT_EQ(drill->getPathState(), 1);

    QString error;
    // Both records go into one program, so each has to be calculated before this point.
    ASSERT_TRUE(controllertest::exportFileOnJob({contour, drill},
                                                QDir(output).filePath("profile-drill.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("profile-drill.fks"), error))
        << error.toStdString();
    area.closeProject();
}

TEST(WindowChamfer2DProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless chamfer check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());
    // Beside the drawing: two islands inside its outline, a square outside it and three open
    // lines whose order depends on where each is measured from.
    Mesh &outline = *chosen.front();
    // From here chosen holds the outline, the imported islands and the three added squares. The
    // box is in the outline's own coordinates, as addDrawing needs for the lines below.
    const Box3 part = besideTheDrawing(outline, chosen);
    // The lines start 25 beyond the right edge, clear of the added square, which ends at 13. They
    // form a selection of their own with the outline; the squares are not in it.
    const float x = part.max.x;
    std::vector<Mesh *> lines{&outline};
    lines.push_back(addDrawing(outline, {{x + 25, part.min.y}, {x + 25, part.max.y}}, false));
    lines.push_back(
        addDrawing(outline, {{x + 30, part.min.y + 5}, {x + 40, part.min.y + 5}}, false));
    lines.push_back(
        addDrawing(outline, {{x + 27, part.max.y - 2}, {x + 35, part.max.y - 2}}, false));

    // A 90 degree V-bit 0.3 below the edges inside every outline (islands included), in
    // selection order; then an engraving tool along the outline and the lines, nearest first.
    std::unique_ptr<Tool> vbit = controllertest::flatTool(6.0, 3, QStringLiteral("90 V"));
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    // Within this test the name hides the box comparison inside() defined above.
    auto inside = std::make_unique<Chamfer2DPath>();
    controllertest::setUpRecord(*inside, chosen, std::move(vbit), 0.8, QStringLiteral("Bevel"));
    inside->chamferTipOffset = 0.3;
    inside->setContourPosition(1);
    inside->setPathOrder(1);
    // The move leaves the unique_ptr empty, so all settings are made before it and later checks go
    // through the returned pointer.
    Chamfer2DPath *bevel = addToProject(std::move(inside));
    ASSERT_EQ(controllertest::calculateInArea(area, bevel), 0);
    ASSERT_EQ(bevel->getPathState(), 1);

    std::unique_ptr<Tool> engraver = controllertest::flatTool(3.0, 4, QStringLiteral("30 E"));
    engraver->setToolType(3);
    // This tool is described by its half angle, 15 for 30 degrees in all, while the V-bit above is
    // given its full 90.
    engraver->setHalfAngle(15.0);
    engraver->setTipDiameter(0.2);
    auto along = std::make_unique<Chamfer2DPath>();
    controllertest::setUpRecord(*along, lines, std::move(engraver), 0.5, QStringLiteral("Engrave"));
    along->setContourPosition(2);
    along->setPathOrder(0);
    along->setWorkDirection(1);
    Chamfer2DPath *line = addToProject(std::move(along));
    ASSERT_EQ(controllertest::calculateInArea(area, line), 0);
    ASSERT_EQ(line->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({bevel, line}, QDir(output).filePath("chamfer.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("chamfer.fks"), error))
        << error.toStdString();
    area.closeProject();
}

// A V-carve (the V-bit with a clearance mill over a flat bottom) and a V-tool over the drawing's
// outline with its islands, each in a program of its own.
TEST(WindowVCarveProgram, SavesTheProjectAndTheProgramsCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless V-carve check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());
    besideTheDrawing(*chosen.front(), chosen);

    // Makes a new bit for each record: setUpRecord takes over the tool it is given, so the carve
    // and the V-tool cannot share one.
    auto vbit = [] {
        std::unique_ptr<Tool> tool = controllertest::flatTool(6.0, 3, QStringLiteral("6 V 90"));
        tool->setToolType(2);
        tool->setAngle(90.0);
        tool->setTipDiameter(0.4);
        return tool;
    };
    auto carve = std::make_unique<VCarvePath>();
    controllertest::setUpRecord(*carve, chosen, vbit(), 2.0, QStringLiteral("Carve"));
    std::unique_ptr<Tool> mill = controllertest::flatTool(3.0, 4, QStringLiteral("3 Flat"));
    mill->setStepOver(40.0);
    // Ownership passes to the record, which now carries the mill in addition to the V-bit from
    // setUpRecord.
    carve->addTool(mill.release());
    // A copy of the record's depth is changed and then set back; without setDepth the flat bottom
    // would never reach the record. Reading it after setUpRecord keeps the values set there.
    PathDepth bottom = carve->depth();
    bottom.setEnablelastlayer(true);
    bottom.setFinishStepDown(1.0);
    carve->setDepth(bottom);
    carve->setEnableClear(true);
    VCarvePath *carving = addToProject(std::move(carve));
    ASSERT_EQ(controllertest::calculateInArea(area, carving), 0);
    ASSERT_EQ(carving->getPathState(), 1);
    // Two entries for the two tools: the zero answer alone does not tell whether the clearance
    // mill produced anything.
    ASSERT_EQ(carving->getGcodeMeshUuidMap().size(), 2u);

    auto tool = std::make_unique<VToolPath>();
    controllertest::setUpRecord(*tool, chosen, vbit(), 1.5, QStringLiteral("V-tool"));
    PathDepth flat = tool->depth();
    flat.setEnablelastlayer(true);
    // Equal to the 1.5 given to setUpRecord, unlike the carve, which pairs 2.0 with a finish step
    // of 1.0.
    flat.setFinishStepDown(1.5);
    tool->setDepth(flat);
    VToolPath *vtool = addToProject(std::move(tool));
    ASSERT_EQ(controllertest::calculateInArea(area, vtool), 0);
    ASSERT_EQ(vtool->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({carving}, QDir(output).filePath("vcarve.nc"), &error))
        << error.toStdString();
    // The programs are separate files, but both records are in the same design item, so the single
    // save below stores them together.
    ASSERT_TRUE(controllertest::exportFileOnJob({vtool}, QDir(output).filePath("vtool.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("vcarve.fks"), error))
        << error.toStdString();
    area.closeProject();
}

// Inside M6 threads at two circles drawn inside the drawing's outline and one beside it.
TEST(WindowThread2DProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless thread check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    const std::vector<Mesh *> imported = importOutlines(drawing);
    ASSERT_FALSE(imported.empty());
    Mesh &outline = *imported.front();
    // In the outline's own coordinates, like besideTheDrawing, whose three centres are used again
    // here for circles.
    Box3 part;
    for (const glm::vec3 &p : outline.geometry->position.values)
        part.expandByPoint(p);
    const glm::vec2 c(part.center());
    const float h = 0.25f * part.size().y;
    std::vector<Mesh *> circles;
    for (const glm::vec2 &at :
         {c + glm::vec2(0, h), c - glm::vec2(0, h), glm::vec2(part.max.x + 12, c.y)}) {
        std::vector<glm::vec2> ring;
        for (int i = 0; i < 24; ++i) {
            // 24 points, 15 degrees apart, on a radius of 3. The chords stay within 0.026 of the
            // true circle, and the points at 0, 90, 180 and 270 degrees make the box 6 by 6, the
            // thread's size. The first point is not repeated, as addDrawing closes the ring
            // itself.
            const float a = float(2.0 * M_PI * i / 24.0);
            ring.push_back(at + 3.0f * glm::vec2(std::cos(a), std::sin(a)));
        }
        circles.push_back(addDrawing(outline, ring, true));
    }

    std::unique_ptr<Tool> mill = controllertest::flatTool(4.0, 6, QStringLiteral("4 Thread M6"));
    mill->setToolType(6); // a thread mill: the dialog offers no other kind
    mill->setAngle(60.0);
    mill->setThreadSpecification(6.0);
    mill->setPitch(1.0);
    // The core hole of an M6 thread is its diameter less the pitch, 6 - 1 = 5, which leaves room
    // for the 4 mm mill.
    mill->setDrillDiameter(5.0);
    auto threads = std::make_unique<Thread2DPath>();
    controllertest::setUpRecord(*threads, circles, std::move(mill), 4.0, QStringLiteral("M6"));
    threads->inSide = true;
    Thread2DPath *record = addToProject(std::move(threads));
    ASSERT_EQ(controllertest::calculateInArea(area, record), 0);
    ASSERT_EQ(record->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({record}, QDir(output).filePath("thread.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("thread.fks"), error))
        << error.toStdString();
    area.closeProject();
}

// A real model under a displaced coordinate node, carved as a 3D relief with a ball in parallel
// passes over its outline, Calculate running it on the job.
TEST(WindowRelief3DProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString model = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || model.isEmpty())
        GTEST_SKIP() << "only run by the headless relief check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string node =
        scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string());
    ASSERT_TRUE(scene->setCurrentAxisNode(node));
    ProjectData &project = manager->projectData();
    if (!manager->currentDesignItem()) {
        auto item = std::make_unique<DesignItem>();
        item->setUuid(node);
        project.designItems[project.emCurMachiningAngle] = std::move(item);
    }
    // Displaced in z as well, unlike the node of importOutlines, so a height that left out the
    // node's place would show in the program.
    scene->currentAxisNode()->setPosition(glm::vec3(12.5f, -7.25f, 3.0f));
    scene->currentAxisNode()->updateMatrixWorld();
    ModelLoader loader;
    const std::vector<Mesh *> loaded = loader.load(model.toStdWString(), 0, false);
    // Exactly one mesh is required, since only the front one is attached and carved.
    ASSERT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
    Mesh *part = scene->attachToAxisNode(loaded.front());
    ASSERT_NE(part, nullptr);
    // The world matrix is brought up to date under the displaced node before the box is measured;
    // the depth, flute length and heights below are all derived from that box.
    part->updateMatrixWorld();
    part->updateBoundingBox();
    const Box3 box = part->worldBoundingBox();

    auto ball = controllertest::flatTool(6.0, 1, QStringLiteral("6 Ball"));
    ball->setToolType(0);
    // The tip is as wide as the tool, so the end is a full half sphere of radius 3.
    ball->setTipDiameter(6.0);
    ball->setStepDown(3.0);
    ball->setStepOver(50.0);
    // Flutes down the part's whole height: Calculate refuses a cut deeper than them.
    ball->setFluteLength(double(box.max.z - box.min.z) + 5.0);
    auto relief = std::make_unique<Relief3DPath>();
    controllertest::setUpRecord(*relief, {part}, std::move(ball),
                                double(box.max.z - box.min.z), QStringLiteral("Relief"));
    PathSafePosition safe;
    // Heights are world values above the part's top: with the top at 23, the safe height is 38 and
    // the start height 28, so the safe one stays 10 above the start.
    safe.setSafeZ(double(box.max.z) + 15.0);
    safe.setStartZ(double(box.max.z) + 5.0);
    relief->setSafePosition(safe);
    relief->setBounding(0);
    relief->setPocketStrategy(1);
    relief->setToolContainment(2);
    relief->setFinishing({true});
    Relief3DPath *record = addToProject(std::move(relief));
    ASSERT_EQ(controllertest::calculateInArea(area, record), 0);
    ASSERT_EQ(record->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({record}, QDir(output).filePath("relief.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("relief.fks"), error))
        << error.toStdString();
    area.closeProject();
}

// A real part under a displaced coordinate node, drilled at the walls of the holes its import
// recognised, Calculate running it on the job.
TEST(WindowDrill3DProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString model = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || model.isEmpty())
        GTEST_SKIP() << "only run by the headless 3D drilling check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string node =
        scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string());
    ASSERT_TRUE(scene->setCurrentAxisNode(node));
    ProjectData &project = manager->projectData();
    if (!manager->currentDesignItem()) {
        auto item = std::make_unique<DesignItem>();
        item->setUuid(node);
        project.designItems[project.emCurMachiningAngle] = std::move(item);
    }
    scene->currentAxisNode()->setPosition(glm::vec3(4.5f, -2.25f, 1.0f));
    scene->currentAxisNode()->updateMatrixWorld();
    ModelLoader loader;
    const std::vector<Mesh *> loaded = loader.load(model.toStdWString(), 0, false);
    ASSERT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
    Mesh *part = scene->attachToAxisNode(loaded.front());
    ASSERT_NE(part, nullptr);
    part->updateMatrixWorld();
    part->updateBoundingBox();
    // Its top on the stock top: the holes lie below the start depth.
    const float top = part->worldBoundingBox().max.z - scene->currentAxisNode()->worldMatrix[3].z;
    // The top is measured from the node's origin and taken off the part's own z, leaving x and y
    // alone. With the node at z 1 and the part's top at 9, top is 8 and the part moves down by 8,
    // its top then level with the node. This works because the node is displaced but not tilted.
    part->setPosition(glm::vec3(part->localMatrix[3]) - glm::vec3(0.0f, 0.0f, top));
    part->updateMatrixWorld();
    // Only direct children are looked at, and the last one of that name wins. The checks below
    // must come before its face records are read.
    Mesh *faces = nullptr;
    for (Mesh *child : part->children)
        if (child->name == "Faces")
            faces = child;
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(faces->geometry, nullptr);
    // The faces the import recognised as hole walls.
    std::vector<int> ids;
    for (const FaceRecord &r : faces->faceRecords)
        if (r.isHoleFace)
            ids.push_back(r.faceId);
    // A model without recognised holes fails here, before a drilling with nothing to drill is set
    // up.
    ASSERT_FALSE(ids.empty());
    // Measured again after the part was lowered; the earlier box would put the heights below too
    // high by the distance moved.
    part->updateBoundingBox();
    const Box3 outline = part->worldBoundingBox();

    auto drill = std::make_unique<Drill3DPath>();
    controllertest::setUpRecord(*drill, {faces},
                                controllertest::flatTool(2.0, 5, QStringLiteral("2 Drill")),
                                double(outline.max.z - outline.min.z), QStringLiteral("Drill3D"));
    // The key is the id of the same mesh that was given to setUpRecord, the one holding the faces,
    // not the part above it.
    drill->setStepMeshFaceSelectionMap({{faces->id, ids}});
    drill->setRetractPosition(2);
    drill->setRetractDistance(0.5);
    PathSafePosition safe;
    // The part's top now lies at the node's height of 1, so the safe height comes to 16 and the
    // start height to 6.
    safe.setSafeZ(double(outline.max.z) + 15.0);
    safe.setStartZ(double(outline.max.z) + 5.0);
    drill->setSafePosition(safe);
    Drill3DPath *record = addToProject(std::move(drill));
    ASSERT_EQ(controllertest::calculateInArea(area, record), 0);
    ASSERT_EQ(record->getPathState(), 1);

    QString error;
    ASSERT_TRUE(
        controllertest::exportFileOnJob({record}, QDir(output).filePath("drill3d.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("drill3d.fks"), error))
        << error.toStdString();
    area.closeProject();
}

// The drawing's widest outline with its islands, contoured outside as a 3D contour (depths
// from the outlines' own height) and chamfered with a V-bit as a 3D chamfer of drawn shapes,
// Calculate running each on the job.
TEST(WindowShapes3DProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless 3D contour and chamfer check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    const std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());

    auto outside = std::make_unique<Contour3DPath>();
    controllertest::setUpRecord(*outside, chosen,
                                controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")), 0.0,
                                QStringLiteral("Contour"));
    outside->setContourPosition(0);
    // The cut's extent is given by this offset, as setUpRecord gets 0.0 in the place where the
    // other tests pass a depth.
    outside->setEndOffset(2.0);
    Contour3DPath *contour = addToProject(std::move(outside));
    ASSERT_EQ(controllertest::calculateInArea(area, contour), 0);
    ASSERT_EQ(contour->getPathState(), 1);

    std::unique_ptr<Tool> vbit = controllertest::flatTool(6.0, 2, QStringLiteral("6 V 90"));
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    auto edges = std::make_unique<Chamfer3DPath>();
    // Uses the same outline and islands as the contour, so both operations follow identical
    // shapes.
    controllertest::setUpRecord(*edges, chosen, std::move(vbit), 1.0, QStringLiteral("Chamfer"));
    edges->alreadyChamfer = false;
    edges->chamferTipOffset = 0.5;
    edges->setContourPosition(0);
    Chamfer3DPath *chamfer = addToProject(std::move(edges));
    ASSERT_EQ(controllertest::calculateInArea(area, chamfer), 0);
    ASSERT_EQ(chamfer->getPathState(), 1);

    QString error;
    // Contour and chamfer share one program, each calculated beforehand with its own tool.
    ASSERT_TRUE(controllertest::exportFileOnJob({contour, chamfer},
                                                QDir(output).filePath("shapes3d.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("shapes3d.fks"), error))
        << error.toStdString();
    area.closeProject();
}
