#pragma once

// A fresh project and an empty work-area scene with one coordinate node at the world origin,
// for the controller's jobs and export without a 3D view.

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <support/TempAppData.h>

#include <QTemporaryDir>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace controllertest {

// A small drawing of a part from the Debian package librecad-data, for the knife.
inline constexpr const char *kKnifeDrawing = "/usr/share/librecad/library/misc/t-part.dxf";

// A flat end mill of the diameter and number, cutting 1 deep per pass at half its diameter.
std::unique_ptr<Tool> flatTool(double diameter, int number, const QString &name);
// A golden file by case name: "case <name>" lines, each followed by its text (lines ended by
// a newline); empty when the file cannot be read.
std::map<std::string, std::string> readGoldenCases(const QString &path);

// The faces whose triangles look up (area-weighted normal within about 25 degrees of +z in
// the world).
std::vector<int> upwardFaces(const Mesh &mesh);

// "chamfer-3d": a 90 degree V-bit 6 mm wide 0.5 mm out along the edges of the upward faces of
// the face model, from 0 to 1 deep, 15 mm clear and 5 mm retract heights.
void setUpEdgeChamfer(Chamfer3DPath &record, const Mesh &faces, int contourPosition,
                      int pathOrder);

// The record named name over the outlines, from 0 to depth (no finishing level), 15 mm clear
// and 5 mm retract heights, with the tool.
void setUpRecord(Paths &record, const std::vector<Mesh *> &outlines, std::unique_ptr<Tool> tool,
                 double depth, const QString &name = QStringLiteral("Job"));

// A 2D pocket of the outlines from 0 to depth with the tools (owned by the record).
std::unique_ptr<Pocket2DPath> pocketOf(const std::vector<Mesh *> &outlines,
                                       std::vector<std::unique_ptr<Tool>> tools,
                                       double depth = 2.0);

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A closed outline of line segments under the coordinate node (kind 2, at height z).
    Mesh *addOutline(const std::vector<glm::vec2> &outline, float z = 0.0f);
    // A line mesh under the coordinate node whose positions are exactly these points (kind 2).
    Mesh *addPoints(const std::vector<glm::vec2> &list);
    // A box of that size whose local position is at, under the coordinate node.
    Mesh *addBox(const glm::vec3 &at, const glm::vec3 &size);
    // A 200 x 100 pixel picture with a black square, as the model loader makes one, at x.
    Mesh *addPicture(float x);
    // A solid of nine 4 mm squares side by side (face k from x = 10 (k - 1)), each a 1 mm
    // slab, with a face record per face, under the coordinate node.
    Mesh *addFaceSquares();
    // A stock grid from low to high in place of the scene's own.
    void addStock(const glm::vec3 &low, const glm::vec3 &high);
    // The uuids of every preview the record's map names that the scene holds.
    std::size_t previewsInScene(const Paths &record) const;
    // Every mesh the map names has left the scene.
    void expectGone(const std::map<int, std::vector<std::string>> &names) const;
    // The test data's STEP plate with holes under the coordinate node, its world matrices set;
    // solid stays null where the test data is absent.
    void loadHoledPlate(Mesh *&solid);
    // The drawing's 2D shapes, imported under the coordinate node with their world matrices
    // set, in the order the import gives them.
    std::vector<Mesh *> importShapes(const QString &drawing);
    // Calculates the record as the window's Calculate does, on the controller's operation job,
    // and waits for its end: the job's answer, or the refusal that kept it from starting.
    std::int32_t calculateOnJob(Paths &record);

    fenrik::test::TempAppData appData;
    QTemporaryDir pictureDir;
    int pictures = 0;
    ProjectManager *manager = ProjectManager::instance();
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = nullptr;
};

// For the scene's commands: an empty command stack before and after each test.
class ControllerCommandsTest : public ControllerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The work area's page runs an edit command as its menu and keys do, on an open project.
    void runOnPage(CutterPathDesignArea::EditCommand command);

    std::unique_ptr<CutterPathDesignArea> area;
};

} // namespace controllertest
