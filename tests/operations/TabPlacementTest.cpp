// Tabs placed by hand from the contour dialogs.
#include "OperationsTestSupport.h"

#include <operations/BasePathWgt.h>
#include <operations/OperationCatalogue.h>
#include <operations/PathDialogFactory.h>
#include <operations/TabPickHooks.h>

#include <project/PathType.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/TangentialCutPath.h>

#include <QPushButton>

namespace opstest {
namespace {

// The contour dialogs are driven through their named buttons while the pick hooks are swapped for
// lambdas, so no real click on a contour is needed. Starting to place hands a tab vector to the
// start hook, which remembers its address and pushes one tab into it; the stop hook forgets the
// address. A non-null placing therefore means that placing is under way, and the tests set it
// against the record's own list to see when tabs reach the record.
class TabPlacement : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TabPickHooks::start() = [this](Paths &, int shape, float length, float width,
                                       std::vector<SupportTabInfo> &tabs) {
            // Only borrowed: the tests compare this pointer with null and never read through it.
            placing = &tabs;
            SupportTabInfo tab;
            tab.shape = shape;
            tab.length = length;
            tab.width = width;
            tab.idmesh = "marker";
            tabs.push_back(tab); // as a click on a contour would
        };
        TabPickHooks::stop() = [this] { placing = nullptr; };
        TabPickHooks::clearMarkers() = [this](Paths &) { ++clears; };
    }
    void TearDown() override
    {
        // The lambdas capture this fixture, which is destroyed after its test, so hooks left in
        // place would later write into a dead object.
        TabPickHooks::start() = nullptr;
        TabPickHooks::stop() = nullptr;
        TabPickHooks::clearMarkers() = nullptr;
        ProjectFixture::TearDown();
    }
    QPushButton *button(BasePathWgt &dialog, const char *name)
    {
        // Gives null when the control is not a push button.
        return qobject_cast<QPushButton *>(dialog.control(QLatin1String(name)));
    }

    std::vector<SupportTabInfo> *placing = nullptr;
    int clears = 0;
};

TEST_F(TabPlacement, PlacedTabsReachTheRecordWhenPlacingEnds)
{
    auto *record = static_cast<Contour2DPath *>(addRecord(OperationCatalogue::createFromTemplate(
        manager->projectData(), PathType::kContour2D, {}, 0)));
    // Starts at 1 so that the 0 expected at the end shows that the new tabs reset the state.
    record->setPathState(1);
    std::unique_ptr<BasePathWgt> dialog =
        createPathDialog(PathType::kContour2D, *ProjectManager::instance());
    dialog->setPathInfo(record);
    dialog->setFieldValue("comboBox_tabShape", 1);
    dialog->setFieldValue("doubleSpinBox_tabWidth", 6.0);
    dialog->setFieldValue("doubleSpinBox_tabHeight", 1.2);
    QPushButton *add = button(*dialog, "pushButton_add_tab");
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_NE(placing, nullptr);
    EXPECT_TRUE(dialog->isPlacingTabs());
    // The tab is already in the vector given to the hook, but the record must not see it until
    // placing ends.
    EXPECT_TRUE(record->getSupportTabList().empty());
    add->click(); // Exit Add
    EXPECT_EQ(placing, nullptr);
    // Has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(record->getSupportTabList().size(), 1u);
    const SupportTabInfo tab = record->getSupportTabList().front();
    EXPECT_EQ(tab.shape, 1);
    // The names shift on the way: the dialog's tab width of 6.0 arrives as length, and its tab
    // height of 1.2 as width.
    EXPECT_FLOAT_EQ(tab.length, 6.0f);
    EXPECT_FLOAT_EQ(tab.width, 1.2f);
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(manager->isProjectModified());
}

TEST_F(TabPlacement, CloseWhilePlacingKeepsThePlacedTabsAndClearRemovesThem)
{
    auto *record =
        static_cast<TangentialCutPath *>(addRecord(OperationCatalogue::createFromTemplate(
            manager->projectData(), PathType::kTangentialCut, {}, 0)));
    std::unique_ptr<BasePathWgt> dialog =
        createPathDialog(PathType::kTangentialCut, *ProjectManager::instance());
    dialog->setPathInfo(record);
    button(*dialog, "pushButton_add_tab")->click();
    // There is no second click on the add button here; closing alone must run the stop hook and
    // keep the tab.
    dialog->closeDialog();
    EXPECT_EQ(placing, nullptr);
    EXPECT_EQ(record->getSupportTabList().size(), 1u);

    dialog->setPathInfo(record);
    button(*dialog, "pushButton_delete_tab")->click();
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(record->getSupportTabList().empty());
}

} // namespace
} // namespace opstest
