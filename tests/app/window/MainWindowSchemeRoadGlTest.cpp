// The guided 2D road of a new user on the main window with its 3D view on the X screen, with
// the program's own library, recommendation and object choice behind it and an empty profile: a
// drawing opened as a 2D project, the set-up passed, and the drilling step's item given the
// drawing's holes in the view. The item gets the library's drill of their diameter. Pictures go
// beside this program, or to FENRIK_SCREENSHOT_DIR.

#include "RoadTestSupport.h"
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <libraryui/CutterLibWgt.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <operations/CutterCmbWgt.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/MainWidget.h>
#include <schemeui/Drill2DSchemeItemWgt.h>
#include <schemeui/SchemeSetUpPage.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QThread>

#include <cmath>
#include <ostream>

namespace fenrik::test {
namespace {

// An A3 drawing frame from the Debian package librecad-data: among its circles one of 3.2 mm.
const char *const kHoledDrawing = "/usr/share/librecad/library/misc/a3.dxf";

// A language the user runs the program in: the pictures' suffix and the drill's name as the
// start-up installs the starter tools.
struct SchemeLanguage
{
    int language;
    const char *suffix;
    const char *starterNames;
    const char *drill;
};

const SchemeLanguage kLanguages[] = {
    {0, "", "", "Drill 1/8\" (3.175 mm)"},
    {1, "_zh_CN", "zh_CN", "\u94bb\u5934 1/8\" (3.175 mm)"},
};

void PrintTo(const SchemeLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

class MainWindowSchemeRoad : public WindowTest,
                             public ::testing::WithParamInterface<SchemeLanguage>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        if (!QFile::exists(QLatin1String(kHoledDrawing)))
            GTEST_SKIP() << "librecad-data is not installed";
        dropLibraryConnections();
        WindowTest::SetUp();
        // The library as a fresh profile's start-up leaves it: the starter set.
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        ASSERT_TRUE(StarterLibrary::installBundled(QStringLiteral("MainWidgetUI"),
                                                   QLatin1String(GetParam().starterNames)));
        CutterLibWgt::instance()->reloadGroups();
        window->reloadLibraryLists();
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
    }

    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
        dropLibraryConnections();
    }

    // The drawing's circles of that diameter, as the reader drew them.
    static std::vector<Mesh *> circlesOf(double diameter)
    {
        std::vector<Mesh *> found;
        Scene *scene = DesignAreaController::instance()->scene();
        if (AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr)
            node->traverse([&](Mesh *mesh) {
                const auto *circle = dynamic_cast<const CircleGeometry *>(mesh->geometry);
                if (circle && std::fabs(2.0 * circle->radius - diameter) < 1e-3)
                    found.push_back(mesh);
            });
        return found;
    }

    // The window from the X screen with the chooser's card drawn in where it stands.
    void grabWindow(const QString &name, QWidget *card = nullptr)
    {
        grabRoadWindow(window, area ? area->view() : nullptr, name,
                       card && card->isVisible() ? card : nullptr);
    }

    // The drawing opened as a 2D CNC project, as a user opens one. Its hatches and texts are
    // not drawn, and the user is told so.
    void openDrawingAs2DProject()
    {
        ModalDriver importNote;
        window->sltOpenProject(QLatin1String(kHoledDrawing));
        auto *selector = window->findChild<ModeSelectorWidget *>();
        ASSERT_NE(selector, nullptr) << "no mode chooser";
        emit selector->sigModeSelector(Mode2DVector);
        area = window->findChild<CutterPathDesignArea *>();
        ASSERT_NE(area, nullptr);
        if (!area->view()->app())
            GTEST_SKIP() << "no GL context";
        ASSERT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return !importNote.seen.isEmpty(); }, 5000));
        EXPECT_EQ(importNote.seen.size(), 1) << importNote.seen.join('\n').toStdString();
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
};

// The drilling step of the guided 2D flow offered "None" on a drawing's circles, with the box
// "No hole object selected": its tool could never be set and the step never passed.
TEST_P(MainWindowSchemeRoad, TheDrillingStepGetsADrillForTheDrawingsHoles)
{
    openDrawingAs2DProject();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<Mesh *> holes = circlesOf(3.2);
    ASSERT_EQ(holes.size(), 1u) << "the drawing's 3.2 mm hole";

    // Past the set-up, on to the drilling step, and one drilling item added.
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps && steps->isVisible());
    auto *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
    for (int k = 0; k < 4 && steps->currentStep() &&
                    steps->currentStep()->stepType() != PathType::kDrill2D;
         ++k)
        next->click();
    SchemeStepWidget *step = steps->currentStep();
    ASSERT_TRUE(step && step->stepType() == PathType::kDrill2D) << "no drilling step";
    step->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    QCoreApplication::processEvents();
    auto *item = qobject_cast<Drill2DSchemeItemWgt *>(step->itemAt(0));
    ASSERT_NE(item, nullptr);
    auto *tool = item->findChild<CutterCmbWgt *>()->findChild<QComboBox *>();
    ASSERT_NE(tool, nullptr);

    // The holes chosen in the view and confirmed in the chooser's card.
    auto *chooser = item->findChild<ChooseObjBtnWgt *>();
    ASSERT_NE(chooser, nullptr);
    QApplication::setActiveWindow(window);
    chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
    ASSERT_TRUE(area->isChoosingObj());
    Sigs::instance()->selectMeshes(holes);
    QCoreApplication::processEvents();
    QWidget *card = chooser->popup();
    grabWindow(QStringLiteral("scheme_drill_choose%1.png").arg(QLatin1String(GetParam().suffix)),
               card);
    ASSERT_NE(card, nullptr);
    QAbstractButton *ok = shownButton(card, QStringLiteral("btnImgOkObj"));
    ASSERT_NE(ok, nullptr) << "no confirm while choosing";
    ok->click();
    // The item asks for its tool once the choice has ended.
    ASSERT_TRUE(waitUntil([&] { return tool->currentText() != QCoreApplication::translate("CutterCmbWgt", "None"); }, 5000))
        << tool->currentText().toStdString();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_NEAR(item->minDiameter(), 3.2, 1e-3);
    EXPECT_EQ(tool->currentText(), QString::fromUtf8(GetParam().drill));
    EXPECT_EQ(item->schemeInfo().machiningModel, 0) << "drilled, not milled";
    grabWindow(QStringLiteral("scheme_drill_tool%1.png").arg(QLatin1String(GetParam().suffix)));
}

// Generate on the last step with no operation added said "Generate Toolpath Failed!" and
// nothing more: the box tells the user what to do, and the steps stay.
TEST_P(MainWindowSchemeRoad, GenerateWithoutAnOperationSaysThereIsNothingToGenerate)
{
    openDrawingAs2DProject();
    if (IsSkipped() || HasFatalFailure())
        return;
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps && steps->isVisible());
    auto *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
    ModalDriver boxes;
    // Each step's Next, the last one's being Generate, until a box answers.
    for (int k = 0; k < 8 && boxes.seen.isEmpty() && steps->isVisible(); ++k) {
        next->click();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return !boxes.seen.isEmpty(); }, 5000)) << "no box came up";
    const QString said = boxes.seen.join('\n');
    EXPECT_TRUE(said.contains(CutterPathDesignArea::nothingToGenerateMessage()))
        << said.toStdString();
    EXPECT_FALSE(said.contains(CutterPathDesignArea::generationFailedMessage(-1, 0, QString())))
        << said.toStdString();
    EXPECT_TRUE(steps->isVisible()) << "the steps went away with nothing generated";
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowSchemeRoad, ::testing::ValuesIn(kLanguages));

} // namespace
} // namespace fenrik::test
