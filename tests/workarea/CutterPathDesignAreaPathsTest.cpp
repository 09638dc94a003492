// The operations side panel of the work-area page: the list is reached from the page, an
// operation added there opens its dialog in the panel, and a generation the controller cannot
// make is reported and shown on the card.
#include "CalculateOnJob.h"

#include <workarea/CutterPathDesignArea.h>

#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <operations/SimulationControls.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/VCarvePath.h>
#include <workarea/DesignAreaController.h>

#include <support/QtPrinters.h>
#include <support/Wait.h>
#include <support/TempAppData.h>

#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DesignAreaOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager->clearProject();
        SectionModals::question() = [](QWidget *, const QString &, const QString &) {
            return true;
        };
        area.showWarning = [this](const QString &, const QString &text) { warnings << text; };
    }
    void TearDown() override
    {
        SectionModals::reset();
        manager->clearProject();
    }
    QList<Paths *> records()
    {
        DesignItem *item = manager->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }
    // Add on the list opens the add dialog beside the view, without blocking; its 2D drilling
    // button adds the operation.
    void addDrill()
    {
        area.pathControl()->findChild<QPushButton *>("btnTxtAddPath")->click();
        ASSERT_TRUE(area.addPathDialog()->isVisible());
        EXPECT_FALSE(area.addPathDialog()->isModal());
        area.addPathDialog()->typeButton(PathType::kDrill2D)->click();
        EXPECT_FALSE(area.addPathDialog()->isVisible());
    }
    QWidget *shownPanel() { return area.findChild<QStackedWidget *>("stackedSidePanel")->currentWidget(); }

    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    CutterPathDesignArea area{1.0};
    QStringList warnings;
};

TEST_F(DesignAreaOperations, AddShowGenerateAndDeleteFromThePage)
{
    KnifePathControl *list = area.pathControl();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownPanel(), list);
    addDrill();
    ASSERT_EQ(records().size(), 1);
    Paths *record = records().first();
    EXPECT_EQ(record->getType(), PathType::kDrill2D);

    KnifePathDragWdg *card = list->findPathCard(record->getId());
    ASSERT_NE(card, nullptr);
    // With nothing chosen yet the card offers no details; the list can still open them.
    EXPECT_FALSE(card->findChild<QPushButton *>("btnImgShowDetail")->isEnabled());
    emit list->sigShowPathInfoWgt(record);
    BasePathWgt *dialog = area.pathDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pathInfo(), record);
    EXPECT_NE(shownPanel(), list);

    // Nothing is selected in the scene: the controller refuses, the user is told, the card
    // shows the failure and the dialog stays.
    Tool drill;
    drill.setId("drill");
    drill.setToolName("Drill");
    drill.setToolType(5);
    SectionModals::chooseTool() = [&drill](QWidget *, const Tool *, Tool &chosen) {
        chosen = drill;
        return true;
    };
    dialog->toolSection()->chooseTool();
    dialog->calculate();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(record->getPathState(), 2);
    EXPECT_EQ(area.pathDialog(), dialog);
    EXPECT_NE(shownPanel(), list);

    dialog->closeDialog();
    EXPECT_EQ(shownPanel(), list);

    card->findChild<QPushButton *>("btnImgDelPath")->click();
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(list->cards().isEmpty());
}

TEST_F(DesignAreaOperations, DialogOfTheSameTypeIsReused)
{
    addDrill();
    addDrill();
    ASSERT_EQ(records().size(), 2);
    area.sltShowPathInfoWgt(records().at(0));
    BasePathWgt *first = area.pathDialog();
    area.sltShowPathInfoWgt(records().at(1));
    EXPECT_EQ(area.pathDialog(), first);
    EXPECT_EQ(first->pathInfo(), records().at(1));
}

TEST_F(DesignAreaOperations, PreviewShowsItsPanelUntilItIsLeft)
{
    KnifePathControl *list = area.pathControl();
    addDrill();
    // The export dialog offers generated toolpaths; the user accepts what it checked.
    records().first()->setPathState(1);
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
    list->findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
    ASSERT_TRUE(area.isPreviewActive());
    EXPECT_EQ(shownPanel()->objectName(), QStringLiteral("widgetPreview"));
    // The preview's simulation has the previewed program, written on the export job.
    auto *simulation = shownPanel()->findChild<SimulationControls *>();
    ASSERT_NE(simulation, nullptr);
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return simulation->visualizer().isLoaded(); }));
    shownPanel()->findChild<QPushButton *>("btnTxtExitPreview")->click();
    EXPECT_FALSE(area.isPreviewActive());
    EXPECT_EQ(shownPanel(), list);
}

TEST_F(DesignAreaOperations, ReliefAndRotaryAreCheckedAndTheKnifeReachesItsJob)
{
    // Nothing chosen: the relief and the rotary carving are refused before their jobs with
    // their own texts; the knife has no check, and its job answers that it has no tool.
    struct Case
    {
        std::unique_ptr<Paths> record;
        std::int32_t answer;
        QString warning;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<Relief3DPath>(), CutterPathDesignArea::kCheckRefused,
                     QStringLiteral("The selected object does not match the rules of the tool path!")});
    cases.push_back({std::make_unique<RotationReliefPath>(), CutterPathDesignArea::kCheckRefused,
                     QStringLiteral("No 3D Model has been selected!")});
    cases.push_back({std::make_unique<TangentialCutPath>(), DesignAreaController::kNoTool,
                     DesignAreaController::jobResultMessage(PathType::kTangentialCut,
                                                            DesignAreaController::kNoTool)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record->getType());
        warnings.clear();
        EXPECT_EQ(controllertest::calculateInArea(area, c.record.get()), c.answer);
        EXPECT_EQ(warnings, QStringList{c.warning});
        EXPECT_EQ(c.record->getPathState(), 2);
    }
}

TEST_F(DesignAreaOperations, VCarveWithoutVectorsIsRefusedByItsCheck)
{
    // Nothing chosen: the check refuses before the carving job, and the record is not marked made.
    VCarvePath record;
    warnings.clear();
    EXPECT_EQ(controllertest::calculateInArea(area, &record), CutterPathDesignArea::kCheckRefused);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No 2D vector graphics selected")});
    EXPECT_EQ(record.getPathState(), 2);
}

// A scheme run whose strategy made no records has nothing to roll back: its one box only
// acknowledges, with a Yes button, and the run is refused. It says why: the strategy's reason,
// or that there was nothing to generate, never a bare failure.
TEST_F(DesignAreaOperations, SchemeRunWithoutRecordsIsAcknowledgedWithYes)
{
    area.showWarning = nullptr;
    QStringList boxes;
    SectionModals::warnWithButton() = [&](QWidget *, const QString &title, const QString &text,
                                          int button) {
        boxes << QStringLiteral("%1|%2|%3").arg(title, text).arg(button);
    };
    EXPECT_EQ(controllertest::runSchemeInArea(area, {}, {}).answer,
              CutterPathDesignArea::kCheckRefused);
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.emptyReason = QStringLiteral("No objects in the scheme.");
    EXPECT_EQ(controllertest::runSchemeInArea(area, {}, hooks).answer,
              CutterPathDesignArea::kCheckRefused);
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Warning|There is nothing to generate: add an "
                                                 "operation first, then generate again.|%1")
                                      .arg(int(QMessageBox::Yes)),
                                  QStringLiteral("Warning|No objects in the scheme.|%1")
                                      .arg(int(QMessageBox::Yes))}));
    EXPECT_TRUE(records().isEmpty());

    // Without its own hook the box is still a warning to whoever answers the plain ones.
    SectionModals::warnWithButton() = nullptr;
    QStringList plain;
    SectionModals::message() = [&](SectionModals::Kind kind, QWidget *, const QString &,
                                   const QString &text) {
        if (kind == SectionModals::Kind::Warning)
            plain << text;
    };
    area.generateSchemePaths({}, {});
    EXPECT_EQ(plain, QStringList{CutterPathDesignArea::nothingToGenerateMessage()});
}

// Recalculate on an empty operations list says there is nothing to do instead of nothing.
TEST_F(DesignAreaOperations, RecalculatingAnEmptyListSaysThereIsNothingToGenerate)
{
    warnings.clear();
    area.sltRecalculatePaths({});
    EXPECT_EQ(warnings, QStringList{CutterPathDesignArea::nothingToGenerateMessage()});
}

} // namespace

namespace {

// A generated guided project is edited freely afterwards: each guided kind becomes the custom
// kind of its axes, and a project that is already custom stays as it is.
TEST(SchemeRunHandOver, GuidedKindsBecomeTheCustomKindOfTheirAxes)
{
    const std::pair<SchemeType, SchemeType> cases[] = {
        {Scheme2DCNC, SchemeCustom3D},     {Scheme2DLaser, SchemeCustom3D},
        {Scheme3DRelief, SchemeCustom3D},  {Scheme3DCNC, SchemeCustom3D},
        {SchemePCB, SchemeCustom3D},       {Scheme4DRelief, SchemeCustom4D},
        {SchemeCustom3D, SchemeCustom3D},  {SchemeCustom4D, SchemeCustom4D},
        {SchemeNone, SchemeNone},
    };
    for (const auto &[kind, custom] : cases)
        EXPECT_EQ(CutterPathDesignArea::customKindOf(kind), custom) << kind;
}

TEST(SchemeRunHandOver, FailureNamesTheItemCountedFromOneOrFallsBackToThePlainText)
{
    EXPECT_EQ(CutterPathDesignArea::generationFailedMessage(1, 3, QStringLiteral("2D Pocket")),
              QStringLiteral("Toolpath generation failed at item 2/3 (2D Pocket).\nPlease check "
                             "the tool, selected objects, and parameters for this step, then "
                             "try again."));
    for (const auto &[index, count, name] :
         {std::tuple{-1, 3, "2D Pocket"}, std::tuple{0, 0, "2D Pocket"}, std::tuple{0, 3, ""}})
        EXPECT_EQ(CutterPathDesignArea::generationFailedMessage(index, count,
                                                                QString::fromUtf8(name)),
                  QStringLiteral("Generate Toolpath Failed!"));
    EXPECT_EQ(CutterPathDesignArea::pathTypeName(12), QStringLiteral("3D Thread"));
    EXPECT_EQ(CutterPathDesignArea::pathTypeName(99), QStringLiteral("Toolpath"));
}

} // namespace
