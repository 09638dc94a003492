// The 3D CNC scheme's thread and pocket steps and a contour preview of a plate's holes beside
// the work area of the main window on the X screen, in English and Simplified Chinese: no
// label may be clipped, and in Chinese none may be left English. The pictures go to the build
// tree's screens folder.
#include "SchemeTestSupport.h"

#include "SchemeScreens.h"

#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/operation/Contour3DPath.h>
#include <schemeui/Pocket3DSchemeItemWgt.h>
#include <schemeui/SchemeSession.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <schemeui/internal/Thread3DSchemeItemWgt.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <render/primitives/Mesh.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <QCheckBox>
#include <QScrollArea>
#include <operations/PathControlHeaderWgt.h>
#include <schemeui/ObjectChooserRow.h>

namespace fenrik::test {

class HoleItemScreens : public LanguageWindowTest
{
protected:
    void SetUp() override
    {
        LanguageWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->resize(1280, 800);
        window->show();
        area = startProject(Mode3DModel);
        ASSERT_TRUE(area);
        area->importModelFiles({testDataPath(QStringLiteral("render/holed_plate.step"))});
        ASSERT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        for (const auto &graphic : ProjectManager::instance()->projectData().lst3DModels)
            for (const std::string &id : graphic->getListMeshesUuids())
                models.push_back(id);
        ASSERT_FALSE(models.empty());
    }

    // The step as a scheme places it on the work area's side panel, shown.
    SchemeStepWidget *showStep(int pathType, bool variant = false)
    {
        SchemeSession *session = SchemeSession::of(area);
        if (!session)
            return nullptr;
        SchemeStepConfig config;
        config.schemeType = Scheme3DCNC;
        config.pathType = pathType;
        config.variant = variant;
        config.presetObjectIds = models;
        config.presetCount = int(models.size());
        auto *step = qobject_cast<SchemeStepWidget *>(session->addSchemeStep(config));
        SchemeStepsPage *steps = SchemeStepsPage::existing(area);
        if (!step || !steps)
            return nullptr;
        steps->showStepAt(steps->stepCount() - 1);
        return step;
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    CutterPathDesignArea *area = nullptr;
    std::vector<std::string> models;
};

TEST_P(HoleItemScreens, ThreadStepScrollsItsSettingsInAShortWindow)
{
    SchemeStepWidget *step = showStep(PathType::kThread3D);
    ASSERT_TRUE(step);
    auto *item = qobject_cast<Thread3DSchemeItemWgt *>(step->createItem());
    ASSERT_TRUE(item);
    settle();
    auto *scroll = item->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->isVisible());
    expectLabelsReadable(step);
    saveScreenshot(window->grab(), QStringLiteral("thread3d-step-%1").arg(GetParam()));

    // Too short for all of them: the settings scroll under the header.
    window->resize(1280, 560);
    settle();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    saveScreenshot(window->grab(), QStringLiteral("thread3d-step-short-%1").arg(GetParam()));
}

TEST_P(HoleItemScreens, PocketStepsShowTheHandedOverChoice)
{
    SchemeStepWidget *rough = showStep(PathType::kPocket3D, false);
    ASSERT_TRUE(rough);
    auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(rough->createItem());
    ASSERT_TRUE(item);
    emit item->chooser()->sigChooseResultCommitted(models, int(models.size()));
    settle();
    EXPECT_EQ(item->chooser()->selectedObjectIds(), models);
    expectLabelsReadable(rough);
    saveScreenshot(window->grab(), QStringLiteral("pocket3d-roughing-%1").arg(GetParam()));

    // A restored tool the library lacks is named missing in its row.
    Pocket3DScheme stored = item->schemeInfo();
    stored.cutterID = QStringLiteral("{gone}");
    item->setSchemeInfo(stored);
    settle();
    EXPECT_EQ(item->schemeInfo().cutterID, QStringLiteral("{gone}"));
    saveScreenshot(window->grab(), QStringLiteral("pocket3d-missing-tool-%1").arg(GetParam()));

    // Such a pocket does not go on to generation; the box says which item lacks its tool.
    {
        ModalDriver boxes;
        boxes.shotPrefix = QStringLiteral("pocket3d-missing-tool-refused-%1").arg(GetParam());
        EXPECT_FALSE(rough->checkItemsBeforeNext(window));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen[0].contains(item->strItemName))
            << boxes.seen[0].toStdString();
    }

    // The small-hole row makes the item taller; collapsed it is its header alone.
    stored = item->schemeInfo();
    stored.smallHoleCutterID = QStringLiteral("{gone-small}");
    item->setSchemeInfo(stored);
    settle();
    ASSERT_TRUE(item->smallHoleRowShown());
    expectLabelsReadable(rough);
    saveScreenshot(window->grab(), QStringLiteral("pocket3d-small-hole-row-%1").arg(GetParam()));
    emit item->header()->sigCollapsedToggled(true);
    settle();
    EXPECT_EQ(item->height(), item->header()->height());
    saveScreenshot(window->grab(), QStringLiteral("pocket3d-collapsed-%1").arg(GetParam()));
}

TEST_P(HoleItemScreens, ContourPreviewOfThePlatesHole)
{
    SchemeStepWidget *step = showStep(PathType::kContour3D);
    ASSERT_TRUE(step);
    Contour3DPath record;
    record.setModelMeshIds(models);
    record.setChooseType(0);
    record.innerContourOnly = true;
    area->sltGenerateContour(&record);
    // The plate's one through hole, not its outline.
    EXPECT_EQ(record.getContourMeshIds().size(), 1u);
    settle();
    saveScreenshot(window->grab(), QStringLiteral("contour3d-hole-preview-%1").arg(GetParam()));
    area->sltClearContour(&record);
}

INSTANTIATE_TEST_SUITE_P(Languages, HoleItemScreens,
                         ::testing::Values(QString("en"), QString("zh_CN")),
                         [](const auto &language) { return language.param.toStdString(); });

} // namespace fenrik::test
