// What a new user sees set up for each kind of project, on a fresh profile with the starter
// library: a laser project offers no spindle collets, a board project starts on a copper-clad
// FR4 board and a milling project keeps its collets and the library's first material.

#include "StarterWindowTest.h"

#include <schemeui/ProjectBasicInfoWidget.h>
#include <workarea/CutterPathDesignArea.h>

#include <QComboBox>
#include <QLabel>

namespace fenrik::test {
namespace {

class MainWindowProjectKinds : public StarterWindowTest
{
protected:
    ProjectBasicInfoWidget *setUpForm(ModeSelectorType mode)
    {
        if (ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        DesignAreaController::instance()->resetScene();
        ModalDriver driver;
        CutterPathDesignArea *area = startProject(mode);
        if (!area)
            return nullptr;
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        for (ProjectBasicInfoWidget *form : area->findChildren<ProjectBasicInfoWidget *>())
            if (form->isVisible())
                return form;
        ADD_FAILURE() << "no set-up form shown";
        return nullptr;
    }

    static bool colletsShown(ProjectBasicInfoWidget *form)
    {
        auto *label = form->findChild<QLabel *>(QStringLiteral("label_2"));
        auto *boxes = form->findChild<QWidget *>(QStringLiteral("widget_ChkBoxes"));
        EXPECT_TRUE(label && boxes);
        return label && boxes && label->isVisible() && boxes->isVisible();
    }

    static QString current(ProjectBasicInfoWidget *form, const char *combo)
    {
        auto *box = form->findChild<QComboBox *>(QLatin1String(combo));
        return box ? box->currentText() : QString();
    }
};

TEST_P(MainWindowProjectKinds, LaserHasNoColletAndABoardIsCopperCladFr4)
{
    ProjectBasicInfoWidget *laser = setUpForm(ModeLaser);
    ASSERT_NE(laser, nullptr);
    EXPECT_FALSE(colletsShown(laser));
    shoot(QStringLiteral("setup_laser"));

    ProjectBasicInfoWidget *board = setUpForm(ModePCB);
    ASSERT_NE(board, nullptr);
    const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    EXPECT_TRUE(stock.materialobj.materialSubcategoryName.contains(QLatin1String("FR4")))
        << stock.materialobj.materialSubcategoryName.toStdString();
    EXPECT_EQ(current(board, "cmbMaterial_2"), stock.materialobj.materialSubcategoryName);
    EXPECT_NEAR(stock.height, 1.6, 1e-9);
    EXPECT_NEAR(stock.length, 160.0, 1e-9);
    EXPECT_TRUE(colletsShown(board)) << "a board is milled with a spindle";
    shoot(QStringLiteral("setup_board"));

    // Milling keeps its collets and the library's first material, wood.
    ProjectBasicInfoWidget *milling = setUpForm(ModeVector2D);
    ASSERT_NE(milling, nullptr);
    EXPECT_TRUE(colletsShown(milling));
    EXPECT_EQ(ProjectManager::instance()->projectData().stStockInfo.material.id,
              QStringLiteral("fenrik-starter-category-wood"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowProjectKinds, ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
