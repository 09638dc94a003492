// The four-axis simulation against the part it was planned for, on the window's road: the
// operation job plans the part, the store keeps the program, the export writes it, and the
// in-program simulator replays the written file. Every column of the simulated stock is then
// held against the part mesh by the test's own geometry (ray crossings and exact point to
// triangle distances over every triangle), which shares nothing with the simulator or the
// planner: stock taken out inside the part is a simulation (or program) that cuts the part.

#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/BoundedChild.h>
#include <support/ScopedEnvironment.h>
#include <support/Wait.h>

#include <project/operation/RotationV4DPath.h>
#include <render/scene/AxisNodeMesh.h>
#include <simulation/dexel/DexelSimulator.h>
#include <tridexel/TriDexelProgram.h>

#include <QFile>
#include <QByteArray>
#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace controllertest {
namespace {

struct Triangle
{
    glm::dvec3 a, b, c;
};

// A prism along X from x0 to x1 over a convex cross-section given anticlockwise in (y, z).
std::vector<Triangle> prism(const std::vector<glm::dvec2> &section, double x0, double x1)
{
    std::vector<Triangle> out;
    const std::size_t n = section.size();
    const auto at = [&](std::size_t i, double x) {
        return glm::dvec3(x, section[i % n].x, section[i % n].y);
    };
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back({at(i, x0), at(i + 1, x0), at(i + 1, x1)});
        out.push_back({at(i, x0), at(i + 1, x1), at(i, x1)});
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        out.push_back({at(0, x1), at(i, x1), at(i + 1, x1)});
        out.push_back({at(0, x0), at(i + 1, x0), at(i, x0)});
    }
    return out;
}

// A stepped bar along X: radius `big` from x0 to xs, radius `small` from xs to x1, the step's
// ring between them. Its inner corner is where a tool solid wider than the tool cuts in.
std::vector<Triangle> steppedBar(double big, double small, double x0, double xs, double x1,
                                 int sides)
{
    std::vector<Triangle> out;
    const auto at = [&](int i, double r, double x) {
        const double u = 2.0 * glm::pi<double>() * double(i % sides) / double(sides);
        return glm::dvec3(x, r * std::cos(u), r * std::sin(u));
    };
    for (int i = 0; i < sides; ++i) {
        for (const auto &[r, a, b] : {std::array<double, 3>{big, x0, xs},
                                      std::array<double, 3>{small, xs, x1}}) {
            out.push_back({at(i, r, a), at(i + 1, r, a), at(i + 1, r, b)});
            out.push_back({at(i, r, a), at(i + 1, r, b), at(i, r, b)});
        }
        // The step's ring and the two end caps.
        out.push_back({at(i, small, xs), at(i + 1, small, xs), at(i + 1, big, xs)});
        out.push_back({at(i, small, xs), at(i + 1, big, xs), at(i, big, xs)});
        out.push_back({glm::dvec3(x0, 0, 0), at(i + 1, big, x0), at(i, big, x0)});
        out.push_back({glm::dvec3(x1, 0, 0), at(i, small, x1), at(i + 1, small, x1)});
    }
    return out;
}

// A round bar of radius r with a flat `depth` deep, facing the direction `angle` degrees from
// +Y towards +Z: the circle clipped by the flat's chord.
std::vector<glm::dvec2> flattedCircle(double r, double depth, double angleDegrees, int sides)
{
    const double t = angleDegrees * glm::pi<double>() / 180.0;
    const double d = r - depth;
    const double half = std::acos(d / r);
    std::vector<glm::dvec2> out;
    // From one end of the chord round the far side to the other.
    for (int i = 0; i <= sides; ++i) {
        const double u =
            t + half + (2.0 * glm::pi<double>() - 2.0 * half) * double(i) / double(sides);
        out.emplace_back(r * std::cos(u), r * std::sin(u));
    }
    return out;
}

// Where the line (x, y, z + s) crosses the triangle, as s; nothing when it misses.
std::optional<double> verticalCrossing(const Triangle &t, double x, double y)
{
    const double d = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
    if (std::abs(d) < 1e-15)
        return std::nullopt;
    const double u = ((x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (y - t.a.y)) / d;
    const double v = ((t.b.x - t.a.x) * (y - t.a.y) - (x - t.a.x) * (t.b.y - t.a.y)) / d;
    if (u < 0 || v < 0 || u + v > 1)
        return std::nullopt;
    return t.a.z + u * (t.b.z - t.a.z) + v * (t.c.z - t.a.z);
}

// The part's intervals along the vertical line at (x, y), by the parity of its crossings.
std::vector<std::array<double, 2>> partIntervals(const std::vector<Triangle> &part, double x,
                                                 double y)
{
    std::vector<double> hits;
    for (const Triangle &t : part)
        if (const auto s = verticalCrossing(t, x, y))
            hits.push_back(*s);
    std::sort(hits.begin(), hits.end());
    // A line through a shared edge meets both triangles at one height.
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](double a, double b) { return std::abs(a - b) < 1e-9; }),
               hits.end());
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i + 1 < hits.size(); i += 2)
        out.push_back({hits[i], hits[i + 1]});
    return out;
}

// The exact distance from p to the triangle (the closest point by its Voronoi regions).
double pointTriangleDistance(const glm::dvec3 &p, const Triangle &t)
{
    const glm::dvec3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return glm::length(p - t.a);
    const glm::dvec3 bp = p - t.b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return glm::length(p - t.b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return glm::length(p - (t.a + ab * (d1 / (d1 - d3))));
    const glm::dvec3 cp = p - t.c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return glm::length(p - t.c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return glm::length(p - (t.a + ac * (d2 / (d2 - d6))));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return glm::length(p - (t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    const double denom = 1.0 / (va + vb + vc);
    return glm::length(p - (t.a + ab * (vb * denom) + ac * (vc * denom)));
}

double distanceToMesh(const std::vector<Triangle> &part, const glm::dvec3 &p)
{
    double best = 1e300;
    for (const Triangle &t : part)
        best = std::min(best, pointTriangleDistance(p, t));
    return best;
}

// Whether p lies farther than `depth` from every triangle; stops at the first nearer one.
bool fartherThan(const std::vector<Triangle> &part, const glm::dvec3 &p, double depth)
{
    for (const Triangle &t : part)
        if (pointTriangleDistance(p, t) <= depth)
            return false;
    return true;
}

// Of the columns whose centre line crosses the part: how many, how many lose part material
// deeper than kInside, and the deepest loss (mm).
struct StockAudit
{
    long partColumns = 0;
    long inside = 0;
    double worst = 0;
    std::string first;
    // Within the bar's radius about the axis and outside the part: material the stock began
    // with and material it still holds (mm^3).
    double spare = 0;
    double left = 0;
};
constexpr double kInside = 0.1;

// `toProgram` turns a column's cell coordinates (x, y, z) into the program's frame. Columns
// over the part that the volume lacks hold nothing.
StockAudit auditStock(const DexelNS::CompressedVolume &v, const std::vector<Triangle> &part,
                      const std::function<glm::dvec3(double, double, double)> &toProgram,
                      double barRadius)
{
    StockAudit audit;
    glm::dvec3 low(1e300), high(-1e300);
    for (const Triangle &t : part)
        for (const glm::dvec3 &c : {t.a, t.b, t.c}) {
            low = glm::min(low, c);
            high = glm::max(high, c);
        }
    const glm::dvec3 origin = toProgram(0, 0, 0);
    const glm::dvec3 step = toProgram(1, 1, 1) - origin;
    const int i0 = int(std::floor((low.x - origin.x) / step.x)) - 1;
    const int i1 = int(std::ceil((high.x - origin.x) / step.x)) + 1;
    const int j0 = int(std::floor((low.y - origin.y) / step.y)) - 1;
    const int j1 = int(std::ceil((high.y - origin.y) / step.y)) + 1;
    const DexelNS::DexelColumn empty;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const glm::dvec3 base = toProgram(i + 0.5, j + 0.5, 0.0);
            const auto inPart = partIntervals(part, base.x, base.y);
            const DexelNS::DexelColumn *found = v.column(i, j);
            const DexelNS::DexelColumn &c = found ? *found : empty;
            if (std::abs(base.y) < barRadius && base.x > low.x && base.x < high.x) {
                // The bar's chord on this line, less the part, and what the stock holds of it.
                const double half = std::sqrt(barRadius * barRadius - base.y * base.y);
                const auto overlap = [](double a0, double a1, double b0, double b1) {
                    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
                };
                double partLength = 0, heldInPart = 0, held = 0;
                for (const auto &[lo, hi] : inPart)
                    partLength += hi - lo;
                for (int k = 0; k < c.count; ++k) {
                    const double b = base.z + c.intervals[std::size_t(k)][0] * step.z;
                    const double t = base.z + c.intervals[std::size_t(k)][1] * step.z;
                    held += overlap(b, t, -half, half);
                    for (const auto &[lo, hi] : inPart)
                        heldInPart += overlap(b, t, lo, hi);
                }
                const double area = step.x * step.y;
                audit.spare += (2.0 * half - partLength) * area;
                audit.left += (held - heldInPart) * area;
            }
            if (inPart.empty())
                continue;
            ++audit.partColumns;
            double deepest = 0;
            for (const auto &[lo, hi] : inPart) {
                // Part material along [lo, hi] the stock no longer holds, sampled finely: the
                // first sample deeper than kInside marks the column, and the deepest of those
                // samples and of each missing run's middle is its depth.
                const auto held = [&](double z) {
                    const double cell = (z - base.z) / step.z;
                    for (int k = 0; k < c.count; ++k)
                        if (cell >= c.intervals[std::size_t(k)][0] - 1e-3 &&
                            cell <= c.intervals[std::size_t(k)][1] + 1e-3)
                            return true;
                    return false;
                };
                bool marked = false;
                double runStart = -1;
                const auto closeRun = [&](double runEnd) {
                    if (runStart < 0)
                        return;
                    const double middle = 0.5 * (runStart + runEnd);
                    deepest =
                        std::max(deepest, distanceToMesh(part, glm::dvec3(base.x, base.y, middle)));
                    runStart = -1;
                };
                for (double z = lo; z <= hi; z += 0.02) {
                    if (held(z)) {
                        closeRun(z);
                        continue;
                    }
                    if (runStart < 0)
                        runStart = z;
                    // Only a sample this far from the line's own ends can lie that deep.
                    if (marked || z - lo <= kInside || hi - z <= kInside)
                        continue;
                    const glm::dvec3 p(base.x, base.y, z);
                    if (fartherThan(part, p, kInside)) {
                        marked = true;
                        deepest = std::max(deepest, distanceToMesh(part, p));
                    }
                }
                closeRun(hi);
                if (marked)
                    deepest = std::max(deepest, kInside + 1e-9);
            }
            if (deepest > kInside) {
                ++audit.inside;
                if (audit.first.empty())
                    audit.first = "column (" + std::to_string(i) + ", " + std::to_string(j) +
                                  ") at x " + std::to_string(base.x) + ", y " +
                                  std::to_string(base.y) + ": " + std::to_string(deepest) +
                                  " mm into the part";
            }
            audit.worst = std::max(audit.worst, deepest);
        }
    return audit;
}

class FourAxisSimulation : public ControllerTest
{
protected:
    Mesh *addPart(const std::vector<Triangle> &part)
    {
        std::vector<glm::vec3> soup;
        std::vector<std::uint32_t> indices;
        for (const Triangle &t : part)
            for (const glm::dvec3 &c : {t.a, t.b, t.c}) {
                indices.push_back(std::uint32_t(soup.size()));
                soup.emplace_back(c);
            }
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    // The project's round bar and the window's grid of it: the square inside its circle, about
    // the origin.
    void placeBar(double diameter, double length)
    {
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 0;
        stock.diameter = diameter;
        stock.length = length;
        const glm::vec3 half(float(length) * 0.5f, float(diameter / std::sqrt(8.0)),
                             float(diameter / std::sqrt(8.0)));
        addStock(-half, half);
    }

    // Plans the part on the bar with the record's own tools on the operation job, as Calculate
    // does, and exports the record alone to programFile(): the text of the written file.
    std::string plannedAndExported(Mesh *target, double diameter, double length)
    {
        placeBar(diameter, length);
        RotationV4DPath record;
        record.setPathName(QStringLiteral("Four axis"));
        record.ensureFourAxisTools();
        record.setSelectedMeshes({target->id});
        std::optional<std::int32_t> answer;
        const std::int32_t started =
            controller->jobs().startFourAxisJob(record, [&answer](std::int32_t a) { answer = a; });
        EXPECT_EQ(started, DesignAreaController::kJobStarted)
            << record.getLastError().toStdString();
        if (started != DesignAreaController::kJobStarted)
            return {};
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 1800000));
        EXPECT_EQ(answer.value_or(-1), 0) << record.getLastError().toStdString();
        record.setPathState(1);
        const QString file = programFile();
        QString error;
        EXPECT_TRUE(exportFileOnJob({&record}, file, &error)) << error.toStdString();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return in.readAll().toStdString();
    }

    QString programFile() const { return dir.filePath(QStringLiteral("part.nc")); }

    // The exported file (text, written at `file`) replayed as the view does, the scene's grid
    // box placing the stock.
    StockAudit simulateAndAudit(const std::string &text, const std::vector<Triangle> &partWorld,
                                double barRadius)
    {
        return simulateAndAudit(programFile(), text, partWorld, barRadius);
    }

    StockAudit simulateAndAudit(const QString &file, const std::string &text,
                                const std::vector<Triangle> &partWorld, double barRadius)
    {
        DexelNS::DexelSimulator sim;
        sim.load(file.toStdString(), false);
        EXPECT_TRUE(sim.fourAxis());
        const glm::vec3 size = scene->findMesh("grid")->worldBoundingBox().size();
        sim.gridSize = {size.x, size.y, size.z};
        sim.runAll();
        const DexelNS::CompressedVolume &v = *sim.volume();
        // The program's frame in the scene, from its own frame line as the tri-dexel reader
        // takes it; the part goes the other way.
        tridexel::TriDexelLoadOptions plain;
        plain.rotaryProgram = true;
        const tridexel::TriDexelProgram parsed = tridexel::parseTriDexelProgram(text, plain);
        glm::dmat4 toWorld(1.0);
        for (int k = 0; k < 16; ++k)
            glm::value_ptr(toWorld)[k] = parsed.displayTransform[std::size_t(k)];
        const glm::dmat4 toProgramFrame = glm::inverse(toWorld);
        std::vector<Triangle> part;
        for (const Triangle &t : partWorld) {
            const auto map = [&](const glm::dvec3 &p) {
                return glm::dvec3(toProgramFrame * glm::dvec4(p, 1.0));
            };
            part.push_back({map(t.a), map(t.b), map(t.c)});
        }
        // Cells are a tenth of a millimetre from the corner the simulator gives its volume.
        const double cell = DexelNS::kDexelCell;
        const glm::dvec3 corner(v.origin[0], v.origin[1], v.origin[2]);
        const auto toProgram = [&](double x, double y, double z) {
            return corner + glm::dvec3(x, y, z) * cell;
        };
        const Box3 &box = sim.programBox();
        const std::array<float, 3> grid3 = sim.gridSize;
        std::printf("volume %d x %d x %g, box (%g %g %g)-(%g %g %g), grid %g %g %g\n", v.width,
                    v.height, double(v.topZ), double(box.min.x), double(box.min.y),
                    double(box.min.z), double(box.max.x), double(box.max.y), double(box.max.z),
                    double(grid3[0]), double(grid3[1]), double(grid3[2]));
        return auditStock(v, part, toProgram, barRadius);
    }

    QTemporaryDir dir;
};

TEST_F(FourAxisSimulation, ARoundBarWithAFlatIsNotCutInsideThePart)
{
    const auto part = prism(flattedCircle(10.0, 3.0, 135.0, 96), -15.0, 15.0);
    Mesh *mesh = addPart(part);
    const std::string text = plannedAndExported(mesh, 24.0, 40.0);
    ASSERT_FALSE(text.empty());
    const StockAudit audit = simulateAndAudit(text, part, 12.0);
    std::printf("%ld of %ld columns over %g mm inside the part, the deepest %g mm; "
                "%g of %g mm3 beside the part left\n",
                audit.inside, audit.partColumns, kInside, audit.worst, audit.left, audit.spare);
    ASSERT_GT(audit.partColumns, 1000);
    EXPECT_EQ(audit.inside, 0) << audit.first;
    EXPECT_LT(audit.worst, kInside);
    // The program cut the bar down to the part: what stands beside it is the finish's
    // scallops and the corners a round tool cannot reach.
    EXPECT_LT(audit.left, 0.05 * audit.spare);
}

// A square bar: every face flat, every corner a sharp edge the finish runs along.
TEST_F(FourAxisSimulation, ASquareBarIsNotCutInsideThePart)
{
    const auto part = prism({{-6, -6}, {6, -6}, {6, 6}, {-6, 6}}, -15.0, 15.0);
    Mesh *mesh = addPart(part);
    const double bar = std::sqrt(72.0) + 2.0;
    const std::string text = plannedAndExported(mesh, 2.0 * bar, 40.0);
    ASSERT_FALSE(text.empty());
    const StockAudit audit = simulateAndAudit(text, part, bar);
    std::printf("%ld of %ld columns over %g mm inside the part, the deepest %g mm; "
                "%g of %g mm3 beside the part left\n",
                audit.inside, audit.partColumns, kInside, audit.worst, audit.left, audit.spare);
    ASSERT_GT(audit.partColumns, 1000);
    EXPECT_EQ(audit.inside, 0) << audit.first;
    EXPECT_LT(audit.worst, kInside);
    // The program cut the bar down to the part: what stands beside it is the finish's
    // scallops and the corners a round tool cannot reach.
    EXPECT_LT(audit.left, 0.05 * audit.spare);
}

// A stepped bar: the finish runs into the step's inner corner, where only the tools' own
// solids (the tapered ball's small ball and its cone) keep out of the part.
TEST_F(FourAxisSimulation, AStepIsNotCutInsideThePart)
{
    const auto part = steppedBar(10.0, 6.0, -15.0, 0.0, 15.0, 96);
    Mesh *mesh = addPart(part);
    const std::string text = plannedAndExported(mesh, 24.0, 40.0);
    ASSERT_FALSE(text.empty());
    const StockAudit audit = simulateAndAudit(text, part, 12.0);
    std::printf("%ld of %ld columns over %g mm inside the part, the deepest %g mm; "
                "%g of %g mm3 beside the part left\n",
                audit.inside, audit.partColumns, kInside, audit.worst, audit.left, audit.spare);
    ASSERT_GT(audit.partColumns, 1000);
    EXPECT_EQ(audit.inside, 0) << audit.first;
    EXPECT_LT(audit.worst, kInside);
    EXPECT_LT(audit.left, 0.05 * audit.spare);
}

// The program the forty-millimetre bar's death test replays, planned by the test's first run.
constexpr char kPlannedProgramVariable[] = "FENRIK_TEST_PLANNED_BAR_PROGRAM";

// The data segment this process holds now, from the kernel's own account (kB in
// /proc/self/status); 0 when it cannot be read.
std::size_t dataBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return std::size_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// A 40 mm bar with a flat, its whole default program replayed at once as the view's run to
// the end does: in a process of its own whose data may grow by no more than 2 GB while it
// replays (a slice's stamps of a tool turned to thousands of angles took 13 GB on
// a bar half as thick), and the stock it leaves still clear of the part (the wrapped angle of
// a cut across a whole turn swung the tool round through the part there).
TEST_F(FourAxisSimulation, AFortyMillimetreBarIsSimulatedWithinTwoGigabytes)
{
    const auto part = prism(flattedCircle(20.0, 5.0, 135.0, 192), -25.0, 25.0);
    // The death test's process runs the case again from its start: it replays the program its
    // parent planned and wrote, named here, instead of planning the bar once more.
    const QByteArray plannedElsewhere = qgetenv(kPlannedProgramVariable);
    QString file;
    std::string text;
    if (plannedElsewhere.isEmpty()) {
        Mesh *mesh = addPart(part);
        text = plannedAndExported(mesh, 44.0, 60.0);
        file = programFile();
    } else {
        placeBar(44.0, 60.0);
        file = QFile::decodeName(plannedElsewhere);
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            text = in.readAll().toStdString();
    }
    ASSERT_FALSE(text.empty());
    fenrik::test::ScopedEnvironment environment;
    environment.set(kPlannedProgramVariable, QFile::encodeName(file));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto simulateWithinBounds = [&] {
        const std::size_t held = dataBytes();
        const rlim_t limit = rlim_t(held) + (rlim_t(2) << 30);
        const rlimit data{limit, limit};
        bool ok = held > 0 && setrlimit(RLIMIT_DATA, &data) == 0;
        try {
            const StockAudit audit = simulateAndAudit(file, text, part, 22.0);
            std::fprintf(stderr,
                         "%ld of %ld columns over %g mm inside the part, the deepest %g mm; "
                         "%g of %g mm3 beside the part left\n",
                         audit.inside, audit.partColumns, kInside, audit.worst, audit.left,
                         audit.spare);
            ok = ok && audit.partColumns > 1000 && audit.inside == 0 &&
                 audit.left < 0.05 * audit.spare;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "simulation failed: %s\n", e.what());
            ok = false;
        }
        std::fflush(stderr);
        std::_Exit(ok ? 0 : 1);
    };
    const fenrik::test::ChildTempFolder childTemp;
    EXPECT_EXIT(simulateWithinBounds(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace controllertest
