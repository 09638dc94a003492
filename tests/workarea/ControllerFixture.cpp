/*
 * Gives each controller test a clean scene and the parts to fill it. The controller and the
 * project manager are single instances that outlive a test, so they are reset both before and
 * after it. Models hang under the coordinate node that SetUp puts at the origin, while the stock
 * grid goes straight into the scene. A test adds its meshes first, then fills a record with their
 * ids and its tools, then runs it through calculateOnJob, which waits for the job's end. Tools
 * reach a record as released pointers, so the unique_ptr given is empty afterwards.
 */
#include "ControllerFixture.h"
#include "CalculateOnJob.h"

#include <geometry/mesh/FaceRecord.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>
#include <render/view/ModelLoader.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <import/ImportResult.h>
#include <render/view/ImportedMeshes.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <map>
#include <optional>
#include <sstream>

namespace controllertest {

// A case is stored when the next header or the end of the file closes it. The lines "case a", "x",
// "case b", "y" give a the text "x\n" and b the text "y\n", even without a newline at the end of
// the file. Text before the first header is dropped, and of two cases with one name the later
// wins.
std::map<std::string, std::string> readGoldenCases(const QString &path)
{
    std::map<std::string, std::string> cases;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    std::istringstream in(file.readAll().toStdString());
    std::string line, name, body;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) == 0) {
            if (!name.empty())
                cases[name] = body;
            name = line.substr(5);
            body.clear();
        } else {
            body += line + "\n";
        }
    }
    // No header follows the last case, so it is stored here.
    if (!name.empty())
        cases[name] = body;
    return cases;
}

// The ids come from the number alone, so tools meant to differ within a record need different
// numbers. The lengths nest: 12 of flute within 15 to the shoulder within 20 of stickout.
std::unique_ptr<Tool> flatTool(double diameter, int number, const QString &name)
{
    auto tool = std::make_unique<Tool>();
    tool->setId(QStringLiteral("tool-%1").arg(number));
    tool->setgID(QStringLiteral("g-%1").arg(number));
    tool->setToolName(name);
    tool->setToolNumber(number);
    tool->setToolType(1);
    tool->setDiameter(diameter);
    tool->setTipDiameter(0.0);
    tool->setStepDown(1.0);
    tool->setStepOver(50.0);
    tool->setFeedrate(800);
    tool->setPlungeFeedrate(300);
    tool->setSpindleSpeed(12000);
    tool->setHandleDiameter(diameter);
    tool->setStickoutLength(20.0);
    tool->setShoulderLength(15.0);
    tool->setFluteLength(12.0);
    return tool;
}

// Sums the cross products of each face's triangles. A cross product is twice its triangle's area
// long, so large triangles weigh more. The mesh's world matrix must be up to date. The ids come
// out in ascending order, because the map is sorted.
std::vector<int> upwardFaces(const Mesh &mesh)
{
    std::map<int, glm::dvec3> normals;
    const auto &p = mesh.geometry->position.values;
    const auto &ids = mesh.geometry->face_id.values;
    const auto &ix = mesh.geometry->indices.values;
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
        const glm::vec3 a(mesh.worldMatrix * glm::vec4(p[ix[i]], 1.0f));
        const glm::vec3 b(mesh.worldMatrix * glm::vec4(p[ix[i + 1]], 1.0f));
        const glm::vec3 c(mesh.worldMatrix * glm::vec4(p[ix[i + 2]], 1.0f));
        // The first corner's id stands for the whole triangle, so a vertex must not be shared
        // between faces.
        normals[static_cast<int>(ids[ix[i]])] += glm::dvec3(glm::cross(b - a, c - a));
    }
    std::vector<int> up;
    // The length test also drops a face whose triangles cancel: in addFaceSquares each id has a
    // top of +32 and a bottom of -32 in z, which sum to zero.
    for (const auto &[id, n] : normals)
        if (glm::length(n) > 0.0 && n.z / glm::length(n) > 0.9)
            up.push_back(id);
    return up;
}

void setUpEdgeChamfer(Chamfer3DPath &record, const Mesh &faces, int contourPosition,
                      int pathOrder)
{
    record.setId("chamfer-3d");
    record.setPathName(QStringLiteral("Chamfer"));
    record.setSelectedMeshes({faces.id});
    // The faces are picked by their direction in the world at this moment, so the mesh has to be
    // placed before the record is set up.
    record.setStepMeshFaceSelectionMap({{faces.id, upwardFaces(faces)}});
    record.alreadyChamfer = true;
    record.chamferTipOffset = 0.5;
    record.setContourPosition(contourPosition);
    record.setPathOrder(pathOrder);
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(1.0);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    // Starts as a flat tool and changes only type and angle; feeds, step down and lengths stay
    // those of flatTool.
    std::unique_ptr<Tool> vbit = flatTool(6.0, 3, QStringLiteral("90 V"));
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    record.addTool(vbit.release());
}

// The record is given the outlines' ids and not their pointers. Every pointer is read here, so
// none may be null.
void setUpRecord(Paths &record, const std::vector<Mesh *> &outlines, std::unique_ptr<Tool> tool,
                 double depth, const QString &name)
{
    record.setPathName(name);
    std::vector<std::string> uuids;
    for (const Mesh *mesh : outlines)
        uuids.push_back(mesh->id);
    record.setSelectedMeshes(uuids);
    PathDepth d;
    d.setStartDepth(0.0);
    d.setEndDepth(depth);
    d.setFinishStepDown(0.0);
    record.setDepth(d);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    record.addTool(tool.release());
}

std::unique_ptr<Pocket2DPath> pocketOf(const std::vector<Mesh *> &outlines,
                                       std::vector<std::unique_ptr<Tool>> tools, double depth)
{
    auto record = std::make_unique<Pocket2DPath>();
    record->setPathName(QStringLiteral("Pocket 1"));
    std::vector<std::string> uuids;
    for (const Mesh *mesh : outlines)
        uuids.push_back(mesh->id);
    record->setSelectedMeshes(uuids);
    PathDepth d;
    d.setStartDepth(0.0);
    d.setEndDepth(depth);
    d.setFinishStepDown(0.0);
    record->setDepth(d);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record->setSafePosition(safe);
    record->setPocketStrategy(1); // parallel passes
    // The tools go in the order given, which is the order the record lists them in.
    for (std::unique_ptr<Tool> &tool : tools)
        record->addTool(tool.release());
    return record;
}

void ControllerTest::SetUp()
{
    manager->clearProject();
    controller->resetScene();
    controller->programExport().imageRenderer = nullptr;
    controller->warn = nullptr;
    controller->programExport().camVersion = nullptr;
    // Read after the reset, so the pointer is to the scene the controller holds from then on.
    scene = controller->scene();
    // The node's Y and Z axes are the world's: the work frame is the world.
    ASSERT_TRUE(scene->setCurrentAxisNode(
        scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
}

// The test body's locals are gone by now, so hooks that may refer to them are dropped here. The
// controller's gizmoAnchor and pickRequester are not among them: a test that sets those clears
// them itself.
void ControllerTest::TearDown()
{
    controller->resetScene();
    controller->programExport().imageRenderer = nullptr;
    controller->warn = nullptr;
    controller->programExport().camVersion = nullptr;
    manager->clearProject();
}

std::int32_t ControllerTest::calculateOnJob(Paths &record)
{
    // The namespace is needed, because the member of the same name hides the free function.
    return controllertest::calculateOnJob(*controller, record);
}

Mesh *ControllerTest::addOutline(const std::vector<glm::vec2> &outline, float z)
{
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        positions.emplace_back(outline[i], z);
        // Line drawing takes the positions in pairs, so each corner is written as the end of one
        // segment and the start of the next. The remainder closes the outline: with four corners,
        // i = 3 joins corner 3 to corner 0, making 8 positions.
        positions.emplace_back(outline[(i + 1) % outline.size()], z);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    Mesh *mesh = scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
    EXPECT_NE(mesh, nullptr);
    // EXPECT_NE does not leave the function, so a failed attachment still gets here with null.
    if (mesh)
        mesh->updateMatrixWorld();
    return mesh;
}

Mesh *ControllerTest::addBox(const glm::vec3 &at, const glm::vec3 &size)
{
    Mesh *box = scene->createCubeMesh(glm::vec3(0.0f), size.x, size.y, size.z);
    box->setPosition(at);
    EXPECT_TRUE(scene->attachToAxisNode(box));
    // Comes after both the move and the attachment, since the world matrix depends on the box's
    // own position and on its parent.
    refreshWorldMatrices(box);
    box->updateBoundingBox();
    return box;
}

// Each slab is only a top and a bottom, without side walls, and both carry the same face id. Slabs
// share no vertices, so the id stored per vertex is never ambiguous.
Mesh *ControllerTest::addFaceSquares()
{
    std::vector<glm::vec3> p;
    std::vector<std::uint32_t> idx;
    std::vector<float> faceIds;
    for (int k = 1; k <= 9; ++k) {
        const float x = 10.0f * static_cast<float>(k - 1);
        // Taken before this slab's corners are appended, so it is the index of its first one. For
        // k = 3 that is 16: corners 16 to 19 lie at z 0 and 20 to 23 at z 1, from x = 20.
        const auto o = static_cast<std::uint32_t>(p.size());
        for (float z : {0.0f, 1.0f})
            p.insert(p.end(), {{x, 0, z}, {x + 4, 0, z}, {x + 4, 4, z}, {x, 4, z}});
        idx.insert(idx.end(), {o + 4, o + 5, o + 6, o + 4, o + 6, o + 7,   // top
                               o + 0, o + 2, o + 1, o + 0, o + 3, o + 2}); // bottom
        faceIds.insert(faceIds.end(), 8, static_cast<float>(k));
    }
    auto *g = new Geometry;
    g->position.setData(p);
    g->indices.setData(idx);
    g->face_id.setData(faceIds);
    auto *solid = new Mesh(g, nullptr, MeshKind::FaceSelectable);
    for (int k = 1; k <= 9; ++k) {
        FaceRecord r;
        r.faceId = k;
        solid->faceRecords.push_back(r);
    }
    scene->currentAxisNode()->add(solid);
    solid->updateMatrixWorld();
    return solid;
}

Mesh *ControllerTest::addPicture(float x)
{
    QImage picture(200, 100, QImage::Format_RGB888);
    picture.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting has finished before
    // the image is saved and copied.
    QPainter(&picture).fillRect(20, 30, 40, 40, Qt::black);
    const QString path = pictureDir.filePath(QStringLiteral("picture%1.png").arg(++pictures));
    EXPECT_TRUE(picture.save(path));
    ImportedNode node;
    node.kind = ImportedNode::Kind::Picture;
    node.image = picture;
    // Keeps the picture's 2 to 1 shape at a tenth of a unit per pixel, so the 40 pixel square is 4
    // units wide.
    node.size = glm::vec2(20.0f, 10.0f);
    Mesh *image = buildImportedMesh(node, QFile::encodeName(path).toStdString(),
                                    controller->tracing().traceState());
    EXPECT_NE(scene->attachToAxisNode(image), nullptr);
    image->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)), false);
    image->updateMatrixWorld();
    return image;
}

void ControllerTest::addStock(const glm::vec3 &low, const glm::vec3 &high)
{
    // The stock is looked up by this name, so every earlier grid has to go or a lookup could find
    // an old one.
    while (Mesh *old = scene->findMesh("grid"))
        scene->removeMesh(old);
    GridMesh *grid = makeGridMesh(low, high, glm::vec3(0.5f));
    grid->setBounds(low, high);
    grid->name = "grid";
    ASSERT_TRUE(scene->add(grid));
    grid->updateBoundingBox();
}

// Unlike addOutline, this neither repeats nor closes the points: the caller lists both ends of
// each segment. The result of the attachment is returned unchecked.
Mesh *ControllerTest::addPoints(const std::vector<glm::vec2> &list)
{
    std::vector<glm::vec3> positions;
    for (const glm::vec2 &p : list)
        positions.emplace_back(p, 0.0f);
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    return scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
}

// Counts names, not meshes, so a uuid listed twice in the map counts twice.
std::size_t ControllerTest::previewsInScene(const Paths &record) const
{
    std::size_t found = 0;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        for (const std::string &uuid : entry.second)
            if (scene->findMeshRecursive(uuid))
                ++found;
    return found;
}

// Takes the names and not the record, so a test can pass a map it copied before the record
// changed.
void ControllerTest::expectGone(const std::map<int, std::vector<std::string>> &names) const
{
    for (const auto &entry : names)
        for (const std::string &uuid : entry.second)
            EXPECT_EQ(scene->findMeshRecursive(uuid), nullptr);
}

// The mesh comes back through a parameter because the ASSERT macros need a function that returns
// void. Missing test data is no failure here, so the caller has to check for null before using the
// solid.
void ControllerTest::loadHoledPlate(Mesh *&solid)
{
    solid = nullptr;
    const QString part = fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step"));
    if (!QFileInfo::exists(part))
        return;
    ModelLoader loader;
    const std::vector<Mesh *> roots = loader.load(part.toStdWString(), 0, false);
    ASSERT_EQ(roots.size(), 1u) << loader.lastError.toStdString();
    ASSERT_NE(scene->attachToAxisNode(roots[0]), nullptr);
    roots[0]->updateMatrixWorld();
    solid = roots[0];
}

// A drawing that loads nothing gives an empty list without a failure, so the caller checks the
// size.
std::vector<Mesh *> ControllerTest::importShapes(const QString &drawing)
{
    ModelLoader loader;
    std::vector<Mesh *> shapes;
    for (Mesh *layer : loader.load(drawing.toStdWString(), 0, false)) {
        EXPECT_NE(scene->attachToAxisNode(layer), nullptr);
        layer->updateMatrixWorld();
        layer->traverse([&](Mesh *mesh) {
            if (mesh->kind == MeshKind::Shape && mesh->geometry)
                shapes.push_back(mesh);
        });
    }
    return shapes;
}

void ControllerCommandsTest::SetUp()
{
    ControllerTest::SetUp();
    controller->commandStack()->clear();
}

// The first call opens the project and then makes the page; later calls in the same test reuse it.
// A refused command ends only this function, and the test goes on.
void ControllerCommandsTest::runOnPage(CutterPathDesignArea::EditCommand command)
{
    if (!area) {
        manager->setProjectOpen(true);
        area = std::make_unique<CutterPathDesignArea>(1.0);
    }
    ASSERT_TRUE(area->canRunEditCommand(command));
    area->runEditCommand(command);
}

// The page goes first, while the controller it works on is still set up. The stack is emptied
// before the base resets the scene, since commands can hold meshes.
void ControllerCommandsTest::TearDown()
{
    area.reset();
    manager->setProjectOpen(false);
    controller->commandStack()->clear();
    ControllerTest::TearDown();
}

} // namespace controllertest
