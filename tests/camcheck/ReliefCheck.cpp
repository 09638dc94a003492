/*
 * Places a part in the work area, turns a relief job over it into program text, and judges that
 * text by geometry instead of comparing it with a stored result. Both checks run the same path:
 * reliefOf builds the record, exportProgram returns its text, the interpreter turns that into
 * moves, and checkMoves holds the moves against the part's triangles. The rest check also sweeps
 * three programs into SweptHeights grids and compares them cell by cell. Steps share the fixture's
 * scene and one program file in dir, which each export writes again. A tool's shape has to be read
 * before reliefOf takes the tool over.
 */
#include "ReliefCheck.h"

#include "../workarea/ExportOnJob.h"

#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <project/operation/Relief3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>

#include <QFile>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace camcheck {

using controllertest::flatTool;

namespace {

// The tool with every point within depth of its surface taken away: no part point lies deeper
// than depth inside the tool exactly when this tool, its tip depth higher, cuts nothing.
droporacle::Tool eroded(const droporacle::Tool &tool, double depth)
{
    // The corner shrinks with the radius and stops at 0. A 1.5 mm bull nose with a 0.5 mm corner
    // becomes 1.3 with 0.3 at depth 0.2, and a flat cutter of 0.8 at depth 0.7. The depth has to
    // stay below the radius, or no tool is left.
    return {tool.radius - depth, std::max(0.0, tool.cornerRadius - depth)};
}

// How deep the part reaches into the tool with its tip at p: 0 when it cuts nothing beyond
// the tolerance, else found by halving to 1e-4 mm.
double depthIntoPart(const droporacle::DropCutter &part, const droporacle::Tool &tool,
                     const glm::dvec3 &p, double tolerance)
{
    // True when the part still holds the shrunken tool above its place inside the real one, which
    // is depth over the tip. No triangle under the tool counts as no cut, and the 1e-9 keeps mere
    // contact from counting.
    const auto cuts = [&](double depth) {
        const std::optional<double> z = part.drop(eroded(tool, depth), p.x, p.y);
        return z && *z > p.z + depth + 1e-9;
    };
    // Most of the cost is saved here: a point within the tolerance needs one drop and no search.
    if (!cuts(tolerance))
        return 0.0;
    // Stopping at 99 % of the radius keeps the shrunken tool from vanishing: 1.485 mm for a 1.5 mm
    // radius. A deeper reach is reported as this limit.
    double lo = tolerance, hi = tool.radius * 0.99;
    if (cuts(hi))
        return hi;
    // lo is a depth that cuts and hi one that does not, and each halving keeps it so. From 0.01 to
    // 1.485 mm this takes 14 rounds.
    while (hi - lo > 1e-4) {
        const double mid = 0.5 * (lo + hi);
        (cuts(mid) ? lo : hi) = mid;
    }
    // The upper end is returned, so the depth is overstated by 1e-4 mm at most. It counts from the
    // tool's surface, not from the tolerance.
    return hi;
}

} // namespace

// The sizes here and in oracleTool have to agree, 3 mm across there being a radius of 1.5, or
// moves are judged with another cutter than the one that made them. The type numbers 0 and 4 are
// the ones oracleToolOf reads back.
std::unique_ptr<Tool> cutterTool(CutterKind kind)
{
    std::unique_ptr<Tool> tool = flatTool(3.0, 1, QStringLiteral("3 mm"));
    tool->setStepOver(50.0);
    switch (kind) {
    case CutterKind::Flat:
        break;
    case CutterKind::Ball:
        tool->setToolType(0);
        tool->setTipDiameter(3.0);
        break;
    case CutterKind::Bull:
        tool->setToolType(4);
        tool->setCornerRadius(0.5);
        break;
    }
    return tool;
}

droporacle::Tool oracleTool(CutterKind kind)
{
    switch (kind) {
    case CutterKind::Ball:
        return droporacle::ballTool(1.5);
    case CutterKind::Bull:
        return droporacle::bullTool(1.5, 0.5);
    // Flat leaves the switch for the return below, which also gives the function a result for a
    // value outside the enum.
    case CutterKind::Flat:
        break;
    }
    return droporacle::flatTool(1.5);
}

// Keeps two different findings: line is the first move at fault, while depth and at belong to the
// deepest one, so they may describe different moves. The line number of a move counts from 1; one
// outside the text leaves line empty, but the move is still counted.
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
        // The length is taken in X and Y, so a straight plunge has length 0 and gets one step,
        // which tests its two ends. A move of 0.025 mm gets 3 steps and 4 samples.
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

// Tells the callers how coarse the written coordinates are, from which they work out the rounding
// to allow for.
int coordinateDecimals(const std::vector<std::string> &lines)
{
    // Starting at 2 covers a program whose values all happen to be short: X12.5 alone would
    // suggest one decimal although the writer rounds to hundredths.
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
            // With j just past the number, Z-0.005 gives 3 and a bare "12." gives 0. A word
            // without a point has no decimals to count.
            if (dot != std::string::npos)
                most = std::max(most, int(j - dot - 1));
        }
    return most;
}

// Reads each mesh's worldMatrix as it stands, so the matrices have to be updated after a move, as
// placePart does. The result is empty when no mesh of the two kinds has geometry.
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
        // With indices, three in a row name a triangle's corners; without them the positions
        // themselves come in threes. A remainder of one or two is left out in both cases.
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

// Type numbers other than 0 and 4 come out as a flat cutter, and the ball's radius is taken from
// the diameter, not the tip diameter.
droporacle::Tool oracleToolOf(const Tool &tool)
{
    const double radius = tool.getDiameter() / 2.0;
    switch (tool.getToolType()) {
    case 0:
        return droporacle::ballTool(radius);
    case 4:
        return droporacle::bullTool(radius, tool.getCornerRadius());
    default:
        break;
    }
    return droporacle::flatTool(radius);
}

// heights is sized from columns and rows, so those two have to stay declared before it in the
// class: members are initialised in the order of declaration. With 0.1 mm cells the first middle
// lies 0.05 mm inside the box's low corner.
SweptHeights::SweptHeights(const Box3 &box, double cell, const glm::dvec2 &stock)
    : x0(box.min.x + 0.5 * cell), y0(box.min.y + 0.5 * cell), cell(cell),
      columns(int(std::ceil((box.max.x - box.min.x) / cell))),
      rows(int(std::ceil((box.max.y - box.min.y) / cell))),
      heights(std::size_t(columns) * std::size_t(rows), double(box.max.z))
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const glm::dvec2 q = point(c, r);
            // Minus infinity survives each later std::min, so a cell off the stock stays without
            // material whatever is swept over it.
            if (q.x < 0.0 || q.y < 0.0 || q.x > stock.x || q.y > stock.y)
                heights[std::size_t(r) * columns + c] = -std::numeric_limits<double>::infinity();
        }
}

// Lowers the heights already there, so sweeping a second program into the same grid would give
// what both leave together. The 0.02 mm steps are a fifth of the 0.1 mm cell used here, which
// keeps gaps between stamps small.
void SweptHeights::sweep(const gcodetest::Program &program, const droporacle::Tool &tool)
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

void SweptHeights::stamp(const glm::dvec3 &tip, const droporacle::Tool &tool)
{
    // The range is rounded outwards and clamped to the grid; a tip far outside gives an empty
    // range. With x0 0.05, cell 0.1, radius 1.5 and the tip at x 2, columns 4 to 35 are visited,
    // and the distance test drops both end columns, whose middles are 1.55 mm away.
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
            // The tool's underside at distance d from its axis stands profileHeight over the tip,
            // and the cell keeps the lowest underside that has passed over it.
            h = std::min(h, tip.z + droporacle::profileHeight(tool, d));
        }
}

// Takes the tool over, so the caller has to read its shape first. The part has to be placed
// already, because its box sets the depth.
std::unique_ptr<Relief3DPath> reliefOf(Mesh *part, std::unique_ptr<Tool> tool, bool finishing,
                                       const char *name, int strategy)
{
    const Box3 box = part->worldBoundingBox();
    auto record = std::make_unique<Relief3DPath>();
    record->setPathName(QString::fromUtf8(name));
    record->setSelectedMeshes({part->id});
    PathDepth depth;
    depth.setStartDepth(0.0);
    // Depth counts downwards from the top as a positive number: a part from z 0 to -3.2 gets an
    // end depth of 3.2.
    depth.setEndDepth(double(box.max.z - box.min.z));
    depth.setFinishStepDown(0.0);
    record->setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record->setSafePosition(safe);
    // The step down has to be set before release(), which leaves the pointer empty.
    tool->setStepDown(3.0);
    record->addTool(tool.release());
    record->setPocketStrategy(strategy);
    record->setBounding(0);
    record->setToolContainment(2);
    record->setFinishing({finishing});
    return record;
}

Mesh *ReliefCheck::placePart(Mesh *root, float scale, const Placement &placement)
{
    // Attaching comes first, because the matrices set below act in the frame of the node the part
    // hangs under.
    EXPECT_NE(scene->attachToAxisNode(root), nullptr);
    // The turn comes before measuring, since the box of a turned part has another low corner and
    // size.
    root->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(placement.turn), glm::vec3(0, 0, 1)) *
                        root->localMatrix,
                    false);
    root->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
    root->updateBoundingBox();
    // In the coordinate node's frame, where the program is written.
    const Box3 world = root->worldBoundingBox();
    // Two opposite corners are enough to carry the box over while the node is merely shifted
    // against the world, as nodeAtStockCorner leaves it; a node at a slant would need all eight.
    const glm::mat4 toNode = glm::inverse(scene->currentAxisNode()->worldMatrix);
    const Box3 box = Box3::fromPoints(glm::vec3(toNode * glm::vec4(world.min, 1.0f)),
                                      glm::vec3(toNode * glm::vec4(world.max, 1.0f)));
    // Read from the bottom up: the box's low corner and top go to the origin, the scale acts about
    // that point, and the shift comes last so it is not scaled. With the low corner at (10, 20),
    // the top at 5, scale 0.1 and a place of (2, 3), the point (110, 20, 5) ends at (12, 3, 0).
    root->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(placement.at, 0.0f)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
            glm::translate(glm::mat4(1.0f), glm::vec3(-box.min.x, -box.min.y, -box.max.z)) *
            root->localMatrix,
        false);
    root->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
    root->updateBoundingBox();
    return root;
}

// Null has to be caught by the caller before the part is used; neverReachesIntoThePart reads its
// meshes at once.
Mesh *ReliefCheck::loadPart(const char *file, float scale, const Placement &placement)
{
    ModelLoader loader;
    const std::vector<Mesh *> roots = loader.load(QString::fromUtf8(file).toStdWString(), 0, false);
    if (roots.size() != 1)
        return nullptr;
    return placePart(roots[0], scale, placement);
}

std::string ReliefCheck::exportProgram(Paths &record)
{
    record.setPathState(1);
    const QString path = dir.filePath("program.nc");
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns a string. An empty string tells the caller that the file could not be opened.
    EXPECT_TRUE(controllertest::exportFileOnJob({&record}, path, &error)) << error.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string text = file.readAll().toStdString();
    if (const char *keep = std::getenv("CAMCHECK_KEEP")) {
        // The copy is named after the record, so records of the same name replace each other's
        // copy. If it cannot be opened, for instance because the folder does not exist, the check
        // goes on without it.
        QFile copy(QString::fromUtf8(keep) + QLatin1Char('/') +
                   QString::fromStdString(record.getPathName().toStdString()) +
                   QStringLiteral(".nc"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(text.data(), qint64(text.size()));
    }
    return text;
}

void ReliefCheck::neverReachesIntoThePart(Mesh *part, std::unique_ptr<Tool> tool, bool finishing,
                                          int strategy, const char *name)
{
    // World coordinates are held against the program's as they are, so the coordinate node has to
    // coincide with the world frame here. cutsWhatTheFirstToolLeft converts them instead.
    const std::vector<float> triangles = worldTriangles(part);
    ASSERT_FALSE(triangles.empty());

    // Has to come before std::move hands the tool to reliefOf.
    const droporacle::Tool shape = oracleToolOf(*tool);
    std::unique_ptr<Relief3DPath> made = reliefOf(part, std::move(tool), finishing, name, strategy);
    Relief3DPath &record = *made;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(calculateOnJob(record), 0);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string text = exportProgram(record);
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> lines = gcodetest::splitLines(text);
    const gcodetest::Program program = gcodetest::interpret(text, glm::dvec3(0, 0, 15));
    EXPECT_TRUE(program.faults.empty()) << program.faults.front();

    // Each axis may be off by half of the last decimal, and the three together by the root of 3
    // times that. With two decimals that is 0.005 * 1.732 = 0.0087 mm, for a total tolerance of
    // 0.0187 mm.
    const double rounding = 0.5 * std::pow(10.0, -coordinateDecimals(lines)) * std::sqrt(3.0);
    // Small bins: the tool reaches few triangles beyond its own footprint.
    const droporacle::DropCutter oracle(triangles, 0.5);
    const Worst w = checkMoves(program, oracle, shape, kReliefTolerance + rounding, lines);
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("[camcheck3d] %s: %zu cutting moves, %zu into the part, deepest %.4f mm at "
                "(%.3f, %.3f, %.3f), tolerance %.4f; job %.2f s, check %.2f s\n",
                name, w.moves, w.intoPart, w.depth, w.at.x, w.at.y, w.at.z,
                kReliefTolerance + rounding, std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count());
    // Without a minimum, a program that hardly cuts would pass the test below it.
    EXPECT_GT(w.moves, 50u);
    EXPECT_EQ(w.intoPart, 0u) << "up to " << w.depth << " mm, first " << w.line;
}

void ReliefCheck::nodeAtStockCorner()
{
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    AxisNodeMesh *node = scene->currentAxisNode();
    // Counts on the stock being centred on the world origin: a stock of 100 x 80 x 20 puts the
    // node at (-50, -40, 10). The world matrix is updated at once because placePart and the rest
    // check invert it.
    node->setPosition(glm::vec3(-stock.length / 2, -stock.width / 2, stock.height / 2));
    node->updateMatrixWorld();
}

void ReliefCheck::cutsWhatTheFirstToolLeft(Mesh *part, std::unique_ptr<Tool> firstTool,
                                           const std::function<std::unique_ptr<Tool>()> &restTool,
                                           bool finishing, const char *name)
{
    ASSERT_NE(part, nullptr);
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    const glm::mat4 toNode = glm::inverse(scene->currentAxisNode()->worldMatrix);
    std::vector<float> triangles = worldTriangles(part);
    // Brings the triangles into the node's frame, in which the program's coordinates are written.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const glm::vec4 p = toNode * glm::vec4(triangles[i], triangles[i + 1], triangles[i + 2], 1);
        triangles[i] = p.x;
        triangles[i + 1] = p.y;
        triangles[i + 2] = p.z;
    }
    Box3 box;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        box.expandByPoint({triangles[i], triangles[i + 1], triangles[i + 2]});
    // The grids start at the box's top as the stock's surface, and that matches the programs just
    // when the part's top is at z 0.
    ASSERT_NEAR(box.max.z, 0.0f, 1e-4f);

    const droporacle::Tool firstShape = oracleToolOf(*firstTool);
    std::unique_ptr<Relief3DPath> first = reliefOf(part, std::move(firstTool), finishing, "first");
    first->setId("first");
    ASSERT_EQ(calculateOnJob(*first), 0);
    const std::string firstText = exportProgram(*first);
    // The rest tool's plain run: what it takes away without a source.
    std::unique_ptr<Relief3DPath> plain = reliefOf(part, restTool(), finishing, "plain");
    ASSERT_EQ(calculateOnJob(*plain), 0);
    const gcodetest::Program plainProgram =
        gcodetest::interpret(exportProgram(*plain), glm::dvec3(0, 0, 15));
    // A second tool is needed because the plain run's record has taken the first one.
    std::unique_ptr<Tool> small = restTool();
    const droporacle::Tool tool = oracleToolOf(*small);
    std::unique_ptr<Relief3DPath> rest = reliefOf(part, std::move(small), finishing, name);
    rest->setRestMachining(true);
    // The source is handed over as a bare pointer, so first has to outlive the calculation of
    // rest.
    rest->setRestMachiningPaths({first.get()});
    const std::int32_t answer = calculateOnJob(*rest);
    ASSERT_EQ(answer, 0)
        << DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).toStdString();
    const std::string restText = exportProgram(*rest);
    ASSERT_FALSE(restText.empty());
    const gcodetest::Program firstProgram = gcodetest::interpret(firstText, glm::dvec3(0, 0, 15));
    const gcodetest::Program restProgram = gcodetest::interpret(restText, glm::dvec3(0, 0, 15));
    EXPECT_TRUE(restProgram.faults.empty()) << restProgram.faults.front();

    const std::vector<std::string> lines = gcodetest::splitLines(restText);
    const double rounding = 0.5 * std::pow(10.0, -coordinateDecimals(lines)) * std::sqrt(3.0);
    const droporacle::DropCutter oracle(triangles, 0.5);
    const Worst w = checkMoves(restProgram, oracle, tool, kReliefTolerance + rounding, lines);

    const double cell = 0.1;
    // Around the part as far as the rest tool reaches: the stock beside it is material too.
    Box3 around = box;
    around.expandByPoint(box.min - glm::vec3(float(tool.radius)));
    // The top stays where it is: raising it would start the grids above the stock and show
    // material that does not exist.
    around.expandByPoint(box.max + glm::vec3(float(tool.radius), float(tool.radius), 0.0f));
    const glm::dvec2 stockSize(stock.length, stock.width);
    SweptHeights firstLeft(around, cell, stockSize), restLeft(around, cell, stockSize),
        plainLeft(around, cell, stockSize);
    firstLeft.sweep(firstProgram, firstShape);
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
    // The rest leaves what stands less than 0.1 mm over its simulated stock, whose dexels round
    // that stock's surface by a few hundredths more.
    const double kMissed = kLeft + 0.05;
    double leftBefore = 0.0, leftAfter = 0.0, leftPlain = 0.0, missed = 0.0, thickest = 0.0,
           plainTakes = 0.0;
    glm::dvec2 thickestAt(0.0);
    for (int r = 0; r < firstLeft.rows; ++r)
        for (int k = 0; k < firstLeft.columns; ++k) {
            const double before = firstLeft.at(k, r);
            // A cell can be cleared from any tool position within the radius, so the lowest
            // underside over all of them counts. A 1.5 mm ball that drops to -3 at a cell 1 mm
            // away reaches -3 + 0.382 = -2.618 here.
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
            // The rest and plain grids began from full stock, so the lower of each and the first
            // tool's height is what stands after both programs.
            const double after = std::min(before, restLeft.at(k, r));
            const double afterPlain = std::min(before, plainLeft.at(k, r));
            // Each cell adds 0.01 mm2, so the limit of 0.5 mm2 on missed material is 50 cells. Off
            // the stock the heights are minus infinity; their differences are minus infinity or
            // not a number, and no comparison here counts them.
            leftBefore += before - reach > kLeft ? cell * cell : 0.0;
            leftAfter += after - reach > kLeft ? cell * cell : 0.0;
            leftPlain += afterPlain - reach > kLeft ? cell * cell : 0.0;
            missed += after - afterPlain > kMissed ? cell * cell : 0.0;
            plainTakes += before - afterPlain > kLeft ? cell * cell : 0.0;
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
        // A move that does not cut or ends above the stock's top closes the stretch, so the next
        // point in the stock opens a new one.
        if (!m.cuts() || m.to.z > 1e-6) {
            cutting = false;
            continue;
        }
        stretches += cutting ? 0 : 1;
        cutting = true;
        ++points;
        bool material = false;
        double most = -1e9;
        // x0 is the middle of the first cell, so adding a half before floor picks the cell whose
        // middle is nearest.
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
                    // How far the first tool's leftover stands above this tool's underside. With
                    // the leftover at -1.00, an underside at -1.05 finds 0.05 mm and cuts, one at
                    // -1.02 finds 0.02 mm and is idle, and one at -0.95 is in the air and not
                    // counted. Earlier rest cuts are not subtracted.
                    most = std::max(most, firstLeft.at(kk, rr) - m.to.z -
                                              droporacle::profileHeight(tool, d));
                    material = most > kScallop;
                }
            }
        // Above all of it the tool only passes through the air.
        if (material || most < -kReliefTolerance)
            continue;
        if (idle++ == 0)
            firstIdle = lines[std::size_t(m.line) - 1] + " at " + std::to_string(m.to.x) + " " +
                        std::to_string(m.to.y) + " " + std::to_string(m.to.z);
    }
    std::printf("[camcheck3d] rest %s: %zu cutting moves, %zu into the part (deepest %.4f mm), "
                "%zu of %zu points in %zu stretches where the first tool left nothing; reachable "
                "material over %.2f mm: %.2f mm2 before, %.2f mm2 after the rest, %.2f mm2 after "
                "a plain run, %.2f mm2 of the first tool's the plain run takes, %.2f mm2 the plain "
                "run takes and the rest leaves (%.3f mm at %.2f, %.2f)\n",
                name, w.moves, w.intoPart, w.depth, idle, points, stretches, kLeft, leftBefore,
                leftAfter, leftPlain, plainTakes, missed, thickest, thickestAt.x, thickestAt.y);
    EXPECT_EQ(w.intoPart, 0u) << "up to " << w.depth << " mm, first " << w.line;
    // These two minimums make sure there was something to take; otherwise a rest program that does
    // next to nothing could pass the limits that follow.
    EXPECT_GT(leftBefore, 1.0) << "the first tool leaves material in the corners";
    EXPECT_GT(plainTakes, 1.0) << "mm2 the rest tool can take of what the first tool left";
    EXPECT_LT(missed, 0.5) << "mm2 of material the plain run takes and the rest leaves";
    // One point leading in and one leading out are allowed per stretch, so 3 stretches may have 6
    // idle points.
    EXPECT_LE(idle, 2 * stretches) << "first " << firstIdle;
}

} // namespace camcheck
