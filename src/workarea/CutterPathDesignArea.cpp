#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>

#include <QApplication>

CutterPathDesignArea::CutterPathDesignArea(qreal devicePixelRatio, QWidget *parent)
    : QWidget(parent), dDevicePixelRatio(devicePixelRatio)
{
    ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
}

CutterPathDesignArea::~CutterPathDesignArea()
{
    if (bEventFilterActive && qApp)
        qApp->removeEventFilter(this);
}

void CutterPathDesignArea::closeProject()
{
    qCDebug(lcWorkarea) << "closeProject";
    if (bPreviewActive)
        sltExitPreview();
    endObjectChoice();
    DesignAreaController::instance()->resetScene();
    DesignAreaController::instance()->clearProjectModelFiles();
}

void CutterPathDesignArea::endObjectChoice() {}

void CutterPathDesignArea::setEventFilterActive(bool active)
{
    if (!active)
        endObjectChoice();
    if (active == bEventFilterActive || !qApp)
        return;
    bEventFilterActive = active;
    if (active)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void CutterPathDesignArea::setProjectLoading(bool loading)
{
    bProjectLoading = loading;
}

void CutterPathDesignArea::rebuildFromProject() {}

void CutterPathDesignArea::commitSchemeEditors() {}

void CutterPathDesignArea::setViewPaused(bool paused)
{
    bViewPaused = paused;
}

void CutterPathDesignArea::setDevicePixelRatio(qreal ratio)
{
    dDevicePixelRatio = ratio;
}

void CutterPathDesignArea::refreshMaterialChoice() {}

bool CutterPathDesignArea::isPreviewActive() const
{
    return bPreviewActive;
}

void CutterPathDesignArea::sltModeSelectorType(ModeSelectorType emModeSelect)
{
    qCDebug(lcWorkarea) << "Machining mode chosen:" << static_cast<int>(emModeSelect);
}

void CutterPathDesignArea::sltSelectScheme(SchemeType emSchemeType,
                                           const QList<QString> &lstModelFile)
{
    ProjectManager *manager = ProjectManager::instance();
    manager->setUntitled(true);
    DesignAreaController::instance()->resetScene();
    DesignAreaController::instance()->clearProjectModelFiles();
    ProjectData &project = manager->projectData();
    project.emSchemeType = emSchemeType;
    project.nGraphihcessMaxNum = 0;
    ProjectDefaultConfig::instance().applyTo(project);
    for (const QString &file : lstModelFile)
        qCWarning(lcWorkarea).noquote() << "No model importer yet; not imported:" << file;
}

void CutterPathDesignArea::sltExitPreview()
{
    bPreviewActive = false;
}
