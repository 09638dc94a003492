#pragma once

#include <QString>

class QWidget;

// What the monitor panel needs of the program views that other areas provide: the toolpath
// preview and the G-code text view. The control page hands in adapters of its own widgets;
// the panel places their widgets and drives them, and owns neither. A view is only given a
// program after the panel's own read of it succeeded.
class MonitorProgramPreview
{
public:
    virtual ~MonitorProgramPreview() = default;
    virtual QWidget *widget() = 0;
    virtual void showProgram(const QString &path) = 0;
    // Draws the program up to that source line as done.
    virtual void setDisplayLine(int line) = 0;
    virtual void clearProgram() = 0;
};

class MonitorGCodeView
{
public:
    virtual ~MonitorGCodeView() = default;
    virtual QWidget *widget() = 0;
    virtual void showProgram(const QString &path) = 0;
    // Scrolls to and marks the line the machine is at.
    virtual void setCurrentLine(int line) = 0;
    virtual void clearProgram() = 0;
};
