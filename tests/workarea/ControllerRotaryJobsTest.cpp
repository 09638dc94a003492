// The rotary relief job on a headless scene: one request per tool from the record, and what
// the record keeps of a run.

#include "ControllerFixture.h"

#include <preview/RotationReliefPreviewBuilder.h>
#include <project/PathType.h>
#include <project/operation/PathRamping.h>
#include <project/operation/RotationReliefPath.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/scene/AxisNodeMesh.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace controllertest {
namespace {

std::unique_ptr<Tool> tool(int type, double diameter, double flute, int number)
{
    std::unique_ptr<Tool> t = flatTool(diameter, number, QStringLiteral("T%1").arg(number));
    t->setToolType(type);
    t->setFluteLength(flute);
    return t;
}

class ControllerRotaryJobs : public ControllerTest
{
protected:
    // A 6 mm square bar 6 long along the rotary axis under the coordinate node.
    Mesh *addBar()
    {
        const glm::vec3 a(0, -3, -3), b(6, 3, 3);
        const glm::vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        std::vector<glm::vec3> soup;
        std::vector<std::uint32_t> indices;
        for (const auto &f : faces)
            for (int k : f) {
                indices.push_back(std::uint32_t(soup.size()));
                soup.push_back(c[k]);
            }
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    void setUpRecord(RotationReliefPath &record, Mesh *target)
    {
        record.setPathName(QStringLiteral("Rotary"));
        if (target)
            record.setSelectedMeshes({target->id});
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(8.0);
        record.setSafePosition(safe);
    }
};

// Per-tool entries from the record's lists (a missing entry none), each tool's own flute, the
// start point, side allowance and stock shape in the first request alone, switches through
// their tables.
TEST_F(ControllerRotaryJobs, RequestsTakeEachToolsEntriesAndTheFirstOnlyFields)
{
    RotationReliefPath record;
    setUpRecord(record, nullptr);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.addTool(tool(0, 2.0, 20.0, 2).release());
    record.addTool(tool(0, 0.8, 9.0, 3).release());
    record.setMachiningAllowance({0.1, 0.2});
    record.setFinishing({false, true});
    record.setSideAllowance({0.3, 0.7});
    record.setBounding(1);
    record.setBoundOffset(1.5f);
    record.setReliefDirection(1);
    record.setHaveTailTop(true);
    record.setEnableStartPosition(true);
    record.setIsSquareStockShape(false);
    std::vector<toolpath::PathGenParams> r;
    ASSERT_EQ(DesignAreaController::rotationReliefRequests(record, r), 0);
    ASSERT_EQ(r.size(), 3u);
    const toolpath::PathGenParams defaults;
    const float allowance[3] = {0.1f, 0.2f, 0.0f};
    const bool finishing[3] = {false, true, false};
    const float flute[3] = {12.0f, 20.0f, 9.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r[i].axialAllowance, allowance[i]);
        EXPECT_EQ(r[i].finishing, finishing[i]);
        EXPECT_FLOAT_EQ(r[i].fluteLength, flute[i]);
        EXPECT_EQ(r[i].bounding, 1);
        EXPECT_FLOAT_EQ(r[i].boundOffset, 1.5f);
        EXPECT_EQ(r[i].reliefDirection, 1);
        EXPECT_TRUE(r[i].haveTailTop);
        EXPECT_FLOAT_EQ(r[i].startZ, 8.0f);
        EXPECT_EQ(r[i].enableStartPosition, i == 0);
        EXPECT_FLOAT_EQ(r[i].sideAllowance, i == 0 ? 0.3f : 0.0f);
        EXPECT_EQ(r[i].squareStock, i == 0 ? false : defaults.squareStock);
    }
    // A switch outside its table leaves the default.
    record.setBounding(7);
    ASSERT_EQ(DesignAreaController::rotationReliefRequests(record, r), 0);
    EXPECT_EQ(r[0].bounding, defaults.bounding);
}

// A run keeps the map and the time; the next one replaces the previews; a refused tool or a
// ramp that cannot be cut leaves what it says.
TEST_F(ControllerRotaryJobs, RunStoresMapAndTimeAndReplacesEarlierPreviews)
{
    Mesh *bar = addBar();
    RotationReliefPath record;
    setUpRecord(record, bar);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.addTool(tool(0, 0.8, 12.0, 2).release());
    record.setFinishing({false, true});
    ASSERT_EQ(controller->assembleRotationReliefJob(record), 0);
    const auto first = record.getGcodeMeshUuidMap();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_EQ(first.rbegin()->first, 1);
    EXPECT_EQ(previewsInScene(record), 2u);
    EXPECT_GT(record.getProcessingTime(), 0.0);
    EXPECT_NE(record.getProcessingTime(), 3210.0) << "the time of no preview";
    for (const auto &entry : first)
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene->findMeshRecursive(uuid);
            ASSERT_NE(mesh, nullptr);
            auto *material = dynamic_cast<GCodeMaterial *>(mesh->material);
            ASSERT_NE(material, nullptr);
            EXPECT_TRUE(material->showOnlySlowMove);
        }

    // The program of the previews turns the A axis and carries the record's time.
    record.setPathState(1);
    QTemporaryDir dir;
    const QString file = dir.filePath("rotary.nc");
    QString error;
    ASSERT_TRUE(controller->exportGcodeToFile({&record}, file, &error)) << error.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString program = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(program.contains("G92.4 A0 R0"));
    EXPECT_GT(
        program.count(QRegularExpression("^G1 .*A-?[0-9.]+", QRegularExpression::MultilineOption)),
        10);
    EXPECT_TRUE(program.contains(";@FNK|TIME|seconds=" +
                                 QString::number(record.getProcessingTime(), 'g', 6)))
        << program.left(2000).toStdString();

    ASSERT_EQ(controller->assembleRotationReliefJob(record), 0);
    expectGone(first);
    EXPECT_EQ(previewsInScene(record), 2u);

    // A ramp the step-down cannot be cut with changes nothing.
    const auto kept = record.getGcodeMeshUuidMap();
    PathRamping ramp;
    ramp.setUseRamping(true);
    ramp.setRampingType(1);
    ramp.setRampingdistance(0.1);
    record.setRamping(ramp);
    EXPECT_EQ(controller->assembleRotationReliefJob(record), DesignAreaController::kRampingInvalid);
    EXPECT_EQ(record.getGcodeMeshUuidMap(), kept);
    record.setRamping(PathRamping());

    // A drill cannot carve: the run fails and no preview of the record stays.
    record.addTool(tool(5, 1.0, 12.0, 3).release());
    EXPECT_EQ(controller->assembleRotationReliefJob(record), toolpath::kRotaryToolRefused);
    expectGone(kept);
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRotationRelief,
                                                        toolpath::kRotaryToolRefused)
                     .isEmpty());
    EXPECT_FALSE(DesignAreaController::jobResultMessage(
                     PathType::kRotationRelief, DesignAreaController::kRotaryReliefRequestInvalid)
                     .isEmpty());
}

// Without a tool or a model nothing is generated and nothing changes.
TEST_F(ControllerRotaryJobs, NoToolOrNoModelGeneratesNothing)
{
    Mesh *bar = addBar();
    RotationReliefPath record;
    setUpRecord(record, bar);
    EXPECT_EQ(controller->assembleRotationReliefJob(record), DesignAreaController::kNoTool);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.setSelectedMeshes({});
    EXPECT_EQ(controller->assembleRotationReliefJob(record),
              DesignAreaController::kNothingGenerated);
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
}

} // namespace
} // namespace controllertest
