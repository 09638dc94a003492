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
#include <project/PathType.h>
#include <project/operation/Relief3DPath.h>
#include <render/scene/AxisNodeMesh.h>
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
#include <limits>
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
// A police box of many small facets: steps, window frames and a roof, taken at a third.
constexpr const char *kTardis = "/usr/share/openscad/testdata/scad/misc/bad-stl-tardis.stl";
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
    {"TardisFlatFinish", kTardis, 0.3f, Cutter::Flat, true, 1},
    {"TardisBullRough", kTardis, 0.3f, Cutter::Bull, false, 1},
    {"TardisBullFinishOffset", kTardis, 0.3f, Cutter::Bull, true, 0},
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
        // In the coordinate node's frame, where the program is written.
        const Box3 world = root->worldBoundingBox();
        const glm::mat4 toNode = glm::inverse(scene->currentAxisNode()->worldMatrix);
        const Box3 box = Box3::fromPoints(glm::vec3(toNode * glm::vec4(world.min, 1.0f)),
                                          glm::vec3(toNode * glm::vec4(world.max, 1.0f)));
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
        EXPECT_TRUE(controller->programExport().exportGcodeToFile({&record}, path, &error))
            << error.toStdString();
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

// Per grid cell over the box the lowest height a tool swept along the cutting moves leaves of
// the stock (x and y from 0 to its length and width, its top the box's); -inf off the stock.
// The cells' middles lie half a cell off the box's corner, off the walls of the parts here.
class SweptHeights
{
public:
    SweptHeights(const Box3 &box, double cell, const glm::dvec2 &stock)
        : x0(box.min.x + 0.5 * cell), y0(box.min.y + 0.5 * cell), cell(cell),
          columns(int(std::ceil((box.max.x - box.min.x) / cell))),
          rows(int(std::ceil((box.max.y - box.min.y) / cell))),
          heights(std::size_t(columns) * std::size_t(rows), double(box.max.z))
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const glm::dvec2 q = point(c, r);
                if (q.x < 0.0 || q.y < 0.0 || q.x > stock.x || q.y > stock.y)
                    heights[std::size_t(r) * columns + c] =
                        -std::numeric_limits<double>::infinity();
            }
    }

    void sweep(const gcodetest::Program &program, const droporacle::Tool &tool)
    {
        for (const gcodetest::Move &m : program.moves) {
            if (!m.cuts())
                continue;
            const double length = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y);
            const int steps = std::max(1, int(std::ceil(length / 0.02)));
            for (int s = 0; s <= steps; ++s)
                stamp(m.at(double(s) / steps), tool);
        }
    }
    double at(int c, int r) const { return heights[std::size_t(r) * columns + c]; }
    glm::dvec2 point(int c, int r) const { return {x0 + c * cell, y0 + r * cell}; }

    const double x0, y0, cell;
    const int columns, rows;

private:
    void stamp(const glm::dvec3 &tip, const droporacle::Tool &tool)
    {
        const int c0 = std::max(0, int(std::floor((tip.x - tool.radius - x0) / cell)));
        const int c1 = std::min(columns - 1, int(std::ceil((tip.x + tool.radius - x0) / cell)));
        const int r0 = std::max(0, int(std::floor((tip.y - tool.radius - y0) / cell)));
        const int r1 = std::min(rows - 1, int(std::ceil((tip.y + tool.radius - y0) / cell)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const glm::dvec2 q = point(c, r);
                const double d = std::hypot(q.x - tip.x, q.y - tip.y);
                if (d > tool.radius)
                    continue;
                double &h = heights[std::size_t(r) * columns + c];
                h = std::min(h, tip.z + droporacle::profileHeight(tool, d));
            }
    }
    std::vector<double> heights;
};

class CamCheckRest : public CamCheck3D, public ::testing::WithParamInterface<RestCase>
{
protected:
    std::unique_ptr<Relief3DPath> reliefOf(Mesh *part, std::unique_ptr<Tool> tool, bool finishing,
                                           const char *name)
    {
        const Box3 box = part->worldBoundingBox();
        auto record = std::make_unique<Relief3DPath>();
        record->setPathName(QString::fromUtf8(name));
        record->setSelectedMeshes({part->id});
        PathDepth depth;
        depth.setStartDepth(0.0);
        depth.setEndDepth(double(box.max.z - box.min.z));
        depth.setFinishStepDown(0.0);
        record->setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        record->setSafePosition(safe);
        tool->setStepDown(3.0);
        record->addTool(tool.release());
        record->setPocketStrategy(1);
        record->setBounding(0);
        record->setToolContainment(2);
        record->setFinishing({finishing});
        return record;
    }
};

TEST_P(CamCheckRest, CutsWhatTheFirstToolLeftAndNothingElse)
{
    const RestCase &c = GetParam();
    // The stock's top front left corner at the coordinate node's origin, as the work area
    // places the node for that origin: the simulated stock's top is the part's.
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    AxisNodeMesh *node = scene->currentAxisNode();
    node->setPosition(glm::vec3(-stock.length / 2, -stock.width / 2, stock.height / 2));
    node->updateMatrixWorld();
    Mesh *part = loadPart(kStepAndDome, 1.0f);
    ASSERT_NE(part, nullptr);
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    std::vector<float> triangles = worldTriangles(part);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const glm::vec4 p = toNode * glm::vec4(triangles[i], triangles[i + 1], triangles[i + 2], 1);
        triangles[i] = p.x;
        triangles[i + 1] = p.y;
        triangles[i + 2] = p.z;
    }
    Box3 box;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        box.expandByPoint({triangles[i], triangles[i + 1], triangles[i + 2]});
    ASSERT_NEAR(box.max.z, 0.0f, 1e-4f);

    std::unique_ptr<Tool> big = flatTool(6.0, 5, QStringLiteral("6 mm ball"));
    big->setToolType(0);
    big->setTipDiameter(6.0);
    big->setStepOver(10.0);
    std::unique_ptr<Relief3DPath> first =
        reliefOf(part, std::move(big), c.finishing, "first");
    first->setId("first");
    ASSERT_EQ(calculateOnJob(*first), 0);
    const std::string firstText = exportProgram(*first);
    // The rest tool's plain run: what it takes away without a source.
    std::unique_ptr<Tool> plainTool = cutterTool(c.cutter);
    plainTool->setStepOver(20.0);
    std::unique_ptr<Relief3DPath> plain =
        reliefOf(part, std::move(plainTool), c.finishing, "plain");
    ASSERT_EQ(calculateOnJob(*plain), 0);
    const gcodetest::Program plainProgram =
        gcodetest::interpret(exportProgram(*plain), glm::dvec3(0, 0, 15));
    std::unique_ptr<Tool> small = cutterTool(c.cutter);
    small->setStepOver(20.0);
    std::unique_ptr<Relief3DPath> rest = reliefOf(part, std::move(small), c.finishing, c.name);
    rest->setRestMachining(true);
    rest->setRestMachiningPaths({first.get()});
    const std::int32_t answer = calculateOnJob(*rest);
    ASSERT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kRelief3D, answer)
                                .toStdString();
    const std::string restText = exportProgram(*rest);
    ASSERT_FALSE(restText.empty());
    const gcodetest::Program firstProgram =
        gcodetest::interpret(firstText, glm::dvec3(0, 0, 15));
    const gcodetest::Program restProgram = gcodetest::interpret(restText, glm::dvec3(0, 0, 15));
    EXPECT_TRUE(restProgram.faults.empty()) << restProgram.faults.front();

    const std::vector<std::string> lines = gcodetest::splitLines(restText);
    const double rounding = 0.5 * std::pow(10.0, -coordinateDecimals(lines)) * std::sqrt(3.0);
    const droporacle::DropCutter oracle(triangles, 0.5);
    const droporacle::Tool tool = oracleTool(c.cutter);
    const Worst w = checkMoves(restProgram, oracle, tool, kTolerance + rounding, lines);

    const double cell = 0.1;
    // Around the part as far as the rest tool reaches: the stock beside it is material too.
    Box3 around = box;
    around.expandByPoint(box.min - glm::vec3(float(tool.radius)));
    around.expandByPoint(box.max + glm::vec3(float(tool.radius), float(tool.radius), 0.0f));
    const glm::dvec2 stockSize(stock.length, stock.width);
    SweptHeights firstLeft(around, cell, stockSize), restLeft(around, cell, stockSize),
        plainLeft(around, cell, stockSize);
    firstLeft.sweep(firstProgram, droporacle::ballTool(3.0));
    restLeft.sweep(restProgram, tool);
    plainLeft.sweep(plainProgram, tool);
    // The lowest the rest tool reaches at each cell: its drop at every cell within its radius,
    // its surface from there.
    std::vector<double> drops(std::size_t(firstLeft.columns) * std::size_t(firstLeft.rows));
    for (int r = 0; r < firstLeft.rows; ++r)
        for (int k = 0; k < firstLeft.columns; ++k) {
            const glm::dvec2 q = firstLeft.point(k, r);
            drops[std::size_t(r) * firstLeft.columns + k] =
                oracle.drop(tool, q.x, q.y).value_or(double(box.min.z));
        }
    const int span = int(std::ceil(tool.radius / cell));
    // Material the first tool left that the rest tool reaches, before and after the rest, and
    // what the rest leaves that the plain run takes away (a raster cannot reach every spot the
    // tool can).
    const double kLeft = 0.1;
    double leftBefore = 0.0, leftAfter = 0.0, leftPlain = 0.0, missed = 0.0, thickest = 0.0;
    glm::dvec2 thickestAt(0.0);
    for (int r = 0; r < firstLeft.rows; ++r)
        for (int k = 0; k < firstLeft.columns; ++k) {
            const double before = firstLeft.at(k, r);
            double reach = std::numeric_limits<double>::infinity();
            for (int dr = -span; dr <= span; ++dr)
                for (int dk = -span; dk <= span; ++dk) {
                    const int rr = r + dr, kk = k + dk;
                    const double d = cell * std::hypot(double(dr), double(dk));
                    if (rr < 0 || kk < 0 || rr >= firstLeft.rows || kk >= firstLeft.columns ||
                        d > tool.radius)
                        continue;
                    reach = std::min(reach, drops[std::size_t(rr) * firstLeft.columns + kk] +
                                                droporacle::profileHeight(tool, d));
                }
            const double after = std::min(before, restLeft.at(k, r));
            const double afterPlain = std::min(before, plainLeft.at(k, r));
            leftBefore += before - reach > kLeft ? cell * cell : 0.0;
            leftAfter += after - reach > kLeft ? cell * cell : 0.0;
            leftPlain += afterPlain - reach > kLeft ? cell * cell : 0.0;
            missed += after - afterPlain > kLeft ? cell * cell : 0.0;
            if (after - afterPlain > thickest) {
                thickest = after - afterPlain;
                thickestAt = firstLeft.point(k, r);
            }
        }
    // Where the rest tool touches what the first tool left, it finds more than the first
    // tool's scallops there, but for the point each stretch of cuts starts and ends with, which
    // leads it in from material cut already.
    const double kScallop = 0.03;
    std::size_t points = 0, idle = 0, stretches = 0;
    std::string firstIdle;
    bool cutting = false;
    for (const gcodetest::Move &m : restProgram.moves) {
        if (!m.cuts() || m.to.z > 1e-6) {
            cutting = false;
            continue;
        }
        stretches += cutting ? 0 : 1;
        cutting = true;
        ++points;
        bool material = false;
        double most = -1e9;
        const int k0 = int(std::floor((m.to.x - firstLeft.x0) / cell + 0.5));
        const int r0 = int(std::floor((m.to.y - firstLeft.y0) / cell + 0.5));
        for (int dr = -span; dr <= span && !material; ++dr)
            for (int dk = -span; dk <= span && !material; ++dk) {
                const int rr = r0 + dr, kk = k0 + dk;
                if (rr < 0 || kk < 0 || rr >= firstLeft.rows || kk >= firstLeft.columns)
                    continue;
                const glm::dvec2 q = firstLeft.point(kk, rr);
                const double d = std::hypot(q.x - m.to.x, q.y - m.to.y);
                if (d <= tool.radius) {
                    most = std::max(most, firstLeft.at(kk, rr) - m.to.z -
                                              droporacle::profileHeight(tool, d));
                    material = most > kScallop;
                }
            }
        // Above all of it the tool only passes through the air.
        if (material || most < -kTolerance)
            continue;
        if (idle++ == 0)
            firstIdle = lines[std::size_t(m.line) - 1] + " at " + std::to_string(m.to.x) + " " +
                        std::to_string(m.to.y) + " " + std::to_string(m.to.z);
    }
    std::printf("[camcheck3d] rest %s: %zu cutting moves, %zu into the part (deepest %.4f mm), "
                "%zu of %zu points in %zu stretches where the first tool left nothing; reachable "
                "material over %.2f mm: %.2f mm2 before, %.2f mm2 after the rest, %.2f mm2 after "
                "a plain run, %.2f mm2 the plain run takes and the rest leaves (%.3f mm at %.2f, "
                "%.2f)\n",
                c.name, w.moves, w.intoPart, w.depth, idle, points, stretches, kLeft, leftBefore,
                leftAfter, leftPlain, missed, thickest, thickestAt.x, thickestAt.y);
    EXPECT_EQ(w.intoPart, 0u) << "up to " << w.depth << " mm, first " << w.line;
    EXPECT_GT(leftBefore, 1.0) << "the first tool leaves material in the corners";
    EXPECT_LT(missed, 0.5) << "mm2 of material the plain run takes and the rest leaves";
    EXPECT_LE(idle, 2 * stretches) << "first " << firstIdle;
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
