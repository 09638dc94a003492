// The operations list on the work-area page on screen: beside the 3D view, with an operation
// added from it. With FENRIK_SCREENSHOT_DIR set the page is saved there.
#include "WorkAreaPageFixture.h"

#include <operations/AddKnifeTypeDlg.h>
#include <operations/KnifePathControl.h>
#include <sections/SectionModals.h>
#include <project/DesignItem.h>
#include <project/PathType.h>

#include <QDir>
#include <QPushButton>
#include <QToolButton>

namespace fenrik::test {
namespace {

using WorkAreaOperations = WorkAreaPageTest;

TEST_F(WorkAreaOperations, ListSitsBesideTheViewAndAddsOperations)
{
    openPage();
    KnifePathControl *list = area->pathControl();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->mapTo(area.get(), QPoint(list->width(), 0)).x(),
              view->mapTo(area.get(), QPoint(0, 0)).x());
    list->findChild<QPushButton *>("btnTxtAddPath")->click();
    // The add dialog stands over the view and leaves the window usable.
    AddKnifeTypeDlg *add = area->addPathDialog();
    ASSERT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isModal());
    EXPECT_TRUE(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())
                    .contains(add->frameGeometry().center()));
    add->typeButton(PathType::kPocket2D)->click();
    ASSERT_NE(ProjectManager::instance()->currentDesignItem(), nullptr);
    EXPECT_EQ(ProjectManager::instance()->currentDesignItem()->getPathList().size(), 1);
    EXPECT_EQ(list->cards().size(), 1);

    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        area->resize(1100, 760);
        view->grabFramebuffer();
        QDir().mkpath(dir);
        area->grab().save(dir + QStringLiteral("/work_area_page.png"));
    }
}

} // namespace
} // namespace fenrik::test
