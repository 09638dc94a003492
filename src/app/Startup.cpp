/*
 * Holds the steps of a program start and end: resources, look, display scale, system log,
 * termination signals, the first showing of the main window and a restart on request. They are
 * separate functions for the caller to run, linked mainly by the settings file, the application
 * object and the startup state. startMainWindow shows the window and then routes the first
 * argument: links go to the application's dispatchUrl, anything else is opened as a project path.
 * The scale comes from stored settings or the measured display and is kept between 0.8 and 2.0.
 */
#include "internal/Startup.h"

#include "internal/HandOverGate.h"
#include "internal/HomeWidget.h"
#include "internal/MachineStatusValueSource.h"
#include "internal/MainWindow.h"
#include "internal/MenuIconFixStyle.h"
#include "internal/ScopedTimer.h"
#include "internal/SingleApplication.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"
#include "internal/X11Display.h"

#include <bridge/LocalModelController.h>
#include <i18n/InterfaceFont.h>
#include <platform/AppDataPaths.h>
#include <platform/RuntimeFolder.h>
#include <project/ProjectManager.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/WidgetResources.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaEnum>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSocketNotifier>
#include <QSplashScreen>
#include <QSurfaceFormat>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <csignal>

#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#ifndef GL_MAX_SAMPLES
// Defined here only when the GL headers in use leave it out.
#define GL_MAX_SAMPLES 0x8D57
#endif

namespace {

// "x,y,w,h" of the 3D view on the screen, or "none" while it is not shown.
QString shownViewGeometry(const QWidget *window)
{
    // The pages hold several GL views (the work area's, the control page's program view):
    // the one on the screen is the page shown.
    const QOpenGLWidget *view = nullptr;
    for (const QOpenGLWidget *candidate : window->findChildren<QOpenGLWidget *>())
        if (candidate->isVisible()) {
            view = candidate;
            break;
        }
    if (!view)
        return QStringLiteral("none");
    // The view's top left corner in global coordinates. A view of 1280 by 720 whose corner is at
    // 100,80 gives "100,80,1280,720".
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1,%2,%3,%4")
        .arg(origin.x())
        .arg(origin.y())
        .arg(view->width())
        .arg(view->height());
}

const char kApplicationName[] = "FenrikStudio";
const QString kLogoResource = QStringLiteral(":/images/logo.png");
// The drop areas' file kind of the meshes the program imports; the bridge takes those.
constexpr int kModelFileKind = 2;

const char kLogActivateStart[] = "forceActivateWindow start";
const char kLogActivateWork[] = "forceActivateWindow processing......";
const char kLogActivateEnd[] = "forceActivateWindow end";

// The display size that counts as factor 1. Only a display larger than this in some direction
// changes the factor.
constexpr float kBaseWidth = 1920.0f;
constexpr float kBaseHeight = 1080.0f;
constexpr float kMinScale = 0.8f;
constexpr float kMaxScale = 2.0f;

void logCpu()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        char vendor[13] = {};
        // CPUID leaf 0 spreads the vendor text over EBX, EDX and ECX in that order, four
        // characters each: "Genu", "ineI", "ntel". The thirteenth byte of the buffer stays zero
        // and ends the string.
        const unsigned int parts[3] = {ebx, edx, ecx};
        std::copy_n(reinterpret_cast<const char *>(parts), 12, vendor);
        qCDebug(lcAppStartup) << "CPU Vendor:" << vendor;
    }
    const unsigned int highest = __get_cpuid_max(0x80000000, nullptr);
    // The loop below reads leaves 0x80000002 to 0x80000004, so the highest supported leaf must be
    // at least the last of these.
    if (highest > 0x80000003) {
        unsigned int brand[12] = {};
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002 + leaf, &brand[leaf * 4], &brand[leaf * 4 + 1],
                        &brand[leaf * 4 + 2], &brand[leaf * 4 + 3]);
        // Three leaves of four registers give 48 characters; the extra byte ends the string even
        // when the processor fills all of them.
        char name[49] = {};
        std::copy_n(reinterpret_cast<const char *>(brand), 48, name);
        qCDebug(lcAppStartup) << "CPU Name:" << name;
    }
#endif
}

// Creates a temporary context on an offscreen surface, so the driver can be queried without a
// window. Each failure just leaves the details out of the log; startup goes on. The surface is
// declared first and so outlives the context that is current on it.
void logOpenGl()
{
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create() || !surface.isValid()) {
        qCDebug(lcAppStartup) << "Failed to create OpenGL context for info query";
        return;
    }
    if (!context.makeCurrent(&surface))
        return;
    QOpenGLFunctions *gl = context.functions();
    if (gl) {
        const auto text = [gl](GLenum name) {
            // glGetString returns null for a name it cannot answer, and a null pointer must not
            // reach the string conversion.
            const auto *value = reinterpret_cast<const char *>(gl->glGetString(name));
            return value ? QString::fromLatin1(value) : QStringLiteral("Unknown");
        };
        qCDebug(lcAppStartup) << "OpenGL Version:" << text(GL_VERSION);
        qCDebug(lcAppStartup) << "OpenGL Renderer:" << text(GL_RENDERER);
        qCDebug(lcAppStartup) << "OpenGL Vendor:" << text(GL_VENDOR);
        qCDebug(lcAppStartup) << "GLSL Version:" << text(GL_SHADING_LANGUAGE_VERSION);
        // Core profiles have no extension string; then these lines are left out.
        if (const auto *ext = reinterpret_cast<const char *>(gl->glGetString(GL_EXTENSIONS))) {
            // Splitting into whole names matters: a plain text search would also match an
            // extension whose name merely begins with the wanted one.
            const QStringList parts = QString::fromLatin1(ext).split(QLatin1Char(' '));
            qCDebug(lcAppStartup) << "OpenGL Extension Count:" << parts.size();
            const char *const wanted[] = {"GL_ARB_vertex_buffer_object", "GL_ARB_shader_objects",
                                          "GL_ARB_texture_non_power_of_two",
                                          "GL_EXT_texture_filter_anisotropic",
                                          "GL_EXT_framebuffer_object", "GL_ARB_multisample"};
            for (const char *name : wanted) {
                qCDebug(lcAppStartup).noquote()
                    << QStringLiteral("  - %1:").arg(QLatin1String(name))
                    << parts.contains(QLatin1String(name));
            }
        }
        // These start at zero because glGetIntegerv leaves its target untouched when it rejects a
        // name; the log then shows 0 instead of a random value. The viewport query writes two
        // integers, width and height.
        GLint maxTexture = 0;
        GLint viewport[2] = {0, 0};
        GLint maxSamples = 0;
        gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        qCDebug(lcAppStartup) << "Max Texture Size:" << maxTexture;
        qCDebug(lcAppStartup).noquote()
            << "Max Viewport Size:" << QStringLiteral("%1x%2").arg(viewport[0]).arg(viewport[1]);
        qCDebug(lcAppStartup) << "Max MSAA Samples:" << maxSamples;
    }
    context.doneCurrent();
}

// The signal handler writes to end 0 and the event loop reads from end 1. The pair is global
// because a plain signal handler receives nothing but the signal number. Both ends are -1 until
// quitOnTerminationSignals opens them.
int g_terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // The value of the byte carries no meaning; its arrival makes the other end readable, which
    // wakes the notifier.
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[0], &byte, 1);
}

// Returns the decoded "code" item of a login link, or an empty string when the link has none.
// startMainWindow uses it only as a test and passes on the whole link.
QString callbackCode(const QString &argument)
{
    return QUrlQuery(QUrl(argument, QUrl::TolerantMode))
        .queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
}

} // namespace

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands. The
// library is static, so nothing else would pull the resource object in.
static void initStartupResources()
{
    Q_INIT_RESOURCE(startup);
}

void registerStartResources()
{
    registerWidgetResources();
    initStartupResources();
}

void applyProgramLook(int language)
{
    qApp->setStyleSheet(programStyleSheet());
    // The application takes ownership of the style object, so it is not deleted here.
    QApplication::setStyle(new MenuIconFixStyle);
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("://HarmonyOS_Sans_Medium.ttf"));
    // A font that fails to load gives id -1 and an empty list, and the current application font
    // then stays in place. The family name is read from the loaded file because QFont selects by
    // family, not by file name.
    const QStringList families =
        id == -1 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
        qCDebug(lcAppStartup) << "application font" << families.first();
        QFont font(families.first());
        font.setPixelSize(kApplicationFontPixelSize);
        QApplication::setFont(font);
    }
    // Whatever the face, the language's script must have a font that draws it.
    applyInterfaceFont(language);
}

void nameApplication()
{
    // Qt builds its standard application folders and default settings location from these names.
    // With an empty organization there is no folder level for it.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
}

bool keepOwnFoldersPrivate()
{
    // One failure does not stop the loop: the remaining folders are still tightened, and the
    // result is true only if all three succeeded.
    bool allPrivate = true;
    for (const QString &folder :
         {AppDataPaths::appDataDir(), AppDataPaths::cacheDir(), AppDataPaths::configDir()}) {
        if (!RuntimeFolder::ensureOwnerOnly(folder)) {
            qCWarning(lcAppStartup) << "could not make" << folder
                                    << "owner-only; others may read what is written there";
            allPrivate = false;
        }
    }
    return allPrivate;
}

// Gathers the stored values and leaves the arithmetic to computeScaleFactor. Missing entries fall
// back to level 1.0, 100 percent and scaling disabled, which makes the measured display decide.
float readDisplayScale()
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const float scaleLevel =
        settings.value(QLatin1String(SettingsKeys::kScaleLevel), 1.0f).toFloat();
    const float scalePercent =
        settings.value(QLatin1String(SettingsKeys::kScale), 100.0f).toFloat();
    qCDebug(lcAppStartup) << "fscale:" << scalePercent;
    const QString widthKey = QLatin1String(SettingsKeys::kScreenWidth);
    const QString heightKey = QLatin1String(SettingsKeys::kScreenHeight);
    float width = kBaseWidth;
    float height = kBaseHeight;
    // Width and height are taken only as a pair. With one of them missing, both stay at 1920 by
    // 1080, so a stored value is never mixed with a default.
    if (settings.contains(widthKey) && settings.contains(heightKey)) {
        width = settings.value(widthKey).toFloat();
        height = settings.value(heightKey).toFloat();
    }
    const bool enable = settings.value(QLatin1String(SettingsKeys::kScaleEnable), false).toBool();
    return computeScaleFactor(enable, width, height, scalePercent, scaleLevel);
}

// With scaling enabled, the stored size times the level is used and the display is not measured:
// 1920 by 1080 at level 1.5 counts as 2880 by 1620, a factor of 1.5. Otherwise the measured size
// replaces the stored one and the level plays no part.
float computeScaleFactor(bool enable, float width, float height, float scalePercent,
                         float scaleLevel)
{
    if (enable) {
        width *= scaleLevel;
        height *= scaleLevel;
    } else {
        // Without a display (headless runs) the stored size stands in.
        const QSize measured = measurePrimaryDisplay();
        if (measured.isValid()) {
            width = static_cast<float>(measured.width());
            height = static_cast<float>(measured.height());
        }
    }
    return scaleFactorForSize(width, height, scalePercent);
}

QSize measurePrimaryDisplay()
{
    int width = 0;
    int height = 0;
    if (!measureX11Display(width, height))
        return QSize();
    return QSize(width, height);
}

// Takes the smaller of the two ratios, so the scaled layout fits in both directions. For example,
// 2560 by 1440 at 125 percent gives 1.25 * 1.333, about 1.67, while 3840 by 2160 at 150 percent
// gives 3.0 and is cut to 2.0. A display of 1366 by 768 keeps factor 1, so small displays do not
// shrink the layout by themselves.
float scaleFactorForSize(float width, float height, float scalePercent)
{
    float factor = 1.0f;
    const bool baseSize = width == kBaseWidth && height == kBaseHeight;
    if (!baseSize && (height > kBaseHeight || width > kBaseWidth))
        factor = std::min(width / kBaseWidth, height / kBaseHeight);
    float result = scalePercent / 100.0f * factor;
    if (result > kMaxScale)
        result = kMaxScale;
    // Written so that a value that is not a number also ends at the lower bound.
    if (!(result >= kMinScale))
        result = kMinScale;
    return result;
}

void logSystemInfo()
{
    qCDebug(lcAppStartup) << "======= System & OpenGL Info =======";
    qCDebug(lcAppStartup) << "CPU Cores:" << QThread::idealThreadCount();
    logCpu();
    struct sysinfo memory {};
    if (::sysinfo(&memory) == 0) {
        // sysinfo counts in units of mem_unit bytes. Widening to 64 bits before the multiplication
        // keeps the product from overflowing where unsigned long has 32 bits. For example, 4194304
        // units of 4096 bytes give 16384.
        const auto mib = [&memory](unsigned long amount) {
            return (static_cast<quint64>(amount) * memory.mem_unit) >> 20;
        };
        qCDebug(lcAppStartup) << "Total RAM:" << mib(memory.totalram) << "MB";
        qCDebug(lcAppStartup) << "Available RAM:" << mib(memory.freeram + memory.bufferram)
                              << "MB";
        qCDebug(lcAppStartup) << "Page File:" << mib(memory.totalswap) << "MB";
    }
    struct utsname system {};
    if (::uname(&system) == 0)
        qCDebug(lcAppStartup) << "OS Version:" << system.release;
    // There may be no screen, in which case these lines are left out of the log.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        qCDebug(lcAppStartup) << "Screen:" << screen->name();
        qCDebug(lcAppStartup).noquote()
            << "Resolution:"
            << QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
        qCDebug(lcAppStartup) << "Physical DPI:" << screen->physicalDotsPerInch();
        qCDebug(lcAppStartup) << "Logical DPI:" << screen->logicalDotsPerInch();
    }
    logOpenGl();
    // This is the format the program asks for by default; the driver may grant another, so these
    // values can differ from those logged by logOpenGl.
    const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    qCDebug(lcAppStartup).noquote()
        << "Requested GL Format:"
        << QStringLiteral("%1.%2").arg(format.majorVersion()).arg(format.minorVersion());
    qCDebug(lcAppStartup) << "Depth Buffer:" << format.depthBufferSize() << "bits";
    qCDebug(lcAppStartup) << "Stencil Buffer:" << format.stencilBufferSize() << "bits";
    qCDebug(lcAppStartup) << "Samples (MSAA):" << format.samples();
    qCDebug(lcAppStartup)
        << "Swap Behavior:"
        << QMetaEnum::fromType<QSurfaceFormat::SwapBehavior>().valueToKey(format.swapBehavior());
    qCDebug(lcAppStartup) << "=======================================";
}

int runEventLoop()
{
    return QApplication::exec();
}

// Starts the program again if the settings ask for it, and returns true only if the new process
// was started. It gives up the single-instance lock, so it belongs after the event loop has ended.
bool restartIfRequested(SingleApplication &app)
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    if (!settings.value(QLatin1String(SettingsKeys::kRestart), false).toBool())
        return false;
    // The request is removed and written to disk before the new process starts. Otherwise that
    // process could read it too and restart again when it ends.
    settings.remove(QLatin1String(SettingsKeys::kRestart));
    settings.sync();
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() || !QFileInfo::exists(program))
        return false;
    // The lock must be free before the start below, or the new process would take itself for a
    // second instance.
    app.releaseInstance();
    // The new process gets no arguments, so a link or project from this start is not handled
    // twice. Its working directory is the program's own folder.
    return QProcess::startDetached(program, QStringList(), QFileInfo(program).absolutePath());
}

// Turns SIGTERM and SIGINT into a normal quit, so the code after the event loop still runs. The
// handler writes a byte, the notifier sees it in the event loop, and only there is Qt called.
void quitOnTerminationSignals(QCoreApplication &app)
{
    // If the pair cannot be created, no handlers are installed and the signals keep the effect
    // they had before. The close-on-exec flag keeps both ends out of programs started from here.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_terminationPipe) != 0)
        return;
    // The notifier exists before the handlers are installed, so the first signal already finds its
    // reader. The application owns it as its parent.
    auto *notifier = new QSocketNotifier(g_terminationPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app]() {
        char byte = 0;
        // Takes the byte out, since the notifier would go on firing while unread data remains.
        // Each call takes one byte; a second signal leaves another and fires it again.
        [[maybe_unused]] const ssize_t got = ::read(g_terminationPipe[1], &byte, 1);
        qCDebug(lcAppStartup) << "termination signal: leaving the event loop";
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, so code
    // elsewhere sees fewer EINTR failures.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

StartupServices::StartupServices() : m_machineValues(std::make_unique<MachineStatusValueSource>())
{
    // Only a plain pointer is handed over; this object keeps ownership and so must live as long as
    // the source is in use.
    MachineValueSource::install(m_machineValues.get());
    LocalModelController::instance()->setAcceptedSuffixes(
        CustomFileDragWidget::acceptedSuffixes(kModelFileKind));
}

StartupServices::~StartupServices()
{
    // Withdraws the source before the member is destroyed, so no dangling pointer stays installed.
    // The comparison leaves a source alone that someone else has installed in the meantime.
    if (MachineValueSource::installed() == m_machineValues.get())
        MachineValueSource::install(nullptr);
}

void forceActivateWindow(QWidget *window)
{
    qCDebug(lcAppActivation) << kLogActivateStart;
    if (!window)
        return;
    qCDebug(lcAppActivation) << kLogActivateWork;
    // show() would leave a minimized window minimized, so that state needs showNormal(). Other
    // windows take show(), which keeps a maximized window maximized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    qCDebug(lcAppActivation) << kLogActivateEnd;
}

// Connects the window with the application's gate in both directions: the gate can ask whether a
// project is being opened, and its held signal brings the window to the front. The window must not
// be null, as it is used directly here.
void holdHandOversFor(SingleApplication &app, MainWindow *window)
{
    HandOverGate *gate = app.handOverGate();
    // The gate is not owned by the window and can outlive it. The guarded pointer turns null when
    // the window is destroyed, and the busy check then answers false.
    const QPointer<MainWindow> shown(window);
    gate->addBusyCheck([shown] { return shown && shown->isOpeningProject(); });
    window->setHandOverGate(gate);
    QObject::connect(gate, &HandOverGate::held, window, [shown] { forceActivateWindow(shown); });
}

void startMainWindow(StartupState &state)
{
    // Handles events already waiting, such as the splash screen's painting, before the window is
    // shown.
    QCoreApplication::processEvents();
    QApplication::setWindowIcon(QIcon(kLogoResource));
    {
        ScopedTimer timer(QStringLiteral("创建主窗口"));
        qCDebug(lcAppStartup) << "argc" << state.argc;
        // Leaves the whole function, not just the timed block, so the calls on the window at the
        // end are not reached with a null pointer.
        if (!state.window)
            return;
        state.window->show();
        if (state.splash)
            state.splash->finish(state.window);

        const auto *home = state.window->findChild<HomeWidget *>();
        const QString homeState = !home ? QStringLiteral("missing")
                                  : home->isVisible() ? QStringLiteral("visible")
                                                      : QStringLiteral("hidden");
        // Written before the argument is handled, so this line precedes any project line from this
        // function.
        writeStartupReport(QStringLiteral("shown pid=%1 window=%2 home=%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QLatin1String(state.window->metaObject()->className()),
                                    homeState));

        // Only the first argument is looked at. Links are recognised by prefix; whatever matches
        // none of them is treated as a path.
        if (state.argc > 1 && state.argv && state.app) {
            const QString argument = QString::fromUtf8(state.argv[1]);
            if (argument.startsWith(QStringLiteral("fenrik-studio://callback"))) {
                qCDebug(lcAppStartup) << "code";
                // The whole URL: the account manager checks its state too.
                if (!callbackCode(argument).isEmpty())
                    state.app->dispatchUrl(argument);
            } else if (argument.startsWith(QStringLiteral("fenrik-studio://logout"))) {
                // The router knows logout by this fixed text. The link itself would pass its first
                // check but then be dropped as unknown.
                state.app->dispatchUrl(QStringLiteral("logout_fenrikstudio_user"));
            } else if (argument.startsWith(QStringLiteral("fenrik-studio://bridge/start"))) {
                // The flag says that the link was already dispatched earlier in the start; without
                // the check the same request would be announced twice.
                if (!state.bridgeStartDispatched) {
                    qCDebug(lcAppStartup) << "fenrik-studio://bridge/start";
                    state.app->dispatchUrl(argument);
                }
            } else if (argument.startsWith(QStringLiteral("fenrik-studio://open"))) {
                qCDebug(lcAppStartup) << "fenrik-studio://open";
                state.app->dispatchUrl(argument);
            } else {
                // Read again from the raw bytes, since file names use the local encoding while the
                // links above are read as UTF-8. Backslashes become slashes, so "a\b" is opened as
                // "a/b".
                QString path = QString::fromLocal8Bit(state.argv[1]);
                path.replace(QLatin1Char('\\'), QLatin1Char('/'));
                qCDebug(lcAppStartup) << path;
                MainWindow *window = state.window;
                const auto report = [window] {
                    writeStartupReport(QStringLiteral("project pid=%1 open=%2 view=%3")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(window->project().isProjectOpen()
                                                    ? QStringLiteral("yes")
                                                    : QStringLiteral("no"),
                                                shownViewGeometry(window)));
                };
                // A project is read on a worker: the report waits for its end.
                auto *waiting = new QObject(window);
                // The extra object serves as the connection's context. Deleting it ends the
                // connection, so later project openings do not write further reports.
                QObject::connect(window, &MainWindow::sigProjectOpenEnded, waiting,
                                 [report, waiting] {
                                     report();
                                     waiting->deleteLater();
                                 });
                window->sltOpenProject(path);
                // No worker is busy, so there is no end to wait for: the connection is dropped and
                // the report written at once.
                if (!window->isOpeningProject()) {
                    delete waiting;
                    report();
                }
            }
        }
    }
    // Both calls come after the window is shown and the argument handled, and outside the block,
    // so they do not count in the logged time.
    state.window->createUpdateManager();
    LocalModelController::instance()->setMainWindowReady();
}

// Does nothing unless the environment variable names a file. Lines are appended, so the "shown"
// and "project" lines of one start end up together, as do those of several processes; the pid in
// each line tells them apart. A file that cannot be opened is passed over silently.
void writeStartupReport(const QString &line)
{
    const QByteArray target = qgetenv("FENRIK_STARTUP_REPORT");
    if (target.isEmpty())
        return;
    QFile file(QFile::decodeName(target));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}
