/*
 * Offers found devices in two lists, one for Wi-Fi and one for Bluetooth, and takes a typed
 * address as a third way in. Showing the dialog or pressing Refresh only emits a scan request;
 * rows come in through addWirelessDevice(), which stores the device's data on the list item, and a
 * click reads that data back to choose the next step. One static function builds the address form
 * for two hosts, the standalone widget and the dialog opened from the device list, and both run
 * the same check before they emit an address. Checking is done twice over: a validator filters
 * keys and lets unfinished text stand, then Connect demands a complete address and says in words
 * what is wrong.
 */
#include "AddDeviceDlg.h"

#include "internal/ControlWiFiConfig.h"
#include "internal/DeviceItemWgt.h"

#include "../internal/Log.h"

#include <widgets/LoadingSpinner.h>
#include <widgets/MenuTitleWdg.h>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Data carried by each list item: addWirelessDevice() writes it and sltDeviceItemClicked() reads
// it, so the row widget never has to be asked.
constexpr int kRoleAddress = Qt::UserRole;
constexpr int kRoleName = Qt::UserRole + 1;
constexpr int kRoleType = Qt::UserRole + 2;
// The one connection type that goes to the Bluetooth list and the Wi-Fi page; any other value is
// treated as a network device.
constexpr int kBluetooth = 3;

const char kListStyle[] = "QListWidget::item { margin-top: 3px; margin-bottom: 3px; }";

QListWidget *makeList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumWidth(250);
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(0);
    list->setStyleSheet(QLatin1String(kListStyle));
    return list;
}

// Two expanding spacers share the spare width, which keeps the widget in the middle as the row
// grows.
void centred(QBoxLayout *row, QWidget *widget)
{
    row->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(widget);
    row->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

constexpr int kHighestPort = 65535;

// The address shape, and a port no higher than a port can be: digits past 65535 are refused
// as they are typed, as a fourth number above 255 is.
class AddressValidator : public QRegularExpressionValidator
{
public:
    explicit AddressValidator(QObject *parent)
        : QRegularExpressionValidator(
              QRegularExpression(QLatin1String(AddDeviceFromIPWgt::addressPattern())), parent)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const State shape = QRegularExpressionValidator::validate(input, pos);
        const int colon = input.indexOf(QLatin1Char(':'));
        // Without a colon there is no port to judge, and the pattern alone decides.
        if (shape == Invalid || colon < 0)
            return shape;
        const QStringRef port = input.midRef(colon + 1);
        if (port.isEmpty())
            return Intermediate;
        // The pattern lets at most five digits through, so the value is at most 99999 and toInt()
        // cannot overflow.
        const int number = port.toInt();
        if (number > kHighestPort)
            return Invalid;
        return number < 1 ? Intermediate : shape;
    }
};

const char kErrorLook[] = "color: #D9363E;";

} // namespace

// Each number is 250 to 255, 200 to 249, or one to three digits whose first may only be 0 or 1
// when there are three: 192 and 007 match, 256 does not. The port is checked for its length only,
// so 99999 matches here and the range is left to the callers. The address part is a separate copy
// of the one in ipv4Pattern(), so a change to either belongs in both.
const char *AddDeviceFromIPWgt::addressPattern()
{
    return "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"
           "(:[0-9]{1,5})?$";
}

// Reports the first problem found, in the order empty, address, port. Spaces around the text are
// ignored, so a caller that passes the address on must trim it as well.
QString AddDeviceFromIPWgt::addressProblem(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return tr("Please enter the device's IP address, such as 192.168.1.25.");
    // With no colon this is -1, and left(-1) gives the whole text, so a bare address is matched in
    // full.
    const int colon = address.indexOf(QLatin1Char(':'));
    static const QRegularExpression ipv4{QLatin1String(ipv4Pattern())};
    if (!ipv4.match(address.left(colon)).hasMatch())
        return tr("The IP address needs four numbers from 0 to 255 separated by dots, such as "
                  "192.168.1.25.");
    if (colon < 0)
        return QString();
    bool number = false;
    const int port = address.midRef(colon + 1).toInt(&number);
    if (!number || port < 1 || port > kHighestPort)
        return tr("The port after the colon must be a number from 1 to 65535.");
    return QString();
}

// An empty text hides the label, so the same call reports a problem and clears an earlier one.
void AddDeviceFromIPWgt::showError(const Form &form, const QString &text)
{
    form.error->setText(text);
    form.error->setVisible(!text.isEmpty());
}

const char *AddDeviceFromIPWgt::ipv4Pattern()
{
    return "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$";
}

// The widgets become children of the host, so the returned pointers hold only while it lives.
// Connect and Cancel come back unconnected, as each caller wires them to its own actions.
AddDeviceFromIPWgt::Form AddDeviceFromIPWgt::buildForm(QWidget *host)
{
    Form form;
    host->setWindowTitle(tr("Form"));
    host->resize(400, 146);
    auto *column = new QVBoxLayout(host);
    form.label = new QLabel(tr("Please enter the device's IP address and click Connect."), host);
    form.label->setObjectName(QStringLiteral("label"));
    form.label->setMinimumHeight(20);
    form.label->setMaximumHeight(25);
    column->addWidget(form.label);
    auto *fieldRow = new QHBoxLayout;
    form.lineEdit = new QLineEdit(host);
    form.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    form.lineEdit->setMinimumSize(200, 32);
    form.lineEdit->setMaximumHeight(32);
    form.lineEdit->setPlaceholderText(tr("192.168.1.25 or 192.168.1.25:2222"));
    // Wide enough for the hint and an address with its port.
    form.lineEdit->setMinimumWidth(
        qMax(200, form.lineEdit->fontMetrics().horizontalAdvance(form.lineEdit->placeholderText())
                      + 24));
    centred(fieldRow, form.lineEdit);
    column->addLayout(fieldRow);
    form.error = new QLabel(host);
    form.error->setObjectName(QStringLiteral("lblAddressError"));
    form.error->setWordWrap(true);
    form.error->setStyleSheet(QLatin1String(kErrorLook));
    form.error->hide();
    column->addWidget(form.error);
    // What it said was about the text before the edit.
    QObject::connect(form.lineEdit, &QLineEdit::textEdited, form.error, &QLabel::hide);
    auto *buttons = new QHBoxLayout;
    form.btnCancel = new QPushButton(tr("Cancel"), host);
    form.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    form.btnMainConnect = new QPushButton(tr("Connect"), host);
    form.btnMainConnect->setObjectName(QStringLiteral("btnMainConnect"));
    for (QPushButton *button : {form.btnCancel, form.btnMainConnect}) {
        button->setMinimumSize(97, 32);
        button->setMaximumHeight(32);
        // In a QDialog, push buttons are auto-default unless told otherwise; with that off, Enter
        // in the field presses neither of them.
        button->setAutoDefault(false);
    }
    buttons->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(form.btnCancel);
    buttons->addWidget(form.btnMainConnect);
    buttons->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(buttons);
    form.lineEdit->setValidator(new AddressValidator(form.lineEdit));
    return form;
}

AddDeviceFromIPWgt::AddDeviceFromIPWgt(QWidget *parent)
    : QWidget(parent)
    , m_form(buildForm(this))
{
    setObjectName(QStringLiteral("AddDeviceFromIPWgt"));
    connect(m_form.btnMainConnect, &QPushButton::clicked, this,
            &AddDeviceFromIPWgt::on_btnMainConnect_clicked);
    connect(m_form.btnCancel, &QPushButton::clicked, this,
            &AddDeviceFromIPWgt::on_btnCancel_clicked);
}

void AddDeviceFromIPWgt::on_btnMainConnect_clicked()
{
    // The check trims its own copy, so the text is trimmed again for the signal; what goes out is
    // then exactly what passed.
    const QString problem = addressProblem(m_form.lineEdit->text());
    showError(m_form, problem);
    if (problem.isEmpty())
        emit sigAddAndConnectIP(m_form.lineEdit->text().trimmed());
}

void AddDeviceFromIPWgt::on_btnCancel_clicked()
{
    emit sigGoBack();
}

AddDeviceDlg::AddDeviceDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddDeviceDlg"));
    resize(500, 400);
    // The width is pinned at 500, while the height may run from 400 to 450.
    setMinimumSize(500, 400);
    setMaximumSize(500, 450);
    auto *column = new QVBoxLayout(this);
    m_pTitle = new MenuTitleWdg(this);
    m_pTitle->setMinimumHeight(32);
    column->addWidget(m_pTitle);

    auto *tabRow = new QHBoxLayout;
    auto *tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("widget_tab"));
    tabBar->setFixedSize(320, 35);
    auto *tabs = new QHBoxLayout(tabBar);
    tabs->setSpacing(2);
    tabs->setContentsMargins(2, 2, 2, 2);
    m_pTabWifi = new QPushButton(tabBar);
    m_pTabWifi->setObjectName(QStringLiteral("btnTabWifi"));
    m_pTabBluetooth = new QPushButton(tabBar);
    m_pTabBluetooth->setObjectName(QStringLiteral("btnTabBluetooth"));
    for (QPushButton *tab : {m_pTabWifi, m_pTabBluetooth}) {
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tabs->addWidget(tab);
    }
    m_pTabWifi->setChecked(true);
    centred(tabRow, tabBar);
    column->addLayout(tabRow);

    m_pDesc = new QLabel(this);
    m_pDesc->setObjectName(QStringLiteral("label_desc"));
    m_pDesc->setMinimumHeight(20);
    m_pDesc->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pDesc);

    auto *panel = new QWidget(this);
    panel->setMinimumHeight(200);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->addSpacerItem(new QSpacerItem(90, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pStack = new QStackedWidget(panel);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    m_pWifiList = makeList(m_pStack, "listWidget_wifi");
    m_pBluetoothList = makeList(m_pStack, "listWidget_bluetooth");
    // The order of adding sets the page numbers: 0 for Wi-Fi, 1 for Bluetooth. The tab button ids
    // and switchTab() rely on them.
    m_pStack->addWidget(m_pWifiList);
    m_pStack->addWidget(m_pBluetoothList);
    panelRow->addWidget(m_pStack);
    column->addWidget(panel, 1);

    auto *bottom = new QHBoxLayout;
    m_pRefresh = new QPushButton(this);
    m_pRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_pIPConnect = new QPushButton(this);
    m_pIPConnect->setObjectName(QStringLiteral("btnIPConnect"));
    m_pIPConnect->setMinimumWidth(115);
    m_pNotFound = new QPushButton(this);
    m_pNotFound->setObjectName(QStringLiteral("btnDeviceNoFound"));
    m_pLoading = new LoadingSpinner(this);
    m_pLoading->setObjectName(QStringLiteral("widget_loading"));
    m_pLoading->setFixedSize(20, 20);
    for (QPushButton *button : {m_pRefresh, m_pIPConnect, m_pNotFound}) {
        button->setAutoDefault(false);
        bottom->addWidget(button);
    }
    bottom->addStretch();
    bottom->addWidget(m_pLoading);
    column->addLayout(bottom);
    // Gives the buttons and labels above their first texts. It uses each of them without a null
    // check, so it must come after the last one is made.
    retranslate();

    m_pStack->setCurrentIndex(0);
    m_pTitle->setContentsMargins(16, 12, 16, 0);
    m_pTabs = new QButtonGroup(this);
    // The ids equal the page numbers of the stack, so switchTab() can use the clicked id as an
    // index.
    m_pTabs->addButton(m_pTabWifi, 0);
    m_pTabs->addButton(m_pTabBluetooth, 1);
    m_pTabs->setExclusive(true);
    connect(m_pTabs, &QButtonGroup::idClicked, this,
            &AddDeviceDlg::switchTab);
    connect(m_pWifiList, &QListWidget::itemClicked, this, &AddDeviceDlg::sltDeviceItemClicked);
    connect(m_pBluetoothList, &QListWidget::itemClicked, this,
            &AddDeviceDlg::sltDeviceItemClicked);
    connect(m_pRefresh, &QPushButton::clicked, this, &AddDeviceDlg::on_btnRefresh_clicked);
    connect(m_pIPConnect, &QPushButton::clicked, this, &AddDeviceDlg::on_btnIPConnect_clicked);
    setWindowModality(Qt::ApplicationModal);
    m_pTitle->hide();
    m_pNotFound->hide();
}

AddDeviceDlg::~AddDeviceDlg() = default;

// Runs at construction and again on each language change. A fixed text set anywhere else would
// stay in the old language.
void AddDeviceDlg::retranslate()
{
    setWindowTitle(tr("Add device"));
    m_pTitle->setTitle(tr("Add device"));
    m_pTabWifi->setText(tr("Connect via Wifi"));
    m_pTabBluetooth->setText(tr("Setup via Bluetooth"));
    m_pDesc->setText(tr("Please Select The Device Name To Connect."));
    m_pRefresh->setText(tr("Refresh"));
    m_pIPConnect->setText(tr("via IP connection"));
    m_pNotFound->setText(tr("Device Not Found ?"));
}

void AddDeviceDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The button for a typed address belongs to the Wi-Fi tab and is hidden on the other one.
void AddDeviceDlg::switchTab(int id)
{
    m_pStack->setCurrentIndex(id);
    m_pIPConnect->setVisible(id == 0);
}

// Every showing starts on the Wi-Fi tab with a new scan request, also when the dialog comes back
// after Cancel in the address dialog or on the Wi-Fi page. Rows already listed stay until
// clearDeviceLists() is called.
void AddDeviceDlg::showEvent(QShowEvent *event)
{
    emit sigScanWirelessList();
    m_pTabWifi->setChecked(true);
    // setChecked() does not emit idClicked, so the page has to be switched by hand to match the
    // button.
    switchTab(0);
    QDialog::showEvent(event);
}

void AddDeviceDlg::on_btnRefresh_clicked()
{
    emit sigScanWirelessList();
}

void AddDeviceDlg::clearDeviceLists()
{
    for (QListWidget *list : {m_pWifiList, m_pBluetoothList}) {
        // Taking an item moves the rest up by one, so the front is taken until nothing is left.
        while (list->count() > 0) {
            QListWidgetItem *item = list->item(0);
            // Fetched before the item goes, as the list finds a row widget only through its item.
            QWidget *row = list->itemWidget(item);
            list->removeItemWidget(item);
            // takeItem() hands the item over to the caller, who has to delete it. The row widget
            // is left to deleteLater(), so it outlasts any of its own handlers still running.
            delete list->takeItem(0);
            if (row)
                row->deleteLater();
        }
        list->clear();
    }
}

// Appends a row without looking for the same address, so a device reported twice is listed twice.
// Call clearDeviceLists() before filling the lists from a new scan.
void AddDeviceDlg::addWirelessDevice(const QString &address, const QString &name,
                                     int connectionType, bool busy, const QString &state)
{
    Q_UNUSED(state)
    QListWidget *list = connectionType == kBluetooth ? m_pBluetoothList : m_pWifiList;
    auto *row = new DeviceItemWgt(name, connectionType, true, busy, QString(), list);
    // Constructing the item with the list appends it, which has to happen before a row widget can
    // be set on it.
    auto *item = new QListWidgetItem(list);
    // The list takes the row's size from this hint, not from the widget laid over it.
    item->setSizeHint(QSize(184, 44));
    item->setData(kRoleAddress, address);
    item->setData(kRoleName, name);
    item->setData(kRoleType, connectionType);
    list->setItemWidget(item, row);
}

void AddDeviceDlg::startLoading()
{
    m_pLoading->start();
}

void AddDeviceDlg::stopLoading()
{
    m_pLoading->stop();
}

QDialog *AddDeviceDlg::addressDialog() const
{
    return m_pAddress;
}

void AddDeviceDlg::sltDeviceItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // Copied out before any signal is sent, as a receiver that clears the lists would delete the
    // item.
    const QString address = item->data(kRoleAddress).toString();
    const QString name = item->data(kRoleName).toString();
    const int type = item->data(kRoleType).toInt();
    qCDebug(lcControl).noquote() << "AddDeviceDlg::sltDeviceItemClicked" << address;
    if (type == kBluetooth) {
        auto *page = new ControlWiFiConfig(nullptr, ControlWiFiConfig::BluetoothMode, nullptr);
        // Passes on the address and name that the page reports at the end, not those of the
        // clicked row.
        connect(page, &ControlWiFiConfig::sigConnectedWiFi, this,
                [this](const QString &deviceAddress, const QString &deviceName, bool bluetooth) {
                    emit sigAddDeviceToSQL(deviceAddress, deviceName, bluetooth);
                });
        // Cancelling brings this dialog back, and with it a new scan request through showEvent().
        connect(page, &ControlWiFiConfig::cancelConfigureWiFi, this, &AddDeviceDlg::show);
        page->setCancelHidden(false);
        page->startProvisioning(address, name);
        page->show();
    } else {
        emit sigAddDeviceToSQL(address, name, false);
    }
    // Hidden, not destroyed: on the Bluetooth path this object still relays the page's signals.
    hide();
}

// Opens the address form in a dialog of its own and hides the device list behind it. The new
// dialog is a child of this one but a separate window, so it stays visible.
void AddDeviceDlg::on_btnIPConnect_clicked()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dialogAddressForm"));
    const AddDeviceFromIPWgt::Form form = AddDeviceFromIPWgt::buildForm(dialog);
    m_pAddress = dialog;
    // The form is captured by copy, which copies only pointers. With the dialog as context object
    // the connection ends when the dialog does, so the pointers are not used after their widgets
    // are gone.
    connect(form.btnMainConnect, &QPushButton::clicked, dialog, [this, dialog, form] {
        const QString address = form.lineEdit->text().trimmed();
        const QString problem = AddDeviceFromIPWgt::addressProblem(address);
        AddDeviceFromIPWgt::showError(form, problem);
        if (!problem.isEmpty())
            return;
        // The signal returns the receiver's answer. With no receiver it yields false and counts as
        // a failed connection; a queued connection could not bring the answer back either, so it
        // must be a direct one.
        if (emit sigIPConnectDev(address)) {
            dialog->hide();
            dialog->deleteLater();
            return;
        }
        // The owner's box says what to check; the dialog keeps the address to correct it.
        AddDeviceFromIPWgt::showError(form, tr("Could not connect to %1.").arg(address));
    });
    // Only Cancel shows the device list again; after a successful connection it stays hidden.
    connect(form.btnCancel, &QPushButton::clicked, dialog, [this, dialog] {
        show();
        dialog->deleteLater();
    });
    // Escape and the window's close button end in finished() without passing the Cancel handler,
    // so the deletion is arranged for them here.
    connect(dialog, &QDialog::finished, dialog, [dialog] { dialog->deleteLater(); });
    // Deletion is deferred, so a newer address dialog may already be stored by the time this one
    // goes. The comparison keeps that newer pointer; the old one is compared, never followed.
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (m_pAddress == dialog)
            m_pAddress = nullptr;
    });
    dialog->show();
    hide();
}
