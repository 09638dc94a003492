// The 3D operations as the user gets them: the part in the work area, the job calculated by the
// controller and exported, the file read back by the tests' own interpreter. Reliefs are
// checked against the tests' brute-force drop-cutter over the part's triangles: along every
// cutting move no point of the part lies deeper inside the tool than 0.01 mm (plus the
// writer's rounding). Drilling is checked peck by peck. Parts come from openscad-testing-data
// and occt-misc; a missing one skips its cases.

#include "../gcode/GcodeInterpreter.h"
#include "../workarea/ControllerFixture.h"
#include "DropCutterOracle.h"

#include <project/operation/Drill3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/view/ModelLoader.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace camcheck {
namespace {

using controllertest::flatTool;

// A circuit carrier, 15 x 28 mm: flat faces at three heights (0, 2 and 3.2 mm) joined by
// vertical walls.
constexpr const char *kBoard = "/usr/share/openscad/testdata/stl/adns2610_dev_circuit_inv.stl";
// A part of 297 x 168 x 90 mm in few large facets, sloped and upright, taken at a tenth.
constexpr const char *kCasting = "/usr/share/opencascade/data/stl/shape.stl";
// How deep the tool may reach into the part before the writer's rounding is added.
constexpr double kTolerance = 0.01;

enum class Cutter
{
    Flat,
    Ball,
    Bull
};

std::unique_ptr<Tool> cutterTool(Cutter kind)
{
    std::unique_ptr<Tool> tool = flatTool(3.0, 1, QStringLiteral("3 mm"));
    tool->setStepOver(50.0);
    switch (kind) {
    case Cutter::Flat:
        break;
    case Cutter::Ball:
        tool->setToolType(0);
        tool->setTipDiameter(3.0);
        break;
    case Cutter::Bull:
        tool->setToolType(4);
        tool->setCornerRadius(0.5);
        break;
    }
    return tool;
}

droporacle::Tool oracleTool(Cutter kind)
{
    switch (kind) {
    case Cutter::Ball:
        return droporacle::ballTool(1.5);
    case Cutter::Bull:
        return droporacle::bullTool(1.5, 0.5);
    case Cutter::Flat:
        break;
    }
    return droporacle::flatTool(1.5);
}

// The tool with every point within depth of its surface taken away: no part point lies deeper
// than depth inside the tool exactly when this tool, its tip depth higher, cuts nothing.
droporacle::Tool eroded(const droporacle::Tool &tool, double depth)
{
    return {tool.radius - depth, std::max(0.0, tool.cornerRadius - depth)};
}

// How deep the part reaches into the tool with its tip at p: 0 when it cuts nothing beyond
// the tolerance, else found by halving to 1e-4 mm.
double depthIntoPart(const droporacle::DropCutter &part, const droporacle::Tool &tool,
                     const glm::dvec3 &p, double tolerance)
{
    const auto cuts = [&](double depth) {
        const std::optional<double> z = part.drop(eroded(tool, depth), p.x, p.y);
        return z && *z > p.z + depth + 1e-9;
    };
    if (!cuts(tolerance))
        return 0.0;
    double lo = tolerance, hi = tool.radius * 0.99;
    if (cuts(hi))
        return hi;
    while (hi - lo > 1e-4) {
        const double mid = 0.5 * (lo + hi);
        (cuts(mid) ? lo : hi) = mid;
    }
    return hi;
}

struct Worst
{
    double depth = 0.0;
    std::size_t moves = 0;    // cutting moves checked
    std::size_t intoPart = 0; // of them reaching in beyond the tolerance
    std::string line;         // the first at fault
    glm::dvec3 at{0.0};
};

// Every cutting move sampled every 0.01 mm (a move across a drop is that short) and at its
// ends.
Worst checkMoves(const gcodetest::Program &program, const droporacle::DropCutter &part,
                 const droporacle::Tool &tool, double tolerance,
                 const std::vector<std::string> &lines)
{
    Worst w;
    for (const gcodetest::Move &m : program.moves) {
        if (!m.cuts())
            continue;
        ++w.moves;
        const double length = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y);
        const int steps = std::max(1, int(std::ceil(length / 0.01)));
        double worst = 0.0;
        glm::dvec3 at{0.0};
        for (int s = 0; s <= steps; ++s) {
            const glm::dvec3 p = m.at(double(s) / steps);
            const double d = depthIntoPart(part, tool, p, tolerance);
            if (d > worst) {
                worst = d;
                at = p;
            }
        }
        if (worst > 0.0) {
            if (w.intoPart++ == 0 && m.line > 0 && std::size_t(m.line) <= lines.size())
                w.line = lines[std::size_t(m.line) - 1] + " (from " + std::to_string(m.from.x) +
                         " " + std::to_string(m.from.y) + " " + std::to_string(m.from.z) + ")";
            if (worst > w.depth) {
                w.depth = worst;
                w.at = at;
            }
        }
    }
    return w;
}

// The most decimals any X, Y or Z word is written with; the relief writer rounds to hundredths
// and leaves off trailing zeros.
int coordinateDecimals(const std::vector<std::string> &lines)
{
    int most = 2;
    for (const std::string &line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != 'X' && line[i] != 'Y' && line[i] != 'Z')
                continue;
            std::size_t j = i + 1, dot = std::string::npos;
            while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) ||
                                       line[j] == '.' || line[j] == '-')) {
                if (line[j] == '.')
                    dot = j;
                ++j;
            }
            if (dot != std::string::npos)
                most = std::max(most, int(j - dot - 1));
        }
    return most;
}

// The triangles of every surface mesh under root, in world coordinates, three vertices of
// x, y, z each.
std::vector<float> worldTriangles(Mesh *root)
{
    std::vector<float> out;
    root->traverse([&](Mesh *mesh) {
        if (mesh->kind != MeshKind::Ordinary && mesh->kind != MeshKind::FaceSelectable)
            return;
        const Geometry *g = mesh->geometry;
        if (!g)
            return;
        const std::vector<glm::vec3> &p = g->position.values;
        const auto add = [&](std::size_t i) {
            const glm::vec4 w = mesh->worldMatrix * glm::vec4(p[i], 1.0f);
            out.insert(out.end(), {w.x, w.y, w.z});
        };
        const auto &indices = g->indices.values;
        if (!indices.empty()) {
            for (std::size_t k = 0; k + 2 < indices.size(); k += 3)
                for (std::size_t j = 0; j < 3; ++j)
                    add(indices[k + j]);
        } else {
            for (std::size_t k = 0; k + 2 < p.size(); k += 3)
                for (std::size_t j = 0; j < 3; ++j)
                    add(k + j);
        }
    });
    return out;
}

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
};

class CamCheck3D : public controllertest::ControllerTest
{
protected:
    // The part loaded under the coordinate node, scaled about its box's low corner and moved
    // so its top is at the stock top (z 0) and its low corner at x, y 0.
    Mesh *loadPart(const char *file, float scale)
    {
        Mesh *root = nullptr;
        if (file == kStepAndDome) {
            const std::vector<glm::vec3> soup = stepAndDome();
            auto *g = new Geometry;
            g->position.setData(soup);
            std::vector<std::uint32_t> indices(soup.size());
            for (std::uint32_t i = 0; i < indices.size(); ++i)
                indices[i] = i;
            g->indices.setData(indices);
            root = new Mesh(g, nullptr, MeshKind::Ordinary);
        } else {
            ModelLoader loader;
            const std::vector<Mesh *> roots =
                loader.load(QString::fromUtf8(file).toStdWString(), 0, false);
            if (roots.size() != 1)
                return nullptr;
            root = roots[0];
        }
        EXPECT_NE(scene->attachToAxisNode(root), nullptr);
        root->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        root->updateBoundingBox();
        const Box3 box = root->worldBoundingBox();
        root->setMatrix(
            glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
                glm::translate(glm::mat4(1.0f), glm::vec3(-box.min.x, -box.min.y, -box.max.z)) *
                root->localMatrix,
            false);
        root->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        root->updateBoundingBox();
        return root;
    }

    std::string exportProgram(Paths &record)
    {
        record.setPathState(1);
        const QString path = dir.filePath("program.nc");
        QString error;
        EXPECT_TRUE(controller->exportGcodeToFile({&record}, path, &error)) << error.toStdString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::string text = file.readAll().toStdString();
        if (const char *keep = std::getenv("CAMCHECK_KEEP")) {
            QFile copy(QString::fromUtf8(keep) + QLatin1Char('/') +
                       QString::fromStdString(record.getPathName().toStdString()) +
                       QStringLiteral(".nc"));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(text.data(), qint64(text.size()));
        }
        return text;
    }

    QTemporaryDir dir;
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
    const Box3 box = part->worldBoundingBox();
    const std::vector<float> triangles = worldTriangles(part);
    ASSERT_FALSE(triangles.empty());

    Relief3DPath record;
    record.setPathName(QString::fromUtf8(c.name));
    record.setSelectedMeshes({part->id});
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(double(box.max.z - box.min.z));
    depth.setFinishStepDown(0.0);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    std::unique_ptr<Tool> tool = cutterTool(c.cutter);
    tool->setStepDown(3.0);
    record.addTool(tool.release());
    record.setPocketStrategy(c.strategy);
    record.setBounding(0);
    record.setToolContainment(2);
    record.setFinishing({c.finishing});
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(calculateOnJob(record), 0);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string text = exportProgram(record);
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> lines = gcodetest::splitLines(text);
    const gcodetest::Program program = gcodetest::interpret(text, glm::dvec3(0, 0, 15));
    EXPECT_TRUE(program.faults.empty()) << program.faults.front();

    const double rounding = 0.5 * std::pow(10.0, -coordinateDecimals(lines)) * std::sqrt(3.0);
    // Small bins: the tool reaches few triangles beyond its own footprint.
    const droporacle::DropCutter oracle(triangles, 0.5);
    const Worst w = checkMoves(program, oracle, oracleTool(c.cutter), kTolerance + rounding, lines);
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("[camcheck3d] %s: %zu cutting moves, %zu into the part, deepest %.4f mm at "
                "(%.3f, %.3f, %.3f), tolerance %.4f; job %.2f s, check %.2f s\n",
                c.name, w.moves, w.intoPart, w.depth, w.at.x, w.at.y, w.at.z, kTolerance + rounding,
                std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count());
    EXPECT_GT(w.moves, 50u);
    EXPECT_EQ(w.intoPart, 0u) << "up to " << w.depth << " mm, first " << w.line;
}

INSTANTIATE_TEST_SUITE_P(Parts, CamCheckRelief, ::testing::ValuesIn(kReliefCases),
                         [](const ::testing::TestParamInfo<ReliefCase> &param) {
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
