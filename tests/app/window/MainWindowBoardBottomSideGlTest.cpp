// A board milled from its Bottom side alone, in the shown window: gerbv's Protel board's bottom
// copper, outline and drill files imported, the pages walked as a user walks them and Generate.
// The copper gets its tools recommended as a board of the Top side does, the outline is drawn
// on the Bottom page and cut there, and the exported program lays the board out turned over:
// every hole of the drill file at its place mirrored in X.

#include "RoadTestSupport.h"
#include "StarterWindowTest.h"
#include "../../gcode/Rs274Reader.h"

#include <operations/ExportPathsWidget.h>
#include <pcb/ExcellonReader.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbToolRules.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <schemeui/SchemeSetUpPage.h>
#include <sections/SectionModals.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBStrategyWidget.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace fenrik::test {
namespace {

const char *const kBoardFolder = "/usr/share/doc/gerbv/examples/protel-pnp/";
const char *const kBottomFiles[] = {"SE_SG_IF_V2.GBL", "SE_SG_IF_V2.GM1", "SE_SG_IF_V2.TXT"};

struct Point
{
    double x;
    double y;
};

// The program's toolpaths by the names its header gives them: the tools' names and the XY
// points of the moves (rapid ones too when asked).
struct ProgramToolpath
{
    QStringList toolNames;
    std::vector<Point> cuts;
    std::vector<Point> rapids;
};

std::map<QString, ProgramToolpath> readToolpaths(const QByteArray &program)
{
    const QRegularExpression tool(QStringLiteral("^;@FNK\\|TOOL\\|number=(\\d+)\\|.*\\|name=([^|]*)\\|"));
    const QRegularExpression header(
        QStringLiteral("^;@FNK\\|TOOLPATH\\|number=(\\d+)\\|tool_number=(\\d+)\\|name=(.*)$"));
    const QRegularExpression start(QStringLiteral("^;@FNK\\|TOOLPATH_START\\|toolpath_number=(\\d+)"));
    const QRegularExpression word(QStringLiteral("([XY])(-?[0-9]*\\.?[0-9]+)"));
    std::map<QString, QString> toolNames;
    std::map<QString, QString> names;
    std::map<QString, ProgramToolpath> toolpaths;
    ProgramToolpath *current = nullptr;
    for (const QByteArray &raw : program.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (const auto m = tool.match(line); m.hasMatch()) {
            toolNames[m.captured(1)] = m.captured(2);
        } else if (const auto h = header.match(line); h.hasMatch()) {
            names[h.captured(1)] = h.captured(3);
            toolpaths[h.captured(3)].toolNames << toolNames[h.captured(2)];
        } else if (const auto s = start.match(line); s.hasMatch()) {
            current = &toolpaths[names[s.captured(1)]];
        } else if (current && (line.startsWith("G0 ") || line.startsWith("G1 "))) {
            double x = NAN, y = NAN;
            for (auto it = word.globalMatch(line); it.hasNext();) {
                const auto w = it.next();
                (w.captured(1) == QLatin1String("X") ? x : y) = w.captured(2).toDouble();
            }
            if (std::isfinite(x) && std::isfinite(y))
                (line.startsWith("G0") ? current->rapids : current->cuts).push_back({x, y});
        }
    }
    return toolpaths;
}

// The drill file's holes of the tool of that diameter, in millimetres of the file.
std::vector<Point> drillFileHoles(const QString &path, double diameter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    PcbFabricationFile read;
    if (!readExcellonFile(read, std::string_view(text.constData(), std::size_t(text.size()))) ||
        read.layers.empty())
        return {};
    const FabricationLayer &layer = read.layers.front();
    std::vector<Point> holes;
    for (const FabricationCommand &c : layer.commands) {
        const Aperture *tool = layer.aperture(c.aperture);
        if (c.kind == CommandKind::Operation && c.dCode == 3 && tool && !tool->params.empty() &&
            std::abs(tool->params[0] * layer.unitScale - diameter) < 0.01)
            holes.push_back({c.x * layer.unitScale, c.y * layer.unitScale});
    }
    return holes;
}

// How many of the holes, laid out by x -> sign * x + shift (y shifted), have a point of the
// program within 0.01 mm; the shifts are those of the centres of the two sets.
int holesAt(const std::vector<Point> &holes, const std::vector<Point> &points, double sign)
{
    const auto centre = [](const std::vector<Point> &set) {
        Point c{0.0, 0.0};
        for (const Point &p : set) {
            c.x += p.x / double(set.size());
            c.y += p.y / double(set.size());
        }
        return c;
    };
    // A hole the program passes twice is one place.
    std::vector<Point> places;
    for (const Point &q : points)
        if (std::none_of(places.begin(), places.end(), [&q](const Point &r) {
                return std::abs(q.x - r.x) < 0.001 && std::abs(q.y - r.y) < 0.001;
            }))
            places.push_back(q);
    const Point h = centre(holes);
    const Point p = centre(places);
    int found = 0;
    for (const Point &hole : holes) {
        const Point at{p.x + sign * (hole.x - h.x), p.y + (hole.y - h.y)};
        found += std::any_of(places.begin(), places.end(), [&at](const Point &q) {
            return std::abs(q.x - at.x) < 0.01 && std::abs(q.y - at.y) < 0.01;
        });
    }
    return found;
}

class MainWindowBoardBottomSide : public StarterWindowTest
{
protected:
    void TearDown() override
    {
        SectionModals::reset();
        StarterWindowTest::TearDown();
    }
};

TEST_P(MainWindowBoardBottomSide, ABoardOfItsBottomSideAloneGetsItsCopperToolsAndIsMilledMirrored)
{
    for (const char *name : kBottomFiles)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    QStringList warnings;
    SectionModals::message() = [&warnings](SectionModals::Kind, QWidget *, const QString &,
                                           const QString &text) { warnings << text; };
    SectionModals::execDialog() = [](QDialog *dialog) {
        return qobject_cast<ExportPathsWidget *>(dialog) ? int(QDialog::Accepted)
                                                         : int(QDialog::Rejected);
    };
    // The program is written without a preview first.
    SectionModals::choice() = [](QWidget *, const QString &, const QString &,
                                 const QStringList &) { return 1; };
    CutterPathDesignArea *area = startProject(ModePCB);
    ASSERT_NE(area, nullptr);
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    area->showWarning = [&warnings](const QString &, const QString &text) { warnings << text; };
    for (const char *name : kBottomFiles) {
        ModalDriver driver({QLatin1String(kBoardFolder) + QLatin1String(name)});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitUntil([area] { return !area->isImporting(); }, 60000)) << name;
    }
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &board = project.pcbProject;
    ASSERT_EQ(board.sources.size(), 3);
    ASSERT_EQ(board.boardMode, PcbBoardMode::SingleBottom);
    const PcbSource &outline = board.sources[1];
    ASSERT_EQ(outline.layerType, PcbLayerType::Outline);

    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    QCoreApplication::processEvents();
    auto *stack = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(stack, nullptr);
    PCBStrategyWidget *last = nullptr;
    bool bottomPage = false;
    for (int k = 0; k < 6 && !last; ++k) {
        QWidget *page = stack->currentWidget();
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page)) {
            for (int turn = 0; turn < 10; ++turn)
                QCoreApplication::processEvents();
            ASSERT_TRUE(waitUntil([strategy] { return !strategy->isAnalysing(); }, 300000));
            QCoreApplication::processEvents();
            EXPECT_EQ(strategy->side(), 2);
            if (!strategy->isDrillPage()) {
                bottomPage = true;
                // The board's edge is drawn with the copper it bounds.
                Scene *scene = DesignAreaController::instance()->scene();
                int shown = 0;
                for (const QString &id : outline.objectReference.meshUuids)
                    if (Mesh *mesh = scene->findMeshRecursive(id.toStdString()))
                        shown += mesh->isVisible() ? 1 : 0;
                EXPECT_GT(shown, 0) << "the outline is hidden on the Bottom page";
                shoot(QStringLiteral("mode_pcb_bottom_alone_strategy"));
            }
            if (strategy->isDrillPage()) {
                last = strategy;
                break;
            }
        }
        auto *next = page->findChild<QPushButton *>(isPCBAlignmentPage(page) ? "btnAlignmentNext"
                                                                             : "btnPcbPageNext");
        ASSERT_TRUE(next && next->isEnabled()) << page->objectName().toStdString();
        next->click();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(last) << "the board reached its last page";
    EXPECT_TRUE(bottomPage) << "no Bottom strategy page";

    // The copper of the Bottom side has the engraving bit the analysis found for it.
    const PcbLayerStrategy *copper = pcbFindLayerStrategy(board, 2, PcbLayerType::Copper);
    ASSERT_TRUE(copper);
    const QStringList copperTools = pcbCopperToolIds(*copper);
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    QStringList copperToolNames;
    bool engraving = false;
    for (const QString &id : copperTools) {
        Tool tool;
        ASSERT_TRUE(library.findTool(id, tool)) << id.toStdString();
        copperToolNames << tool.getToolName();
        engraving = engraving || tool.getToolType() == PcbToolType::Engraving;
    }
    ASSERT_TRUE(engraving) << "no engraving bit recommended for the Bottom copper";

    // The mask openings want a tool the library does not hold: the user switches them off.
    for (int i = 0; i < stack->count(); ++i)
        for (QFrame *card : stack->widget(i)->findChildren<QFrame *>(QStringLiteral("strategyCard")))
            if (card->property("pcbLayerType").toInt() ==
                static_cast<int>(PcbLayerType::Soldermask))
                for (QCheckBox *box : card->findChildren<QCheckBox *>())
                    if (box->property("cardEnable").toBool() && box->isChecked())
                        box->click();
    stack->setCurrentWidget(last);
    QCoreApplication::processEvents();
    auto *generate = last->findChild<QPushButton *>("btnPcbPageNext");
    ASSERT_TRUE(generate);
    ASSERT_TRUE(generate->isEnabled()) << generate->toolTip().toStdString();
    generate->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(calculationsEnded());
    shoot(QStringLiteral("mode_pcb_bottom_alone_generated"));

    // Every operation is made on the Bottom coordinate: the copper with the recommended bits,
    // the outline, the holes.
    const auto face = [&project](int key) {
        const auto it = project.designItems.find(key);
        return it == project.designItems.end() || !it->second ? QList<Paths *>()
                                                              : it->second->getPathList();
    };
    EXPECT_TRUE(face(0).isEmpty());
    const QList<Paths *> made = face(1);
    ASSERT_FALSE(made.isEmpty()) << warnings.join('\n').toStdString();
    const auto named = [&made](const QString &text) -> Paths * {
        for (Paths *record : made)
            if (record->getPathName().endsWith(text))
                return record;
        return nullptr;
    };
    const auto mechanical = [](const char *text) {
        return QCoreApplication::translate("PcbMechanicalOperations", text);
    };
    Paths *copperOperation = named(QCoreApplication::translate("PcbGenerationDriver", "Copper"));
    Paths *outlineOperation = named(mechanical("Outline"));
    ASSERT_TRUE(copperOperation && outlineOperation) << warnings.join('\n').toStdString();
    QStringList usedIds;
    for (const Tool *tool : copperOperation->getTools())
        usedIds << tool->getId();
    EXPECT_EQ(usedIds, copperTools);

    const QString exported = files.filePath(QStringLiteral("bottom.nc"));
    area->chooseExportFile = [&exported](QWidget *, const QString &, const QString &,
                                         const QString &) { return exported; };
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))->click();
    ASSERT_TRUE(awaitExportJob());
    const QByteArray text = readAllOf(exported);
    const std::map<QString, ProgramToolpath> program = readToolpaths(text);
    ASSERT_FALSE(program.empty()) << warnings.join('\n').toStdString();
    // A machine controller's own reading of the file takes all of it.
    if (!gcodetest::rs274::program().isEmpty()) {
        const gcodetest::rs274::Reading reading = gcodetest::rs274::read(text.toStdString());
        EXPECT_TRUE(reading.ran) << reading.error;
        EXPECT_FALSE(reading.moves.empty());
    }
    const auto toolpath = [&program](const Paths *record) -> const ProgramToolpath * {
        const auto it = program.find(record->getPathName());
        return it == program.end() ? nullptr : &it->second;
    };
    const ProgramToolpath *copperCut = toolpath(copperOperation);
    const ProgramToolpath *edge = toolpath(outlineOperation);
    ASSERT_TRUE(copperCut && edge);
    EXPECT_EQ(copperCut->toolNames, copperToolNames);
    ASSERT_FALSE(copperCut->cuts.empty());
    ASSERT_FALSE(edge->cuts.empty());
    // The copper is isolated inside the board's edge.
    const auto box = [](const std::vector<Point> &points) {
        std::array<double, 4> b{1e9, -1e9, 1e9, -1e9};
        for (const Point &p : points)
            b = {std::min(b[0], p.x), std::max(b[1], p.x), std::min(b[2], p.y),
                 std::max(b[3], p.y)};
        return b;
    };
    const auto inside = box(copperCut->cuts);
    const auto around = box(edge->cuts);
    EXPECT_GT(inside[0], around[0]);
    EXPECT_LT(inside[1], around[1]);
    EXPECT_GT(inside[2], around[2]);
    EXPECT_LT(inside[3], around[3]);

    // Seen from below the board is turned over: the 0.3 mm drill goes to each of the file's
    // holes of that size at its place mirrored in X. Unmirrored, this board's holes do not fall
    // on each other, so the check tells the two apart.
    Paths *drill = named(mechanical("Drill %1 mm").arg(QStringLiteral("0.3")));
    ASSERT_TRUE(drill);
    const ProgramToolpath *drilled = toolpath(drill);
    ASSERT_TRUE(drilled);
    const std::vector<Point> holes =
        drillFileHoles(QLatin1String(kBoardFolder) + QLatin1String(kBottomFiles[2]), 0.3048);
    ASSERT_GT(holes.size(), 10u);
    EXPECT_EQ(holesAt(holes, drilled->rapids, -1.0), int(holes.size()));
    EXPECT_LT(holesAt(holes, drilled->rapids, 1.0), int(holes.size()) / 2);
}

// English only: the board road's own tests walk the translated pages.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowBoardBottomSide,
                         ::testing::Values(kStartLanguages[0]));

} // namespace
} // namespace fenrik::test
