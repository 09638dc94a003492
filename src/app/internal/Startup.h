#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class MachineStatusValueSource;
class MainWindow;
class QCoreApplication;
class QSplashScreen;
class QWidget;
class SingleApplication;

// The steps of the program's start that main() runs in order, kept here so
// they can be tested on their own.

// Gives Qt the program's name before anything asks for a standard path, so the data and
// settings folders do not follow the name the program was started by (a link named
// "fenrik-studio", or the binary a display-scale restart starts). No organisation name:
// the folders stay "<data home>/FenrikStudio" and "<config home>/FenrikStudio", where they
// have always been. Callable before the application object exists.
void nameApplication();

// Makes the program's data, cache and settings folders owner-only (created when missing), before
// anything is written there: the files in them (settings with recent project paths, the
// library) then stay the user's alone whatever the umask. A folder that cannot be made so (a
// link, or not the user's) is logged and left as it is; the program still starts. false then.
bool keepOwnFoldersPrivate();

// The pixel size of the application font; the windows are laid out for it.
inline constexpr int kApplicationFontPixelSize = 12;

// The display-scale factor for QT_SCALE_FACTOR from config.ini.
float readDisplayScale();

// With `enable` the stored logical size times `scaleLevel` is the physical
// screen size, else the primary display is measured. Screens larger than
// 1920 x 1080 scale by the smaller of the two ratios; the result is
// `scalePercent` / 100 times that, kept within [0.8, 2].
float computeScaleFactor(bool enable, float width, float height, float scalePercent,
                         float scaleLevel);
// The rule above for a physical size already known.
float scaleFactorForSize(float width, float height, float scalePercent);
// The primary display in physical pixels; invalid when there is no display.
QSize measurePrimaryDisplay();

// Processor, memory, system, screen and OpenGL facts, one debug line each.
void logSystemInfo();

// The event loop. Crashes inside it are caught by the crash handler's fatal
// signal handler, which writes the report and ends the process.
int runEventLoop();

// When config.ini asks for it ("App/restart"), removes the request and starts
// the program once more. true when a new process was started.
bool restartIfRequested(SingleApplication &app);

// SIGTERM and SIGINT end the event loop normally, so what follows it (the
// restart check, releasing the instance lock) still runs.
void quitOnTerminationSignals(QCoreApplication &app);

// What main() keeps for the continuation that shows the main window.
struct StartupState
{
    SingleApplication *app = nullptr;
    QSplashScreen *splash = nullptr;
    QPointer<MainWindow> window;
    int argc = 0;
    char **argv = nullptr;
    // The start argument was a bridge start already handed on before the splash.
    bool bridgeStartDispatched = false;
};

// What the windows rely on while they exist, set up before the first window is built and
// taken down after the last one is gone: the machine values the widget kit reads and the
// model file kinds the local model bridge stores. One per run; GUI thread only.
class StartupServices
{
public:
    StartupServices();
    ~StartupServices();
    StartupServices(const StartupServices &) = delete;
    StartupServices &operator=(const StartupServices &) = delete;

    const MachineStatusValueSource *machineValues() const { return m_machineValues.get(); }

private:
    std::unique_ptr<MachineStatusValueSource> m_machineValues;
};

// The resources the start registers before its splash and first window: the widget kit's (its
// style sheet, translation tables and images) and the start's own (splash and logo).
void registerStartResources();

// The program's look, given once the window is built (its pages' style sheets are registered
// by then): every page's style sheet, the style that keeps menu icons small, and the
// program's face with a font for the language's script. GUI thread.
void applyProgramLook(int language);

// Brings `window` to the front, restoring it when minimised: after a login in the browser or
// a later start without an argument.
void forceActivateWindow(QWidget *window);

// Hand-overs wait while `window` reads a project, and a held one brings the window forward,
// so the user sees the box or progress that keeps it. The window's downloaded projects and
// web pages' models wait in the same gate.
void holdHandOversFor(SingleApplication &app, MainWindow *window);

// Shows the main window, closes the splash and acts on the start argument;
// runs once, shortly after the event loop has started.
void startMainWindow(StartupState &state);

// Test seam: when FENRIK_STARTUP_REPORT names a file, start-up appends one
// line per milestone to it ("shown pid=<pid> window=<class> home=<visible|hidden|missing>",
// and after a project path given as the argument "project pid=<pid> open=<yes|no>
// view=<x,y,w,h of the 3D view on the screen|none>").
// Read only here; nothing else of the program depends on it.
void writeStartupReport(const QString &line);
