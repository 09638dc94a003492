// The 3D operations as the user gets them: the part in the work area, the job calculated by the
// controller and exported, the file read back by the tests' own interpreter. Reliefs are
// checked against the tests' brute-force drop-cutter over the part's triangles: along every
// cutting move no point of the part lies deeper inside the tool than 0.01 mm (plus the
// writer's rounding). Drilling is checked peck by peck. Parts come from openscad-testing-data
// and occt-misc; a missing one skips its cases.

#include "Parts.h"
#include "ReliefCheck.h"
#include "../preview/ReliefScene.h"

#include <project/operation/Drill3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <QFileInfo>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace camcheck {
namespace {

using controllertest::flatTool;
using Cutter = CutterKind;

void addBox(std::vector<glm::vec3> &soup, const glm::vec3 &lo, const glm::vec3 &hi)
{
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto &f : faces)
        for (int k : f)
            soup.push_back(c[k]);
}

// A small part that shows both faults: a block whose top edges the tool steps off onto the
// plate 4 mm below, and a dome whose flanks grow steep towards the plate, where chords a
// cell long fall under the dome.
std::vector<glm::vec3> stepAndDome()
{
    std::vector<glm::vec3> soup;
    addBox(soup, {0, 0, -5}, {22, 14, -4});
    addBox(soup, {2, 4, -4}, {8, 10, 0});
    const glm::vec3 centre(15, 7, -4);
    const float radius = 3.5f;
    const int rings = 16, sides = 64;
    const auto at = [&](int ring, int side) {
        const double polar = 0.5 * M_PI * ring / rings, around = 2.0 * M_PI * side / sides;
        return centre + radius * glm::vec3(float(std::sin(polar) * std::cos(around)),
                                           float(std::sin(polar) * std::sin(around)),
                                           float(std::cos(polar)));
    };
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            soup.insert(soup.end(), {at(r, k), at(r + 1, k), at(r + 1, k + 1)});
            if (r > 0)
                soup.insert(soup.end(), {at(r, k), at(r + 1, k + 1), at(r, k + 1)});
        }
    return soup;
}

struct ReliefCase
{
    const char *name;
    const char *part;
    float scale;
    Cutter cutter;
    bool finishing;
    int strategy; // 0 offset layers, 1 parallel lines
};

void PrintTo(const ReliefCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture's name in place of a file.
constexpr const char *kStepAndDome = "step and dome";

const ReliefCase kReliefCases[] = {
    {"StepFlatFinish", kStepAndDome, 1.0f, Cutter::Flat, true, 1},
    {"StepBallFinish", kStepAndDome, 1.0f, Cutter::Ball, true, 1},
    {"StepBullFinish", kStepAndDome, 1.0f, Cutter::Bull, true, 1},
    {"StepFlatRough", kStepAndDome, 1.0f, Cutter::Flat, false, 1},
    {"StepBullRoughOffset", kStepAndDome, 1.0f, Cutter::Bull, false, 0},
    {"StepBallFinishOffset", kStepAndDome, 1.0f, Cutter::Ball, true, 0},
    {"BoardFlatFinish", kBoard, 1.0f, Cutter::Flat, true, 1},
    {"BoardBallFinish", kBoard, 1.0f, Cutter::Ball, true, 1},
    {"BoardBullFinish", kBoard, 1.0f, Cutter::Bull, true, 1},
    {"BoardFlatRough", kBoard, 1.0f, Cutter::Flat, false, 1},
    {"BoardBallRoughOffset", kBoard, 1.0f, Cutter::Ball, false, 0},
    {"CastingFlatFinish", kCasting, 0.1f, Cutter::Flat, true, 1},
    {"CastingBallFinish", kCasting, 0.1f, Cutter::Ball, true, 1},
    {"CastingBullRough", kCasting, 0.1f, Cutter::Bull, false, 1},
    {"TardisFlatFinish", kTardis, 0.3f, Cutter::Flat, true, 1},
    {"TardisBullRough", kTardis, 0.3f, Cutter::Bull, false, 1},
    {"TardisBullFinishOffset", kTardis, 0.3f, Cutter::Bull, true, 0},
};

class CamCheck3D : public ReliefCheck
{
protected:
    // A mesh file's part, or the step and dome, placed as placePart places it.
    Mesh *loadPart(const char *file, float scale)
    {
        if (file != kStepAndDome)
            return ReliefCheck::loadPart(file, scale);
        return placePart(relieftest::soupModel(stepAndDome()), scale);
    }
};

class CamCheckRelief : public CamCheck3D, public ::testing::WithParamInterface<ReliefCase>
{
};

TEST_P(CamCheckRelief, NeverReachesIntoThePart)
{
    const ReliefCase &c = GetParam();
    if (c.part != kStepAndDome && !QFileInfo::exists(QString::fromUtf8(c.part)))
        GTEST_SKIP() << c.part << " is not installed";
    Mesh *part = loadPart(c.part, c.scale);
    ASSERT_NE(part, nullptr);
    neverReachesIntoThePart(part, cutterTool(c.cutter), c.finishing, c.strategy, c.name);
}

INSTANTIATE_TEST_SUITE_P(Parts, CamCheckRelief, ::testing::ValuesIn(kReliefCases),
                         [](const ::testing::TestParamInfo<ReliefCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck

namespace camcheck {
namespace {

// Rest machining as the user runs it: a 6 mm ball carves the step and dome first, then a
// smaller tool carves again with the first as its rest source, each on the operation job, the
// rest's source played on the program's own tri-dexel stock. Checked by brute force over a
// 0.1 mm grid: the heights each exported program leaves (its tool swept along its moves), and
// the lowest the rest tool can reach there (its drops over the part's triangles). The rest
// program must not reach into the part, must take away what the first tool left within the
// rest tool's reach, and must cut only where the first tool left material.
struct RestCase
{
    const char *name;
    Cutter cutter; // the rest tool's, 3 mm
    bool finishing;
};

void PrintTo(const RestCase &c, std::ostream *os)
{
    *os << c.name;
}

const RestCase kRestCases[] = {
    {"BallAfterBallFinish", Cutter::Ball, true},
    {"BullAfterBallFinish", Cutter::Bull, true},
    {"BallAfterBallRough", Cutter::Ball, false},
};

class CamCheckRest : public CamCheck3D, public ::testing::WithParamInterface<RestCase>
{
};

TEST_P(CamCheckRest, CutsWhatTheFirstToolLeftAndNothingElse)
{
    const RestCase &c = GetParam();
    nodeAtStockCorner();
    std::unique_ptr<Tool> big = flatTool(6.0, 5, QStringLiteral("6 mm ball"));
    big->setToolType(0);
    big->setTipDiameter(6.0);
    big->setStepOver(10.0);
    cutsWhatTheFirstToolLeft(
        loadPart(kStepAndDome, 1.0f), std::move(big),
        [&c] {
            std::unique_ptr<Tool> small = cutterTool(c.cutter);
            small->setStepOver(20.0);
            return small;
        },
        c.finishing, c.name);
}

INSTANTIATE_TEST_SUITE_P(StepAndDome, CamCheckRest, ::testing::ValuesIn(kRestCases),
                         [](const ::testing::TestParamInfo<RestCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck

namespace camcheck {
namespace {

// 3D drilling of the plate's hole: whatever the retract, no peck goes deeper than one step
// below the deepest cut before it.
class CamCheckDrill3D : public CamCheck3D, public ::testing::WithParamInterface<int>
{
};

TEST_P(CamCheckDrill3D, EachPeckIsOneStepDown)
{
    Mesh *solid = nullptr;
    ASSERT_NO_FATAL_FAILURE(loadHoledPlate(solid));
    if (!solid)
        GTEST_SKIP() << "no STEP part";
    Mesh *faces = nullptr;
    solid->traverse([&](Mesh *mesh) {
        if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry && !faces)
            faces = mesh;
    });
    ASSERT_NE(faces, nullptr);
    solid->updateBoundingBox();
    const float top = solid->worldBoundingBox().max.z;
    solid->setMatrix(glm::translate(solid->localMatrix, glm::vec3(0, 0, -top)), false);
    solid->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });

    // The hole's walls: faces standing inside the plate's outline.
    std::vector<int> ids;
    for (const float id : faces->geometry->face_id.values)
        if (std::find(ids.begin(), ids.end(), int(id)) == ids.end())
            ids.push_back(int(id));
    std::vector<std::vector<glm::vec3>> points;
    std::vector<Box3> boxes;
    DesignAreaController::faceVertexSets(faces, ids, faces->worldMatrix, points, boxes);
    Box3 plate;
    for (const Box3 &box : boxes)
        plate.unionWith(box);
    std::vector<int> walls;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box3 &b = boxes[i];
        if (b.min.x > plate.min.x + 0.5f && b.max.x < plate.max.x - 0.5f &&
            b.min.y > plate.min.y + 0.5f && b.max.y < plate.max.y - 0.5f &&
            b.max.z - b.min.z > 0.5f)
            walls.push_back(ids[i]);
    }
    ASSERT_FALSE(walls.empty());

    Drill3DPath record;
    record.setPathName(QStringLiteral("Drill3D"));
    record.setSelectedMeshes({faces->id});
    record.setStepMeshFaceSelectionMap({{faces->id, walls}});
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(12.0);
    depth.setFinishStepDown(0.0);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    record.setRetractPosition(GetParam());
    record.setRetractDistance(0.5);
    record.setRetractZ(2.0);
    std::unique_ptr<Tool> drill = flatTool(2.0, 5, QStringLiteral("2 Drill"));
    const double step = drill->getStepDown();
    record.addTool(drill.release());
    ASSERT_EQ(calculateOnJob(record), 0);
    const std::string text = exportProgram(record);
    const gcodetest::Program program = gcodetest::interpret(text, glm::dvec3(0, 0, 15));
    EXPECT_TRUE(program.faults.empty()) << program.faults.front();

    double deepest = 0.0; // the stock top: nothing is cut above it
    double deepestPeck = 0.0;
    int pecks = 0, firstTooDeep = 0;
    for (const gcodetest::Move &m : program.moves) {
        if (!m.cuts() || m.to.z >= deepest - 1e-6)
            continue;
        deepestPeck = std::max(deepestPeck, deepest - m.to.z);
        if (deepest - m.to.z > step + 0.01 && !firstTooDeep)
            firstTooDeep = m.line;
        deepest = m.to.z;
        ++pecks;
    }
    std::printf("[camcheck3d] retract %d: %d pecks down to %.3f, the deepest %.3f\n", GetParam(),
                pecks, deepest, deepestPeck);
    EXPECT_EQ(firstTooDeep, 0) << "a peck of " << deepestPeck << " mm";
    EXPECT_NEAR(deepest, -12.0, 0.01);
    EXPECT_EQ(pecks, 12);
}

// No retract, a retract to a height, a retract by a distance.
INSTANTIATE_TEST_SUITE_P(Retracts, CamCheckDrill3D, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return "Retract" + std::to_string(param.param);
                         });

} // namespace
} // namespace camcheck
