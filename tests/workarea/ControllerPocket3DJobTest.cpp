// The 3D pocket and the 3D thread on real parts (occt-misc's screw and link rods as
// face-numbered STEP solids, its shape.stl as a plain model), under a plain and under a turned,
// displaced coordinate node: the toolpaths a calculation stores are the ones the window's
// generation made before the kinds ran headless (tests/data/toolpath/pocket3d_occt.txt and
// thread3d_occt.txt, written by that generation), move for move within 1e-9, with the same
// kinds and time estimate.
//
// FENRIK_POCKET3D_CAPTURE=<file> (FENRIK_THREAD3D_CAPTURE=<file>) writes the toolpaths of this
// build instead of comparing.
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/TestData.h>
#include <support/Wait.h>

#include <cam/ThreadPathRequest.h>
#include <geometry/mesh/FaceRecord.h>
#include <project/PathType.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Thread3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/view/ModelLoader.h>
#include <slicer/AreaSlicer.h>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace controllertest {
namespace {

// The link rods serve the edge chamfer cases, the screw both the pockets and the threads. A
// machine without one of these files skips just the cases that use it.
const char *const kOcctScrew = "/usr/share/opencascade/data/step/screw.step";
const char *const kOcctLinkRods = "/usr/share/opencascade/data/step/linkrods.step";
const char *const kOcctShape = "/usr/share/opencascade/data/stl/shape.stl";

// One pocket calculation, from the part and how it is placed to the tools. By the names in the
// table below, strategy 0 is offset and 1 zigzag; containment 0 is inside, 1 outside and 2 on the
// line.
struct PocketCase
{
    // Also the key of the case in the golden file, so it must be unique within its table, and a
    // renamed case finds no golden text until the file is captured again.
    const char *name;
    const char *file;
    bool turnedFrame;
    bool upFaces; // select the faces that look up (STEP only)
    int strategy;
    int containment;
    int pathOrder;
    bool secondTool;
    // Applied to the model alone: tool diameters, step down and the 0 to 5 depth stay in mm. At
    // 0.1 a part 100 mm wide becomes 10 mm wide, while a 3 mm tool stays 3 mm.
    float scale; // of the part, so its passes stay few
    double toolDiameter;
};

// The five rows together cover both strategies, the three containments, path orders 0 to 3, one
// and two tools, and both frames. The stop test further down takes its case by index from here, so
// reordering the rows changes what that test runs.
const PocketCase kCases[] = {
    {"screw whole, offset, inside", kOcctScrew, false, false, 0, 0, 0, false, 1.0f, 6.0},
    {"screw up faces, zigzag, outside, two tools", kOcctScrew, true, true, 1, 1, 0, true, 0.5f, 3.0},
    {"screw up faces, offset, on line, nearest centre", kOcctScrew, false, true, 0, 2, 2, false,
     0.5f, 2.0},
    {"shape, offset, on line, turned", kOcctShape, true, false, 0, 2, 1, false, 0.1f, 3.0},
    {"shape, zigzag, outside, two tools", kOcctShape, false, false, 1, 1, 3, true, 0.05f, 3.0},
};

// Shared by the pocket, thread and edge chamfer tests. The usual path is placePart, then a record
// that selects the part's mesh, then calculateOnJob, then storedText, whose result goes to
// expectSameToolpaths or into the capture. The scene and controller come from the base fixture,
// and the meshes belong to the current scene, so a Mesh pointer must not be kept across a
// TearDown.
class ControllerPocket3D : public ControllerTest
{
protected:
    // The part under the coordinate node, its top at the node's z 0; null when absent.
    Mesh *placePart(const PocketCase &c)
    {
        // Checked before loading so that a missing sample is a quiet null, while a file that
        // exists but does not load fails the test below.
        if (!QFileInfo::exists(QString::fromUtf8(c.file)))
            return nullptr;
        if (c.turnedFrame) {
            // Turned 30 degrees about z and moved off the world's origin.
            const float a = glm::radians(30.0f);
            // The first direction is the y axis turned by the same 30 degrees, (-0.5, 0.866, 0),
            // and the second is the world's z. The node must be made current before the part is
            // attached, because the code below takes whichever node is current.
            EXPECT_TRUE(scene->setCurrentAxisNode(
                scene->addAxisNode(glm::vec3(12, -7, 3), glm::vec3(-std::sin(a), std::cos(a), 0),
                                   glm::vec3(0, 0, 1), std::string())));
        }
        AxisNodeMesh *node = scene->currentAxisNode();
        // The node's world matrix is inverted further down, so it has to be up to date first.
        node->updateMatrixWorld();
        ModelLoader loader;
        const std::vector<Mesh *> loaded =
            loader.load(QString::fromUtf8(c.file).toStdWString(), 0, false);
        // A failed load is recorded as a test failure here. The null returned after it only makes
        // the caller move on to its next case, or skip.
        EXPECT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
        if (loaded.size() != 1)
            return nullptr;
        Mesh *part = scene->attachToAxisNode(loaded[0]);
        EXPECT_NE(part, nullptr);
        // glm::scale multiplies on the right, so the part is scaled about its own origin and keeps
        // the placement it was loaded with.
        part->setMatrix(glm::scale(part->localMatrix, glm::vec3(c.scale)), false);
        // World matrices are refreshed through the whole subtree before the bounds are taken, as
        // the geometry may sit in child meshes rather than in the loaded mesh itself.
        part->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        part->updateBoundingBox();
        const glm::mat4 toNode = glm::inverse(node->worldMatrix);
        const Box3 world = part->worldBoundingBox();
        // Starts below any real corner, so the first corner replaces it.
        float top = -1e30f;
        // Two opposite corners are enough because the node is turned about z alone, so x and y do
        // not enter a point's z in the node. With the node at z 3, a world corner at z 10 comes
        // out as 7. A tilted node would need all eight corners.
        for (const glm::vec3 &corner : {world.min, world.max})
            top = std::max(top, glm::vec3(toNode * glm::vec4(corner, 1.0f)).z);
        part->setMatrix(glm::translate(part->localMatrix, glm::vec3(0, 0, -top)), false);
        part->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        part->updateBoundingBox();
        return part;
    }

    std::unique_ptr<Pocket3DPath> recordOf(const PocketCase &c, Mesh *part)
    {
        // Falls back to the part itself when no mesh with selectable faces is found, which is how
        // a plain model without face numbers gets selected. Otherwise the first such mesh below
        // the part wins, since the test on target stops later ones from replacing it.
        Mesh *target = part;
        part->traverse([&](Mesh *mesh) {
            if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry && target == part)
                target = mesh;
        });
        auto record = std::make_unique<Pocket3DPath>();
        // storedText looks the toolpaths up by this id, so it has to be set before the
        // calculation. Cases can share one id because each golden case starts from a fresh
        // controller.
        record->setId("pocket-3d");
        record->setPathName(QStringLiteral("Pocket"));
        record->setSelectedMeshes({target->id});
        // Without a face map the record names only the mesh, and the whole part is pocketed.
        if (c.upFaces)
            record->setStepMeshFaceSelectionMap({{target->id, upwardFaces(*target)}});
        PathDepth depth;
        depth.setStartDepth(0.0);
        depth.setEndDepth(5.0);
        record->setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        record->setSafePosition(safe);
        record->setPocketStrategy(c.strategy);
        record->setToolContainment(c.containment);
        record->setPathOrder(c.pathOrder);
        std::unique_ptr<Tool> rough = flatTool(c.toolDiameter, 1, QStringLiteral("Flat"));
        rough->setStepDown(1.5);
        rough->setStepOver(80.0);
        // release() empties the unique_ptr as the tool goes to the record, so every setting of the
        // tool has to be made before this line; the same holds for the ball below.
        record->addTool(rough.release());
        if (c.secondTool) {
            std::unique_ptr<Tool> ball = flatTool(1.0, 2, QStringLiteral("1 Ball"));
            ball->setToolType(0);
            // The tip is as wide as the tool's 1 mm diameter, as on a full ball.
            ball->setTipDiameter(1.0);
            ball->setStepDown(1.5);
            record->addTool(ball.release());
            record->setFinishing({false, true});
        }
        return record;
    }

    // The toolpaths the store keeps for the record, as text: one line per point.
    std::string storedText(const Paths &record, std::int32_t answer)
    {
        std::ostringstream out;
        char line[160];
        // 17 significant digits bring a double back exactly when the text is read again; the float
        // coordinates below need only 9.
        std::snprintf(line, sizeof line, "answer %d time %.17g\n", answer,
                      record.getProcessingTime());
        out << line;
        // Found by the record's id and its current preview names, so this must run after the
        // calculation that set those names. When nothing is stored, the text is just the answer
        // line, which still differs from any golden case that has paths.
        const cam::StoredLayers *layers =
            controller->toolpathStore().find(record.getId(), record.getGcodeMeshUuidMap());
        if (!layers)
            return out.str();
        for (const auto &[layer, paths] : *layers) {
            for (const cam::StoredToolpath &stored : paths) {
                if (!stored.value.path)
                    continue;
                const toolpath::Toolpath &path = *stored.value.path;
                // The layer and the point count head each path, so a path that moved to another
                // layer or was split in two shows up even where its points are the same.
                std::snprintf(line, sizeof line, "path %d %zu\n", layer, path.size());
                out << line;
                for (std::size_t i = 0; i < path.size(); ++i) {
                    const glm::vec3 &p = path.positions[i];
                    // A line such as "1.5 0 -1.5 2 -1" is the point (1.5, 0, -1.5) with kind 2 on
                    // a path that has no retract list. The -1 stands for the missing list and
                    // keeps it apart from a stored 0.
                    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d %d\n", p.x, p.y, p.z,
                                  static_cast<int>(path.kinds[i]),
                                  path.retractBefore.empty() ? -1 : path.retractBefore[i]);
                    out << line;
                }
            }
        }
        return out.str();
    }
};

// Same lines, numbers within 1e-9 (relative for the time).
void expectSameToolpaths(const std::string &expected, const std::string &actual)
{
    // Walks both texts line by line and word by word. The ASSERT macros return from this function
    // only, so the first difference ends the comparison of one case and the calling loop goes on
    // with the next.
    std::istringstream e(expected), a(actual);
    std::string el, al;
    std::size_t n = 0;
    while (std::getline(e, el)) {
        ++n;
        ASSERT_TRUE(std::getline(a, al)) << "missing line " << n << ": " << el;
        std::istringstream ew(el), aw(al);
        std::string et, at;
        while (ew >> et) {
            ASSERT_TRUE(aw >> at) << "line " << n << ": " << al << " for " << el;
            char *ee = nullptr, *ae = nullptr;
            const double ev = std::strtod(et.c_str(), &ee);
            const double av = std::strtod(at.c_str(), &ae);
            // strtod stops at the first character that is not part of a number, so words such as
            // "answer" and "path" leave a rest and must match exactly as text.
            if (*ee != '\0' || *ae != '\0') {
                ASSERT_EQ(at, et) << "line " << n;
                continue;
            }
            // The tolerance grows with the golden value but never falls below 1e-9: 0.5 may differ
            // by 1e-9, and 250 by 2.5e-7. Whole numbers such as kinds, layers and counts must
            // therefore be equal.
            ASSERT_NEAR(av, ev, 1e-9 * std::max(1.0, std::fabs(ev))) << "line " << n << ": " << al
                                                                      << " for " << el;
        }
        // The loop above ends with the golden line's words, so words left over in the new line are
        // caught here, as whole lines left over are after the loop.
        ASSERT_FALSE(aw >> at) << "line " << n << " longer: " << al;
    }
    EXPECT_FALSE(std::getline(a, al)) << "extra line " << al;
}

TEST_F(ControllerPocket3D, RealPartsGiveTheToolpathsOfTheWindowsGeneration)
{
    // Null when the variable is unset. It serves both as the switch to capture mode and as the
    // name of the file to write, and in that mode an absent golden file is no failure.
    const char *capture = std::getenv("FENRIK_POCKET3D_CAPTURE");
    const QString goldenPath =
        fenrik::test::testDataPath(QStringLiteral("toolpath/pocket3d_occt.txt"));
    const std::map<std::string, std::string> golden = readGoldenCases(goldenPath);
    if (!capture)
        ASSERT_FALSE(golden.empty()) << goldenPath.toStdString();
    std::string written;
    int ran = 0;
    for (const PocketCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // The test framework has already called SetUp once before the body, so the fixture is torn
        // down first and then built again. Each case thus gets a scene without the parts, nodes
        // and stored toolpaths of the case before it.
        TearDown();
        SetUp();
        Mesh *part = placePart(c);
        if (!part)
            continue;
        ++ran;
        std::unique_ptr<Pocket3DPath> record = recordOf(c, part);
        const std::int32_t answer = calculateOnJob(*record);
        const std::string text = storedText(*record, answer);
        // The "case" line carries the name that the golden lookup below uses as its key.
        written += std::string("case ") + c.name + "\n" + text;
        if (capture)
            continue;
        EXPECT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kPocket3D, answer)
                                    .toStdString();
        const auto found = golden.find(c.name);
        // Unlike a difference inside expectSameToolpaths, a case missing from the golden file ends
        // the whole test here.
        ASSERT_NE(found, golden.end());
        expectSameToolpaths(found->second, text);
    }
    // Stands before the capture is written, so a run without any sample does not replace an
    // existing file with an empty one.
    if (ran == 0)
        GTEST_SKIP() << "no occt-misc samples";
    // Holds only the cases whose part was found, so a capture meant as the new golden file needs
    // all the samples installed.
    if (capture) {
        QFile out(QString::fromUtf8(capture));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
}

// The faces the solid's records call cylinders.
std::vector<int> cylinderFaces(const Mesh &mesh)
{
    // Records whose face id is zero or less are left out. The result is empty when the part has no
    // cylinder.
    std::vector<int> cylinders;
    for (const FaceRecord &record : mesh.faceRecords)
        if (record.surfaceKind == SurfaceKind::Cylinder && record.faceId > 0)
            cylinders.push_back(record.faceId);
    return cylinders;
}

// One thread calculation on the cylinder faces of a part. The tool and thread sizes are in mm at
// the part's full size.
struct ThreadCase
{
    const char *name;
    const char *file;
    bool turnedFrame;
    bool inside;
    double toolDiameter;
    double threadDiameter;
    double pitch;
    double drillDiameter;
};

// At the first row's pitch of 3, the test's 8 mm of depth holds about 2.7 turns.
const ThreadCase kThreadCases[] = {
    // The screw's 10 mm shaft: a boss. Coarse pitches keep the helices short.
    {"screw shaft, M10", kOcctScrew, false, false, 6.0, 10.0, 3.0, 8.0},
    {"screw shaft, M10, turned", kOcctScrew, true, false, 4.0, 10.0, 2.5, 8.5},
    {"screw shaft, M9 left as a hole", kOcctScrew, false, true, 4.0, 9.0, 3.0, 8.0},
};

TEST_F(ControllerPocket3D, RealPartsGiveTheThreadsOfTheWindowsGeneration)
{
    const char *capture = std::getenv("FENRIK_THREAD3D_CAPTURE");
    const QString goldenPath =
        fenrik::test::testDataPath(QStringLiteral("toolpath/thread3d_occt.txt"));
    const std::map<std::string, std::string> golden = readGoldenCases(goldenPath);
    if (!capture)
        ASSERT_FALSE(golden.empty()) << goldenPath.toStdString();
    std::string written;
    int ran = 0;
    for (const ThreadCase &c : kThreadCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Built only to reuse placePart, which reads the file, the frame and the scale. The scale
        // has to stay 1 so that the shaft keeps the diameter the threads are made for; the other
        // values are fillers.
        PocketCase placement{c.name, c.file, c.turnedFrame, false, 0, 0, 0, false, 1.0f, 0.0};
        Mesh *part = placePart(placement);
        if (!part)
            continue;
        ++ran;
        Mesh *faces = nullptr;
        part->traverse([&](Mesh *mesh) {
            if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry && !faces)
                faces = mesh;
        });
        // There is no fallback to the part here, because the selection is made of face numbers and
        // needs a mesh that has them.
        ASSERT_NE(faces, nullptr);
        Thread3DPath record;
        record.setId("thread-3d");
        record.setPathName(QStringLiteral("Thread"));
        record.setSelectedMeshes({faces->id});
        record.setStepMeshFaceSelectionMap({{faces->id, cylinderFaces(*faces)}});
        PathDepth depth;
        depth.setStartDepth(0.0);
        depth.setEndDepth(8.0);
        record.setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        record.setSafePosition(safe);
        std::unique_ptr<Tool> mill = flatTool(c.toolDiameter, 7, QStringLiteral("Thread mill"));
        mill->setToolType(5);
        mill->setAngle(60.0);
        mill->setThreadSpecification(c.threadDiameter);
        mill->setPitch(c.pitch);
        mill->setDrillDiameter(c.drillDiameter);
        record.addTool(mill.release());
        record.inSide = c.inside;
        // The answer has no check of its own: it is on the first line of storedText, so a refused
        // calculation shows up as a difference from the golden text.
        const std::int32_t answer = calculateOnJob(record);
        const std::string text = storedText(record, answer);
        written += std::string("case ") + c.name + "\n" + text;
        if (capture)
            continue;
        const auto found = golden.find(c.name);
        ASSERT_NE(found, golden.end());
        expectSameToolpaths(found->second, text);
    }
    if (ran == 0)
        GTEST_SKIP() << "no occt-misc samples";
    if (capture) {
        QFile out(QString::fromUtf8(capture));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
}

// One chamfer along the edges of the selected faces. In the rows below, contour position 1 goes
// with the outside cases and 0 with the inside one.
struct EdgeCase
{
    const char *name;
    const char *file;
    bool turnedFrame;
    int contourPosition;
    int pathOrder;
};

const EdgeCase kEdgeCases[] = {
    {"link rods up edges, outside", kOcctLinkRods, false, 1, 0},
    {"link rods up edges, outside, turned", kOcctLinkRods, true, 1, 1},
    {"link rods up edges, inside", kOcctLinkRods, false, 0, 0},
};

TEST_F(ControllerPocket3D, RealPartsGiveTheEdgeChamfersOfTheWindowsGeneration)
{
    const char *capture = std::getenv("FENRIK_CHAMFER3D_CAPTURE");
    const QString goldenPath =
        fenrik::test::testDataPath(QStringLiteral("toolpath/chamfer3d_edges_occt.txt"));
    const std::map<std::string, std::string> golden = readGoldenCases(goldenPath);
    if (!capture)
        ASSERT_FALSE(golden.empty()) << goldenPath.toStdString();
    std::string written;
    int ran = 0;
    for (const EdgeCase &c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PocketCase placement{c.name, c.file, c.turnedFrame, false, 0, 0, 0, false, 1.0f, 0.0};
        Mesh *part = placePart(placement);
        if (!part)
            continue;
        ++ran;
        Mesh *faces = nullptr;
        part->traverse([&](Mesh *mesh) {
            if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry && !faces)
                faces = mesh;
        });
        ASSERT_NE(faces, nullptr);
        // The edges are those of the selected faces of the models the scene has selected.
        scene->selectMesh(part, true);
        Chamfer3DPath record;
        // The chamfer needs both selections: the part selected in the scene above, and the face
        // mesh given to the record here.
        setUpEdgeChamfer(record, *faces, c.contourPosition, c.pathOrder);
        const std::int32_t answer = calculateOnJob(record);
        const std::string text = storedText(record, answer);
        written += std::string("case ") + c.name + "\n" + text;
        if (capture)
            continue;
        const auto found = golden.find(c.name);
        ASSERT_NE(found, golden.end());
        expectSameToolpaths(found->second, text);
    }
    if (ran == 0)
        GTEST_SKIP() << "no occt-misc samples";
    if (capture) {
        QFile out(QString::fromUtf8(capture));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
}

TEST_F(ControllerPocket3D, AThreadStoppedOnTheJobSaysSoAndChangesNothing)
{
    // Takes the first thread case on the fixture as the framework set it up, and leaves depth and
    // safe position at the record's defaults, since no golden text is compared.
    const ThreadCase &c = kThreadCases[0];
    PocketCase placement{c.name, c.file, c.turnedFrame, false, 0, 0, 0, false, 1.0f, 0.0};
    Mesh *part = placePart(placement);
    if (!part)
        GTEST_SKIP() << "no occt-misc samples";
    Mesh *faces = nullptr;
    part->traverse([&](Mesh *mesh) {
        if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry && !faces)
            faces = mesh;
    });
    ASSERT_NE(faces, nullptr);
    Thread3DPath record;
    record.setId("thread-3d");
    record.setPathName(QStringLiteral("Thread"));
    record.setSelectedMeshes({faces->id});
    record.setStepMeshFaceSelectionMap({{faces->id, cylinderFaces(*faces)}});
    std::unique_ptr<Tool> mill = flatTool(c.toolDiameter, 7, QStringLiteral("Thread mill"));
    mill->setToolType(5);
    mill->setAngle(60.0);
    mill->setThreadSpecification(c.threadDiameter);
    mill->setPitch(c.pitch);
    mill->setDrillDiameter(c.drillDiameter);
    record.addTool(mill.release());
    record.inSide = c.inside;
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(record));
    // A full run comes first so that the record has previews the stopped run could lose; without
    // them the checks at the end would prove nothing.
    ASSERT_EQ(calculateOnJob(record), 0);
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_FALSE(map.empty());

    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    // Asked for right after the start and before any waiting. The stopped job still reports
    // through its callback, which is what the wait below relies on.
    controller->jobs().cancelOperationJob();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    // Not the thread's "pilot hole wider than the thread", which shares the shared stop's
    // number.
    EXPECT_EQ(*answer, toolpath::kThreadGenerationStopped);
    EXPECT_NE(DesignAreaController::jobResultMessage(PathType::kThread3D, *answer),
              DesignAreaController::jobResultMessage(PathType::kThread3D,
                                                     toolpath::kThreadDrillOverThread));
    EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
    // An unchanged map alone would not show that the previews are still in the scene, so they are
    // counted there too.
    EXPECT_EQ(previewsInScene(record), map.at(0).size());
}

TEST_F(ControllerPocket3D, CalculateRunsOnTheJobToTheSameProgramAndStopChangesNothing)
{
    // Half-size screw, upward faces, turned frame and two tools, so the job is compared on a
    // program with a tool change.
    const PocketCase &c = kCases[1];
    Mesh *part = placePart(c);
    if (!part)
        GTEST_SKIP() << "no occt-misc samples";
    std::unique_ptr<Pocket3DPath> record = recordOf(c, part);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(*record));
    ASSERT_EQ(calculateOnJob(*record), 0);
    record->setPathState(1);
    QString error;
    // The reference program: both the second calculation and the stopped run must export exactly
    // this text.
    const std::string inline_ = exportOnJob({record.get()}, 0, &error);
    ASSERT_FALSE(inline_.empty()) << error.toStdString();
    const double seconds = record->getProcessingTime();

    // Calculate: the same toolpaths from the job, and the same program.
    const auto before = record->getGcodeMeshUuidMap();
    // The callbacks write into this local by reference, so each run is waited for before the next
    // one starts.
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    ASSERT_EQ(*answer, 0) << DesignAreaController::jobResultMessage(PathType::kPocket3D, *answer)
                                 .toStdString();
    // The earlier names were copied before the run because a new calculation gives the record new
    // previews; the old ones must not stay behind.
    expectGone(before);
    EXPECT_EQ(exportOnJob({record.get()}, 0, &error), inline_);
    EXPECT_DOUBLE_EQ(record->getProcessingTime(), seconds);

    // Stopped at once, the job leaves the record, its previews and its program as they were,
    // and says it stopped (not the pocket's "nothing to pocket" of the same number).
    const auto map = record->getGcodeMeshUuidMap();
    // Still holds the 0 of the finished run. Without the reset the wait below would end at once
    // and the old answer would be read as that of the stopped run.
    answer.reset();
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    controller->jobs().cancelOperationJob();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, AreaSlicer::kPocketStopped);
    const auto message = [](std::int32_t code) {
        return DesignAreaController::jobResultMessage(PathType::kPocket3D, code);
    };
    // The message is checked for text first, since an empty one would also differ from the
    // "nothing to pocket" message and pass the next line.
    EXPECT_FALSE(message(*answer).isEmpty());
    EXPECT_NE(message(*answer), message(AreaSlicer::kNoPasses));
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
    EXPECT_EQ(previewsInScene(*record), map.at(0).size());
    EXPECT_EQ(exportOnJob({record.get()}, 0, &error), inline_);

    // A request no pass can be made from is refused by its own code, the record kept.
    record->setPositionOffset(std::nan(""));
    EXPECT_EQ(calculateOnJob(*record),
              DesignAreaController::kPocket3DRequestInvalid);
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
}

} // namespace
} // namespace controllertest
