#pragma once

#include "../ControlWidget.h"
#include "../GCodeGLWidget.h"

#include <monitor/MonitorViews.h>

// The page's program view as the panel's preview. The panel hands it a program only after its
// own read succeeded, which makes that program the one to run.
class ControlPanelPreview : public MonitorProgramPreview
{
public:
    explicit ControlPanelPreview(ControlWidget &page) : m_page(page) {}
    QWidget *widget() override { return m_page.m_pGcodeView; }
    void showProgram(const QString &path) override { m_page.adoptPanelProgram(path); }
    // The view draws the whole program; it has no done part yet.
    void setDisplayLine(int) override {}
    void clearProgram() override {}

private:
    ControlWidget &m_page;
};
