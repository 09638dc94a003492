/*
 * Shows the main window's notices and runs the exchange that brings the customer database up to
 * date. Each notice goes through showNotice, which raises a toast and, when the message drawer
 * exists, files the same message there. A click on a toast comes back as its link string, and
 * onNoticeLinkClicked sorts it by scheme: machine links answer the machine controller, firmware
 * links open the control page, other links must pass the update address check. An exchange begins
 * in startLibrarySync, reports through the slots that setSyncThread connects, and ends in
 * stopSyncThread.
 */
#include "internal/MainWindow.h"

#include "internal/AboutWidget.h"
#include "internal/MainWindowTexts.h"
#include "internal/MainWindowUi.h"
#include "internal/BrowserLink.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"
#include "internal/SyncThread.h"

#include <account/Auth0Manager.h>
#include <control/ControlWidget.h>
#include <libraryui/CutterLibWgt.h>
#include <machine/session/MachineController.h>
#include <platform/AppDataPaths.h>
#include <sync/ApiClient.h>
#include <updates/UpdateManager.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MyMessageBox.h>
#include <widgets/ToastNotification.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMetaObject>
#include <QNetworkConfigurationManager>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QUrl>

namespace {

constexpr int kNoticeType = 4; // information icon
constexpr int kFirmwarePage = 3;
// The scheme constants are prefixes that onNoticeLinkClicked tests for, and the link constants are
// the full strings put into notices. A new link must start with its scheme, or the click falls
// through to the browser branch.
constexpr char kFirmwareScheme[] = "firmware://";
constexpr char kFirmwareLink[] = "firmware://update";
constexpr int kWarningType = 3;
constexpr char kMachineScheme[] = "machine://";
constexpr char kMaintenanceDoneLink[] = "machine://maintenance-done";
constexpr char kSpindleSeenLink[] = "machine://spindle-seen";
constexpr char kReplyVersion[] = "Version";
constexpr char kReplyUrl[] = "URL";
// Every notice carries this title, untranslated.
constexpr char kNoticeTitle[] = "new version :";

// QT_TRANSLATE_NOOP only marks the text for translation; the lookup happens at the tr() call. The
// context has to stay "MainWindow", because that is where this class's tr() searches.
constexpr char kNewVersionText[] =
    QT_TRANSLATE_NOOP("MainWindow", "A new version of Fenrik Studio is available.");
constexpr char kGoToUpdate[] = QT_TRANSLATE_NOOP("MainWindow", "Go to Update");
constexpr char kPendingUpdateText[] = QT_TRANSLATE_NOOP(
    "MainWindow", "The software has an updated version, you can download the new version for use.");
constexpr char kFirmwareText[] = QT_TRANSLATE_NOOP("MainWindow", "Firmware update is available.");
constexpr char kNetworkError[] = QT_TRANSLATE_NOOP("MainWindow", "Network Error");
constexpr char kOffline[] = QT_TRANSLATE_NOOP(
    "MainWindow", "Currently not connected to the Internet, please check your network settings.");
constexpr char kNotActivated[] =
    QT_TRANSLATE_NOOP("MainWindow", "Network configuration is not activated.");
constexpr char kSyncDone[] =
    QT_TRANSLATE_NOOP("MainWindow", "Synchronizing customer database successfully!");
constexpr char kSyncFailed[] =
    QT_TRANSLATE_NOOP("MainWindow", "Synchronizing customer database failed!");

constexpr char kExportTitle[] = QT_TRANSLATE_NOOP("MainWindow", "G-code export");
constexpr char kExportWritten[] = QT_TRANSLATE_NOOP("MainWindow", "G-code file written:\n%1");
constexpr char kMachineTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Machine");
constexpr char kMaintenanceDue[] = QT_TRANSLATE_NOOP(
    "MainWindow", "The machine has run more than 50 hours since its last maintenance. Clean it, "
                  "lubricate the guide rails and lead screws, and check the belts.");
constexpr char kMaintenanceDone[] = QT_TRANSLATE_NOOP("MainWindow", "Maintenance done");
constexpr char kMaintenanceNotStored[] =
    QT_TRANSLATE_NOOP("MainWindow", "The maintenance could not be recorded.");
constexpr char kSpindleHot[] = QT_TRANSLATE_NOOP(
    "MainWindow", "The spindle is overheating. Lower the load, or stop the job and let the "
                  "spindle cool down.");
constexpr char kSpindleSeen[] = QT_TRANSLATE_NOOP("MainWindow", "Got it");

} // namespace

void MainWindow::showProgramExported(const QString &path)
{
    showNotice(kNoticeType, tr(kExportWritten).arg(QDir::toNativeSeparators(path)), QString(),
               QString(), tr(kExportTitle));
}

// Call this once for each controller. Lambda connections cannot be made unique, so a second call
// would show each notice twice.
void MainWindow::connectMachineNotices(MachineController *control)
{
    connect(control, &MachineController::sigMaintenanceReminder, this,
            [this](qulonglong sessionId) {
                // Kept before the notice appears, because the link carries no session id:
                // answerMachineNotice passes this member on. A later reminder overwrites it.
                m_nMaintenanceSession = sessionId;
                showNotice(kWarningType, tr(kMaintenanceDue), QLatin1String(kMaintenanceDoneLink),
                           tr(kMaintenanceDone), tr(kMachineTitle));
            });
    // A notice left from an ended session answers nothing: the controller ignores its id.
    connect(control, &MachineController::sigSpindleWarning, this, [this] {
        showNotice(kWarningType, tr(kSpindleHot), QLatin1String(kSpindleSeenLink), tr(kSpindleSeen),
                   tr(kMachineTitle));
    });
}

// Fetches the controller at the time of the click, since a notice can be clicked long after it was
// raised. Without a controller, or with a machine link that matches neither constant, nothing
// happens.
void MainWindow::answerMachineNotice(const QString &link)
{
    MachineController *control = ui->widgetControl->machineController();
    if (!control)
        return;
    if (link == QLatin1String(kMaintenanceDoneLink)) {
        // False means the maintenance was not recorded, so the user is told instead of believing
        // that the reminder is settled.
        if (!control->completeMaintenance(m_nMaintenanceSession, true))
            MyMessageBox::warning(this, tr(kMachineTitle), tr(kMaintenanceNotStored));
    } else if (link == QLatin1String(kSpindleSeenLink)) {
        control->acknowledgeSpindleWarning();
    }
}

void MainWindow::createUpdateManager()
{
    // Repeated calls keep the first manager. A second one would bring its own connection, and its
    // replies would be handled here as well.
    if (m_pUpdateManager)
        return;
    m_pUpdateManager = new UpdateManager(this);
    connect(m_pUpdateManager, &UpdateManager::sigReplyFinished, this, &MainWindow::onUpdateReply);
}

// Opens the settings file anew on each call. A missing key gives an empty string, which
// onUpdateReply reads as "running version unknown".
QString MainWindow::readSoftwareVersion()
{
    QSettings setting(AboutWidget::settingFilePath(), QSettings::IniFormat);
    const QString version = setting.value(QLatin1String(SettingsKeys::kVersion)).toString();
    qCDebug(lcAppWindow) << "# strVersion" << version;
    return version;
}

void MainWindow::onUpdateReply(const QJsonObject &reply)
{
    const QString running = readSoftwareVersion();
    // Passed on before the reply is judged, so the control page learns the running version even
    // when no update is offered.
    ui->widgetControl->setSoftwareVersion(running);
    // Going through QVariant also accepts a number: a Version of 2.5 without quotes becomes "2.5",
    // where QJsonValue::toString would give an empty string. A missing key ends up empty too.
    const QString version = reply.value(QLatin1String(kReplyVersion)).toVariant().toString();
    const QString url = reply.value(QLatin1String(kReplyUrl)).toVariant().toString();
    if (url.isEmpty()) {
        qCDebug(lcAppWindow) << "# reply url is Empty!";
        return;
    }
    // Only a strictly newer version is offered, and only a link the browser may safely get.
    // Without a known running version any offered one counts as newer.
    const bool newer = running.trimmed().isEmpty()
                           ? !version.trimmed().isEmpty()
                           : UpdateManager::isNewerVersion(running, version);
    // With no running version, an offered "1.2" counts as newer but a blank "  " does not. Both
    // conditions must hold, so a newer version with a refused address shows nothing.
    if (!newer || !UpdateManager::isAllowedUpdateUrl(url))
        return;
    showNotice(kNoticeType, tr(kNewVersionText), url, tr(kGoToUpdate));
}

// Holds the address until the window can show it. Of several calls before the window appears, the
// last address wins and a single notice results.
void MainWindow::updateTipsNewVersionSoftWare(const QString &strupdateurl)
{
    m_strUpdateUrl = strupdateurl;
    if (isVisible()) {
        showPendingUpdateNotice();
        return;
    }
    // The flag keeps the connection single however many addresses arrive. It stays connected for
    // good; later showings of the window find an empty address and do nothing.
    if (!m_bPendingNoticeHooked) {
        connect(this, &MainWindow::windowShown, this, &MainWindow::showPendingUpdateNotice);
        m_bPendingNoticeHooked = true;
    }
}

void MainWindow::showPendingUpdateNotice()
{
    if (m_strUpdateUrl.isEmpty())
        return;
    const QString url = m_strUpdateUrl;
    // Cleared before the check and the notice, so an address is used up by one attempt, whether it
    // is shown or refused.
    m_strUpdateUrl.clear();
    if (UpdateManager::isAllowedUpdateUrl(url))
        showNotice(kNoticeType, tr(kPendingUpdateText), url, QString());
}

void MainWindow::__sltControlFirmwareUpdate()
{
    showNotice(kNoticeType, tr(kFirmwareText), QLatin1String(kFirmwareLink),
               tr(kGoToUpdate));
}

void MainWindow::showNotice(int type, const QString &text, const QString &link,
                            const QString &linkText)
{
    showNotice(type, text, link, linkText, QLatin1String(kNoticeTitle));
}

// The toast and the drawer get the same type, text and link, but the title reaches only the
// drawer. An empty link stands for a notice with nothing to click, as after a G-code export.
void MainWindow::showNotice(int type, const QString &text, const QString &link,
                            const QString &linkText, const QString &title)
{
    auto *toast = new ToastNotification(type, text, link, linkText, this);
    connect(toast, &ToastNotification::linkClicked, this, &MainWindow::onNoticeLinkClicked);
    toast->showToast();
    if (m_pMsgDrawerBox)
        m_pMsgDrawerBox->addMessage(type, title, text, link, linkText);
}

// The title is looked up in the context "LocalModelController", where the marked text belongs;
// tr() would search under "MainWindow".
void MainWindow::showBridgeUnavailable(const QString &message)
{
    MyMessageBox::warning(this, QCoreApplication::translate("LocalModelController", "Model bridge"),
                          message);
}

// The two in-app schemes are tested first, because the address check at the end is meant for web
// links. A link that no branch accepts is dropped without a message.
void MainWindow::onNoticeLinkClicked(const QString &link)
{
    if (link.startsWith(QLatin1String(kMachineScheme))) {
        answerMachineNotice(link);
        return;
    }
    if (link.startsWith(QLatin1String(kFirmwareScheme))) {
        ui->btnControl->click();
        // Queued, so the page changes only after the click on the control button has been fully
        // handled. The method is called by name: renaming setCurrentPage still compiles, but the
        // call then fails at run time.
        QMetaObject::invokeMethod(ui->widgetControl, "setCurrentPage", Qt::QueuedConnection,
                                  Q_ARG(int, kFirmwarePage));
        return;
    }
    // Notice links come from the network: only https ever reaches the browser.
    if (UpdateManager::isAllowedUpdateUrl(link))
        BrowserLink::open(this, QUrl(link, QUrl::TolerantMode));
}

// Puts the drawer under the message button with their right edges aligned, then pushes it back
// inside the screen's usable area.
void MainWindow::__sltbtnMsgDrawerClicked()
{
    if (!m_pMsgDrawerBox)
        m_pMsgDrawerBox = new MessageDrawerBox(this);
    QPushButton *button = ui->btnMessage;
    const QPoint bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
    // screenAt returns null when the point lies on no screen, for example when the window is
    // partly dragged off the desktop.
    QScreen *screen = QGuiApplication::screenAt(bottomLeft);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const int w = m_pMsgDrawerBox->width();
    const int h = m_pMsgDrawerBox->height();
    // For an area from 0 to 1919 and a drawer 400 wide: a button at 1800, 100 wide, gives 1800 +
    // 100 - 400 = 1500. A button at 100, 60 wide, gives -240, which is raised to 0. Nothing goes
    // beyond 1919 - 400 = 1519.
    const int x =
        qMin(available.right() - w, qMax(available.left(), bottomLeft.x() + button->width() - w));
    const int y = qMin(available.bottom() - h, qMax(available.top(), bottomLeft.y()));
    m_pMsgDrawerBox->move(x, y);
    // show() alone does not bring forward a drawer that is already open behind another window,
    // hence raise and activate.
    m_pMsgDrawerBox->show();
    m_pMsgDrawerBox->raise();
    m_pMsgDrawerBox->activateWindow();
}

// Checks the connection and renews a lapsed access token; the exchange itself is started by
// startLibrarySync. With no stored user name it returns silently, so nobody without an account
// sees network warnings.
void MainWindow::sltSyncCustomerDataBase()
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    if (config.value(QLatin1String(SettingsKeys::kUserName)).toString().isEmpty())
        return;
    // Qt 5 has no other online check; the bearer classes are deprecated there but work.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QNetworkConfigurationManager network;
    if (!network.isOnline()) {
        MyMessageBox::warning(this, tr(kNetworkError), tr(kOffline));
        return;
    }
    const QNetworkConfiguration defaultConfig = network.defaultConfiguration();
    if (!defaultConfig.isValid() || (defaultConfig.state() & QNetworkConfiguration::Active) == 0) {
        MyMessageBox::warning(this, tr(kNetworkError), tr(kNotActivated));
        return;
    }
    QT_WARNING_POP
    Auth0Manager *account = Auth0Manager::instance();
    if (account->isLoggedIn() && !account->isAccessTokenValid()) {
        connect(account, &Auth0Manager::tokenRefreshed, this, [this, account] {
            disconnect(account, &Auth0Manager::tokenRefreshed, this, nullptr);
        });
        account->refreshToken();
    }
}

// True means that the exchange has started, not that it succeeded: the outcome arrives later in
// sltSyncCustomerDataBaseFinished or sltSyncThreadError. False means no stored user name or no
// signed-in account.
bool MainWindow::startLibrarySync()
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    if (config.value(QLatin1String(SettingsKeys::kUserName)).toString().isEmpty())
        return false;
    // An account set on the window takes precedence over the process-wide one.
    Auth0Manager *account = m_pSyncAccount ? m_pSyncAccount : Auth0Manager::instance();
    if (!account->isLoggedIn())
        return false;
    // An exchange that ended without a last answer would keep the next one out.
    if (m_pSyncWorker || m_pSyncThread)
        stopSyncThread();
    // The client needs its account and its connections before syncAllDatabases runs, or an early
    // answer would reach no one.
    auto *client = new ApiClient(this);
    client->setAccountManager(account);
    setSyncThread(nullptr, client);
    // A failed request ends the exchange; the next start or sign-in tries again.
    connect(client, &ApiClient::apiError, this, &MainWindow::sltSyncThreadError);
    client->syncAllDatabases();
    return true;
}

void MainWindow::sltSyncCustomerDataBaseFinished(bool success, const QString &message)
{
    Q_UNUSED(message)
    qCDebug(lcAppWindow).noquote() << (success ? tr(kSyncDone) : tr(kSyncFailed));
    // This also rereads the library lists, whatever the outcome; only the group lists depend on
    // success.
    stopSyncThread();
    // The tool library's group lists are in memory: read them again after a sync.
    if (success)
        cutterLibWidget()->reloadGroups();
}

// The official data can change while the exchange still runs, so this slot only reloads and leaves
// the client alone.
void MainWindow::sltOfficialDatabaseUpdated()
{
    reloadLibraryLists();
    cutterLibWidget()->reloadGroups();
}

// Overwrites both pointers without releasing what they held, so a running exchange has to be
// stopped first. A null client is stored but gets no connections; a null thread means the client
// works on the thread that created it.
void MainWindow::setSyncThread(QThread *thread, ApiClient *client)
{
    m_pSyncThread = thread;
    m_pSyncWorker = client;
    if (!client)
        return;
    // Queued across threads: the reloads run here, on the GUI thread.
    connect(client, &ApiClient::sigSyncFinished, this,
            &MainWindow::sltSyncCustomerDataBaseFinished);
    connect(client, &ApiClient::sigOfficialDatabaseUpdated, this,
            &MainWindow::sltOfficialDatabaseUpdated);
}

void MainWindow::sltSyncThreadError(const QString &error)
{
    qCWarning(lcAppWindow).noquote() << "Sync Thread Error:" << error;
    stopSyncThread();
}

// Success, failure, a request error and a restart all end here, so the library lists are read
// again after each of them.
void MainWindow::stopSyncThread()
{
    endSyncThread(m_pSyncThread, m_pSyncWorker, lcAppWindow());
    qCDebug(lcAppWindow) << "MainWindow Sync thread cleaned up.";
    reloadLibraryLists();
}
