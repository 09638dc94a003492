#include "internal/MainWindow.h"

#include "internal/AboutWidget.h"
#include "internal/HomeWidget.h"
#include "internal/MainWindowTexts.h"
#include "internal/MainWindowUi.h"
#include "internal/BrowserLink.h"
#include "internal/DeveloperOverlay.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"

#include <bridge/LocalModelController.h>
#include <control/ControlWidget.h>
#include <machine/session/MachineController.h>
#include <i18n/LanguageFiles.h>
#include <i18n/Translator.h>
#include <library/LibraryListsReload.h>
#include <libraryui/CutterLibWgt.h>
#include <toolrecui/RecommendationUi.h>
#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeToolAdvisor.h>
#include <libraryui/MaterialLibDialog.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <rft/RftDebugDialog.h>
#include <updates/UpdateManager.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MyMessageBox.h>
#include <widgets/ScreenFit.h>
#include <editing/EditDialogHost.h>
#include <selection/SurfaceClassSelection.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QThread>
#include <QUrl>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands. The
// library is static, so nothing else would pull the resource object in.
static void initWindowResources()
{
    Q_INIT_RESOURCE(window);
}

namespace {

constexpr int kMoveResumeMs = 150;
constexpr int kPausedNone = 0;
constexpr int kPausedDesign = 1;
constexpr int kPausedControl = 2;

QScreen *restoredScreen(const QString &name, int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The stored index only gates the search; the name picks the screen.
    if (index < screens.size()) {
        for (QScreen *screen : screens) {
            if (screen->name() == name)
                return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

// A Help page from config.ini; anything but an https page (a local file or program, say)
// gives way to the built-in address.
QUrl helpPageUrl(const char *key, const char *fallback)
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    const QString configured = config.value(QLatin1String(key)).toString();
    if (configured.isEmpty() || !UpdateManager::isAllowedUpdateUrl(configured))
        return QUrl(QLatin1String(fallback));
    return QUrl(configured, QUrl::TolerantMode);
}

void flagTranslucentMenu(QMenu *menu)
{
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint
                         | Qt::NoDropShadowWindowHint);
}

} // namespace

MainWindow::MainWindow(ProjectManager &project, Translator *translator, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui_MainWindow>()), m_project(project),
      m_pTranslator(translator)
{
    // The work area's one controller works on the project of the window that makes it.
    DesignAreaController::instance(m_project);
    initWindowResources();
    ui->setupUi(this, m_project);
    setAttribute(Qt::WA_DeleteOnClose);
    // The tool recommendation asks the tool library and shows its failures in our boxes.
    installRecommendationUi(m_project);
    // Scheme items recommend through the rules and choose with the selection's chooser.
    installProgramToolAdvisor();
    installSelectionChooser();
    // The 3D milling scheme finds the holes of the scene's solids.
    installProgramCNC3DSchemeServices();

    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    const QByteArray geometry =
        config.value(QLatin1String(SettingsKeys::kWindowGeometry)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_pScreen =
        restoredScreen(config.value(QLatin1String(SettingsKeys::kLastScreenName)).toString(),
                       config.value(QLatin1String(SettingsKeys::kLastScreenIndex), 0).toInt());
    // A geometry stored at another display scale, or the default size on a small screen, can
    // be larger than the screen.
    QScreen *placed = QGuiApplication::screenAt(QMainWindow::geometry().center());
    fitIntoScreen(placed ? placed : m_pScreen.data());
    const qreal ratio = m_pScreen ? m_pScreen->devicePixelRatio() : 1.0;
    qCDebug(lcAppWindow) << "m_pScreen->devicePixelRatio():" << ratio;

    m_pDesignArea = new CutterPathDesignArea(ratio);
    m_pDesignArea->setObjectName(QStringLiteral("widgetDesign"));
    installDeveloperOverlay(m_project, *m_pDesignArea);
    // The left tool menu and its edit dialogs over the work area's 3D view; the selection
    // card's surface buttons work on the work area's scene.
    EditDialogHost::attach(m_project, m_pDesignArea);
    selection::surfaceSceneSource() = [] { return DesignAreaController::instance()->scene(); };
    // Exported programs name the version that wrote them.
    DesignAreaController::instance()->programExport().camVersion = &MainWindow::readSoftwareVersion;

    // A child, found by name: tests check the wait without waiting for it.
    m_moveTimer.setParent(this);
    m_moveTimer.setObjectName(QStringLiteral("moveResumeTimer"));
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setInterval(kMoveResumeMs);
    connect(&m_moveTimer, &QTimer::timeout, this, &MainWindow::resumePausedView);

    ui->stackedWidget->insertWidget(1, m_pDesignArea);

    initMenus();
    initConnections();
    reloadLibraryLists();
    ui->btnPriview->hide();

    const QList<QAction *> languageActions = {ui->actionEnglish, ui->actionChinese,
                                              ui->actionChineseT, ui->actionJapanese};
    for (int code = 0; code < languageActions.size(); ++code) {
        QAction *action = languageActions.at(code);
        action->setCheckable(true);
        action->setChecked(false);
        // A language without a translation would show English under its own name.
        action->setVisible(LanguageFiles::hasProgramTranslation(code));
    }
    if (m_pTranslator) {
        m_pTranslator->loadLanguage();
        const int language = m_pTranslator->readLanguageSetting();
        if (language >= 0 && language < languageActions.size()
            && languageActions.at(language)->isVisible())
            languageActions.at(language)->setChecked(true);
        else
            ui->actionEnglish->setChecked(true);
    }
}

MainWindow::~MainWindow()
{
    if (m_pSyncThread && m_pSyncThread->isRunning())
        stopSyncThread();
}

CutterLibWgt *MainWindow::cutterLibWidget()
{
    return CutterLibWgt::instance();
}

void MainWindow::initMenus()
{
    ui->menuProject = new QMenu(this);
    ui->menuProject->setObjectName(QStringLiteral("menuProject"));
    ui->menuProject->addAction(ui->actionNew);
    ui->menuProject->addAction(ui->actionOpen);
    ui->menuProject->addSeparator();
    ui->menuProject->addAction(ui->actionSave);
    ui->menuProject->addAction(ui->actionSaveAs);
    ui->menuProject->addSeparator();
    ui->menuProject->addAction(ui->actionMaterialLib);
    ui->menuProject->addAction(ui->actionCutterLib);
    ui->btnProjectMenu->setMenu(ui->menuProject);
    // The menus are not shown while the window is in use, so the shortcuts live on the window.
    addActions({ui->actionNew, ui->actionOpen, ui->actionSave, ui->actionSaveAs, ui->actionQuit,
                ui->actionWorkbench});
    // The keys quit as the close button does, with the same questions.
    connect(ui->actionQuit, &QAction::triggered, this, &QWidget::close);

    connect(ui->btnMessage, &QPushButton::clicked, this, &MainWindow::__sltbtnMsgDrawerClicked);

    ui->menuSetting = new QMenu(this);
    ui->menuSetting->setObjectName(QStringLiteral("menuSetting"));
    ui->menuLanguage = new QMenu(ui->menuSetting);
    ui->menuLanguage->setObjectName(QStringLiteral("menuLanguage"));
    ui->menuLanguage->setIcon(QIcon(QStringLiteral(":/images/menu/iconLanguage.svg")));
    auto *languageGroup = new QActionGroup(ui->menuLanguage);
    languageGroup->setExclusive(true);
    for (QAction *action :
         {ui->actionEnglish, ui->actionChinese, ui->actionChineseT, ui->actionJapanese}) {
        // Menus draw a checked item's icon in place of the tick, so the checked state of
        // these flag icons is a tick.
        QIcon icon = action->icon();
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
            icon.addFile(QStringLiteral(":/images/menu/iconChecked.svg"), QSize(), mode, QIcon::On);
        action->setIcon(icon);
        languageGroup->addAction(action);
    }
    ui->menuLanguage->addActions(languageGroup->actions());
    connect(ui->menuLanguage, &QMenu::triggered, this, &MainWindow::__sltLanguageChanged);
    ui->menuSetting->addMenu(ui->menuLanguage);

    ui->menuDisplayScale = new QMenu(ui->menuSetting);
    ui->menuDisplayScale->setObjectName(QStringLiteral("menuDisplayScale"));
    ui->menuDisplayScale->setIcon(QIcon(QStringLiteral(":/images/menu/iconDisplayScale.svg")));
    auto *scaleGroup = new QActionGroup(ui->menuDisplayScale);
    scaleGroup->setExclusive(true);
    for (QAction *action : {ui->actionScale100, ui->actionScale125, ui->actionScale150,
                            ui->actionScale175, ui->actionScale200}) {
        action->setCheckable(true);
        scaleGroup->addAction(action);
    }
    ui->menuDisplayScale->addActions(scaleGroup->actions());
    connect(ui->menuDisplayScale, &QMenu::triggered, this,
            &MainWindow::__sltDisplayScaleChanged);
    ui->menuSetting->addMenu(ui->menuDisplayScale);
    syncDisplayScaleAction();

    ui->menuDeveloper = new QMenu(ui->menuSetting);
    ui->menuDeveloper->setObjectName(QStringLiteral("menuDeveloper"));
    ui->menuDeveloper->addActions({ui->actionRftTools, ui->actionWorkbench});
    ui->menuSetting->addMenu(ui->menuDeveloper);
    ui->btnSetting->setMenu(ui->menuSetting);

    ui->menuHelp = new QMenu(this);
    ui->menuHelp->setObjectName(QStringLiteral("menuHelp"));
    ui->menuHelp->addActions(
        {ui->actionGuide, ui->actionWiki, ui->actionDiscord, ui->actionFB, ui->actionAbout});
    ui->btnHelp->setMenu(ui->menuHelp);

    for (QMenu *menu :
         {ui->menuProject, ui->menuSetting, ui->menuLanguage, ui->menuDeveloper, ui->menuHelp})
        flagTranslucentMenu(menu);
    ui->retranslateUi(this);

    ui->stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int i = 0; i < ui->stackedWidget->count(); ++i)
        ui->stackedWidget->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    ui->btnHome->click();

    if (!m_pMsgDrawerBox) {
        m_pMsgDrawerBox = new MessageDrawerBox(this);
        m_pMsgDrawerBox->setObjectName(QStringLiteral("msgDrawerBox"));
        connect(m_pMsgDrawerBox, &MessageDrawerBox::sigOneItemlinkClicked, this,
                [this](MessageItem &, const QString &link) { onNoticeLinkClicked(link); });
    }
}

void MainWindow::initConnections()
{
    connect(ui->btnSave, &QPushButton::clicked, this, &MainWindow::on_actionSave_triggered);
    // Connected before the event loop first runs, so an early start's failure is shown too.
    connect(LocalModelController::instance(), &LocalModelController::bridgeUnavailable, this,
            &MainWindow::showBridgeUnavailable);
    if (m_pTranslator)
        connect(m_pTranslator, &Translator::sigUpdataUI, this, &MainWindow::sltUpdataUI);
    connect(ui->widgetHome, &HomeWidget::sigNewProject, this,
            &MainWindow::on_actionNew_triggered);
    connect(ui->widgetHome, &HomeWidget::sigOpenProject, this,
            &MainWindow::on_actionOpen_triggered);
    connect(ui->widgetHome, &HomeWidget::sigOpenPrjFilePath, this, &MainWindow::sltOpenProject);
    connect(ui->widgetHome, &HomeWidget::sigSignedIn, this, &MainWindow::startLibrarySync);
    connect(m_pDesignArea, &CutterPathDesignArea::sigNewProject, this,
            &MainWindow::on_actionNew_triggered);
    connect(m_pDesignArea, &CutterPathDesignArea::sigProjectNeededForImport, this,
            &MainWindow::startProjectForImport);
    connect(m_pDesignArea, &CutterPathDesignArea::sigSendToMachine, this,
            &MainWindow::sltSendToMachine);
    connect(m_pDesignArea, &CutterPathDesignArea::sigProgramExported, this,
            &MainWindow::showProgramExported);
    connect(m_pDesignArea, &CutterPathDesignArea::sigModelsImported, this,
            &MainWindow::sltModelsImported);
    // A stopped import reports nothing: the new project's file is no longer awaited, so a
    // later import of the same file is not taken for its report.
    connect(m_pDesignArea, &CutterPathDesignArea::sigImportStopped, this,
            [this](const QStringList &files) {
                if (files.contains(m_strReportedModelPath))
                    m_strReportedModelPath.clear();
            });
    connect(ui->widgetControl, &ControlWidget::sigControlFirmwareUpdate, this,
            &MainWindow::__sltControlFirmwareUpdate);
    if (MachineController *control = ui->widgetControl->machineController())
        connectMachineNotices(control);
    // A project picked on the control page replaces the current one without the save prompt.
    connect(ui->widgetControl, &ControlWidget::sigOpenProject, this, &MainWindow::openProject);
    // The project manager reports its own save and open failures through this signal.
    connect(&m_project, &ProjectManager::sigShowWarning, this,
            [this](const QString &title, const QString &text) {
                ++m_nManagerWarnings;
                MyMessageBox::warning(this, title, text);
            });
}

void MainWindow::switchToPage(QWidget *page)
{
    m_pDesignArea->setEventFilterActive(false);
    ui->stackedWidget->setCurrentWidget(page);
}

void MainWindow::on_btnHome_clicked()
{
    switchToPage(ui->widgetHome);
}

void MainWindow::on_btnPriview_clicked()
{
    switchToPage(ui->widgetPriview);
}

void MainWindow::on_btnControl_clicked()
{
    switchToPage(ui->widgetControl);
}

void MainWindow::on_btnDesign_clicked()
{
    showDesignPage();
}

void MainWindow::showDesignPage()
{
    ui->btnDesign->setChecked(true);
    m_pDesignArea->setEventFilterActive(true);
    ui->stackedWidget->setCurrentWidget(m_pDesignArea);
}

void MainWindow::syncPageButtons()
{
    QWidget *current = ui->stackedWidget->currentWidget();
    if (current == ui->widgetPriview)
        ui->btnPriview->setChecked(true);
    else if (current == ui->widgetControl)
        ui->btnControl->setChecked(true);
    else if (current == m_pDesignArea)
        ui->btnDesign->setChecked(true);
    else if (current == ui->widgetHome)
        ui->btnHome->setChecked(true);
}

void MainWindow::sltSendToMachine(const QString &strNCPath)
{
    ui->btnControl->click();
    ui->widgetControl->sendToMachine(strNCPath);
}

void MainWindow::sltUpdataUI() {}

void MainWindow::updateTipsUpdateSoftWare() {}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!runClosePrompts()) {
        event->ignore();
        return;
    }
    writeCloseSettings();
    QDir temp(AppDataPaths::path(QStringLiteral("temp")));
    if (temp.exists())
        temp.removeRecursively();
    if (m_pDesignArea->isPreviewActive())
        m_pDesignArea->sltExitPreview();
    event->accept();
}

void MainWindow::writeCloseSettings()
{
    // A screen unplugged while the program ran leaves the pointer empty.
    QScreen *screen = m_pScreen ? m_pScreen.data() : QGuiApplication::primaryScreen();
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    config.setValue(QLatin1String(SettingsKeys::kWindowGeometry), saveGeometry());
    if (!screen)
        return;
    config.setValue(QLatin1String(SettingsKeys::kLastScreenName), screen->name());
    config.setValue(QLatin1String(SettingsKeys::kLastScreenIndex),
                    QGuiApplication::screens().indexOf(screen));
    config.setValue(QLatin1String(SettingsKeys::kScreenWidth), screen->geometry().width());
    config.setValue(QLatin1String(SettingsKeys::kScreenHeight), screen->geometry().height());
    config.setValue(QLatin1String(SettingsKeys::kScaleLevel),
                    static_cast<float>(screen->devicePixelRatio()));
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    if (m_nPausedView == kPausedNone) {
        if (m_pDesignArea && m_pDesignArea->isVisible()) {
            m_pDesignArea->setViewPaused(true);
            m_nPausedView = kPausedDesign;
        } else if (ui->widgetControl && ui->widgetControl->isVisible()) {
            ui->widgetControl->setViewPaused(true);
            m_nPausedView = kPausedControl;
        }
    }
    if (m_nPausedView != kPausedNone)
        m_moveTimer.start();

    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (screen && screen != m_pScreen) {
        qCDebug(lcAppWindow) << "窗口已移动到屏幕:" << screen->name();
        m_pScreen = screen;
        fitIntoScreen(screen);
        m_pDesignArea->setDevicePixelRatio(screen->devicePixelRatio());
    }
    QMainWindow::moveEvent(event);
}

void MainWindow::fitIntoScreen(QScreen *screen)
{
    if (!screen || isMaximized() || isFullScreen())
        return;
    // Leave room for the title bar: at a large display scale the window's own size can fill
    // the screen and push the bottom edge, buttons and all, below it.
    const QRect available = screen->availableGeometry();
    resize(size().boundedTo(largestFittingSize(this, screen)));
    if (!available.contains(geometry()))
        move(available.center() - rect().center());
}

void MainWindow::resumePausedView()
{
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        m_moveTimer.start();
        return;
    }
    if (m_nPausedView == kPausedDesign)
        m_pDesignArea->setViewPaused(false);
    else if (m_nPausedView == kPausedControl)
        ui->widgetControl->setViewPaused(false);
    m_nPausedView = kPausedNone;
}

void MainWindow::showEvent(QShowEvent *event)
{
    if (m_bFirstShow) {
        m_bFirstShow = false;
        runRecoveryCheck();
        startLibrarySync();
    }
    QMainWindow::showEvent(event);
    emit windowShown();
}

void MainWindow::on_actionMaterialLib_triggered()
{
    auto *dialog = new MaterialLibDialog(this);
    connect(dialog, &MaterialLibDialog::sigDataBaseChanged, this,
            &MainWindow::sltMaterialLibDataChanged);
    connect(dialog, &MaterialLibDialog::sigDataBaseChanged, this,
            &MainWindow::sltSyncCustomerDataBase);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::on_actionCutterLib_triggered()
{
    CutterLibWgt *dialog = cutterLibWidget();
    dialog->setEditPanelVisible(false);
    // Opened again and again: one sync per database change, not one per opening.
    connect(dialog, &CutterLibWgt::sigDataBaseChanged, this,
            &MainWindow::sltSyncCustomerDataBase, Qt::UniqueConnection);
    dialog->exec();
}

void MainWindow::sltMaterialLibDataChanged()
{
    cutterLibWidget()->refreshMaterials();
    if (m_project.isProjectOpen() && m_pDesignArea)
        m_pDesignArea->refreshMaterialChoice();
}

void MainWindow::reloadLibraryLists()
{
    ::reloadLibraryLists(QStringLiteral("MainWidgetUI"));
}

void MainWindow::on_actionGuide_triggered()
{
    ui->btnHome->click();
}

void MainWindow::on_actionWiki_triggered()
{
    BrowserLink::open(this, helpPageUrl(SettingsKeys::kWikiUrl, SettingsKeys::kDefaultWikiUrl));
}

void MainWindow::on_actionDiscord_triggered()
{
    BrowserLink::open(this,
                      helpPageUrl(SettingsKeys::kDiscordUrl, SettingsKeys::kDefaultDiscordUrl));
}

void MainWindow::on_actionFB_triggered() {}

void MainWindow::on_actionAbout_triggered()
{
    AboutWidget about;
    about.exec();
}

void MainWindow::on_actionWorkbench_toggled(bool shown)
{
    // It lives over the work area's 3D view.
    if (shown)
        showDesignPage();
    m_pDesignArea->setWorkbenchShown(shown);
}

void MainWindow::on_actionRftTools_triggered()
{
    // One window at a time; it deletes itself when closed.
    if (!m_pRftTools)
        m_pRftTools = new RftDebugDialog(this);
    m_pRftTools->show();
    m_pRftTools->raise();
    m_pRftTools->activateWindow();
}
