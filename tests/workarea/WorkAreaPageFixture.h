#pragma once

// The work-area page with its 3D view on screen under Xvfb, in a new project.

#include <workarea/CutterPathDesignArea.h>

#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>

#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace fenrik::test {

class WorkAreaPageTest : public ::testing::Test
{
protected:
    // Shows the page in a new project (import works in an open one); skips the test where
    // there is no GL context. Rendering is driven by the tests' grabs, not by the repaint timer.
    // onViewReady is the page's hook of that name, set before the view starts.
    void openPage(std::function<void(Application &)> onViewReady = {})
    {
        ProjectManager::instance()->newProject();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->onViewReady = std::move(onViewReady);
        // The view keeps its size beside the operations panel; its status bar adds its own.
        const QWidget *status = area->findChild<QWidget *>(QStringLiteral("widgetStatusBar"));
        area->resize(480 + area->sidePanel()->minimumWidth(),
                     360 + (status ? status->maximumHeight() : 0));
        area->show();
        view = area->view();
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
    }
    void TearDown() override
    {
        // The scene is process-wide: the next test starts without these models.
        if (area)
            area->closeProject();
        area.reset();
        ProjectManager::instance()->clearProject();
        ProjectManager::instance()->setProjectModified(false);
        ProjectManager::instance()->setProjectOpen(false);
    }

    TempAppData appData;
    std::unique_ptr<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
};

} // namespace fenrik::test
