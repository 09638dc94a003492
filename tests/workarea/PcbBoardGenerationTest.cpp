// Real boards (gerbv's examples, skipped where they are absent) imported into the work area and
// made into their operations: every hole of the Excellon file ends in exactly one drilling or
// hole-pocket operation, of its size; where gerbv reads the file as we do (hellboard) each hole
// is also at the place gerbv's own export of the file gives; the Protel file, whose number
// format the two readers take differently, is held to its own tool table and hits. The outline
// is cut once. A run that cannot be made leaves nothing.

#include "ControllerFixture.h"
#include "ExportOnJob.h"
#include "CopperCuts.h"

#include <project/ProjectManager.h>
#include <support/BoardTools.h>
#include <support/Wait.h>

#include <pcb/PcbDrillOrderings.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ToolGroup.h>
#include <project/operation/Contour2DPath.h>
#include <render/core/ShaderProgram.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/internal/PCBCopperAnalysis.h>
#include <workarea/board/PCBGenerationContext.h>
#include <workarea/board/internal/PCBOutlineState.h>
#include <workarea/board/internal/PCBSharedOutline.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/io/wkt/wkt.hpp>
#include <support/BoostDistance.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace controllertest {
namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/gerbv/examples/");
// How far the board's through cuts go below it unless set otherwise (mm).
constexpr double kBreakThrough = 0.2;
const QString kBoard = kExamples + QStringLiteral("protel-pnp/SE_SG_IF_V2");

struct Hole
{
    double x = 0.0;
    double y = 0.0;
    double diameter = 0.0;
};

// gerbv's own Excellon export of the file: its tools and hits in mm. Empty when gerbv is absent.
std::vector<Hole> gerbvHoles(const QString &file)
{
    std::vector<Hole> holes;
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    QTemporaryDir dir;
    if (gerbv.isEmpty() || !dir.isValid())
        return holes;
    const QString out = dir.filePath(QStringLiteral("holes.drl"));
    QProcess process;
    process.start(gerbv,
                  {QStringLiteral("-x"), QStringLiteral("drill"), QStringLiteral("-o"), out, file});
    if (!process.waitForFinished(fenrik::test::guardMs(60000)) || process.exitCode() != 0)
        return holes;
    QFile text(out);
    if (!text.open(QIODevice::ReadOnly))
        return holes;
    // gerbv writes inches with four decimals and trailing zeros kept.
    const QString all = QString::fromLatin1(text.readAll());
    EXPECT_TRUE(all.contains(QLatin1String("INCH")));
    const QRegularExpression tool(QStringLiteral("^T(\\d+)C([0-9.]+)$"));
    const QRegularExpression select(QStringLiteral("^T(\\d+)$"));
    const QRegularExpression hit(QStringLiteral("^X(-?\\d+)Y(-?\\d+)$"));
    std::map<int, double> diameters;
    double current = 0.0;
    for (const QString &raw : all.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (const auto m = tool.match(line); m.hasMatch())
            diameters[m.captured(1).toInt()] = m.captured(2).toDouble() * 25.4;
        else if (const auto s = select.match(line); s.hasMatch())
            current = diameters[s.captured(1).toInt()];
        else if (const auto h = hit.match(line); h.hasMatch())
            holes.push_back(
                {h.captured(1).toDouble() * 25.4e-4, h.captured(2).toDouble() * 25.4e-4, current});
    }
    return holes;
}

// The file's own hits per tool diameter (mm, to 0.001), read from its tool table and hit lines.
std::map<long long, int> hitsPerDiameter(const QString &file)
{
    std::map<long long, int> hits;
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return hits;
    const QString all = QString::fromLatin1(text.readAll());
    const double unit = all.contains(QLatin1String("METRIC")) ? 1.0 : 25.4;
    const QRegularExpression tool(QStringLiteral("^T(\\d+)(?:F\\d+S\\d+)?C([0-9.]+)$"));
    const QRegularExpression select(QStringLiteral("^T(\\d+)$"));
    std::map<int, double> diameters;
    double current = 0.0;
    for (const QString &raw : all.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (const auto m = tool.match(line); m.hasMatch())
            diameters[m.captured(1).toInt()] = m.captured(2).toDouble() * unit;
        else if (const auto t = select.match(line); t.hasMatch())
            current = diameters[t.captured(1).toInt()];
        else if (line.startsWith(QLatin1Char('X')) || line.startsWith(QLatin1Char('Y')))
            ++hits[std::llround(current * 1000)];
    }
    return hits;
}

using fenrik::test::boardTool;

class PcbBoardGeneration : public ControllerTest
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
        library.officialGroups = fenrik::test::boardDrillsAndCorn();
    }
    void TearDown() override
    {
        workflow.reset();
        ControllerTest::TearDown();
    }
    // The board's strategies as the pages leave them, with its drilling and outline switched on
    // and its copper off (its tools come from the copper analysis, not looked at here).
    void planBoard()
    {
        ProjectData &project = manager->projectData();
        for (int side : {1, 2}) {
            PcbSceneOutlineServices outline(*manager, scene);
            pcbSynchronizeStrategies(project, side, outline, library,
                                     sceneHoleMeshResolver(project, scene, side));
        }
        for (PcbLayerStrategy &s : project.pcbProject.layerStrategies) {
            s.machiningEnabled =
                s.layerType == PcbLayerType::Drill || s.layerType == PcbLayerType::Outline;
            if (s.layerType == PcbLayerType::Outline)
                s.toolId = QStringLiteral("corn-1.0");
        }
        for (PcbDrillGroup &g : project.pcbProject.drillGroups)
            g.machiningEnabled = true;
    }
    std::vector<Hole> drilledHoles(const QList<Paths *> &records, const PcbGenerationTables &tables,
                                   int &outlines, int side = 1);
    // Each closed loop of the line meshes, in world coordinates: its centre and width.
    std::vector<Hole> loopsOf(const std::vector<std::string> &ids) const
    {
        std::vector<Hole> loops;
        for (const std::string &id : ids) {
            Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh || !mesh->geometry)
                continue;
            std::vector<Mesh *> chain;
            for (Mesh *up = mesh; up; up = up->parent)
                chain.push_back(up);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*it)->updateMatrixWorld();
            const auto &values = mesh->geometry->position.values;
            std::vector<glm::vec2> points;
            for (const glm::vec3 &p : values) {
                const glm::vec4 w = mesh->worldMatrix * glm::vec4(p, 1.0f);
                points.emplace_back(w.x, w.y);
            }
            // Segments as vertex pairs; endpoints within 1 µm are one point.
            std::vector<int> parent(points.size());
            for (std::size_t i = 0; i < parent.size(); ++i)
                parent[i] = int(i);
            const auto find = [&parent](int i) {
                while (parent[std::size_t(i)] != i)
                    i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
                return i;
            };
            std::map<std::pair<long long, long long>, int> cell;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::pair<long long, long long> key{std::llround(points[i].x * 1e3),
                                                          std::llround(points[i].y * 1e3)};
                const auto [it, added] = cell.emplace(key, int(i));
                if (!added)
                    parent[std::size_t(find(int(i)))] = find(it->second);
            }
            for (std::size_t i = 0; i + 1 < points.size(); i += 2)
                parent[std::size_t(find(int(i)))] = find(int(i + 1));
            std::map<int, std::array<double, 4>> boxes;
            for (std::size_t i = 0; i < points.size(); ++i) {
                auto [it, added] =
                    boxes.emplace(find(int(i)), std::array<double, 4>{points[i].x, points[i].y,
                                                                      points[i].x, points[i].y});
                auto &b = it->second;
                b[0] = std::min(b[0], double(points[i].x));
                b[1] = std::min(b[1], double(points[i].y));
                b[2] = std::max(b[2], double(points[i].x));
                b[3] = std::max(b[3], double(points[i].y));
            }
            for (const auto &[root, b] : boxes)
                loops.push_back(
                    {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2, std::max(b[2] - b[0], b[3] - b[1])});
        }
        return loops;
    }

    // Runs an operation's job to its end; a calculated record is marked so.
    std::int32_t calculate(Paths &record)
    {
        std::optional<std::int32_t> answer;
        const std::int32_t started =
            controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; });
        if (started != DesignAreaController::kJobStarted)
            return started;
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
        if (answer == 0)
            record.setPathState(1);
        return answer.value_or(toolpath::kGenerationFailed);
    }

    // Each operation's program on its own, by name.
    std::map<QString, std::string> programs(const QList<Paths *> &records)
    {
        std::map<QString, std::string> out;
        for (Paths *record : records) {
            SCOPED_TRACE(record->getPathName().toStdString());
            EXPECT_EQ(calculate(*record), 0);
            QString error;
            out[record->getPathName()] = exportOnJob({record}, 0, &error);
            EXPECT_FALSE(out[record->getPathName()].empty()) << error.toStdString();
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        return out;
    }

    // A small board generated and each operation calculated and exported: two pads, a track,
    // the edge as a 0.1 mm line, two holes, the copper isolated with a 0.5 mm mill.
    struct MadeBoard
    {
        PcbGenerationContext run{*ProjectManager::instance()};
        QList<Paths *> records;
        std::map<QString, std::string> before;
        std::set<std::string> hidden; // the loops the operations machine, not saved
    };
    void makeSmallBoard(const QTemporaryDir &dir, MadeBoard &made)
    {
        const auto write = [&dir](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
            return dir.filePath(name);
        };
        const QString copper =
            write("reopen-F_Cu.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,4.0X4.0*%\n%ADD12C,0.3*%\n"
                                     "D10*\nX10000000Y10000000D03*\nX16000000Y10000000D03*\n"
                                     "D12*\nX2000000Y5000000D02*\nX24000000Y5000000D01*\nM02*\n");
        const QString edge =
            write("reopen-Edge_Cuts.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.1*%\nD11*\nX0Y0D02*\n"
                                          "X26000000Y0D01*\nX26000000Y20000000D01*\n"
                                          "X0Y20000000D01*\nX0Y0D01*\nM02*\n");
        const QString holes = write("reopen-PTH.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX10.0Y10.0\n"
                                                      "X16.0Y10.0\nM30\n");
        ProjectData &project = manager->projectData();
        ASSERT_TRUE(workflow->importFiles({copper, edge, holes}));
        planBoard();
        std::unique_ptr<Tool> mill = flatTool(0.5, 40, QStringLiteral("Isolation 0.5"));
        QList<Tool> tools = library.officialGroups[1].getTools();
        tools << *mill;
        library.officialGroups[1].setTools(tools);
        for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
            if (s.layerType == PcbLayerType::Copper) {
                s.machiningEnabled = true;
                s.toolId = mill->getId();
            }
        QString message;
        ASSERT_TRUE(made.run.prepare(controller, &message)) << message.toStdString();
        PcbGenerationTables tables;
        made.records = buildBoardOperations(*manager, scene, tables, &message, &library);
        ASSERT_EQ(made.records.size(), 3) << message.toStdString();
        for (Paths *record : made.records)
            made.run.registerOperation(record, tables.sides.value(record),
                                       tables.categories.value(record));
        ASSERT_TRUE(made.run.commitExecutionCoordinates(made.records, controller, &message))
            << message.toStdString();
        made.before = programs(made.records);
        ASSERT_EQ(made.before.size(), 3u);
        for (const Paths *record : made.records)
            for (const std::string &id : record->getSelectedMeshes())
                if (scene->layerOf(scene->findMeshRecursive(id)) == SceneLayer::NoSave)
                    made.hidden.insert(id);
        ASSERT_FALSE(made.hidden.empty()) << "the operations machine no hidden loops";
    }

    QStackedWidget stack;
    QWidget view;
    std::unique_ptr<PCBWorkflowController> workflow;
    PcbToolLibrary library;
};

// The holes of the run's drilling and hole-pocket records, each record's tool held to them;
// outlines counted.
std::vector<Hole> PcbBoardGeneration::drilledHoles(const QList<Paths *> &records,
                                                   const PcbGenerationTables &tables, int &outlines,
                                                   int side)
{
    std::vector<Hole> made;
    outlines = 0;
    for (const Paths *record : records) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(tables.sides.value(record), side);
        if (record->getType() == PathType::kContour2D) {
            ++outlines;
            EXPECT_EQ(tables.categories.value(record), 6);
            EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 1.6 + kBreakThrough);
            continue;
        }
        EXPECT_EQ(tables.categories.value(record), 4);
        EXPECT_TRUE(record->getType() == PathType::kDrill2D ||
                    record->getType() == PathType::kPocket2D);
        if (record->getTools().size() != 1) {
            ADD_FAILURE() << "one tool per drilling record";
            continue;
        }
        const Tool *tool = record->getTools().front();
        // Through the board: a drill by its 118 degree point's length more.
        const double point = tool->getToolType() == 5
                                 ? tool->getDiameter() / 2 / std::tan(59.0 * M_PI / 180.0)
                                 : 0.0;
        EXPECT_NEAR(record->depth().getEndDepth(), 1.6 + point + kBreakThrough, 1e-9);
        const double cut =
            tool->getToolType() == 5 ? tool->getDrillDiameter() : tool->getDiameter();
        for (const Hole &h : loopsOf(record->getSelectedMeshes())) {
            made.push_back(h);
            // Plunged holes match their drill (to the rounding of small holes); pockets are
            // milled by a tool no wider than the hole.
            if (record->getType() == PathType::kDrill2D)
                EXPECT_NEAR(cut, h.diameter, h.diameter <= 0.6 ? 0.051 : 0.012) << h.diameter;
            else
                EXPECT_LE(cut, h.diameter + 1e-6);
        }
    }
    return made;
}

TEST_F(PcbBoardGeneration, EveryHoleIsDrilledOnceWhereGerbvPutsIt)
{
    const QString drill = kExamples + QStringLiteral("hellboard/hellboard.plated-drill.cnc");
    if (!QFile::exists(drill))
        GTEST_SKIP() << "gerbv's examples are not installed";
    const std::vector<Hole> reference = gerbvHoles(drill);
    if (reference.empty())
        GTEST_SKIP() << "gerbv cannot export the drill file here";
    // Under the names a board's files usually have, so that they are mapped without asking.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copper = dir.filePath(QStringLiteral("hellboard-F_Cu.gbr"));
    const QString holes = dir.filePath(QStringLiteral("hellboard-PTH.drl"));
    ASSERT_TRUE(QFile::copy(kExamples + QStringLiteral("hellboard/hellboard.front.gbr"), copper));
    ASSERT_TRUE(QFile::copy(drill, holes));
    ASSERT_TRUE(workflow->importFiles({copper, holes}));
    planBoard();
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    int outlines = 0;
    const std::vector<Hole> made = drilledHoles(records, tables, outlines);
    EXPECT_EQ(outlines, 0);
    // gerbv's holes and ours, each taken to its lower left hole centre.
    ASSERT_EQ(made.size(), reference.size());
    const auto corner = [](const std::vector<Hole> &holes) {
        double x = holes.front().x, y = holes.front().y;
        for (const Hole &h : holes) {
            x = std::min(x, h.x);
            y = std::min(y, h.y);
        }
        return std::pair<double, double>{x, y};
    };
    const auto [rx, ry] = corner(reference);
    const auto [mx, my] = corner(made);
    std::vector<int> uses(made.size(), 0);
    for (const Hole &r : reference) {
        int matches = 0;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const Hole &m = made[i];
            if (std::hypot((m.x - mx) - (r.x - rx), (m.y - my) - (r.y - ry)) <= 0.005 &&
                std::fabs(m.diameter - r.diameter) <= 0.01) {
                ++matches;
                ++uses[i];
            }
        }
        EXPECT_EQ(matches, 1) << "hole at " << r.x << ", " << r.y << " of " << r.diameter;
    }
    EXPECT_EQ(std::count(uses.begin(), uses.end(), 1), std::ptrdiff_t(uses.size()));
    qDeleteAll(records);
}

TEST_F(PcbBoardGeneration, EveryHoleOfTheToolTableIsDrilledOnceAtItsSize)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", kBoard + ".GM1", kBoard + ".TXT"}));
    planBoard();
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    int outlines = 0;
    const std::vector<Hole> made = drilledHoles(records, tables, outlines);
    EXPECT_EQ(outlines, 1);
    // The outline is cut along the board's edge only: the layer's label beside the board is no
    // cut. Every hole lies within the edge, and so does every loop the outline cuts.
    for (const Paths *record : records) {
        if (record->getType() != PathType::kContour2D)
            continue;
        const std::vector<Hole> loops = loopsOf(record->getSelectedMeshes());
        ASSERT_FALSE(loops.empty());
        const Hole edge =
            *std::max_element(loops.begin(), loops.end(),
                              [](const Hole &a, const Hole &b) { return a.diameter < b.diameter; });
        const auto within = [&edge](const Hole &h) {
            return std::fabs(h.x - edge.x) < edge.diameter / 2 &&
                   std::fabs(h.y - edge.y) < edge.diameter / 2;
        };
        for (const Hole &loop : loops)
            EXPECT_TRUE(within(loop)) << loop.x << ", " << loop.y;
        for (const Hole &h : made)
            EXPECT_TRUE(within(h)) << h.x << ", " << h.y;
    }
    // Per size to 0.1 mm, which tells this board's ten sizes apart: a hole's polygon is a little
    // narrower than its circle.
    std::map<long long, int> madePerSize;
    for (const Hole &h : made)
        ++madePerSize[std::llround(h.diameter * 10)];
    std::map<long long, int> filePerSize;
    for (const auto &[size, count] : hitsPerDiameter(kBoard + ".TXT"))
        filePerSize[std::llround(size / 100.0)] += count;
    EXPECT_EQ(madePerSize, filePerSize);
    qDeleteAll(records);
}

TEST_F(PcbBoardGeneration, AToolGoneFromTheLibraryMakesNothingAndKeepsTheEarlierRun)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", kBoard + ".GM1", kBoard + ".TXT"}));
    planBoard();
    // The outline's corn leaves the library after the pages chose it.
    PcbToolLibrary without = library;
    QList<Tool> corn = without.officialGroups[1].getTools();
    corn.removeAt(1);
    without.officialGroups[1].setTools(corn);
    // The run starts on a board whose Top side holds the operations of an earlier run.
    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    ASSERT_TRUE(project.designItems[0]);
    auto *previous = new Pocket2DPath;
    previous->setPathState(1);
    project.designItems[0]->setPathList({previous});
    PcbGenerationTables tables;
    EXPECT_TRUE(buildBoardOperations(*manager, scene, tables, &message, &without).isEmpty());
    run.finish(controller);
    EXPECT_EQ(project.designItems[0]->getPathList(), QList<Paths *>{previous});
    EXPECT_EQ(previous->getPathState(), 1);
    // The first to ask for it says so: a corn group of the drilling.
    EXPECT_TRUE(message.startsWith("The selected tool for Top ")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(" is no longer available.")) << message.toStdString();
    EXPECT_TRUE(tables.sides.isEmpty());
    EXPECT_TRUE(tables.categories.isEmpty());
}

// Two 4 mm pads 2 mm apart on a board whose edge is drawn as a 0.1 mm line (two loops, its
// outer and inner edge): the isolation pocket, computed by the work area as any pocket, clears
// the gap between the pads and never comes nearer a pad than the tool's radius, nor leaves the
// board. Taken even-odd with the edge's inner loop, the pads would be cleared instead.
TEST_F(PcbBoardGeneration, TheIsolationPocketClearsAroundTheCopperAndNeverCutsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.filePath(name);
    };
    const QString copper =
        write("tiny-F_Cu.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,4.0X4.0*%\nD10*\n"
                               "X10000000Y10000000D03*\n"
                               "X16000000Y10000000D03*\nM02*\n");
    const QString edge =
        write("tiny-Edge_Cuts.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.1*%\nD11*\nX0Y0D02*\n"
                                    "X26000000Y0D01*\nX26000000Y20000000D01*\n"
                                    "X0Y20000000D01*\nX0Y0D01*\nM02*\n");
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    planBoard();
    std::unique_ptr<Tool> mill = flatTool(0.5, 40, QStringLiteral("Isolation 0.5"));
    QList<Tool> tools = library.officialGroups[1].getTools();
    tools << *mill;
    library.officialGroups[1].setTools(tools);
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Copper) {
            s.machiningEnabled = true;
            s.toolId = mill->getId();
        } else {
            s.machiningEnabled = false;
        }
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_EQ(records.size(), 1) << message.toStdString();
    auto *pocket = dynamic_cast<Pocket2DPath *>(records.front());
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(tables.categories.value(pocket), 1);
    ASSERT_EQ(calculateOnJob(*pocket), 0);

    // The cutting moves: the lowest points of the toolpath previews, in world coordinates.
    std::vector<glm::vec3> points;
    for (const auto &entry : pocket->getGcodeMeshUuidMap())
        for (const std::string &id : entry.second) {
            Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh || !mesh->geometry)
                continue;
            std::vector<Mesh *> chain;
            for (Mesh *up = mesh; up; up = up->parent)
                chain.push_back(up);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*it)->updateMatrixWorld();
            // Each move sampled along its length, so that one crossing copper is seen.
            const auto &values = mesh->geometry->position.values;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const glm::vec3 b(mesh->worldMatrix * glm::vec4(values[i], 1.0f));
                if (i > 0) {
                    const glm::vec3 a(mesh->worldMatrix * glm::vec4(values[i - 1], 1.0f));
                    const int steps = int(std::ceil(glm::length(b - a) / 0.05f));
                    for (int k = 1; k < steps; ++k)
                        points.push_back(a + (b - a) * (float(k) / float(steps)));
                }
                points.push_back(b);
            }
        }
    ASSERT_FALSE(points.empty());
    float lowest = points.front().z;
    for (const glm::vec3 &p : points)
        lowest = std::min(lowest, p.z);
    // The pads' and the board's place in the scene: the copper loops' boxes.
    std::vector<Hole> pads;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.layerType == PcbLayerType::Copper)
            for (const Graphics *g : source.primaryReferences(project))
                for (const std::string &id : g->getListMeshesUuids()) {
                    std::vector<std::string> lines;
                    std::vector<Mesh *> pending{scene->findMeshRecursive(id)};
                    while (!pending.empty()) {
                        Mesh *m = pending.back();
                        pending.pop_back();
                        if (!m)
                            continue;
                        if (m->geometry && !m->geometry->position.values.empty())
                            lines.push_back(m->id);
                        for (Mesh *child : m->children)
                            pending.push_back(child);
                    }
                    // Flashed pads are drawn again on their own: each place once.
                    for (const Hole &h : loopsOf(lines))
                        if (std::none_of(pads.begin(), pads.end(), [&h](const Hole &p) {
                                return std::hypot(p.x - h.x, p.y - h.y) < 1e-3;
                            }))
                            pads.push_back(h);
                }
    ASSERT_EQ(pads.size(), 2u);
    std::sort(pads.begin(), pads.end(), [](const Hole &a, const Hole &b) { return a.x < b.x; });
    EXPECT_NEAR(pads[1].x - pads[0].x, 6.0, 1e-3);
    const double radius = 0.25;
    const double left = pads[0].x - 10.0, bottom = pads[0].y - 10.0;
    int inGap = 0;
    int cutting = 0;
    for (const glm::vec3 &p : points) {
        if (p.z > lowest + 1e-3)
            continue;
        ++cutting;
        for (const Hole &pad : pads) {
            // The distance from the point to the 4 mm square.
            const double dx = std::max(0.0, std::fabs(p.x - pad.x) - 2.0);
            const double dy = std::max(0.0, std::fabs(p.y - pad.y) - 2.0);
            EXPECT_GE(std::hypot(dx, dy), radius - 0.01) << p.x << ", " << p.y;
        }
        EXPECT_GE(p.x, left + radius - 0.06);
        EXPECT_LE(p.x, left + 26.0 - radius + 0.06);
        EXPECT_GE(p.y, bottom + radius - 0.06);
        EXPECT_LE(p.y, bottom + 20.0 - radius + 0.06);
        if (p.x > pads[0].x + 2.0 && p.x < pads[1].x - 2.0 && std::fabs(p.y - pads[0].y) < 2.0)
            ++inGap;
    }
    EXPECT_GT(cutting, 10);
    EXPECT_GT(inGap, 0) << "the gap between the pads is not cleared";
    qDeleteAll(records);
}

// The drill list's invalidation: the board's drilling operations, which machine line meshes
// inside the hole objects the groups name, go back to not generated; its outline stays.
TEST_F(PcbBoardGeneration, ChangedHolesSendTheirDrillingBackToBeGenerated)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", kBoard + ".GM1", kBoard + ".TXT"}));
    planBoard();
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_GT(records.size(), 1) << message.toStdString();
    for (Paths *record : records)
        record->setPathState(1);
    project.designItems[0]->setPathList(records);
    // The Bottom side has no coordinate item: nothing to do there.
    invalidateDrillOperations(project, 2, project.pcbProject.drillGroups, controller);
    for (const Paths *record : records)
        EXPECT_EQ(record->getPathState(), 1);
    sceneDrillInvalidation(project, controller)(1, project.pcbProject.drillGroups);
    for (const Paths *record : records)
        EXPECT_EQ(record->getPathState(), record->getType() == PathType::kContour2D ? 1 : 0)
            << record->getPathName().toStdString();
}

// The same board with both copper layers is double-sided: it is drilled and cut out from the
// Bottom, every hole still once at its size.
TEST_F(PcbBoardGeneration, ADoubleSidedBoardIsDrilledAndCutOutFromTheBottom)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles(
        {kBoard + ".GTL", kBoard + ".GBL", kBoard + ".GM1", kBoard + ".TXT"}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    planBoard();
    // As a run does: the layers put on their sides' coordinates first.
    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    PcbGenerationTables tables;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    int outlines = 0;
    const std::vector<Hole> made = drilledHoles(records, tables, outlines, 2);
    EXPECT_EQ(outlines, 1);
    int hits = 0;
    for (const auto &[size, count] : hitsPerDiameter(kBoard + ".TXT"))
        hits += count;
    EXPECT_EQ(int(made.size()), hits);
    qDeleteAll(records);
    run.finish(controller);
}

// A two-sided board's registration pins laid out on the stock by its Top page, without being
// placed by hand: the Top side drills both dowel holes, at the pins and at the dowel depth,
// through the pins' hidden circles. Before, a pin had no geometry until it was once placed,
// and the board was turned over on nothing.
TEST_F(PcbBoardGeneration, ATwoSidedBoardsLaidOutPinsAreDrilledWhereTheyStand)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles(
        {kBoard + ".GTL", kBoard + ".GBL", kBoard + ".GM1", kBoard + ".TXT"}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 200;
    project.stStockInfo.width = 160;
    QList<Tool> drills = library.officialGroups[0].getTools();
    drills << boardTool(QStringLiteral("drill-2.0"), 5, 2.0, 8);
    library.officialGroups[0].setTools(drills);
    auto *top = new PCBAlignmentWidget(*ProjectManager::instance(), 1);
    stack.addWidget(top);
    stack.setCurrentWidget(top);
    workflow->registerPage(top);
    workflow->alignmentController()->refreshRegistrationPins();
    const PcbRegistrationPins &pins = project.pcbProject.registrationPins;
    ASSERT_EQ(pins.positions.size(), 2);
    planBoard();
    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    PcbGenerationTables tables;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    const auto cleanUp = qScopeGuard([&] {
        qDeleteAll(records);
        run.finish(controller);
    });
    std::vector<Hole> dowels;
    for (const Paths *record : records) {
        if (tables.sides.value(record) != 1 || record->getType() != PathType::kDrill2D)
            continue;
        for (const Hole &h : loopsOf(record->getSelectedMeshes()))
            if (std::abs(h.diameter - 2.0) < 0.01) {
                dowels.push_back(h);
                EXPECT_GT(record->depth().getEndDepth(), 1.6) << "into the spoil board";
            }
    }
    ASSERT_EQ(dowels.size(), 2u) << message.toStdString();
    std::sort(dowels.begin(), dowels.end(), [](const Hole &a, const Hole &b) { return a.x < b.x; });
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(dowels[std::size_t(i)].x, pins.positions[i].x, 1e-3) << i;
        EXPECT_NEAR(dowels[std::size_t(i)].y, pins.positions[i].y, 1e-3) << i;
    }
    // Reference: the stock rule worked out here, 5 mm in from the front corners.
    EXPECT_NEAR(dowels[0].x, -95.0, 1e-3);
    EXPECT_NEAR(dowels[1].x, 95.0, 1e-3);
    EXPECT_NEAR(dowels[0].y, -75.0, 1e-3);
}

// A board saved by the version whose hidden loops took random ids: at the opening its loops
// cannot be found by those ids. Nothing is lost and nothing is made from less than it names:
// every operation is still there, the drilling (which names the drill layer itself) writes the
// program it wrote before, and the operations that name loops refuse to calculate instead of
// cutting from the few objects left.
TEST_F(PcbBoardGeneration, OperationsNamingLoopsOfAnEarlierVersionAreKeptAndNotMadeFromLess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MadeBoard made;
    makeSmallBoard(dir, made);
    if (HasFatalFailure())
        return;
    QList<Paths *> &records = made.records;
    const std::map<QString, std::string> &before = made.before;

    std::set<std::string> hiddenNamed;
    for (Paths *record : records) {
        std::vector<std::string> named = record->getSelectedMeshes();
        for (std::string &id : named)
            if (scene->layerOf(scene->findMeshRecursive(id)) == SceneLayer::NoSave) {
                id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
                hiddenNamed.insert(id);
            }
        record->setSelectedMeshes(named);
    }
    ASSERT_FALSE(hiddenNamed.empty());
    manager->setSceneStore(controller);
    const auto noStore = qScopeGuard([this] { manager->setSceneStore(nullptr); });
    const QString saved = dir.filePath(QStringLiteral("earlier.fks"));
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
    controller->resetScene();
    manager->clearProject();
    ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
    scene = controller->scene();
    EXPECT_EQ(restorePcbDerivedMeshes(manager->projectData(), controller), int(hiddenNamed.size()));
    QList<Paths *> reopened;
    for (const auto &entry : manager->projectData().designItems)
        if (entry.second)
            reopened << entry.second->getPathList();
    ASSERT_EQ(reopened.size(), 3) << "every operation is kept";
    for (Paths *record : reopened) {
        SCOPED_TRACE(record->getPathName().toStdString());
        bool namesLoops = false;
        for (const std::string &id : record->getSelectedMeshes())
            namesLoops = namesLoops || hiddenNamed.count(id) > 0;
        if (namesLoops) {
            EXPECT_NE(calculate(*record), 0) << "made from less than it names";
            continue;
        }
        EXPECT_EQ(calculate(*record), 0);
        QString exportError;
        EXPECT_EQ(exportOnJob({record}, 0, &exportError), before.at(record->getPathName()))
            << exportError.toStdString();
    }
}

// A board generated, its operations calculated and exported, saved, and reopened into a scene
// that holds nothing of this run (the hidden meshes the operations machine are not saved):
// made again from the layers, every operation finds its objects and the same programs come.
TEST_F(PcbBoardGeneration, AReopenedBoardRecalculatesAndExportsTheSamePrograms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MadeBoard made;
    makeSmallBoard(dir, made);
    if (HasFatalFailure())
        return;
    const std::map<QString, std::string> &before = made.before;
    const std::set<std::string> &hidden = made.hidden;

    manager->setSceneStore(controller);
    const auto noStore = qScopeGuard([this] { manager->setSceneStore(nullptr); });
    const QString saved = dir.filePath(QStringLiteral("board.fks"));
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
    controller->resetScene();
    manager->clearProject();
    ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
    scene = controller->scene();
    for (const std::string &id : hidden)
        ASSERT_EQ(scene->findMeshRecursive(id), nullptr) << "saved after all: " << id;

    EXPECT_EQ(restorePcbDerivedMeshes(manager->projectData(), controller), 0);
    for (const std::string &id : hidden)
        EXPECT_NE(scene->findMeshRecursive(id), nullptr) << id;
    QList<Paths *> reopened;
    for (const auto &entry : manager->projectData().designItems)
        if (entry.second)
            reopened << entry.second->getPathList();
    ASSERT_EQ(reopened.size(), 3);
    const std::map<QString, std::string> after = programs(reopened);
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[name, program] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        // Line by line, so that a difference shows where it is.
        const QStringList was = QString::fromStdString(program).split('\n');
        const QStringList is = QString::fromStdString(after.at(name)).split('\n');
        EXPECT_EQ(is.size(), was.size()) << name.toStdString();
        for (int i = 0; i < std::min(was.size(), is.size()); ++i)
            if (was[i] != is[i]) {
                ADD_FAILURE() << name.toStdString() << " line " << i << ": " << was[i].toStdString()
                              << " became " << is[i].toStdString();
                break;
            }
    }
}

// A double-sided board reopened: the work area makes again the operations of both sides, each
// on its own side's coordinate, and each writes the program it wrote before saving.
TEST_F(PcbBoardGeneration, AReopenedDoubleSidedBoardRecalculatesBothSides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.filePath(name);
    };
    const QByteArray head = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,4.0X4.0*%\n%ADD12C,0.3*%\n";
    const QString top = write("sides-F_Cu.gbr", head + "D10*\nX10000000Y10000000D03*\n"
                                                       "X16000000Y10000000D03*\nM02*\n");
    const QString bottom =
        write("sides-B_Cu.gbr", head + "D10*\nX10000000Y10000000D03*\nD12*\n"
                                       "X2000000Y5000000D02*\nX24000000Y5000000D01*\nM02*\n");
    const QString edge =
        write("sides-Edge_Cuts.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.1*%\nD11*\nX0Y0D02*\n"
                                     "X26000000Y0D01*\nX26000000Y20000000D01*\n"
                                     "X0Y20000000D01*\nX0Y0D01*\nM02*\n");
    const QString holes =
        write("sides-PTH.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX10.0Y10.0\nX16.0Y10.0\nM30\n");
    CutterPathDesignArea area(1.0);
    const auto closed = qScopeGuard([&area] { area.closeProject(); });
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({top, bottom, edge, holes}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    planBoard();
    std::unique_ptr<Tool> mill = flatTool(0.5, 40, QStringLiteral("Isolation 0.5"));
    QList<Tool> tools = library.officialGroups[1].getTools();
    tools << *mill;
    library.officialGroups[1].setTools(tools);
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Copper) {
            s.machiningEnabled = true;
            s.toolId = mill->getId();
        }

    PcbGenerationContext run(*ProjectManager::instance());
    QString message;
    ASSERT_TRUE(run.prepare(controller, &message)) << message.toStdString();
    PcbGenerationTables tables;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    for (Paths *record : records)
        run.registerOperation(record, tables.sides.value(record), tables.categories.value(record));
    ASSERT_TRUE(run.commitExecutionCoordinates(records, controller, &message))
        << message.toStdString();
    // Each operation's program on its own side, by side and name.
    using Programs = std::map<std::pair<int, QString>, std::string>;
    const auto programs = [this](bool calculate, Programs &out) {
        for (int side : {1, 2}) {
            const auto item = manager->projectData().designItems.find(side - 1);
            if (item == manager->projectData().designItems.end() || !item->second)
                continue;
            EXPECT_TRUE(activatePcbSide(*ProjectManager::instance(), side, controller));
            for (Paths *record : item->second->getPathList()) {
                SCOPED_TRACE(record->getPathName().toStdString());
                if (calculate) {
                    std::optional<std::int32_t> answer;
                    ASSERT_EQ(controller->jobs().startShapeJob(
                                  *record, [&answer](std::int32_t a) { answer = a; }),
                              DesignAreaController::kJobStarted);
                    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
                    ASSERT_EQ(*answer, 0);
                    record->setPathState(1);
                }
                EXPECT_EQ(record->getPathState(), 1);
                EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record));
                QString error;
                std::string &program = out[{side, record->getPathName()}];
                program = exportOnJob({record}, 0, &error);
                EXPECT_FALSE(program.empty()) << error.toStdString();
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            }
        }
    };
    Programs before;
    programs(true, before);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> sides;
    for (const auto &[key, program] : before)
        sides.insert(key.first);
    ASSERT_EQ(sides, (std::set<int>{1, 2})) << "operations on one side only";
    // Saved and reopened on the Top side: the Bottom's operations are the ones at stake.
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 1, controller));
    const QString saved = dir.filePath(QStringLiteral("sides.fks"));
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
    controller->resetScene();
    manager->clearProject();
    ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
    scene = controller->scene();
    ASSERT_EQ(manager->projectData().emCurMachiningAngle, 0);
    area.rebuildFromProject();
    // The operations are made again one after another, with the events after it.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !area.isGenerating(); }, 600000));
    // The side it was opened on is the one shown after.
    EXPECT_EQ(manager->projectData().emCurMachiningAngle, 0);
    Programs after;
    programs(false, after);
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[key, program] : before) {
        const std::string name = key.second.toStdString() + " on side " + std::to_string(key.first);
        ASSERT_TRUE(after.count(key)) << name;
        const QStringList was = QString::fromStdString(program).split('\n');
        const QStringList is = QString::fromStdString(after.at(key)).split('\n');
        EXPECT_EQ(is.size(), was.size()) << name;
        for (int i = 0; i < std::min(was.size(), is.size()); ++i)
            if (was[i] != is[i]) {
                ADD_FAILURE() << name << " line " << i << ": " << was[i].toStdString() << " became "
                              << is[i].toStdString();
                break;
            }
    }
}

// The Protel board's edge is drawn as a 0.127 mm line, which the layer holds as its two edges.
// The board is cut out once, along the line's middle: the loop the outline machines is the
// square the file's own edge coordinates draw (4.134 in), and neither edge is cut beside it.
TEST_F(PcbBoardGeneration, AnEdgeDrawnAsALineIsCutOnceAlongItsMiddle)
{
    const QString outline = kBoard + QStringLiteral(".GM1");
    if (!QFile::exists(outline))
        GTEST_SKIP() << "gerbv's examples are not installed";
    // The edge's coordinates as the file gives them: the moves drawn with the edge aperture
    // (D58), in thousandths of an inch, modal.
    QFile text(outline);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
    bool edge = false;
    double at[2] = {0.0, 0.0};
    const QRegularExpression move(QStringLiteral("^(?:X(-?\\d+))?(?:Y(-?\\d+))?D0[12]\\*$"));
    for (const QString &raw : QString::fromLatin1(text.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (QRegularExpression(QStringLiteral("^D\\d+\\*$")).match(line).hasMatch())
            edge = line == QLatin1String("D58*");
        const auto m = move.match(line);
        if (!m.hasMatch())
            continue;
        for (int k = 0; k < 2; ++k)
            if (!m.captured(k + 1).isEmpty())
                at[k] = m.captured(k + 1).toDouble() * 0.0254;
        if (!edge)
            continue;
        for (int k = 0; k < 2; ++k) {
            low[k] = std::min(low[k], at[k]);
            high[k] = std::max(high[k], at[k]);
        }
    }
    ASSERT_NEAR(high[0] - low[0], 105.0036, 1e-3);
    ASSERT_NEAR(high[1] - low[1], 105.0036, 1e-3);

    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", outline}));
    planBoard();
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_EQ(records.size(), 1) << message.toStdString();
    ASSERT_EQ(records.front()->getType(), PathType::kContour2D);
    const std::vector<Hole> loops = loopsOf(records.front()->getSelectedMeshes());
    ASSERT_FALSE(loops.empty());
    const auto board =
        std::max_element(loops.begin(), loops.end(),
                         [](const Hole &a, const Hole &b) { return a.diameter < b.diameter; });
    EXPECT_NEAR(board->diameter, high[0] - low[0], 0.01);
    for (auto loop = loops.begin(); loop != loops.end(); ++loop)
        if (loop != board)
            EXPECT_LT(loop->diameter, board->diameter - 1.0)
                << "a second cut beside the edge, " << loop->diameter << " mm wide";
    qDeleteAll(records);
}

// The Protel board's copper isolated with the tools its page recommends (the 1 mm corn and the
// 0.1 mm 20-degree engraving bit), its holes drilled and its edge cut: the generation adds a
// hidden loop mesh for each of the copper's and the holes' tens of thousands of loops, and the
// operations draw their toolpaths in thousands of meshes. Each of them draws with a program
// shared by its kind, so a window compiles a handful, not one per mesh (a software GL keeps
// megabytes for each: the board took gigabytes).
TEST_F(PcbBoardGeneration, TheBoardsLoopAndToolpathMeshesShareTheirPrograms)
{
    if (!QFile::exists(kBoard + ".TXT"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", kBoard + ".GM1", kBoard + ".TXT"}));
    planBoard();
    Tool corn = boardTool(QStringLiteral("copper-corn-1"), 1, 1.0, 44);
    Tool engrave = boardTool(QStringLiteral("copper-engrave-0.1-20"), 3, 3.175, 38);
    engrave.setTipDiameter(0.1);
    engrave.setAngle(20.0);
    engrave.setHalfAngle(10.0);
    ToolGroup group;
    group.setName(QStringLiteral("Copper"));
    group.setTools({corn, engrave});
    library.officialGroups << group;
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Copper) {
            s.machiningEnabled = true;
            s.toolId = corn.getId();
            s.parameters.insert(QStringLiteral("copperToolIds"),
                                QJsonArray{corn.getId(), engrave.getId()});
        }
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_FALSE(records.isEmpty()) << message.toStdString();
    std::size_t loops = 0, previews = 0, copperLoops = 0;
    const auto sharesItsProgram = [](const Mesh *mesh) {
        return mesh->material && mesh->material->shaderProgram &&
               mesh->material->shaderProgram->shared();
    };
    for (Paths *record : records) {
        SCOPED_TRACE(record->getPathName().toStdString());
        const bool copper = tables.categories.value(record) == 1;
        for (Mesh *mesh : scene->findMeshesRecursive(record->getSelectedMeshes())) {
            if (!mesh || scene->layerOf(mesh) != SceneLayer::NoSave)
                continue;
            ++loops;
            copperLoops += copper ? 1 : 0;
            EXPECT_TRUE(sharesItsProgram(mesh)) << mesh->id;
        }
        // The isolation's toolpaths take the engine minutes: the holes' and the edge's are
        // calculated.
        if (copper)
            continue;
        std::optional<std::int32_t> answer;
        ASSERT_EQ(
            controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
            DesignAreaController::kJobStarted);
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
        ASSERT_EQ(*answer, 0);
        for (const auto &entry : record->getGcodeMeshUuidMap())
            for (const Mesh *mesh : scene->findMeshesRecursive(entry.second)) {
                if (!mesh || !mesh->geometry || mesh->geometry->position.values.empty())
                    continue;
                ++previews;
                EXPECT_TRUE(sharesItsProgram(mesh))
                    << (mesh->material ? mesh->material->name : std::string());
            }
    }
    EXPECT_GT(copperLoops, 1000u);
    EXPECT_GT(loops, copperLoops);
    EXPECT_GT(previews, 100u);
    qDeleteAll(records);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// A board edge drawn as a 0.1 mm line, as board programs plot it, around two pads 0.1 mm
// apart: the copper analyses measure inside the edge the copper pocket is bounded by, so they
// find the gap. The line's two sides taken as the board made it a ring with the copper outside.
TEST_F(PcbBoardGeneration, TheCopperAnalysisMeasuresInsideTheEdgeThePocketIsBoundedBy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copper = dir.filePath(QStringLiteral("gap-F_Cu.gbr"));
    const QString edge = dir.filePath(QStringLiteral("gap-Edge_Cuts.gbr"));
    const auto write = [](const QString &path, const char *text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
    };
    ASSERT_TRUE(write(copper, "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,3.0X3.0*%\nD10*\n"
                              "X6500000Y6500000D03*\nX9600000Y6500000D03*\nM02*\n"));
    ASSERT_TRUE(write(edge, "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\n"
                            "X20000000Y0D01*\nX20000000Y20000000D01*\nX0Y20000000D01*\n"
                            "X0Y0D01*\nM02*\n"));
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    PcbSideCopperGeometry geometry;
    QString message;
    ASSERT_TRUE(readPcbSideCopperGeometry(*manager, 1, {}, scene, geometry, &message))
        << message.toStdString();
    ASSERT_EQ(geometry.outline.size(), 1u) << "one board, not the line's two sides";
    double low = 1e9;
    double high = -1e9;
    for (const auto &p : geometry.outline[0]) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    EXPECT_NEAR(low, -0.05, 0.001);
    EXPECT_NEAR(high, 20.05, 0.001);
    EXPECT_EQ(boardEdgeMeshIds(*manager, 1, scene).size(), 1);
    const PcbClearanceResult gap = analyzeCopperClearance(*manager, 1, 1.0, 0.1176, scene);
    ASSERT_TRUE(gap.ok) << gap.message.toStdString();
    EXPECT_TRUE(gap.triggerHit);
    EXPECT_NEAR(gap.minimumWidth, 0.1, 0.001);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// The Protel board's copper pocketed with the 0.1 mm engraving bit: the work area's pocket job
// machines it whole. The time it takes is told, not held.
TEST_F(PcbBoardGeneration, TheProtelCopperPocketsWithTheEngravingBit)
{
    if (!QFile::exists(kBoard + ".GTL"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({kBoard + ".GTL", kBoard + ".GM1"}));
    planBoard();
    Tool engrave = boardTool(QStringLiteral("copper-engrave-0.1-20"), 3, 3.175, 38);
    engrave.setTipDiameter(0.1);
    engrave.setAngle(20.0);
    engrave.setHalfAngle(10.0);
    // The starter library's cutting values of the bit in FR4.
    engrave.setStepOver(50);
    engrave.setStepOverMM(0.05);
    engrave.setStepDown(0.2);
    ToolGroup group;
    group.setName(QStringLiteral("Copper"));
    group.setTools({engrave});
    library.officialGroups << group;
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies) {
        s.machiningEnabled = s.layerType == PcbLayerType::Copper;
        if (s.layerType == PcbLayerType::Copper) {
            s.toolId = engrave.getId();
            s.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray{engrave.getId()});
        }
    }
    PcbGenerationTables tables;
    QString message;
    QElapsedTimer clock;
    clock.start();
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    RecordProperty("generation_ms", int(clock.elapsed()));
    ASSERT_EQ(records.size(), 1) << message.toStdString();
    RecordProperty("notice", message.toStdString());
    auto *pocket = dynamic_cast<Pocket2DPath *>(records.front());
    ASSERT_NE(pocket, nullptr);
    clock.restart();
    ASSERT_EQ(calculateOnJob(*pocket), 0);
    RecordProperty("pocket_ms", int(clock.elapsed()));
    // The moves drawn, told as one hash so a faster job can be held to the same ones.
    std::uint64_t hash = 1469598103934665603ull;
    std::size_t moves = 0;
    for (const auto &entry : pocket->getGcodeMeshUuidMap())
        for (const Mesh *mesh : scene->findMeshesRecursive(entry.second)) {
            if (!mesh || !mesh->geometry)
                continue;
            for (const glm::vec3 &p : mesh->geometry->position.values) {
                for (float v : {p.x, p.y, p.z}) {
                    hash ^= std::uint64_t(std::llround(double(v) * 1e4));
                    hash *= 1099511628211ull;
                }
                ++moves;
            }
        }
    RecordProperty("moves", int(moves));
    RecordProperty("moves_hash", QString::number(hash, 16).toStdString());
    EXPECT_GT(moves, 1000u);

    // Against Boost.Geometry: the cutting points (the lowest ones) stay inside the board and at
    // least the bit's cut at the copper depth (half of 0.1176 mm) off every copper loop.
    std::vector<std::vector<glm::dvec2>> loops;
    for (Mesh *mesh : scene->findMeshesRecursive(pocket->getSelectedMeshes())) {
        ASSERT_NE(mesh, nullptr);
        std::vector<glm::dvec2> ring;
        const auto &values = mesh->geometry->position.values;
        for (std::size_t i = 0; i < values.size(); i += 2)
            ring.emplace_back(values[i].x, values[i].y);
        loops.push_back(std::move(ring));
    }
    ASSERT_GT(loops.size(), 100u);
    std::vector<glm::vec3> cuts;
    for (const auto &entry : pocket->getGcodeMeshUuidMap())
        for (Mesh *mesh : scene->findMeshesRecursive(entry.second)) {
            if (!mesh || !mesh->geometry)
                continue;
            std::vector<Mesh *> chain;
            for (Mesh *up = mesh; up; up = up->parent)
                chain.push_back(up);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*it)->updateMatrixWorld();
            for (const glm::vec3 &v : mesh->geometry->position.values)
                cuts.emplace_back(mesh->worldMatrix * glm::vec4(v, 1.0f));
        }
    ASSERT_FALSE(cuts.empty());
    clock.restart();
    const coppercuts::Result found = coppercuts::check(loops, cuts, 0.1176 / 2.0 - 0.002);
    const std::size_t checked = found.checked, offBoard = found.offBoard, onCopper = found.onCopper;
    const double nearest = found.nearest;
    RecordProperty("check_ms", int(clock.elapsed()));
    RecordProperty("cutting_points_checked", int(checked));
    RecordProperty("nearest_copper_mm", QString::number(nearest, 'f', 4).toStdString());
    EXPECT_GT(checked, 20000u);
    EXPECT_EQ(offBoard, 0u);
    EXPECT_EQ(onCopper, 0u) << "nearest " << nearest;
    qDeleteAll(records);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// Pads on a board 26 mm wide: one inside, one across the edge (x 24-28), one wholly beyond it
// (x 30-34). The copper pocket is bounded by the board: it machines the copper inside the edge,
// the pad across it cut off at the edge (the piece it clears around is the pad's part within the
// board, as Boost.Geometry takes it), the pad beyond left out, and tells the user so. The cuts
// stay on the board and off the copper. Kept whole, the crossing pad's ring crossed the edge's
// and the pocket refused it all.
TEST_F(PcbBoardGeneration, CopperAcrossTheBoardEdgeIsMachinedWithinItAndTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.filePath(name);
    };
    const QString copper =
        write("over-F_Cu.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,4.0X4.0*%\nD10*\n"
                               "X10000000Y10000000D03*\n"
                               "X26000000Y10000000D03*\n"
                               "X32000000Y10000000D03*\nM02*\n");
    const QString edge =
        write("over-Edge_Cuts.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.1*%\nD11*\nX0Y0D02*\n"
                                    "X26000000Y0D01*\nX26000000Y20000000D01*\n"
                                    "X0Y20000000D01*\nX0Y0D01*\nM02*\n");
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    planBoard();
    std::unique_ptr<Tool> mill = flatTool(0.5, 40, QStringLiteral("Isolation 0.5"));
    QList<Tool> tools = library.officialGroups[1].getTools();
    tools << *mill;
    library.officialGroups[1].setTools(tools);
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Copper) {
            s.machiningEnabled = true;
            s.toolId = mill->getId();
        } else {
            s.machiningEnabled = false;
        }
    PcbGenerationTables tables;
    QString message;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    ASSERT_EQ(records.size(), 1) << message.toStdString();
    EXPECT_EQ(message, pcbCopperClippedText(1, 1));
    auto *pocket = dynamic_cast<Pocket2DPath *>(records.front());
    ASSERT_NE(pocket, nullptr);

    // The loops the pocket names, in world mm: the board's edge is the widest.
    namespace bg = boost::geometry;
    namespace bgref = fenrik::test::bgref;
    using BPoint = bgref::Point;
    using BPolygon = bgref::Polygon;
    std::vector<BPolygon> loops;
    for (Mesh *mesh : scene->findMeshesRecursive(pocket->getSelectedMeshes())) {
        ASSERT_NE(mesh, nullptr);
        BPolygon ring;
        const auto &values = mesh->geometry->position.values;
        for (std::size_t i = 0; i < values.size(); i += 2)
            ring.outer().emplace_back(values[i].x, values[i].y);
        bg::correct(ring);
        loops.push_back(ring);
    }
    ASSERT_EQ(loops.size(), 3u) << "the edge, the pad inside and the crossing pad's piece";
    std::sort(loops.begin(), loops.end(),
              [](const BPolygon &a, const BPolygon &b) { return bg::area(a) > bg::area(b); });
    BPolygon pad;
    bg::read_wkt("POLYGON((24 8,24 12,28 12,28 8,24 8))", pad);
    bg::correct(pad);
    bgref::Region within;
    bgref::intersection(pad, loops[0], within);
    ASSERT_EQ(within.size(), 1u);
    // The piece is the pad within the board, to the micrometre it keeps inside the edge.
    const BPolygon &piece = bg::area(loops[1]) < bg::area(loops[2]) ? loops[1] : loops[2];
    bgref::Region apart;
    bgref::sym_difference(piece, within.front(), apart);
    double differs = 0.0;
    for (const BPolygon &p : apart)
        differs += bg::area(p);
    EXPECT_NEAR(bg::area(within.front()), 2.05 * 4.0, 1e-3);
    EXPECT_LT(differs, 0.01) << "piece area " << bg::area(piece);

    ASSERT_EQ(calculateOnJob(*pocket), 0);
    // The cutting moves' points (the lowest ones) stay on the board, a radius off the copper.
    std::vector<glm::vec3> cuts;
    const double radius = 0.25;
    for (const auto &entry : pocket->getGcodeMeshUuidMap())
        for (Mesh *mesh : scene->findMeshesRecursive(entry.second)) {
            if (!mesh || !mesh->geometry)
                continue;
            std::vector<Mesh *> chain;
            for (Mesh *up = mesh; up; up = up->parent)
                chain.push_back(up);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*it)->updateMatrixWorld();
            for (const glm::vec3 &v : mesh->geometry->position.values) {
                cuts.emplace_back(mesh->worldMatrix * glm::vec4(v, 1.0f));
            }
        }
    ASSERT_FALSE(cuts.empty());
    float lowest = cuts.front().z;
    for (const glm::vec3 &w : cuts)
        lowest = std::min(lowest, w.z);
    std::size_t points = 0;
    for (const glm::vec3 &w : cuts) {
        if (w.z > lowest + 0.01f)
            continue;
        const BPoint at(w.x, w.y);
        ++points;
        EXPECT_TRUE(bg::within(at, loops[0])) << w.x << "," << w.y;
        EXPECT_GT(bg::distance(at, pad), radius - 0.01) << w.x << "," << w.y;
    }
    RecordProperty("cutting_points", int(points));
    EXPECT_GT(points, 10u);

    // Loops are not saved: the piece is made again from its loop and the edge, as it was.
    std::string pieceId;
    std::vector<glm::vec3> was;
    for (const std::string &id : pocket->getSelectedMeshes())
        if (id.rfind("pcb-cut:", 0) == 0)
            pieceId = id;
    ASSERT_FALSE(pieceId.empty());
    Mesh *made = scene->findMeshRecursive(pieceId);
    ASSERT_NE(made, nullptr);
    was = made->geometry->position.values;
    scene->removeMesh(made);
    ASSERT_EQ(scene->findMeshRecursive(pieceId), nullptr);
    project.designItems[0]->setPathList(records);
    const auto giveBack = qScopeGuard([&] { project.designItems[0]->setPathList({}); });
    EXPECT_EQ(restorePcbDerivedMeshes(project, controller), 0);
    const Mesh *again = scene->findMeshRecursive(pieceId);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->geometry->position.values, was);
    project.designItems[0]->setPathList({});
    qDeleteAll(records);
}

// The edge notice counts in its own numbers and names only what happened.
TEST(PcbCopperClippedText, NamesWhatWasCutAndWhatWasLeftOutInTheirNumbers)
{
    const QString head = QStringLiteral("Copper crosses the board edge: ");
    const QString tail = QStringLiteral(". Only the copper inside the board is machined.");
    struct Case
    {
        int pieces, dropped;
        const char *text;
    };
    for (const Case c : {
             Case{1, 0, "one copper shape was cut at the edge"},
             Case{3, 0, "3 copper shapes were cut at the edge"},
             Case{0, 1, "one copper shape lying outside the board was left out"},
             Case{1, 2,
                  "one copper shape was cut at the edge and 2 copper shapes lying outside "
                  "the board were left out"},
         })
        EXPECT_EQ(pcbCopperClippedText(c.pieces, c.dropped), head + QLatin1String(c.text) + tail)
            << c.pieces << " " << c.dropped;
}

} // namespace
} // namespace controllertest
