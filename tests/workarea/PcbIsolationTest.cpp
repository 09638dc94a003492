// The isolation pocket of real boards held against gerbv's own raster of the copper: gerbv's
// "dan" and Eagle example copper layers inside an edge drawn around them or across them, cut by
// the work area's pocket job, its cuts inside the edge as Boost.Geometry places them. The tool's
// discs swept along every cutting move, painted pixel by pixel, must touch no copper pixel (one
// pixel allowed for the raster's edge), and every copper region that a disc of the tool could part
// from the others (a distance transform of the raster says where one fits) is left in an island of
// its own. Rings that keep half the radius from the copper fail the first check, rings that keep
// twice the radius the second. Skipped where gerbv or its examples are absent.

#include "ControllerFixture.h"
#include "RasterGrid.h"

#include <cam/Pocket2DGenerator.h>
#include <pcb/PcbCopperClearance.h>
#include <platform/Job.h>
#include <preview/CamShapes.h>
#include <project/DesignItem.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <project/ToolGroup.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/internal/PCBOutlineState.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <glm/vec4.hpp>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <support/BoostDistance.h>
#include <support/Wait.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace controllertest {
namespace {

using raster::components;
using raster::Grid;
using raster::squaredDistances;

// A board's copper layer and the square crop (inches) the edge is drawn around.
struct IsolationCrop
{
    const char *copper;
    double left, bottom, size;
    // Also the pockets that keep half and twice the radius, which the checks must catch.
    bool withFaults;
};
// The raster's resolution: the tool's 0.2 mm are 3.9 pixels.
constexpr int kDpi = 500;

// gerbv's raster of the files over the window (inches) at kDpi, lit where drawn; null where
// gerbv fails.
QImage gerbvRaster(const QStringList &files, double left, double bottom, double size,
                   const QString &out)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    if (gerbv.isEmpty())
        return {};
    QProcess process;
    process.start(gerbv,
                  QStringList{QStringLiteral("-x"), QStringLiteral("png"),
                              QStringLiteral("--dpi=%1").arg(kDpi), QStringLiteral("-B"),
                              QStringLiteral("0"), QStringLiteral("-O"),
                              QStringLiteral("%1x%2").arg(left).arg(bottom), QStringLiteral("-W"),
                              QStringLiteral("%1x%2").arg(size).arg(size), QStringLiteral("-b"),
                              QStringLiteral("#000000"), QStringLiteral("-f"),
                              QStringLiteral("#FFFFFFFF"), QStringLiteral("-o"), out} +
                      files);
    if (!process.waitForFinished(fenrik::test::guardMs(60000)) || process.exitCode() != 0)
        return {};
    return QImage(out).convertToFormat(QImage::Format_Grayscale8);
}

// A segment the tool's centre follows while it cuts, in world mm.
struct Cut
{
    glm::dvec2 a;
    glm::dvec2 b;
};

struct SweepCheck
{
    int copperCut = 0;     // copper pixels, a pixel inside the copper's edge, under a disc
    int sharedIslands = 0; // uncut islands holding more than one copper region
    int sweptPixels = 0;
};

class PcbIsolation : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.stStockInfo.height = 1.6;
        project.designItems[0] = std::make_unique<DesignItem>();
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        workflow = std::make_unique<PCBWorkflowController>(*ProjectManager::instance(), controller,
                                                           &stack, nullptr, &view);
    }
    void TearDown() override
    {
        workflow.reset();
        ControllerTest::TearDown();
    }

    // The crop's copper and edge imported and made into the board's operations, its copper
    // alone machined with a flat tool of the diameter; the run's message in message.
    QList<Paths *> buildCopperOperations(const QString &copper, const QString &edge,
                                         double diameter, QString &message);
    // The same as the board's one copper pocket; its pocket input in input. False (with a
    // failure) when not.
    bool preparePocket(const QString &copper, const QString &edge, double diameter,
                       cam::Pocket2DInput &input);
    // The crop's edge, a line 0.004 inch wide round it, written as the board's outline layer
    // beside a copy of its copper, under the names a board's files have.
    static bool writeCrop(const QTemporaryDir &dir, const IsolationCrop &crop, QString &copper,
                          QString &edge);
    // The crop's edge drawn around its copper and cut by the pocket, held against gerbv's
    // raster of the same copper.
    void holdAgainstGerbv(const IsolationCrop &crop);
    // The cutting moves of the result below the board's top, in world mm.
    std::vector<Cut> cutsOf(const cam::OperationResult &made) const;
    // The discs of the radius along the cuts against the copper raster; world = pixel * scale
    // + origin for pixel centres.
    SweepCheck sweep(const std::vector<Cut> &cuts, double radius, const Grid &copper,
                     const Grid &inside, glm::dvec2 origin, double scale) const;

    QStackedWidget stack;
    QWidget view;
    std::unique_ptr<PCBWorkflowController> workflow;
    PcbToolLibrary library;
    std::vector<Paths *> records;
};

QList<Paths *> PcbIsolation::buildCopperOperations(const QString &copper, const QString &edge,
                                                   double diameter, QString &message)
{
    ProjectData &project = manager->projectData();
    if (!workflow->importFiles({copper, edge})) {
        ADD_FAILURE() << "the crop did not import";
        return {};
    }
    std::unique_ptr<Tool> mill = flatTool(diameter, 40, QStringLiteral("Isolation"));
    ToolGroup mills;
    mills.setName(QStringLiteral("Corn Bits"));
    mills.setTools({*mill});
    library.officialGroups = {mills};
    for (int side : {1, 2}) {
        PcbSceneOutlineServices outline(*manager, scene);
        pcbSynchronizeStrategies(project, side, outline, library,
                                 sceneHoleMeshResolver(project, scene, side));
    }
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies) {
        s.machiningEnabled = s.layerType == PcbLayerType::Copper;
        if (s.machiningEnabled)
            s.toolId = mill->getId();
    }
    for (PcbDrillGroup &g : project.pcbProject.drillGroups)
        g.machiningEnabled = false;
    PcbGenerationTables tables;
    const QList<Paths *> made = buildBoardOperations(*manager, scene, tables, &message, &library);
    records.assign(made.begin(), made.end());
    return made;
}

bool PcbIsolation::preparePocket(const QString &copper, const QString &edge, double diameter,
                                 cam::Pocket2DInput &input)
{
    QString message;
    const QList<Paths *> made = buildCopperOperations(copper, edge, diameter, message);
    auto *pocket = made.size() == 1 ? dynamic_cast<Pocket2DPath *>(made.front()) : nullptr;
    if (!pocket) {
        ADD_FAILURE() << "no copper pocket: " << message.toStdString();
        return false;
    }
    std::vector<toolpath::PathGenParams> requests;
    std::int32_t unchosen = 0;
    const std::vector<Mesh *> chosen = controller->chosenObjects(*pocket, unchosen);
    if (controller->requests().pocket2DRequests(*pocket, requests) != 0 || unchosen != 0) {
        ADD_FAILURE() << "the pocket cannot be requested";
        return false;
    }
    input = preview::pocket2DInputOf(chosen, requests.front(),
                                     {requests.begin() + 1, requests.end()}, *scene);
    return true;
}

std::vector<Cut> PcbIsolation::cutsOf(const cam::OperationResult &made) const
{
    // The passes are in the coordinate node's frame; the board lies in the world.
    const glm::mat4 toWorld = scene->currentAxisNode()->worldMatrix;
    std::vector<Cut> cuts;
    for (const auto &layer : made.passes)
        for (const auto &path : layer.second)
            for (std::size_t i = 1; i < path->size(); ++i) {
                const glm::vec3 a(toWorld * glm::vec4(path->positions[i - 1], 1.0f));
                const glm::vec3 b(toWorld * glm::vec4(path->positions[i], 1.0f));
                // Every move of a cutting kind whose either end is in the copper.
                if (toolpath::isCutting(path->kinds[i]) && std::min(a.z, b.z) < -1e-4f)
                    cuts.push_back({{a.x, a.y}, {b.x, b.y}});
            }
    return cuts;
}

SweepCheck PcbIsolation::sweep(const std::vector<Cut> &cuts, double radius, const Grid &copper,
                               const Grid &inside, glm::dvec2 origin, double scale) const
{
    Grid swept{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    for (const Cut &cut : cuts) {
        const glm::dvec2 lo = glm::min(cut.a, cut.b) - radius;
        const glm::dvec2 hi = glm::max(cut.a, cut.b) + radius;
        const int x0 = std::max(0, int(std::floor((lo.x - origin.x) / scale)));
        const int x1 = std::min(copper.width - 1, int(std::ceil((hi.x - origin.x) / scale)));
        // Rows run down, the world's y up.
        const int y0 = std::max(0, int(std::floor((origin.y - hi.y) / scale)));
        const int y1 = std::min(copper.height - 1, int(std::ceil((origin.y - lo.y) / scale)));
        const glm::dvec2 d = cut.b - cut.a;
        const double length2 = glm::dot(d, d);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const glm::dvec2 p(origin.x + x * scale, origin.y - y * scale);
                const double t =
                    length2 > 0 ? std::clamp(glm::dot(p - cut.a, d) / length2, 0.0, 1.0) : 0.0;
                const glm::dvec2 q = cut.a + d * t - p;
                if (glm::dot(q, q) <= radius * radius)
                    swept.at(x, y) = 1;
            }
    }
    SweepCheck out;
    // Copper a pixel inside its edge: each of its eight neighbours is copper too.
    for (int y = 1; y + 1 < copper.height; ++y)
        for (int x = 1; x + 1 < copper.width; ++x) {
            out.sweptPixels += swept.at(x, y);
            bool core = true;
            for (int dy = -1; dy <= 1 && core; ++dy)
                for (int dx = -1; dx <= 1 && core; ++dx)
                    core = copper.at(x + dx, y + dy) != 0;
            if (core && swept.at(x, y))
                ++out.copperCut;
        }
    // Where a disc of the radius can go at all, inside the edge and clear of the copper (half a
    // pixel to spare): the copper regions it can part are to be parted.
    const double pixels = radius / scale;
    Grid blocked{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    for (std::size_t i = 0; i < copper.cells.size(); ++i)
        blocked.cells[i] = copper.cells[i] || !inside.cells[i];
    const std::vector<double> clearance = squaredDistances(blocked);
    Grid centres{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    for (std::size_t i = 0; i < copper.cells.size(); ++i)
        centres.cells[i] = clearance[i] >= (pixels + 0.5) * (pixels + 0.5);
    const std::vector<double> reach = squaredDistances(centres);
    Grid left{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    Grid ideal{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    Grid metal{copper.width, copper.height, std::vector<char>(copper.cells.size(), 0)};
    for (std::size_t i = 0; i < copper.cells.size(); ++i) {
        left.cells[i] = inside.cells[i] && !swept.cells[i];
        ideal.cells[i] = inside.cells[i] && reach[i] > pixels * pixels;
        metal.cells[i] = inside.cells[i] && copper.cells[i];
    }
    int islands = 0, idealIslands = 0, regions = 0;
    const std::vector<int> island = components(left, islands);
    const std::vector<int> idealIsland = components(ideal, idealIslands);
    const std::vector<int> region = components(metal, regions);
    // Each uncut island's copper, by the island the ideal discs leave it in.
    std::vector<int> idealOf(std::size_t(islands) + 1, 0);
    std::vector<char> shared(std::size_t(islands) + 1, 0);
    for (std::size_t i = 0; i < region.size(); ++i) {
        // The copper regions are gerbv's, whole; where they are left, an island holds them.
        if (!region[i] || swept.cells[i] || !idealIsland[i])
            continue;
        int &first = idealOf[std::size_t(island[i])];
        if (first == 0)
            first = idealIsland[i];
        else if (first != idealIsland[i])
            shared[std::size_t(island[i])] = 1;
    }
    out.sharedIslands = int(std::count(shared.begin(), shared.end(), 1));
    return out;
}

bool PcbIsolation::writeCrop(const QTemporaryDir &dir, const IsolationCrop &crop, QString &copper,
                             QString &edge)
{
    copper = dir.filePath(QStringLiteral("crop.GTL"));
    edge = dir.filePath(QStringLiteral("crop.GM1"));
    if (!QFile::copy(QString::fromLatin1(crop.copper), copper))
        return false;
    QFile file(edge);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int l = int(std::lround(crop.left * 1000)), b = int(std::lround(crop.bottom * 1000));
    const int r = l + int(std::lround(crop.size * 1000)),
              t = b + int(std::lround(crop.size * 1000));
    file.write(QStringLiteral("%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.004*%\nD10*\n"
                              "X%1Y%2D02*\nX%3Y%2D01*\nX%3Y%4D01*\nX%1Y%4D01*\nX%1Y%2D01*\n"
                              "M02*\n")
                   .arg(l)
                   .arg(b)
                   .arg(r)
                   .arg(t)
                   .toLatin1());
    return true;
}

void PcbIsolation::holdAgainstGerbv(const IsolationCrop &crop)
{
    if (!QFile::exists(QString::fromLatin1(crop.copper)))
        GTEST_SKIP() << "gerbv's examples are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString copper, edge;
    ASSERT_TRUE(writeCrop(dir, crop, copper, edge));
    // A little beyond the crop, so that the edge line is seen whole.
    const double margin = 0.02;
    const QImage metalImage =
        gerbvRaster({copper}, crop.left - margin, crop.bottom - margin, crop.size + 2 * margin,
                    dir.filePath(QStringLiteral("copper.png")));
    const QImage edgeImage =
        gerbvRaster({edge}, crop.left - margin, crop.bottom - margin, crop.size + 2 * margin,
                    dir.filePath(QStringLiteral("edge.png")));
    if (metalImage.isNull() || edgeImage.isNull())
        GTEST_SKIP() << "gerbv cannot raster the layer here";
    ASSERT_EQ(metalImage.size(), edgeImage.size());
    const int w = metalImage.width(), h = metalImage.height();
    Grid metal{w, h, std::vector<char>(std::size_t(w) * std::size_t(h), 0)};
    // The edge line's outer pixels in gerbv's raster register it with the world.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uchar *m = metalImage.constScanLine(y);
        const uchar *e = edgeImage.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            metal.at(x, y) = m[x] > 0;
            if (e[x] > 127) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(right, left);
    const double scale = 25.4 / kDpi;
    // Inside the edge line's inner side, a pixel in: the board the pocket clears.
    const int line = int(std::ceil(0.004 * kDpi)) + 1;
    Grid inside{w, h, std::vector<char>(metal.cells.size(), 0)};
    for (int y = top + line; y <= bottom - line; ++y)
        for (int x = left + line; x <= right - line; ++x)
            inside.at(x, y) = 1;

    const double diameter = 0.2;
    cam::Pocket2DInput input;
    ASSERT_TRUE(preparePocket(copper, edge, diameter, input));
    // The world place of the edge line's outer side, from the loop the import made of it (the
    // pocket's first shape).
    ASSERT_FALSE(input.shapes.empty());
    glm::dvec2 lo(1e9), hi(-1e9);
    {
        const cam::LineShape &shape = input.shapes.front();
        for (const glm::vec3 &p : shape.positions) {
            const glm::vec3 wp(shape.worldMatrix * glm::vec4(p, 1.0f));
            lo = glm::min(lo, glm::dvec2(wp.x, wp.y));
            hi = glm::max(hi, glm::dvec2(wp.x, wp.y));
        }
    }
    const double outer = (crop.size + 0.004) * 25.4;
    ASSERT_NEAR(hi.x - lo.x, outer, 0.01);
    ASSERT_NEAR(hi.y - lo.y, outer, 0.01);
    // Pixel centres: the outer side lies half a pixel beyond the outermost lit pixel.
    const glm::dvec2 origin(lo.x - (left - 0.5) * scale, hi.y + (top - 0.5) * scale);

    InlineJobContext job;
    const cam::OperationResult made = cam::generatePocket2D(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone);
    const std::vector<Cut> cuts = cutsOf(made);
    ASSERT_FALSE(cuts.empty());
    // Every disc stays inside the edge, as Boost.Geometry places the cuts against its loop.
    {
        namespace bg = boost::geometry;
        using BPoint = bg::model::d2::point_xy<double>;
        bg::model::polygon<BPoint> board;
        const cam::LineShape &shape = input.shapes.front();
        for (std::size_t i = 0; i < shape.positions.size(); i += 2) {
            const glm::vec3 wp(shape.worldMatrix * glm::vec4(shape.positions[i], 1.0f));
            board.outer().emplace_back(wp.x, wp.y);
        }
        bg::correct(board);
        const bg::model::linestring<BPoint> ring(board.outer().begin(), board.outer().end());
        int outside = 0;
        for (const Cut &cut : cuts)
            for (const glm::dvec2 &p : {cut.a, cut.b}) {
                const BPoint at(p.x, p.y);
                outside += !bg::within(at, board) || bg::distance(at, ring) < diameter / 2 - 0.005;
            }
        EXPECT_EQ(outside, 0);
    }
    const SweepCheck good = sweep(cuts, diameter / 2, metal, inside, origin, scale);
    EXPECT_EQ(good.copperCut, 0);
    EXPECT_EQ(good.sharedIslands, 0);
    // The board between the copper is cleared, not just skirted.
    EXPECT_GT(good.sweptPixels, int(metal.cells.size() / 10));

    if (!crop.withFaults) {
        qDeleteAll(records);
        return;
    }
    // Rings that keep half the radius from the copper: the same check sees the copper cut.
    cam::Pocket2DInput close = input;
    close.primary.toolRadius /= 2;
    const cam::OperationResult wrong = cam::generatePocket2D(close, job);
    ASSERT_EQ(wrong.code, toolpath::kGenerationDone);
    EXPECT_GT(sweep(cutsOf(wrong), diameter / 2, metal, inside, origin, scale).copperCut, 0);
    // Rings that keep twice the radius away cut no copper but leave regions joined that the
    // tool could part.
    cam::Pocket2DInput wide = input;
    wide.primary.toolRadius *= 2;
    const cam::OperationResult far = cam::generatePocket2D(wide, job);
    ASSERT_EQ(far.code, toolpath::kGenerationDone);
    const SweepCheck joined = sweep(cutsOf(far), diameter / 2, metal, inside, origin, scale);
    EXPECT_EQ(joined.copperCut, 0);
    EXPECT_GT(joined.sharedIslands, 0);
    qDeleteAll(records);
}

// gerbv's "dan" example whole.
TEST_F(PcbIsolation, TheSweptToolNeverCutsGerbvsCopperAndPartsEveryRegion)
{
    holdAgainstGerbv({"/usr/share/doc/gerbv/examples/dan/top.gbx", -0.15, -0.15, 3.4, true});
}

// gerbv's Eagle example whole: octagon and oblong pads in rows with traces between them. The
// dan board shows the checks catch a pocket too close or too far.
TEST_F(PcbIsolation, TheEagleBoardIsPartedWithoutCuttingCopper)
{
    holdAgainstGerbv(
        {"/usr/share/doc/gerbv/examples/eaglecad1/top-cop.gbx", -0.1, -0.1, 4.1, false});
}

// Edges drawn across gerbv's Eagle copper: inside the copper ring round the board, across
// that ring, and across the wide trace along its foot. Each copper loop clipped to the edge
// alone, the ring's outer and inner loops both became the whole board and crossed, and the
// pocket refused the board.
TEST_F(PcbIsolation, AnEdgeInsideTheEagleCopperRingIsPocketedWithinIt)
{
    holdAgainstGerbv({"/usr/share/doc/gerbv/examples/eaglecad1/top-cop.gbx", 0.5, 0.5, 2.0, false});
}

TEST_F(PcbIsolation, AnEdgeAcrossTheEagleCopperRingIsPocketedWithinIt)
{
    holdAgainstGerbv(
        {"/usr/share/doc/gerbv/examples/eaglecad1/top-cop.gbx", -0.05, -0.05, 2.0, false});
}

TEST_F(PcbIsolation, AnEdgeAcrossTheEagleWideTraceIsPocketedWithinIt)
{
    holdAgainstGerbv({"/usr/share/doc/gerbv/examples/eaglecad1/top-cop.gbx", 1.9, 0.0, 1.0, false});
}

// An edge drawn wholly within the Eagle board's wide trace leaves no board to clear: the run
// makes nothing and says why.
TEST_F(PcbIsolation, AnEdgeWithinOneEagleTraceIsRefusedWithTheReason)
{
    const IsolationCrop crop{"/usr/share/doc/gerbv/examples/eaglecad1/top-cop.gbx", 2.6, 0.2, 0.07,
                             false};
    if (!QFile::exists(QString::fromLatin1(crop.copper)))
        GTEST_SKIP() << "gerbv's examples are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString copper, edge;
    ASSERT_TRUE(writeCrop(dir, crop, copper, edge));
    QString message;
    const QList<Paths *> made = buildCopperOperations(copper, edge, 0.2, message);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(message, pcbNoClearanceRegionText(1));
    qDeleteAll(made);
}

} // namespace
} // namespace controllertest
