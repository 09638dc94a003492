#pragma once

#include <machine/session/MdiLineChecker.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GcodeViewer;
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
    // The panel's own read of path, finished, for a preview that can draw it without reading
    // the file again; the default reads it.
    virtual void showReadProgram(const QString &path, std::unique_ptr<GcodeViewer> viewer)
    {
        (void)viewer;
        showProgram(path);
    }
    // Draws the program up to that source line as done.
    virtual void setDisplayLine(int line) = 0;
    virtual void clearProgram() = 0;

    // Replay of the shown program. A preview without one keeps these defaults.
    virtual bool isPlaying() const { return false; }
    virtual void playPreview(bool) {}
    // Draws up to that fraction 0..1 and moves the replay there.
    virtual void setDisplayProgress(double) {}
    // Draws up to that line; the replay position stays.
    virtual void setPlaybackIndex(int) {}
    virtual void showWholeToolpath() {}
    virtual void setPlaySpeed(double) {}
    virtual void halvePlaySpeed() {}
    virtual void doublePlaySpeed() {}
    virtual void setVisibleTools(const std::vector<int> &) {}
    virtual void setVisibleToolpaths(const std::vector<int> &) {}
    // The preview reports its replay through these: replayed part 0..1, playing or not.
    struct ReplayListener
    {
        std::function<void(double)> progress;
        std::function<void(bool)> state;
    };
    virtual void setReplayListener(ReplayListener) {}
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
    // Whether typed commands may go to the machine now; a view without a console ignores it.
    virtual void setSendEnabled(bool) {}
    // 1 the console, anything else the program text; a view without a console ignores it.
    virtual void showTab(int) {}
    // The machine's modes as the console follows them now; none from a view without one.
    virtual const MdiLineChecker::Modal *consoleModes() { return nullptr; }
};
