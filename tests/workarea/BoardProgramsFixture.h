#pragma once

// Boards made from their files the way the pages make them: the fixture that imports a
// board's files, plans it as the pages leave it, calculates every operation on its side and
// writes each to a program of its own, read back by LinuxCNC's rs274.

#include "ControllerFixture.h"
#include "ExportOnJob.h"
#include "ProgramReadBack.h"

#include "../gcode/Rs274Reader.h"

#include <project/ProjectManager.h>
#include <support/BoostDistance.h>
#include <support/BoostRegions.h>
#include <support/BoardLayers.h>
#include <support/BoardTools.h>
#include <support/Wait.h>

#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/PcbProjectState.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/ToolGroup.h>
#include <toolrec/RecommendationServices.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/PCBGenerationContext.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBStrategyWidget.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/board/internal/PCBCopperAnalysis.h>
#include <workarea/board/internal/PCBOutlineState.h>
#include <workarea/board/internal/PCBSharedOutline.h>
#include <workarea/board/internal/PCBLayerPlacement.h>
#include <workarea/board/internal/PCBLayerGeometry.h>
#include <workarea/board/internal/PCBOutlineContours.h>
#include <render/primitives/Geometry.h>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>

#include <QFile>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace controllertest {

using fenrik::test::boardTool;

// Gerber of square pads (3 mm) at the points, in mm.
inline QByteArray padsGerber(const std::vector<glm::dvec2> &pads)
{
    QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,3.0X3.0*%\nD10*\n";
    for (const glm::dvec2 &p : pads)
        text += QStringLiteral("X%1Y%2D03*\n")
                    .arg(std::llround(p.x * 1e6))
                    .arg(std::llround(p.y * 1e6))
                    .toLatin1();
    return text + "M02*\n";
}

// The closed edge through the corners, drawn with a 0.1 mm line: each side a stroke of its own,
// as KiCad writes its Edge.Cuts.
inline QByteArray edgeGerber(const std::vector<glm::dvec2> &corners, const char *width = "0.1")
{
    QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C," + QByteArray(width) + "*%\nD11*\n";
    const auto at = [](const glm::dvec2 &p, const char *op) {
        return QStringLiteral("X%1Y%2%3*\n")
            .arg(std::llround(p.x * 1e6))
            .arg(std::llround(p.y * 1e6))
            .arg(op)
            .toLatin1();
    };
    for (std::size_t i = 0; i < corners.size(); ++i)
        text += at(corners[i], "D02") + at(corners[(i + 1) % corners.size()], "D01");
    return text + "M02*\n";
}

// One 0.8 mm hole at each point.
inline QByteArray holesExcellon(const std::vector<glm::dvec2> &holes)
{
    QByteArray text = "M48\nMETRIC\nT1C0.8\n%\nT1\n";
    for (const glm::dvec2 &h : holes)
        text += QStringLiteral("X%1Y%2\n").arg(h.x, 0, 'f', 3).arg(h.y, 0, 'f', 3).toLatin1();
    return text + "M30\n";
}

// What a written program does, as rs274 reads it.
struct Program
{
    QString name;
    int side = 0;
    std::int32_t type = 0;
    std::string text;
    gcodetest::rs274::Reading reading;
};

// The ends of the feed moves at the program's lowest height (within 0.01 mm).
inline std::vector<glm::dvec2> deepestCuts(const gcodetest::rs274::Reading &reading)
{
    double lowest = 1e9;
    for (const auto &m : reading.moves)
        if (m.kind != gcodetest::rs274::Kind::Traverse)
            lowest = std::min(lowest, m.to.z);
    std::vector<glm::dvec2> out;
    for (const auto &m : reading.moves)
        if (m.kind != gcodetest::rs274::Kind::Traverse && m.to.z < lowest + 0.01)
            out.emplace_back(m.to.x, m.to.y);
    return out;
}

// Where the isolation around a square pad of half size h runs, measured from the cuts that

// The tool library as the pages read it: the fixture's groups.
class GroupsLibrary : public RecommendationLibrary
{
public:
    explicit GroupsLibrary(const PcbToolLibrary &library) : m_library(library) {}
    bool loadToolById(const QString &toolId, Tool &tool) override
    {
        return m_library.findTool(toolId, tool);
    }
    QList<Tool> toolsForChucks(const QList<double> &, const QString &) override { return {}; }
    QList<ToolGroup> officialGroups() override { return m_library.officialGroups; }

private:
    const PcbToolLibrary &m_library;
};

class PcbBoardPrograms : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        if (gcodetest::rs274::program().isEmpty())
            GTEST_SKIP() << "LinuxCNC's rs274 (Debian package linuxcnc-uspace) is not installed";
        ASSERT_TRUE(dir.isValid());
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.stStockInfo.height = 1.6;
        // The Top frame of a new board: the front left corner of the stock's top face.
        const std::string top = scene->addAxisNode(
            glm::vec3(-50.0f, -50.0f, 0.8f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
        ASSERT_TRUE(scene->setCurrentAxisNode(top));
        project.designItems[0] = std::make_unique<DesignItem>();
        project.designItems[0]->setUuid(top);
        workflow = std::make_unique<PCBWorkflowController>(*ProjectManager::instance(), controller,
                                                           &stack, nullptr, &view);
        library.officialGroups = fenrik::test::boardDrillsAndCorn();
        library.officialGroups << fenrik::test::engravingGroup(fenrik::test::boardEngravingBit());
        RecommendationServices::setLibrary(&pages);
        mill = flatTool(0.5, 40, QStringLiteral("Isolation 0.5"));
    }
    void TearDown() override
    {
        RecommendationServices::setLibrary(nullptr);
        workflow.reset();
        ControllerTest::TearDown();
    }
    QString write(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.filePath(name);
    }
    // The strategies as the pages leave them: every process switched on, the holes with the
    // tools the pages chose, the copper with the isolation mill and the outline with the
    // 1 mm corn bit.
    void planBoard()
    {
        ProjectData &project = manager->projectData();
        for (int side : {1, 2}) {
            PcbSceneOutlineServices outline(*manager, scene);
            pcbSynchronizeStrategies(project, side, outline, library,
                                     sceneHoleMeshResolver(project, scene, side));
        }
        QList<Tool> tools = library.officialGroups[1].getTools();
        tools << *mill;
        library.officialGroups[1].setTools(tools);
        for (PcbLayerStrategy &s : project.pcbProject.layerStrategies) {
            s.machiningEnabled = s.layerType == PcbLayerType::Drill ||
                                 s.layerType == PcbLayerType::Outline ||
                                 s.layerType == PcbLayerType::Copper;
            if (s.layerType == PcbLayerType::Outline)
                s.toolId = QStringLiteral("corn-1.0");
            // The tools the copper card chose stand; else the isolation mill.
            if (s.layerType == PcbLayerType::Copper && !s.parameters.contains("copperToolIds"))
                s.toolId = mill->getId();
        }
        for (PcbDrillGroup &g : project.pcbProject.drillGroups)
            g.machiningEnabled = true;
    }
    // The run the final page starts (the work area's hooks in their order), each operation
    // calculated on its side, then the sides' programs.
    std::vector<Program> generateAndExport()
    {
        PcbGenerationContext run(*ProjectManager::instance());
        QString message;
        EXPECT_TRUE(run.prepare(controller, &message)) << message.toStdString();
        PcbGenerationTables tables;
        QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
        EXPECT_FALSE(records.isEmpty()) << message.toStdString();
        for (Paths *record : records) {
            run.registerOperation(record, tables.sides.value(record),
                                  tables.categories.value(record));
        }
        for (Paths *record : records) {
            SCOPED_TRACE(record->getPathName().toStdString());
            EXPECT_TRUE(run.activateCoordinateForOperation(record, controller, &message))
                << message.toStdString();
            std::optional<std::int32_t> answer;
            EXPECT_EQ(controller->jobs().startShapeJob(*record,
                                                       [&answer](std::int32_t a) { answer = a; }),
                      DesignAreaController::kJobStarted);
            EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
            EXPECT_EQ(answer.value_or(-1), 0);
            record->setPathState(1);
        }
        if (!run.commitExecutionCoordinates(records, controller, &message)) {
            ADD_FAILURE() << message.toStdString();
            qDeleteAll(records);
            return {};
        }
        return exportSides(false);
    }
    // Each side's operations, calculated again when asked, each written to a file of its own
    // from its side as the list's export does, and read back by rs274.
    std::vector<Program> exportSides(bool calculate)
    {
        std::vector<Program> out;
        int n = 0;
        for (int side : {1, 2}) {
            const auto item = manager->projectData().designItems.find(side - 1);
            if (item == manager->projectData().designItems.end() || !item->second ||
                item->second->getPathList().isEmpty())
                continue;
            EXPECT_TRUE(activatePcbSide(*ProjectManager::instance(), side, controller));
            for (Paths *record : item->second->getPathList()) {
                SCOPED_TRACE(record->getPathName().toStdString());
                if (calculate) {
                    std::optional<std::int32_t> answer;
                    EXPECT_EQ(controller->jobs().startShapeJob(
                                  *record, [&answer](std::int32_t a) { answer = a; }),
                              DesignAreaController::kJobStarted);
                    EXPECT_TRUE(
                        fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
                    EXPECT_EQ(answer.value_or(-1), 0);
                    record->setPathState(1);
                }
                const QString path = dir.filePath(QStringLiteral("program-%1.nc").arg(++n));
                QString error;
                EXPECT_TRUE(exportFileOnJob({record}, path, &error)) << error.toStdString();
                Program program;
                program.name = record->getPathName();
                program.side = side;
                program.type = record->getType();
                program.text = readback::readFile(path);
                program.reading = gcodetest::rs274::read(program.text);
                out.push_back(std::move(program));
            }
        }
        return out;
    }
    // Where the frames' origins stand in the world: the Bottom program is written from the
    // Bottom's, which the board turned over brings onto the Top's.
    double frameX(int key) const
    {
        const auto item = manager->projectData().designItems.find(key);
        AxisNodeMesh *node = item != manager->projectData().designItems.end() && item->second
                                 ? scene->findAxisNodeMesh(item->second->getUuid())
                                 : nullptr;
        EXPECT_TRUE(node);
        return node ? double(node->getPivot().x) : 0.0;
    }

    QTemporaryDir dir;
    QStackedWidget stack;
    QWidget view;
    std::unique_ptr<PCBWorkflowController> workflow;
    PcbToolLibrary library;
    GroupsLibrary pages{library};
    std::unique_ptr<Tool> mill;
};

// What every board program must be: one the machine's controller reads to its end, with no
// rotary preset for a three-axis machine. Each board operation carried the angle 0 of the
// operation defaults, so every program held G92.4 A0 R0, which rs274 refuses.
inline void expectMachineTakes(const Program &program)
{
    SCOPED_TRACE(program.name.toStdString());
    EXPECT_TRUE(program.reading.ran) << program.reading.error;
    EXPECT_EQ(program.text.find("G92.4"), std::string::npos) << "a rotary preset";
    EXPECT_FALSE(program.reading.moves.empty());
}

inline const Program *programOf(const std::vector<Program> &programs, int side, std::int32_t type)
{
    for (const Program &p : programs)
        if (p.side == side && p.type == type)
            return &p;
    return nullptr;
}

} // namespace controllertest
