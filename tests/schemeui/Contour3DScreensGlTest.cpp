// The 3D CNC scheme's contour step with one 3D contour item beside the work area of the main
// window on the X screen, in English and Simplified Chinese: no label may be clipped, and in
// Chinese none may be left English. The pictures go to the build tree's screens folder.
#include "SchemeTestSupport.h"

#include "SchemeScreens.h"

#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/operation/Contour3DPath.h>
#include <schemeui/internal/Contour3DSchemeItemWgt.h>
#include <schemeui/SchemeSession.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <render/primitives/Mesh.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/SchemeContourPreviewScene.h>
#include <schemeui/ObjectChooserRow.h>

namespace fenrik::test {

class Contour3DScreens : public LanguageWindowTest
{
protected:
    void SetUp() override
    {
        LanguageWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->resize(1280, 1000);
        window->show();
    }

    // The 3D CNC scheme's contour step beside the work area, where the scheme panel sits.
    SchemeStepWidget *showContourStep() const
    {
        SchemeStepConfig config;
        config.schemeType = Scheme3DCNC;
        config.pathType = PathType::kContour3D;
        auto *step = new SchemeStepWidget(*ProjectManager::instance(), config, window);
        step->setAutoFillBackground(true);
        step->setGeometry(0, 80, 388, window->height() - 80);
        step->show();
        step->raise();
        return step;
    }
};

TEST_P(Contour3DScreens, ContourStepOfThe3DCncScheme)
{
    CutterPathDesignArea *area = startProject(Mode3DModel);
    ASSERT_TRUE(area);
    SchemeStepWidget *step = showContourStep();
    auto *item = qobject_cast<Contour3DSchemeItemWgt *>(step->createItem());
    ASSERT_TRUE(item);
    QApplication::processEvents();
    QApplication::processEvents();
    expectLabelsReadable(step);
    saveScreenshot(window->grab(), QStringLiteral("contour3d-step-%1").arg(GetParam()));
    delete step;
}

TEST_P(Contour3DScreens, ContourPreviewOfAChosenModel)
{
    CutterPathDesignArea *area = startProject(Mode3DModel);
    ASSERT_TRUE(area);
    area->importModelFiles({testDataPath(QStringLiteral("render/holed_plate.step"))});
    ASSERT_TRUE(waitUntil([area] { return !area->isImporting(); }, 60000));
    std::vector<std::string> models;
    for (const auto &graphic : ProjectManager::instance()->projectData().lst3DModels)
        for (const std::string &id : graphic->getListMeshesUuids())
            models.push_back(id);
    ASSERT_FALSE(models.empty());

    // The step as a scheme places it on the work area's side panel, wired to the work area.
    SchemeSession *session = SchemeSession::of(area);
    ASSERT_TRUE(session);
    SchemeStepConfig config;
    config.schemeType = Scheme3DCNC;
    config.pathType = PathType::kContour3D;
    auto *step = qobject_cast<SchemeStepWidget *>(session->addSchemeStep(config));
    ASSERT_TRUE(step);
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    steps->showStepAt(steps->stepCount() - 1);
    auto *item = qobject_cast<Contour3DSchemeItemWgt *>(step->createItem());
    ASSERT_TRUE(item);
    {
        // Without the outer-contour option the hole's ring stays too.
        Contour3DPath every;
        every.setModelMeshIds(models);
        area->sltGenerateContour(&every);
        EXPECT_EQ(every.getContourMeshIds().size(), 2u);
        area->sltClearContour(&every);
    }
    item->chooser()->setChooseObjList(models, int(models.size()), true);
    emit item->chooser()->sigChooseResultCommitted(models, int(models.size()));
    // The plate's outline only: the ring of its hole lies inside it and left the scene.
    EXPECT_EQ(item->pathInfo()->getContourMeshIds().size(), 1u);

    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    saveScreenshot(window->grab(), QStringLiteral("contour3d-preview-%1").arg(GetParam()));
    // Leaving the step takes the preview down: the rings stay named but are hidden.
    area->clearSchemeContourPreviews();
    for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(item->pathInfo()->getContourMeshIds()))
        EXPECT_FALSE(ring->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, Contour3DScreens,
                         ::testing::Values(QString("en"), QString("zh_CN")),
                         [](const auto &language) { return language.param.toStdString(); });

} // namespace fenrik::test
