/*
 * Adapts the control page's G-code view to the preview interface the panel calls. Program changes
 * go through the page's adoptPanelProgram, while line, playback, speed and visibility calls go
 * straight to the view. In the other direction, the view's progress and state signals reach the
 * panel's listener through two stored connections, which a later setReplayListener replaces.
 */
#pragma once

#include "../ControlWidget.h"
#include "../GCodeGLWidget.h"

#include <gcode/reader/GcodeViewer.h>

#include <monitor/MonitorViews.h>

// The page's program view as the panel's preview. The panel hands it a program only after its
// own read succeeded, which makes that program the one to run.
class ControlPanelPreview : public MonitorProgramPreview
{
public:
    // Keeps a reference and looks the view up through it on each call, so the page must outlive
    // this object.
    explicit ControlPanelPreview(ControlWidget &page) : m_page(page) {}
    QWidget *widget() override { return m_page.m_pGcodeView; }
    void showProgram(const QString &path) override { m_page.adoptPanelProgram(path, nullptr); }
    void showReadProgram(const QString &path, std::unique_ptr<GcodeViewer> viewer) override
    {
        // Ownership of the finished read passes to the page; showProgram passes null in its place.
        m_page.adoptPanelProgram(path, std::move(viewer));
    }
    // While a job runs the view draws the program up to the line the machine reached.
    void setDisplayLine(int line) override { m_page.m_pGcodeView->setMachiningLine(line); }
    void clearProgram() override {}

    bool isPlaying() const override { return m_page.m_pGcodeView->isPlaying(); }
    void playPreview(bool play) override { m_page.m_pGcodeView->playPreview(play); }
    void setDisplayProgress(double fraction) override
    {
        m_page.m_pGcodeView->setDisplayProgress(fraction);
    }
    void setPlaybackIndex(int line) override { m_page.m_pGcodeView->setPlaybackIndex(line); }
    void showWholeToolpath() override { m_page.m_pGcodeView->showWholeToolpath(); }
    void setPlaySpeed(double factor) override { m_page.m_pGcodeView->setPlaySpeed(factor); }
    void halvePlaySpeed() override { m_page.m_pGcodeView->halvePlaySpeed(); }
    void doublePlaySpeed() override { m_page.m_pGcodeView->doublePlaySpeed(); }
    void setVisibleTools(const std::vector<int> &tools) override
    {
        m_page.m_pGcodeView->setVisibleTools(tools);
    }
    void setVisibleToolpaths(const std::vector<int> &toolpaths) override
    {
        m_page.m_pGcodeView->setVisibleToolpaths(toolpaths);
    }
    void setReplayListener(ReplayListener listener) override
    {
        GCodeGLWidget *view = m_page.m_pGcodeView;
        // On the first call both handles are empty and disconnecting them does nothing. Later,
        // without these two lines, the previous listener would go on being called beside the new
        // one.
        QObject::disconnect(m_progress);
        QObject::disconnect(m_state);
        // The lambda holds its own copy of the callback, and the view as context ends the
        // connection when the view is destroyed.
        m_progress = QObject::connect(view, &GCodeGLWidget::sigPreviewProgressChanged, view,
                                      [progress = listener.progress](float percent) {
                                          // Either callback may be left empty; calling an empty
                                          // std::function would throw.
                                          if (progress)
                                              progress(double(percent));
                                      });
        m_state = QObject::connect(view, &GCodeGLWidget::sigPreviewStateChanged, view,
                                   [state = listener.state](bool playing) {
                                       if (state)
                                           state(playing);
                                   });
    }

private:
    ControlWidget &m_page;
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_state;
};
