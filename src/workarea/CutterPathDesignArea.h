#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <operations/ModeSelectorWidget.h>
#include <project/ProjectData.h>

// The CAM work-area page. For now an empty page that keeps the project model
// right for the main window: it registers the scene controller with the
// project manager, starts projects of a kind and tracks the page's flags. The
// 3D view, panels, scheme steps and model import come with the work area
// itself. GUI thread only.
class CutterPathDesignArea : public QWidget
{
    Q_OBJECT

public:
    // Registers DesignAreaController::instance() as the project manager's scene store.
    explicit CutterPathDesignArea(qreal devicePixelRatio, QWidget *parent = nullptr);
    ~CutterPathDesignArea() override;

    // Resets the page to its empty state and leaves preview mode.
    void closeProject();
    // Ends an object choice under way; none under way: nothing happens.
    void endObjectChoice();
    // true: filters the application's events; false: ends an object choice and stops.
    void setEventFilterActive(bool active);
    // Set around ProjectManager::openProjectFile.
    void setProjectLoading(bool loading);
    void rebuildFromProject();
    // Writes open scheme-step editors back into the project; none is open yet.
    void commitSchemeEditors();
    void setViewPaused(bool paused);
    void setDevicePixelRatio(qreal ratio);
    void refreshMaterialChoice();
    // True while the tool-path preview and simulation mode is on.
    bool isPreviewActive() const;

    bool isEventFilterActive() const { return bEventFilterActive; }
    bool isProjectLoading() const { return bProjectLoading; }
    bool isViewPaused() const { return bViewPaused; }
    qreal devicePixelRatio() const { return dDevicePixelRatio; }

signals:
    void sigNewProject();
    void sigSendToMachine(const QString &strNCPath);

public slots:
    void sltModeSelectorType(ModeSelectorType emModeSelect);
    // Starts an untitled project of the kind with its saved stock defaults.
    // No model importer exists yet, so the files are not imported and the
    // project keeps no objects.
    void sltSelectScheme(SchemeType emSchemeType, const QList<QString> &lstModelFile);
    void sltExitPreview();

private:
    qreal dDevicePixelRatio = 1.0;
    bool bEventFilterActive = false;
    bool bProjectLoading = false;
    bool bViewPaused = false;
    bool bPreviewActive = false;
};
