// Tabs placed by hand from a 2D contour's dialog in the work-area page, with clicks on the
// contour in the 3D view on screen under Xvfb.
#include "WorkAreaPageFixture.h"
#include "WorkAreaViewProbe.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <operations/BasePathWgt.h>
#include <operations/OperationCatalogue.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour2DPath.h>
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <sections/SectionModals.h>

#include <support/Wait.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the tab placing of a 2D contour operation from end to end: dialog buttons and fields on
// one side, simulated clicks in the 3D view on the other. Setup imports a drawn plate, finds its
// outline mesh, attaches a contour record to it and opens that record's dialog. Each click is
// projected from the outline's own frame to a view pixel, and the outcome is read from the
// record's tab list and from the marker meshes under the outline. The two must agree. The tests
// share the raw pointers filled in setup, which hold only while the page and its project are open.
class WorkAreaTabs : public fenrik::test::WorkAreaPageTest
{
protected:
    void SetUp() override
    {
        // Calculate may answer with a box: none blocks the test.
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &,
                                          const QString &text) { boxes << text; };
        // Questions are answered no, choices with -1 and dialogs with Rejected, so no modal loop
        // waits for a user.
        SectionModals::question() = [](QWidget *, const QString &, const QString &) {
            return false;
        };
        SectionModals::choice() = [](QWidget *, const QString &, const QString &,
                                     const QStringList &) { return -1; };
        SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Rejected); };
        openPage();
        // GTEST_SKIP inside openPage returns from openPage alone, so setup has to stop here
        // itself; without a GL context there is no view to click in.
        if (IsSkipped())
            return;
        const QString drawing = dir.filePath("plate.dxf");
        // One closed polyline, 80 x 50, whose bottom edge runs from (0, 0) to (80, 0). The x
        // values given to clickEdgeAt must stay between 0 and 80 to hit it.
        ASSERT_TRUE(fenrik::test::writeDxf(
            drawing, "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                     "10\n0\n20\n0\n10\n80\n20\n0\n10\n80\n20\n50\n10\n0\n20\n50\n"));
        area->sltSelectScheme(Scheme2DCNC, {drawing});
        // The file is read in the background; the design item and its meshes are looked up only
        // once the import has ended.
        ASSERT_TRUE(fenrik::test::waitUntil([this] { return !area->isImporting(); }, 60000));
        DesignItem *face = ProjectManager::instance()->currentDesignItem();
        ASSERT_NE(face, nullptr);
        for (const Graphics *layer : face->getGraphicsList())
            for (const std::string &id : layer->getListMeshesUuids()) {
                // Depth-first walk with an explicit stack, as the outline may lie below the listed
                // mesh. The first Shape mesh that has geometry wins, and the remaining layers are
                // then passed over.
                std::vector<Mesh *> walk;
                if (Mesh *top = scene()->findMeshRecursive(id))
                    walk.push_back(top);
                while (!walk.empty() && !contour) {
                    Mesh *mesh = walk.back();
                    walk.pop_back();
                    if (mesh->kind == MeshKind::Shape && mesh->geometry)
                        contour = mesh;
                    walk.insert(walk.end(), mesh->children.begin(), mesh->children.end());
                }
            }
        ASSERT_NE(contour, nullptr);
        // The cast is unchecked and relies on the kContour2D template yielding a Contour2DPath.
        // After release() no smart pointer owns the record; it is handed on through the face's
        // path list, and the test never deletes it.
        record = static_cast<Contour2DPath *>(OperationCatalogue::createFromTemplate(
                                                  ProjectManager::instance()->projectData(),
                                                  PathType::kContour2D, {}, 0)
                                                  .release());
        ASSERT_NE(record, nullptr);
        record->setSelectedMeshes({contour->id});
        QList<Paths *> list = face->getPathList();
        list.append(record);
        face->setPathList(list);
        area->sltShowPathInfoWgt(record);
        dialog = area->findChild<BasePathWgt *>();
        ASSERT_NE(dialog, nullptr);
        // Brings the plate into the view, so that points on its edge project to pixels inside the
        // widget.
        view->frameModels();
        view->grabFramebuffer();
    }
    void TearDown() override
    {
        // The page closes first, while the replaced boxes still answer. The reset then drops the
        // message handler, which captures this fixture and must not outlive it.
        fenrik::test::WorkAreaPageTest::TearDown();
        SectionModals::reset();
    }
    Scene *scene() const { return DesignAreaController::instance()->scene(); }
    QPushButton *button(const char *name) const
    {
        // Gives null when the named control is no QPushButton; the callers use the result
        // unchecked.
        return qobject_cast<QPushButton *>(dialog->control(QLatin1String(name)));
    }
    // A click on the contour's bottom edge at x (its own frame), the contour selected as a
    // user selects it before adding tabs.
    void clickEdgeAt(float x)
    {
        DesignAreaController::instance()->selectMeshesByUuid({contour->id});
        Application *app = view->app();
        const glm::vec4 world = contour->worldMatrix * glm::vec4(x, 0.0f, 0.0f, 1.0f);
        const glm::vec4 clip = app->camera->projectionMatrix() * app->camera->viewMatrix() * world;
        // After the division by w, -1..1 maps to the widget's width, and y is flipped because
        // pixels count downwards. In a 480 x 360 view, 0.5 on both axes gives pixel (360, 90).
        const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * view->width());
        const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * view->height());
        // A move without a button comes first, then press (0, 1) and release (0, 0), with frames
        // drawn in between.
        app->onMouse(px, py, -1, -1);
        view->grabFramebuffer();
        view->grabFramebuffer();
        app->onMouse(px, py, 0, 1);
        view->grabFramebuffer();
        app->onMouse(px, py, 0, 0);
        view->grabFramebuffer();
        QCoreApplication::processEvents();
    }
    // The tab markers below the contour.
    std::vector<Mesh *> markers() const
    {
        std::vector<Mesh *> found;
        // Looks at direct children only; a marker nested deeper would not be counted.
        for (Mesh *child : contour->children)
            if (child->kind == MeshKind::Marker)
                found.push_back(child);
        return found;
    }

    QStringList boxes;
    QTemporaryDir dir;
    Mesh *contour = nullptr;
    Contour2DPath *record = nullptr;
    BasePathWgt *dialog = nullptr;
};

// Each way out of adding tabs ends the view's tab clicks: a click afterwards adds no tab, and
// adding again places one tab per click, not one for every time adding began.
TEST_F(WorkAreaTabs, EachWayOutOfAddingTabsEndsTheTabClicks)
{
    // The add button is a toggle: the click that began adding also ends it when repeated.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"Exit Add", [this] { button("pushButton_add_tab")->click(); }},
        {"Calculate", [this] { button("btnMainCalculate")->click(); }},
        {"Close", [this] { button("pushButton_cancel")->click(); }},
    };
    // Raised by 10 before every click, giving 16 and 26, 36 and 46, then 56 and 66: no spot is
    // clicked twice and all lie on the 80 long edge.
    float x = 6.0f;
    std::size_t expected = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.first);
        // Shows the record again after the previous way out. The dialog pointer from setup stays
        // in use, so the page must reuse the same dialog object.
        area->sltShowPathInfoWgt(record);
        button("pushButton_add_tab")->click();
        ASSERT_TRUE(dialog->isPlacingTabs());
        clickEdgeAt(x += 10.0f);
        way.second();
        EXPECT_FALSE(dialog->isPlacingTabs());
        ++expected;
        // Tabs add up over the passes: 1, 2, 3. A click handler left over from an earlier pass
        // would make the count jump by more than one.
        ASSERT_EQ(record->getSupportTabList().size(), expected) << "one click, one tab";
        EXPECT_EQ(markers().size(), expected);
        EXPECT_EQ(view->app()->placementMode, 0);
        EXPECT_TRUE(view->app()->pathPointCallbacks.empty());

        clickEdgeAt(x += 10.0f);
        EXPECT_EQ(markers().size(), expected) << "a click after adding ended adds no tab";
    }
    EXPECT_EQ(record->getSupportTabList().size(), expected);
}

// Changing the tab shape or size in the dialog rebuilds the markers of the tabs placed.
TEST_F(WorkAreaTabs, ShapeAndSizeChangesRebuildTheMarkers)
{
    dialog->setFieldValue("doubleSpinBox_tabWidth", 4.0);
    button("pushButton_add_tab")->click();
    clickEdgeAt(20.0f);
    clickEdgeAt(50.0f);
    button("pushButton_add_tab")->click();
    ASSERT_EQ(record->getSupportTabList().size(), 2u);
    // Finds the marker through the id stored in the tab, so a rebuild must leave that id pointing
    // at the new mesh. A missing marker gives -1, which fails the comparison instead of
    // dereferencing null.
    const auto markerSide = [this](const SupportTabInfo &tab) {
        Mesh *marker = scene()->findMeshRecursive(tab.idmesh);
        if (!marker)
            return -1.0f;
        marker->updateBoundingBox();
        return marker->worldBoundingBox().size().x;
    };
    for (const SupportTabInfo &tab : record->getSupportTabList())
        EXPECT_NEAR(markerSide(tab), 4.0f, 1e-3f);

    dialog->setFieldValue("doubleSpinBox_tabWidth", 10.0);
    dialog->setFieldValue("doubleSpinBox_tabHeight", 2.5);
    dialog->setFieldValue("comboBox_tabShape", 1);
    // The rebuild replaces markers without dropping or doubling tabs.
    ASSERT_EQ(record->getSupportTabList().size(), 2u);
    for (const SupportTabInfo &tab : record->getSupportTabList()) {
        EXPECT_NEAR(markerSide(tab), 10.0f, 1e-3f);
        EXPECT_EQ(tab.shape, 1);
        // The dialog's tab width is stored as the tab's length, and its tab height as the tab's
        // width.
        EXPECT_FLOAT_EQ(tab.length, 10.0f);
        EXPECT_FLOAT_EQ(tab.width, 2.5f);
    }

    // While adding, a change also gives the later clicks the new size.
    button("pushButton_add_tab")->click();
    // Changed between the start of adding and the click: the two earlier tabs shrink from 10 to 6,
    // and the new one at 35 starts at 6.
    dialog->setFieldValue("doubleSpinBox_tabWidth", 6.0);
    clickEdgeAt(35.0f);
    button("pushButton_add_tab")->click();
    ASSERT_EQ(record->getSupportTabList().size(), 3u);
    for (const SupportTabInfo &tab : record->getSupportTabList()) {
        EXPECT_NEAR(markerSide(tab), 6.0f, 1e-3f);
        EXPECT_FLOAT_EQ(tab.length, 6.0f);
    }
}

} // namespace
