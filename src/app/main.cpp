#include "internal/MainWindow.h"
#include "internal/ScopedTimer.h"
#include "internal/SingleApplication.h"
#include "internal/Startup.h"
#include "internal/StartupHandOver.h"
#include "internal/StartupOpenLink.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"

#include <account/Auth0Manager.h>
#include <bluetooth/BlufiCryptoContext.h>
#include <bridge/LocalModelController.h>
#include <i18n/LanguageFiles.h>
#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <logging/LogSink.h>
#include <platform/CrashHandler.h>
#include <platform/AppDataPaths.h>
#include <platform/ParallelWaits.h>
#include <project/ProjectManager.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QSplashScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <memory>

namespace {

const QString kBridgeStartPrefix = QStringLiteral("fenrik-studio://bridge/start");
constexpr int kHandOverTimeoutMs = 1000;
constexpr int kSplashWidth = 600;
constexpr int kSplashHeight = 513;

} // namespace

int main(int argc, char *argv[])
{
    // First: everything below forms paths from the program's name.
    nameApplication();
    // Before the first file lands in them.
    keepOwnFoldersPrivate();
    preferSleepingParallelWaits();
    installCrashFilter(true);
    // Before the application object: AppDataPaths appends the program's name itself.
    setCrashDumpFolder(QFile::encodeName(AppDataPaths::path(QStringLiteral("dmp/"))));
    setCrashDumpLimit(30);

    const float scale = readDisplayScale();
    qCDebug(lcAppStartup) << scale;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(static_cast<double>(scale), 'g', 6));

    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    SingleApplication app(argc, argv, QLatin1String(kProgramInstanceKey));

    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

    qCDebug(lcAppStartup) << "first start";
    logSystemInfo();

    if (app.isSecondInstance()) {
        qCDebug(lcAppStartup) << "second start";
        const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        qCDebug(lcAppStartup) << redactedForLog(argument);
        const QString text = handOverTextForArgument(argument);
        if (!text.isEmpty())
            app.sendMessage(text, kHandOverTimeoutMs);
        return 0;
    }

    // The installation may carry its machines' BluFi group and mask instead of the defaults.
    BlufiCryptoContext::loadSharedValues(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                         + QLatin1String(SettingsKeys::kSettingIni));

    // Before the early bridge start below and any window; ends after the last window.
    StartupServices services;

    Auth0Manager *account = Auth0Manager::instance();
    QObject::connect(&app, &SingleApplication::messageAvailable, account,
                     &Auth0Manager::handleAuthorizationCode);
    // Open links go through the user's consent before the download (see OpenLinkHandler).
    QObject::connect(&app, &SingleApplication::sigLogoutUserInfo, account,
                     &Auth0Manager::sltLogoutUaserInfo);
    QObject::connect(&app, &SingleApplication::sigOpenProject, account,
                     &Auth0Manager::sigOpenProject);
    QObject::connect(&app, &SingleApplication::sigLocalModelUpload,
                     LocalModelController::instance(), &LocalModelController::startUpload);

    StartupState state;
    state.app = &app;
    state.argc = argc;
    state.argv = argv;
    if (argc > 1 && QString::fromUtf8(argv[1]).startsWith(kBridgeStartPrefix)) {
        qCDebug(lcAppStartup) << "cold start: early dispatch bridge/start";
        app.dispatchUrl(QString::fromUtf8(argv[1]));
        state.bridgeStartDispatched = true;
    }

    installLogSink();
    quitOnTerminationSignals(app);
    // Also the program's translations, which the translator below installs.
    registerStartResources();

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/splash.png")));
    splash.setFixedSize(kSplashWidth, kSplashHeight);
    QLabel splashLabel(&splash);
    splashLabel.setFixedSize(kSplashWidth, kSplashHeight);
    QMovie splashMovie(QStringLiteral(":/images/splash.gif"));
    splashMovie.setScaledSize(QSize(kSplashWidth, kSplashHeight));
    splashLabel.setMovie(&splashMovie);
    splashLabel.setAlignment(Qt::AlignCenter);
    splashLabel.move((splash.width() - splashLabel.width()) / 2,
                     (splash.height() - splashLabel.height()) / 2);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        splash.move((available.width() - kSplashWidth) / 2,
                    (available.height() - kSplashHeight) / 2);
    }
    splash.show();
    state.splash = &splash;
    writeStartupReport(QStringLiteral("splash pid=%1").arg(QCoreApplication::applicationPid()));

    Translator translator;
    translator.loadLanguage();

    {
        // A new library database gets its tables before any page reads it.
        DatabaseControl database(QStringLiteral("MainWidgetUI"));
        database.createOfficialTables();
    }
    // Offline users get a usable library; an official update adds to or replaces it. Its
    // names are those of the language of this start, also when an earlier start installed it.
    const int language = translator.language();
    StarterLibrary::prepareBundled(QStringLiteral("MainWidgetUI"),
                                   language == LanguageFiles::SimplifiedChinese    ? QStringLiteral("zh_CN")
                                   : language == LanguageFiles::TraditionalChinese ? QStringLiteral("zh_TW")
                                                                                   : QString());

    auto *window = new MainWindow(*ProjectManager::instance(), &translator);
    window->setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    state.window = window;
    holdHandOversFor(app, window);
    account->setMainWindow(window);
    LocalModelController::instance()->setMainWindow(window);

    auto *openLinks = new OpenLinkHandler(window, &app);
    QObject::connect(&app, &SingleApplication::sigReceivedUrlAndName, openLinks,
                     &OpenLinkHandler::handleOpenLink);
    QObject::connect(openLinks, &OpenLinkHandler::openFile, window, &MainWindow::sltOpenProject);
    QObject::connect(&app, &SingleApplication::sigActivateRequested, window,
                     [window]() { forceActivateWindow(window); });
    QObject::connect(account, &Auth0Manager::activateWindowRequested, window,
                     [window]() { forceActivateWindow(window); });

    splashMovie.start();
    {
        ScopedTimer timer(QStringLiteral("加载QSS文件"));
        applyProgramLook(translator.language());
    }

    QTimer::singleShot(100, &app, [&state]() { startMainWindow(state); });

    const int exitCode = runEventLoop();
    // Ended by a signal rather than closed: the window still exists.
    delete state.window.data();
    restartIfRequested(app);
    return exitCode;
}
