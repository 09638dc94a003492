/*
 * Runs the dialog that picks a Wi-Fi network for a machine and hands over its password, through a
 * FileSystemNetworkManager or, in Bluetooth mode, through a BlufiClient on the BLE worker thread.
 * A Bluetooth run goes from startProvisioning through connect, security and scan to the join;
 * m_nStage and the watchdog guard the steps up to the list, and a status poll decides the join.
 * Requests reach the client as queued signals and its answers come back to slots here.
 * m_bCancelled drops late answers and, with m_bBleDisconnected, holds the window open until the
 * link is down.
 */
#include "internal/ControlWiFiConfig.h"

#include "internal/DeviceResources.h"

#include "../internal/Log.h"

#include <bluetooth/BleRuntime.h>
#include <bluetooth/BlufiClient.h>
#include <bluetooth/BlufiFrame.h>
#include <bluetooth/QtBleLink.h>
#include <machine/FileSystemNetworkManager.h>
#include <widgets/LoadingSpinner.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnclosableProgressDialog.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kIconLock[] = ":/images/wifi_lock.svg";
const char kIconOpen[] = ":/images/wifi.svg";
const char kIconConnected[] = ":/images/wifi_connected.svg";
const char kEchoOff[] = ":/images/ObjectImage/checkBoxOff.svg";
const char kEchoOn[] = ":/images/ObjectImage/checkBoxOn.svg";
const char kStateKey[] = "staConn";

constexpr int kRoleSsid = Qt::UserRole;
constexpr int kRoleEncrypted = Qt::UserRole + 1;
constexpr int kRoleConnected = Qt::UserRole + 2;

// Station states the machine reports.
constexpr int kStaConnected = 0;
constexpr int kStaDisconnected = 1;
constexpr int kStaGettingAddress = 3;
// Ticks of the status poll after which each state decides.
constexpr int kFailAfterDisconnectedTicks = 3;
constexpr int kSucceedAfterAddressTicks = 10;
constexpr int kGiveUpTicks = 15;

// Built on first use, so it can be set at any point of start-up. The constructor reads it once, so
// a new factory affects only dialogs created afterwards.
ControlWiFiConfig::ClientFactory &clientFactory()
{
    static ControlWiFiConfig::ClientFactory factory;
    return factory;
}

// Read on each showBox call, so a change here also reaches dialogs that are already open.
ControlWiFiConfig::Modals &modals()
{
    static ControlWiFiConfig::Modals current;
    return current;
}

} // namespace

IconDelegate::IconDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

IconDelegate::~IconDelegate() = default;

// The style first draws the row with no text or icon, which leaves the background and selection.
// The icon, the connected mark and the name are then painted on top, so the name gets exactly the
// width that the other two leave free.
void IconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // Text and icon are copied out before the option is blanked; otherwise the style would draw
    // them as well and they would appear twice.
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect row = option.rect;
    int x = row.left();
    if (icon.isNull()) {
        x += 4;
    } else {
        const QSize size = option.decorationSize;
        // Centres the icon vertically. A 20 by 20 icon in a row at left 0, top 0 and height 24
        // gets a box at x 4, y 2. QRect::right() is left + width - 1, here 23, which is why the
        // text start below adds 1 before the spacing.
        const QRect box(row.left() + 4, row.top() + (row.height() - size.height()) / 2,
                        size.width(), size.height());
        QIcon::Mode mode = QIcon::Normal;
        if (!(option.state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (option.state & QStyle::State_Selected)
            mode = QIcon::Selected;
        icon.paint(painter, box, Qt::AlignCenter, mode, QIcon::Off);
        x = box.right() + 1 + m_nSpacing;
    }
    int right = row.right();
    if (index.data(kRoleConnected).toBool()) {
        // With a row whose right() is 299, the 16 pixel mark covers x 279 to 294, and the name has
        // to end m_nSpacing before 279.
        const QRect mark(row.right() - 20, row.top() + (row.height() - 16) / 2, 16, 16);
        QIcon(QLatin1String(kIconConnected)).paint(painter, mark);
        right = mark.left() - m_nSpacing;
    } else {
        right -= 4;
    }
    // In a very narrow row the icons can use up the whole width, and the band below would then be
    // empty or negative.
    if (text.isEmpty() || x >= right)
        return;
    const QRect band(x, row.top(), right - x, row.height());
    // The pen change is kept between save and restore, so it does not leak into whatever the same
    // painter draws next.
    painter->save();
    painter->setPen(option.palette.color((option.state & QStyle::State_Selected)
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
    const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, band.width());
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

void ControlWiFiConfig::setClientFactory(ClientFactory factory)
{
    clientFactory() = std::move(factory);
}

void ControlWiFiConfig::setModals(Modals current)
{
    modals() = std::move(current);
}

// The order counts: the form is built before member widgets are used, and the page signal is
// connected only after the pages exist, so adding them does not run onSwitchStackWidget.
ControlWiFiConfig::ControlWiFiConfig(FileSystemNetworkManager *manager, int mode, QWidget *parent)
    : QWidget(parent)
    , m_pManager(manager)
    , m_bBluetooth(mode == BluetoothMode)
{
    registerDeviceResources();
    buildForm();
    // An accepted close destroys the dialog, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    m_pStatus->hide();
    m_pLine->hide();
    // Queued connections copy their arguments by registered type, and the client's network list
    // crosses from the worker thread to this one.
    qRegisterMetaType<BlufiWifiItem>("BlufiWifiItem");
    qRegisterMetaType<QList<BlufiWifiItem>>("QList<BlufiWifiItem>");
    qRegisterMetaType<WiFiNetwork>("WiFiNetwork");
    qRegisterMetaType<QList<WiFiNetwork>>("QList<WiFiNetwork>");
    m_pList->setIconSize(QSize(20, 20));
    m_pStack->setCurrentIndex(0);
    setCancelHidden(m_bCancelHidden);

    m_pJoinTimer = new QTimer(this);
    m_pJoinTimer->setObjectName(QStringLiteral("timerJoin"));
    m_pJoinTimer->setSingleShot(true);

    // The watchdog, the client and the status timer exist only in Bluetooth mode. Code shared by
    // both modes, such as stopTimers, has to check them for null.
    if (m_bBluetooth) {
        m_pWatchdog = new QTimer(this);
        m_pWatchdog->setObjectName(QStringLiteral("timerWatchdog"));
        m_pWatchdog->setSingleShot(true);
        QThread *worker = BleRuntime::ensureStarted();
        // With no factory set, a client over a QtBleLink is used. It gets no parent, because a
        // QObject with a parent cannot be moved to another thread; the destructor disposes of it
        // instead. A factory has to return a parentless client for the same reason.
        m_pClient = clientFactory() ? clientFactory()()
                                    : new BlufiClient(std::make_unique<QtBleLink>());
        if (worker)
            m_pClient->moveToThread(worker);
        m_pStatusTimer = new QTimer(this);
        m_pStatusTimer->setObjectName(QStringLiteral("timerStatus"));
    }

    connect(m_pStack, &QStackedWidget::currentChanged, this,
            &ControlWiFiConfig::onSwitchStackWidget);
    connect(m_pCancel, &QPushButton::clicked, this, &ControlWiFiConfig::onbtnTxtCancelClicked);
    connect(m_pConnect, &QPushButton::clicked, this, &ControlWiFiConfig::onbtnMainConnectClicked);
    connect(m_pCancelConnect, &QPushButton::clicked, this,
            &ControlWiFiConfig::onbtnTxtConnectCancelClicked);
    connect(m_pRefresh, &QPushButton::clicked, this, &ControlWiFiConfig::onbtnRefreshClicked);
    if (m_pManager) {
        connect(m_pManager, &FileSystemNetworkManager::wifiNetworksScanned, this,
                &ControlWiFiConfig::onWifiListReceived);
        connect(m_pManager, &FileSystemNetworkManager::wifiConfigResult, this,
                &ControlWiFiConfig::onWifiConnectResult);
    }
    connect(m_pList, &QListWidget::itemClicked, this, &ControlWiFiConfig::onItemClicked);
    connect(m_pJoinTimer, &QTimer::timeout, this, &ControlWiFiConfig::onConnectTimeout);
    connect(m_pEcho, &QAction::triggered, this, &ControlWiFiConfig::togglePasswordEcho);
    if (m_pClient) {
        // Queued, so the client does this work in its own thread's event loop and the emit returns
        // at once.
        connect(this, &ControlWiFiConfig::sigBleConnectRequest, m_pClient,
                &BlufiClient::connectToDevice, Qt::QueuedConnection);
        connect(this, &ControlWiFiConfig::sigBleDisconnectRequest, m_pClient,
                &BlufiClient::disconnectDevice, Qt::QueuedConnection);
        connect(this, &ControlWiFiConfig::sigSendWifiConfigRequest, m_pClient,
                &BlufiClient::postStaWifiInfo, Qt::QueuedConnection);
        connect(this, &ControlWiFiConfig::sigCheckWifiStatusRequest, m_pClient,
                &BlufiClient::checkWifiStatus, Qt::QueuedConnection);
        connect(m_pClient, &BlufiClient::logMessage, this, &ControlWiFiConfig::onLog);
        connect(m_pClient, &BlufiClient::connected, this, &ControlWiFiConfig::onBleConnected);
        connect(m_pClient, &BlufiClient::disconnected, this, &ControlWiFiConfig::onBleDisconnected);
        connect(m_pClient, &BlufiClient::securityNegotiated, this,
                &ControlWiFiConfig::onSecurityReady);
        connect(m_pClient, &BlufiClient::wifiListReceived, this,
                &ControlWiFiConfig::onBlufiWifiListReceived);
        connect(m_pStatusTimer, &QTimer::timeout, this, &ControlWiFiConfig::onCheckWiFiStatus);
        connect(m_pWatchdog, &QTimer::timeout, this, &ControlWiFiConfig::onBlufiWatchdogTimeout);
    }
    m_pPassword->setEchoMode(QLineEdit::Password);
}

ControlWiFiConfig::~ControlWiFiConfig()
{
    stopTimers();
    if (!m_pClient)
        return;
    m_pClient->abortPending();
    // From here on no client signal reaches the dialog while it is being destroyed, in particular
    // not onBleDisconnected, which would try to close it.
    disconnect(m_pClient, nullptr, this, nullptr);
    // Skipped when the link is already reported down. A blocking queued call to an object on the
    // calling thread would deadlock, so a client that lives on this thread is called directly.
    if (!m_bBleDisconnected) {
        // The worker must not wait on this thread now: the client only talks to the link.
        const Qt::ConnectionType kind = m_pClient->thread() == QThread::currentThread()
                                            ? Qt::DirectConnection
                                            : Qt::BlockingQueuedConnection;
        QMetaObject::invokeMethod(m_pClient, "disconnectDevice", kind);
    }
    // The deletion runs in the event loop of the client's own thread, not here.
    m_pClient->deleteLater();
}

// The order of the pages is fixed: the list is added first and has index 0, the password page has
// index 1, and other methods switch by these numbers. Minimum and maximum width are both 500, so
// only the height can vary, from 400 to 500.
void ControlWiFiConfig::buildForm()
{
    setObjectName(QStringLiteral("ControlWiFiConfig"));
    resize(500, 400);
    setMinimumSize(500, 400);
    setMaximumSize(500, 500);
    auto *outer = new QVBoxLayout(this);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(m_pStack);
    m_pLine = new QLabel(this);
    m_pLine->setFixedHeight(1);
    outer->addWidget(m_pLine);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("label_status"));
    outer->addWidget(m_pStatus);

    auto *listPage = new QWidget(m_pStack);
    auto *listColumn = new QVBoxLayout(listPage);
    m_pPrompt = new QLabel(listPage);
    m_pPrompt->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(m_pPrompt);
    auto *listRow = new QHBoxLayout;
    listRow->addSpacerItem(new QSpacerItem(100, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pList = new QListWidget(listPage);
    m_pList->setObjectName(QStringLiteral("listWidget"));
    listRow->addWidget(m_pList);
    listColumn->addLayout(listRow, 1);
    listColumn->addSpacing(20);
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch();
    m_pCancel = new QPushButton(listPage);
    m_pCancel->setObjectName(QStringLiteral("btnTxtCancel"));
    m_pCancel->setMinimumSize(97, 32);
    cancelRow->addWidget(m_pCancel);
    cancelRow->addStretch();
    listColumn->addLayout(cancelRow);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 20, 12);
    m_pRefresh = new QPushButton(listPage);
    m_pRefresh->setObjectName(QStringLiteral("btnRefresh"));
    bottom->addWidget(m_pRefresh);
    bottom->addStretch();
    m_pProgressText = new QLabel(listPage);
    m_pProgressText->setObjectName(QStringLiteral("label_progress"));
    bottom->addWidget(m_pProgressText);
    m_pSpinner = new LoadingSpinner(listPage);
    m_pSpinner->setObjectName(QStringLiteral("widget_loading"));
    m_pSpinner->setFixedSize(20, 20);
    bottom->addWidget(m_pSpinner);
    listColumn->addLayout(bottom);
    m_pStack->addWidget(listPage);

    auto *passwordPage = new QWidget(m_pStack);
    auto *passwordColumn = new QVBoxLayout(passwordPage);
    // Wraps a layout between two spacers. The returned row has no parent yet; the caller must add
    // it to a column, which then takes ownership.
    auto framed = [](QLayout *inner) {
        auto *row = new QHBoxLayout;
        row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
        row->addLayout(inner);
        row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
        return row;
    };
    auto *nameRow = new QHBoxLayout;
    m_pNetworkIcon = new QLabel(passwordPage);
    m_pNetworkIcon->setObjectName(QStringLiteral("label_icon"));
    m_pNetworkIcon->setFixedSize(20, 20);
    m_pNetworkName = new QLabel(QStringLiteral("TextLabel"), passwordPage);
    m_pNetworkName->setObjectName(QStringLiteral("label_wifi"));
    nameRow->addWidget(m_pNetworkIcon);
    nameRow->addWidget(m_pNetworkName, 1);
    passwordColumn->addLayout(framed(nameRow), 1);
    auto *fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(0, 20, 0, 60);
    m_pPassword = new QLineEdit(passwordPage);
    m_pPassword->setObjectName(QStringLiteral("lineEdit"));
    m_pPassword->setMinimumSize(250, 32);
    m_pEcho = m_pPassword->addAction(QIcon(QLatin1String(kEchoOff)), QLineEdit::TrailingPosition);
    fieldRow->addWidget(m_pPassword);
    m_pClearLinkNote = new QLabel(passwordPage);
    m_pClearLinkNote->setObjectName(QStringLiteral("lblClearLinkNote"));
    m_pClearLinkNote->setWordWrap(true);
    m_pClearLinkNote->setFixedWidth(380);
    m_pClearLinkNote->setStyleSheet(QStringLiteral("color: #FF4759;"));
    m_pClearLinkNote->setVisible(false);
    fieldRow->addWidget(m_pClearLinkNote);
    passwordColumn->addLayout(framed(fieldRow), 2);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 20);
    buttons->addStretch();
    m_pCancelConnect = new QPushButton(passwordPage);
    m_pCancelConnect->setObjectName(QStringLiteral("btnTxtCancelConnect"));
    m_pCancelConnect->setMinimumSize(80, 32);
    m_pConnect = new QPushButton(passwordPage);
    m_pConnect->setObjectName(QStringLiteral("btnMainConnect"));
    m_pConnect->setMinimumSize(80, 32);
    buttons->addWidget(m_pCancelConnect);
    buttons->addWidget(m_pConnect);
    buttons->addStretch();
    passwordColumn->addLayout(framed(buttons), 1);
    m_pStack->addWidget(passwordPage);
    retranslate();
    // Set here and not in retranslate, because this label later shows the current step and a
    // language change must not reset it to the initial text.
    m_pProgressText->setText(tr("Progress..."));
}

void ControlWiFiConfig::retranslate()
{
    setWindowTitle(tr("WIFI Configuration"));
    m_pPrompt->setText(tr("Please select the Wi-Fi network name to connect."));
    m_pCancel->setText(tr("Cancel"));
    m_pRefresh->setText(tr("Refresh"));
    m_pPassword->setPlaceholderText(tr("Please enter the WiFi password"));
    m_pCancelConnect->setText(tr("Cancel"));
    m_pConnect->setText(tr("Connect"));
    m_pClearLinkNote->setText(
        tr("The password goes to the machine over the network unencrypted. Connect the "
           "machine by USB to keep it private."));
}

void ControlWiFiConfig::setNetworkLink(bool overNetwork)
{
    m_pClearLinkNote->setVisible(overNetwork);
}

void ControlWiFiConfig::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// A hook set through setModals replaces the box altogether. Without one, an icon value other than
// Warning or Critical gives an information box.
void ControlWiFiConfig::showBox(int icon, const QString &title, const QString &text)
{
    if (modals().box) {
        modals().box(this, icon, title, text);
        return;
    }
    switch (icon) {
    case MyMessageBox::Warning:
        MyMessageBox::warning(this, title, text, QMessageBox::Ok);
        break;
    case MyMessageBox::Critical:
        MyMessageBox::critical(this, title, text, QMessageBox::Ok);
        break;
    default:
        MyMessageBox::information(this, title, text, QMessageBox::Ok);
        break;
    }
}

// The wish is stored as well as applied, because onSwitchStackWidget hides these widgets on the
// password page and needs the value to restore them on the way back.
void ControlWiFiConfig::setCancelHidden(bool hidden)
{
    m_bCancelHidden = hidden;
    m_pCancel->setHidden(hidden);
    m_pProgressText->setHidden(hidden);
}

// In network mode each show starts a scan. In Bluetooth mode there is no link to scan over yet, so
// the first scan waits for onSecurityReady.
void ControlWiFiConfig::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_bBluetooth)
        onbtnRefreshClicked();
}

// After a refused close, onBleDisconnected sets m_bBleDisconnected and closes again, and that
// attempt gets through. Without a cancel, as after a successful join, the close is accepted at
// once and the destructor takes the link down.
void ControlWiFiConfig::closeEvent(QCloseEvent *event)
{
    // A cancel or time-out waits for the link to go down before the page may go.
    if (m_bCancelled && !m_bBleDisconnected) {
        event->ignore();
        return;
    }
    event->accept();
}

// Both modes answer later through a list slot, which enables the button again and stops the
// spinner. Until then the disabled button keeps the user from starting a second scan on top of the
// first.
void ControlWiFiConfig::onbtnRefreshClicked()
{
    m_pSpinner->start();
    m_pList->clear();
    m_pRefresh->setEnabled(false);
    if (m_bBluetooth && m_pClient) {
        QMetaObject::invokeMethod(m_pClient, "requestWifiScan", Qt::QueuedConnection);
        return;
    }
    if (m_pManager)
        m_pManager->scanWifi();
}

// The delegate is created once and owned by this dialog, since setItemDelegate does not take
// ownership.
void ControlWiFiConfig::useIconDelegate()
{
    if (!m_pDelegate)
        m_pDelegate = new IconDelegate(this);
    if (m_pList->itemDelegate() != m_pDelegate)
        m_pList->setItemDelegate(m_pDelegate);
}

void ControlWiFiConfig::addNetworkRow(const QString &ssid, bool encrypted, bool connected)
{
    // Passing the list to the constructor appends the item and makes the list its owner, so
    // clear() also deletes it.
    auto *item = new QListWidgetItem(QIcon(QLatin1String(encrypted ? kIconLock : kIconOpen)),
                                     ssid, m_pList);
    item->setData(kRoleSsid, ssid);
    item->setData(kRoleEncrypted, encrypted);
    item->setData(kRoleConnected, connected);
}

// An empty result also ends the scan: the old rows go, the button comes back and the spinner
// stops.
void ControlWiFiConfig::onWifiListReceived(QList<WiFiNetwork> networks)
{
    m_pList->clear();
    m_pRefresh->setEnabled(true);
    useIconDelegate();
    for (const WiFiNetwork &network : networks)
        addNetworkRow(QString::fromStdString(network.ssid), network.encrypted, network.connected);
    m_pSpinner->stop();
}

void ControlWiFiConfig::onBlufiWifiListReceived(QList<BlufiWifiItem> list)
{
    if (m_bCancelled)
        return;
    if (m_pWatchdog)
        m_pWatchdog->stop();
    // With the stage idle, onBlufiWatchdogTimeout returns at once if it is still called after the
    // list has arrived.
    m_nStage = StageIdle;
    m_pList->clear();
    m_pRefresh->setEnabled(true);
    useIconDelegate();
    m_pProgressText->clear();
    // The device does not say which networks are open: every one asks for a password.
    for (const BlufiWifiItem &item : list)
        addNetworkRow(item.ssid, true, false);
    m_pSpinner->stop();
}

void ControlWiFiConfig::onItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // A Bluetooth join disables this button, so choosing a network turns it on again.
    m_pConnect->setEnabled(true);
    m_pStack->setCurrentIndex(1);
    m_pNetworkName->setText(item->text());
    m_strSelectedSsid = item->data(kRoleSsid).toString();
    m_bSelectedEncrypted = item->data(kRoleEncrypted).toBool();
    m_pNetworkIcon->setStyleSheet(m_bSelectedEncrypted
                                      ? QStringLiteral("image: url(:/images/wifi_lock.svg)")
                                      : QStringLiteral("image: url(:/images/wifi.svg)"));
}

// Called on a change of page in either direction. The list page gets its buttons back subject to
// m_bCancelHidden, and the password is cleared both ways, so text typed for one network is not
// carried over to the next.
void ControlWiFiConfig::onSwitchStackWidget(int widgetIndex)
{
    if (widgetIndex == 0) {
        m_pRefresh->setVisible(true);
        m_pCancel->setHidden(m_bCancelHidden);
        m_pProgressText->setHidden(m_bCancelHidden);
    } else {
        m_pRefresh->setVisible(false);
        m_pCancel->setVisible(false);
        m_pProgressText->setVisible(false);
    }
    m_pPassword->clear();
}

void ControlWiFiConfig::onbtnTxtConnectCancelClicked()
{
    m_pStack->setCurrentIndex(0);
}

void ControlWiFiConfig::togglePasswordEcho()
{
    if (m_pPassword->echoMode() == QLineEdit::Password) {
        m_pPassword->setEchoMode(QLineEdit::Normal);
        m_pEcho->setIcon(QIcon(QLatin1String(kEchoOn)));
    } else {
        m_pPassword->setEchoMode(QLineEdit::Password);
        m_pEcho->setIcon(QIcon(QLatin1String(kEchoOff)));
    }
}

// An open network may be joined with an empty password, an encrypted one may not. Rows from a
// Bluetooth scan are all marked encrypted, so in that mode a password is always required.
void ControlWiFiConfig::onbtnMainConnectClicked()
{
    if (m_strSelectedSsid.isEmpty()) {
        showBox(MyMessageBox::Warning, tr("Warning"), tr("SSID cannot be empty."));
        return;
    }
    const QString password = m_pPassword->text();
    if (m_bSelectedEncrypted && password.isEmpty()) {
        showBox(MyMessageBox::Information, tr("Info"), tr("Please input password!"));
        return;
    }
    const QString label = tr("Connecting WiFi\uFF0CPlease waiting...");
    if (!m_pProgress) {
        // Minimum and maximum of 0 give a busy bar without a percentage. The dialog is built on
        // the first attempt and reused by later ones.
        m_pProgress = new UnclosableProgressDialog(label, QString(), 0, 0, this);
        m_pProgress->setObjectName(QStringLiteral("progressJoin"));
        m_pProgress->setMinimumDuration(0);
    } else {
        m_pProgress->setLabelText(label);
    }
    m_pProgress->show();
    if (m_bBluetooth) {
        m_pConnect->setEnabled(false);
        if (m_pClient) {
            emit sigSendWifiConfigRequest(m_strSelectedSsid, password);
            // Each attempt counts from 0. If a retry went on from 4 ticks of a failed attempt, its
            // first disconnected state would come at tick 5, past the limit of 3, and fail it at
            // once.
            m_nStatusTicks = 0;
            m_pStatusTimer->start(kStatusIntervalMs);
        }
    } else if (m_pManager) {
        // Kept so that onWifiConnectResult can mask it in the machine's reply, and cleared there.
        m_strSentPassword = password;
        m_pManager->connectWifi(m_strSelectedSsid.toStdString(), password.toStdString());
    }
    // Upper limit for the whole join in both modes; a final result or a cancel stops it.
    m_pJoinTimer->start(kJoinTimeoutMs);
}

// Type 1 is the result of a connect, and other values are reported as a disconnect. A failure
// leaves the dialog open for another try. With the password "kiwi", the message "join kiwi" is
// shown as "join ******". An empty password skips the masking, because replacing an empty string
// would insert the asterisks around every character.
void ControlWiFiConfig::onWifiConnectResult(int type, bool success, QString message)
{
    m_pJoinTimer->stop();
    if (m_pProgress)
        m_pProgress->close();
    // The machine may echo the command line; the password is not shown back.
    if (!m_strSentPassword.isEmpty())
        message.replace(m_strSentPassword, QStringLiteral("******"));
    m_strSentPassword.clear();
    const QString text = tr("%1").arg(message);
    if (type == 1) {
        if (success) {
            showBox(MyMessageBox::Information, tr("Connect WiFi Success"), text);
            close();
        } else {
            showBox(MyMessageBox::Warning, tr("Connect WiFi Failed"), text);
        }
        return;
    }
    if (success) {
        showBox(MyMessageBox::Information, tr("Disconnect WiFi Success"), text);
        close();
    } else {
        showBox(MyMessageBox::Warning, tr("Disconnect WiFi Failed"), text);
    }
}

void ControlWiFiConfig::onConnectTimeout()
{
    if (m_pProgress)
        m_pProgress->close();
    showBox(MyMessageBox::Warning, tr("timeout"), tr("Operation Timeout\n"));
}

// Starts a Bluetooth run. The flags of an earlier run are reset first, because a leftover
// m_bCancelled would make onSecurityReady and the list slot ignore their answers. From here on the
// link counts as not yet down, so a cancel has to wait for onBleDisconnected.
void ControlWiFiConfig::startProvisioning(const QString &address, const QString &name)
{
    m_bCancelled = false;
    m_bCloseSignalled = false;
    m_bBleDisconnected = false;
    m_strDeviceAddress = address;
    m_strDeviceName = name;
    m_pSpinner->start();
    m_pStack->setCurrentIndex(0);
    m_pProgressText->setText(tr("Preparing to connect..."));
    // The timer is bound to this dialog, so it does not fire once the dialog is destroyed. A
    // cancel during the delay leaves the dialog alive, which is why the flag is checked inside.
    QTimer::singleShot(kConnectDelayMs, this, [this] {
        if (m_bCancelled)
            return;
        m_pProgressText->setText(tr("Connecting to Bluetooth Device..."));
        // The request is only queued here, so onBleConnected cannot run before the stage is set on
        // the next line.
        emit sigBleConnectRequest(m_strDeviceAddress);
        m_nStage = StageConnect;
        if (m_pWatchdog)
            m_pWatchdog->start(kConnectWatchdogMs);
    });
}

void ControlWiFiConfig::onBleConnected()
{
    // A connection counts only while one is awaited. The single-shot watchdog is then restarted
    // with the limit for the security step.
    if (m_nStage == StageConnect) {
        m_pWatchdog->stop();
        m_pProgressText->setText(tr("Establishing security encryption..."));
        m_nStage = StageSecurity;
        m_pWatchdog->start(kSecurityWatchdogMs);
        return;
    }
    // Connected after a cancel or a time-out: nobody wants this link.
    if (m_pClient) {
        m_pClient->abortPending();
        emit sigBleDisconnectRequest();
    }
}

// A failed negotiation takes the same way out as a cancel: the link is taken down, and
// onBleDisconnected then closes the dialog.
void ControlWiFiConfig::onSecurityReady(bool success)
{
    if (m_bCancelled)
        return;
    m_pWatchdog->stop();
    if (success) {
        m_pProgressText->setText(tr("Scanning Wi-Fi..."));
        // This only queues the scan on the client, so the stage and the watchdog set below are in
        // place before the list can arrive.
        onbtnRefreshClicked();
        m_nStage = StageScan;
        m_pWatchdog->start(kScanWatchdogMs);
        return;
    }
    m_pProgressText->setText(tr("Security negotiation failed. Please try again."));
    cancelBlufiOperation();
}

void ControlWiFiConfig::onLog(QString msg)
{
    qCDebug(lcControl).noquote() << "[BluFi UX]" << msg;
}

// Each tick reads the state the client holds now and, if that does not decide the join, asks for a
// new check. The answer to that request is therefore seen on a later tick.
void ControlWiFiConfig::onCheckWiFiStatus()
{
    // One count covers the whole attempt and does not restart when the state changes. If the
    // machine first reports getting an address at tick 12, the limit of 10 is already passed and
    // the join counts as successful at once.
    ++m_nStatusTicks;
    // Stays -1 while the client's map has no station state, which leads to the default branch
    // below.
    int state = -1;
    if (m_pClient) {
        const QVariantMap wifi = m_pClient->wifiState();
        if (wifi.contains(QLatin1String(kStateKey)))
            state = wifi.value(QLatin1String(kStateKey)).toInt();
    }
    const int ticks = m_nStatusTicks;
    auto decide = [this](uint8_t result) {
        // The poll stops before the result is handled, so no further tick can decide the same
        // attempt again while a message box is open.
        m_pStatusTimer->stop();
        onBlufiWifiResult(result);
    };
    switch (state) {
    case kStaConnected:
        decide(0);
        return;
    case kStaDisconnected:
        // The machine may still report disconnected just after the request, so ticks 1 to 3 only
        // ask again and tick 4 is the first that can fail.
        if (ticks > kFailAfterDisconnectedTicks)
            decide(1);
        else
            emit sigCheckWifiStatusRequest();
        return;
    case kStaGettingAddress:
        // Ticks 1 to 9 keep asking; from tick 10 on, a machine still waiting for its address is
        // taken as connected.
        if (ticks < kSucceedAfterAddressTicks)
            emit sigCheckWifiStatusRequest();
        else
            decide(0);
        return;
    default:
        // An unknown or unlisted state is asked again up to tick 14 and fails at tick 15.
        if (ticks >= kGiveUpTicks)
            decide(1);
        else
            emit sigCheckWifiStatusRequest();
        return;
    }
}

// 0 and 1 are final and are the values onCheckWiFiStatus passes; 2 and 3 are only logged. A
// failure keeps the dialog open and does not drop the link, so the user can retry over the same
// connection.
void ControlWiFiConfig::onBlufiWifiResult(uint8_t result)
{
    switch (result) {
    case 0:
        m_pJoinTimer->stop();
        if (m_pProgress)
            m_pProgress->close();
        m_pConnect->setEnabled(true);
        showBox(MyMessageBox::Information, tr("Success"),
                tr("Device connected to WiFi successfully!"));
        // Posted before close(), so the signal is delivered before the deferred deletion that the
        // close schedules.
        QMetaObject::invokeMethod(
            this, "sigConnectedWiFi", Qt::QueuedConnection, Q_ARG(QString, QString()),
            Q_ARG(QString, m_strDeviceName), Q_ARG(bool, true));
        close();
        return;
    case 1:
        m_pJoinTimer->stop();
        if (m_pProgress)
            m_pProgress->close();
        m_pConnect->setEnabled(true);
        showBox(MyMessageBox::Critical, tr("Failed"),
                tr("Device failed to connect to WiFi. Please retry."));
        return;
    case 2:
        qCDebug(lcControl) << "WiFi Connecting...";
        return;
    case 3:
        qCDebug(lcControl) << "WiFi Connecting, Get IP...";
        return;
    default:
        return;
    }
}

// The window does not close here. It goes once the client reports the link down and
// onBleDisconnected runs.
void ControlWiFiConfig::onbtnTxtCancelClicked()
{
    m_pCancel->setEnabled(false);
    m_pProgressText->setText(tr("DisConnecting to Bluetooth Device..."));
    cancelBlufiOperation();
}

void ControlWiFiConfig::stopTimers()
{
    for (QTimer *timer : {m_pWatchdog, m_pStatusTimer, m_pJoinTimer}) {
        if (timer)
            timer->stop();
    }
}

void ControlWiFiConfig::cancelBlufiOperation()
{
    // Set first, so that a list or security answer already on its way is ignored when it arrives.
    m_bCancelled = true;
    stopTimers();
    m_nStage = StageIdle;
    m_nStatusTicks = 0;
    if (m_pClient) {
        // A direct call, made ahead of the queued disconnect, which the client handles only when
        // its thread returns to the event loop.
        m_pClient->abortPending();
        emit sigBleDisconnectRequest();
    }
    m_pSpinner->stop();
}

// Both onBleDisconnected and onTimeoutBoxClosed can end up here; the flag makes sure
// cancelConfigureWiFi is emitted once per run.
void ControlWiFiConfig::signalCancelAndClose()
{
    if (m_bCloseSignalled)
        return;
    m_bCloseSignalled = true;
    emit cancelConfigureWiFi();
    close();
}

// Handles a requested disconnect and an unexpected loss of the link alike. Setting both flags lets
// closeEvent accept the close.
void ControlWiFiConfig::onBleDisconnected()
{
    m_bCancelled = true;
    m_bBleDisconnected = true;
    stopTimers();
    m_nStage = StageIdle;
    m_nStatusTicks = 0;
    m_pSpinner->stop();
    // While the time-out message is open, closing is left to onTimeoutBoxClosed, so the user can
    // read the text first.
    if (m_pTimeoutBox)
        return;
    signalCancelAndClose();
}

void ControlWiFiConfig::onBlufiWatchdogTimeout()
{
    if (m_bCancelled || m_nStage == StageIdle)
        return;
    QString text;
    // The stage has to be read before cancelBlufiOperation below resets it to idle.
    switch (m_nStage) {
    case StageConnect:
        text = tr("Bluetooth connection timeout.\nPlease move closer to the device and try again.");
        break;
    case StageSecurity:
        text = tr("Security negotiation timeout.\nPlease move closer to the device and try again.");
        break;
    case StageScan:
        text = tr("Scanning Wi-Fi timeout.\nDevice failed to return network list.\nPlease try "
                  "again later.");
        break;
    default:
        text = tr("Operation timeout.\nPlease try again later.");
        break;
    }
    qCWarning(lcControl) << "[BluFi Error] Timeout occurred at state:" << m_nStage;
    m_pProgressText->setText(tr("Operation Failed"));
    m_pStack->setEnabled(false);
    auto *box = new MyMessageBox(MyMessageBox::Critical, tr("Timeout"), text, QMessageBox::Ok,
                                 this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setObjectName(QStringLiteral("boxTimeout"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before the cancel, so that an onBleDisconnected that follows finds the box and does
    // not close the dialog under it.
    m_pTimeoutBox = box;
    connect(box, &QDialog::finished, this, [this] { onTimeoutBoxClosed(); });
    cancelBlufiOperation();
    // open() returns at once, so the disconnect goes on behind the box.
    box->open();
}

// The box and the link can end in either order. If the link is already down, the dialog closes
// now. If not, the spinner shows that the disconnect is still running, and onBleDisconnected finds
// no box and does the closing.
void ControlWiFiConfig::onTimeoutBoxClosed()
{
    m_pTimeoutBox = nullptr;
    if (!m_bBleDisconnected) {
        m_pProgressText->setText(tr("Disconnecting Bluetooth device..."));
        m_pSpinner->start();
        return;
    }
    signalCancelAndClose();
}
