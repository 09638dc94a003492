#pragma once

#include "Wait.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <project/ProjectManager.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <QSize>

#include <imgui.h>

#include <functional>
#include <memory>

namespace fenrik::test {

// The real 3D view with the diagnostics workbench shown over it, on screen and active so
// that ImGui takes its clicks; `ready` runs once the workbench is installed. Its app() is
// null without a GL context (the caller skips). Header only: its users link the view and
// the workbench.
inline std::unique_ptr<MainWidget> showWorkbenchView(QSize size, std::function<void()> ready = {})
{
    auto widget = std::make_unique<MainWidget>(nullptr, 1.0f);
    MainWidget *view = widget.get();
    view->applicationReady = [view, ready = std::move(ready)] {
        ImGui::GetIO().IniFilename = nullptr;
        workbench::installDiagnosticWorkbench(*view->app(), *ProjectManager::instance());
        if (ready)
            ready();
        view->app()->workbenchShown = true;
    };
    view->resize(size);
    view->show();
    view->activateWindow();
    view->grabFramebuffer();
    if (view->app())
        waitUntil([view] { return view->isActiveWindow(); }, 3000);
    return widget;
}

} // namespace fenrik::test
