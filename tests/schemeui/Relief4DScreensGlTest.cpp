// The four-axis relief page of a new rotary project in the main window on the X screen, after
// its tools were calculated, in English and Simplified Chinese: no label may be clipped, and in
// Chinese none may be left English. The pictures go to the build tree's screens folder.

#include "SchemeTestSupport.h"

#include "SchemeScreens.h"
#include "../toolrec/ToolrecFakes.h"

#include <schemeui/Relief4DSchemeWgt.h>
#include <schemeui/SchemeSession.h>

#include <toolrec/RecommendationServices.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTranslator>

namespace fenrik::test {

class Relief4DScreens : public LanguageWindowTest
{
protected:
    void SetUp() override
    {
        LanguageWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ToolRecommendationAPI::resetEngines();
        ToolFilter::clearCache();
        fakes.library.tools = {toolrec_test::makeTool("Flat 6", 1, 6, 6, 1, 20),
                               toolrec_test::makeTool("Engrave 0.5", 3, 3.175, 3.175, 1),
                               toolrec_test::makeTool("Engrave 0.3", 3, 3.175, 3.175, 1)};
        fakes.library.tools[1].setTipDiameter(0.5);
        fakes.library.tools[2].setTipDiameter(0.3);
        // The window installs the program's library and project; the fakes stand in for them.
        RecommendationServices::setLibrary(&fakes.library);
        RecommendationServices::setProject(&fakes.project);
        window->resize(1280, 1000);
        window->show();
    }
    void TearDown() override
    {
        LanguageWindowTest::TearDown();
        ToolRecommendationAPI::resetEngines();
    }

    toolrec_test::InstalledFakes fakes;
};

TEST_P(Relief4DScreens, CalculatedToolsOnTheRotaryProjectPage)
{
    CutterPathDesignArea *area = startProject(Mode4AxisRotary);
    ASSERT_TRUE(area);
    Relief4DSchemeWgt *page = reliefPageOf(area);
    ASSERT_TRUE(page);

    // Beside the work area, where the window's scheme panel sits.
    page->setParent(window);
    page->setAutoFillBackground(true);
    page->setGeometry(0, 80, 360, window->height() - 80);
    page->show();
    page->raise();
    page->setChosenObjects({"model-1"}, 1, true, true);
    page->calculateTools();
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QListWidget *>("lwRoughCutter")->count(), 1);
    EXPECT_EQ(page->findChild<QListWidget *>("lwFineCutter")->count(), 2);

    expectLabelsReadable(page);
    if (GetParam() == QLatin1String("zh_CN")) {
        EXPECT_NE(page->findChild<QPushButton *>("btnTxtGenerateCutter")->text(),
                  QStringLiteral("Calculate Tools"));
    }
    saveScreenshot(window->grab(), QStringLiteral("relief4d-page-%1").arg(GetParam()));
    page->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, Relief4DScreens,
                         ::testing::Values(QString("en"), QString("zh_CN")),
                         [](const auto &language) { return language.param.toStdString(); });

} // namespace fenrik::test
