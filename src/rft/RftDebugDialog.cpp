#include "RftDebugDialog.h"

#include <platform/DialogFolders.h>

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultPort = 2222;
constexpr int kDefaultPower = 26;
constexpr int kFullInventory = 48;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr char kBusyMark[] = "【忙碌】";

QByteArray one(int value) { return QByteArray(1, char(value)); }

} // namespace

RftDebugDialog::RftDebugDialog(QWidget *parent) : QDialog(parent), rftSession(this), rftBlufi(this)
{
    setWindowTitle(tr("RFT protocol debugging"));
    resize(1080, 780);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QPushButton {    min-width: 120px;    min-height: 30px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildConnectionGroup());
    deviceInfoLabel = new QLabel(tr("Device information not queried yet"), this);
    deviceInfoLabel->setWordWrap(true);
    layout->addWidget(deviceInfoLabel);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    tabs->addTab(BuildInventoryTab(), tr("Inventory and lighting"));
    tabs->addTab(BuildRfTab(), tr("RF parameters and device information"));
    tabs->addTab(BuildProvisioningTab(), tr("Wired and Bluetooth provisioning"));
    tabs->addTab(BuildFirmwareTab(), tr("Firmware upgrade"));
    BuildLogArea(layout);
    ConnectTransportSignals();
    ConnectSessionSignals();
    ConnectBlufiSignals();
    RefreshState();
}

QPushButton *RftDebugDialog::AddButton(const QString &text, QBoxLayout *row, std::function<void()> action,
                                       bool deviceButton)
{
    auto *button = new QPushButton(text);
    row->addWidget(button);
    if (deviceButton)
        deviceButtons.append(button);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

QWidget *RftDebugDialog::BuildConnectionGroup()
{
    auto *group = new QGroupBox(tr("RFT device connection"), this);
    auto *form = new QFormLayout(group);
    connectionModeCombo = new QComboBox(group);
    connectionModeCombo->addItems({tr("Network"), tr("Wired")});
    form->addRow(tr("Connection mode"), connectionModeCombo);

    auto *addressRow = new QHBoxLayout();
    hostEdit = new QLineEdit(group);
    hostEdit->setPlaceholderText(QStringLiteral("192.168.1.25"));
    portSpin = new QSpinBox(group);
    portSpin->setRange(1, 65535);
    portSpin->setValue(kDefaultPort);
    addressRow->addWidget(hostEdit);
    addressRow->addWidget(portSpin);
    form->addRow(tr("Address and port"), addressRow);

    auto *usbRow = new QHBoxLayout();
    usbDeviceCombo = new QComboBox(group);
    usbRow->addWidget(usbDeviceCombo, 1);
    auto *refresh = new QPushButton(tr("Refresh wired devices"), group);
    usbRow->addWidget(refresh);
    connect(refresh, &QPushButton::clicked, this, [this] { emit rftSession.transport.ScanUsb(); });
    form->addRow(tr("Wired devices"), usbRow);

    auto *networkRow = new QHBoxLayout();
    networkDeviceCombo = new QComboBox(group);
    networkRow->addWidget(networkDeviceCombo, 1);
    auto *discover = new QPushButton(tr("Discover network devices"), group);
    networkRow->addWidget(discover);
    connect(discover, &QPushButton::clicked, this, [this] { rftSession.StartDiscovery(); });
    form->addRow(tr("Network devices"), networkRow);

    auto *buttons = new QHBoxLayout();
    connectButton = new QPushButton(tr("Connect"), group);
    disconnectButton = new QPushButton(tr("Disconnect"), group);
    connectionLabel = new QLabel(tr("Not connected"), group);
    buttons->addWidget(connectButton);
    buttons->addWidget(disconnectButton);
    buttons->addWidget(connectionLabel, 1);
    form->addRow(buttons);
    return group;
}

QWidget *RftDebugDialog::BuildInventoryTab()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    AddButton(tr("Inventory"), row, [this] { rftSession.SendCommand(quint8(RftCommand::Inventory), {}); }, true);
    AddButton(tr("Read cache"), row, [this] { rftSession.SendCommand(quint8(RftCommand::QueryTagCache), {}); },
              true);
    AddButton(tr("Start lighting"), row,
              [this] {
                  QListWidgetItem *item = tagList->currentItem();
                  if (!item) {
                      AppendLog(tr("Select a tag first"));
                      return;
                  }
                  rftSession.SendCommand(quint8(RftCommand::StartLighting),
                                         QByteArray::fromHex(item->text().toLatin1()));
              },
              true);
    AddButton(tr("Stop lighting"), row, [this] { rftSession.SendCommand(quint8(RftCommand::StopLighting), {}); },
              true);
    row->addStretch();
    layout->addLayout(row);
    inventoryLabel = new QLabel(tr("No complete inventory result yet"), page);
    layout->addWidget(inventoryLabel);
    tagList = new QListWidget(page);
    layout->addWidget(tagList);
    lightingLabel = new QLabel(tr("Lighting state not confirmed"), page);
    layout->addWidget(lightingLabel);
    return page;
}

QWidget *RftDebugDialog::BuildRfTab()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    auto *powerRow = new QHBoxLayout();
    powerRow->addWidget(new QLabel(tr("Power (dBm)"), page));
    powerSpin = new QSpinBox(page);
    powerSpin->setRange(0, RftCodec::kMaxRfPower);
    powerSpin->setValue(kDefaultPower);
    powerRow->addWidget(powerSpin);
    AddButton(tr("Set power"), powerRow,
              [this] { rftSession.SendCommand(quint8(RftCommand::SetRfPower), one(powerSpin->value())); }, true);
    AddButton(tr("Query power"), powerRow, [this] { rftSession.SendCommand(quint8(RftCommand::GetRfPower), {}); },
              true);
    powerRow->addStretch();
    layout->addLayout(powerRow);

    auto *bandRow = new QHBoxLayout();
    bandCombo = new QComboBox(page);
    bandCombo->addItem(tr("US band"), int(RftBand::Us));
    bandCombo->addItem(tr("EU band"), int(RftBand::Eu));
    bandCombo->addItem(tr("China band"), int(RftBand::Cn));
    bandRow->addWidget(bandCombo);
    AddButton(tr("Set band"), bandRow,
              [this] { rftSession.SendCommand(quint8(RftCommand::SetBand), one(bandCombo->currentData().toInt())); },
              true);
    AddButton(tr("Query band"), bandRow, [this] { rftSession.SendCommand(quint8(RftCommand::GetBand), {}); }, true);
    bandRow->addStretch();
    layout->addLayout(bandRow);

    auto *serialRow = new QHBoxLayout();
    serialEdit = new QLineEdit(page);
    serialEdit->setPlaceholderText(QStringLiteral("RFT_001"));
    serialRow->addWidget(serialEdit);
    AddButton(tr("Write serial (once)"), serialRow, [this] { rftSession.BeginSerialWrite(serialEdit->text()); },
              true);
    AddButton(tr("Query device information"), serialRow,
              [this] { rftSession.SendCommand(quint8(RftCommand::GetDeviceInfo), {}); }, true);
    layout->addLayout(serialRow);
    auto *note = new QLabel(tr("The product serial can be written only once. Power and band operations need an idle "
                               "reader. Reconnecting cannot confirm the lighting state."),
                            page);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

QWidget *RftDebugDialog::BuildProvisioningTab()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout();
    ssidEdit = new QLineEdit(page);
    passwordEdit = new QLineEdit(page);
    // Never shown in clear; the session's log hides the credentials too.
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Network name"), ssidEdit);
    form->addRow(tr("Password"), passwordEdit);
    layout->addLayout(form);
    auto *wiredRow = new QHBoxLayout();
    AddButton(tr("Provision over the wired connection"), wiredRow, [this] { ProvisionOverWire(); }, true);
    wiredRow->addStretch();
    layout->addLayout(wiredRow);

    bleDeviceCombo = new QComboBox(page);
    bleDeviceCombo->setObjectName(QStringLiteral("bleDeviceCombo"));
    layout->addWidget(bleDeviceCombo);
    auto *linkRow = new QHBoxLayout();
    AddButton(tr("Scan Bluetooth devices"), linkRow, [this] {
        bleDeviceCombo->clear();
        emit rftBlufi.Scan();
    }, false);
    AddButton(tr("Connect Bluetooth"), linkRow, [this] {
        if (bleDeviceCombo->currentIndex() >= 0)
            emit rftBlufi.ConnectDevice(bleDeviceCombo->currentData().toString());
    }, false);
    AddButton(tr("Disconnect Bluetooth"), linkRow, [this] { emit rftBlufi.DisconnectDevice(); }, false);
    linkRow->addStretch();
    layout->addLayout(linkRow);
    auto *wifiRow = new QHBoxLayout();
    AddButton(tr("Scan Wi-Fi networks"), wifiRow, [this] { emit rftBlufi.ScanWifi(); }, false);
    AddButton(tr("Provision over Bluetooth"), wifiRow,
              [this] { emit rftBlufi.Provision(ssidEdit->text(), passwordEdit->text()); }, false);
    AddButton(tr("Query Bluetooth provisioning state"), wifiRow, [this] { emit rftBlufi.QueryWifiState(); },
              false);
    AddButton(tr("Disconnect Wi-Fi"), wifiRow, [this] { emit rftBlufi.DisconnectWifi(); }, false);
    wifiRow->addStretch();
    layout->addLayout(wifiRow);
    blufiLabel = new QLabel(tr("Hold the device button for at least 3 s and release it before 10 s to open a 120 s "
                               "provisioning window."),
                            page);
    blufiLabel->setWordWrap(true);
    layout->addWidget(blufiLabel);
    auto *wifiListCombo = new QComboBox(page);
    wifiListCombo->setObjectName(QStringLiteral("wifiListCombo"));
    layout->addWidget(wifiListCombo);
    connect(&rftBlufi, &RftBlufi::WifiListReceived, wifiListCombo, [wifiListCombo](const QStringList &networks) {
        wifiListCombo->clear();
        wifiListCombo->addItems(networks);
    });
    layout->addStretch();
    return page;
}

QWidget *RftDebugDialog::BuildFirmwareTab()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    auto *fileRow = new QHBoxLayout();
    firmwarePathEdit = new QLineEdit(page);
    firmwarePathEdit->setReadOnly(true);
    fileRow->addWidget(firmwarePathEdit, 1);
    AddButton(tr("Choose application firmware"), fileRow, [this] { ChooseFirmware(); }, false);
    layout->addLayout(fileRow);
    auto *row = new QHBoxLayout();
    uploadButton = AddButton(tr("Upload and verify"), row, [this] { UploadFirmware(); }, false);
    applyButton = AddButton(tr("Apply firmware and restart"), row,
                            [this] {
                                if (Confirm(tr("Apply firmware"),
                                            tr("Switch this device to the verified new firmware and restart it?")))
                                    rftSession.ApplyFirmware();
                            },
                            false);
    cancelUpgradeButton = AddButton(tr("Cancel upgrade"), row, [this] { rftSession.CancelUpgrade(); }, false);
    AddButton(tr("Query upgrade state"), row, [this] { rftSession.QueryUpgradeStatus(); }, true);
    row->addStretch();
    layout->addLayout(row);
    auto *verifyRow = new QHBoxLayout();
    AddButton(tr("Finish the post-restart check"), verifyRow,
              [this] {
                  if (Confirm(tr("Confirm the upgrade check"),
                              tr("Have the device identity, the running version and any rollback been checked?\n"
                                 "Confirming clears the local pending check and sends no further apply command.")))
                      rftSession.ConfirmUpgradeResult();
              },
              false);
    verifyRow->addStretch();
    layout->addLayout(verifyRow);
    upgradeProgress = new QProgressBar(page);
    layout->addWidget(upgradeProgress);
    upgradeLabel = new QLabel(tr("Upgrade not started"), page);
    upgradeLabel->setWordWrap(true);
    layout->addWidget(upgradeLabel);
    layout->addStretch();
    return page;
}

void RftDebugDialog::BuildLogArea(QBoxLayout *layout)
{
    logView = new QPlainTextEdit(this);
    logView->setReadOnly(true);
    logView->setMaximumBlockCount(kLogBlocks);
    logView->setMinimumHeight(140);
    layout->addWidget(logView);
    auto *row = new QHBoxLayout();
    AddButton(tr("Clear log"), row, [this] { logView->clear(); }, false);
    AddButton(tr("Export log"), row, [this] { ExportLog(); }, false);
    row->addStretch();
    layout->addLayout(row);
}

void RftDebugDialog::ConnectTransportSignals()
{
    RftTransport &transport = rftSession.transport;
    connect(connectButton, &QPushButton::clicked, this, &RftDebugDialog::OnConnectClicked);
    connect(disconnectButton, &QPushButton::clicked, this, [this] { emit rftSession.transport.DisconnectDevice(); });
    connect(networkDeviceCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariantMap device = networkDeviceCombo->itemData(index).toMap();
        hostEdit->setText(device.value(QStringLiteral("ip")).toString());
        portSpin->setValue(device.value(QStringLiteral("port")).toInt());
    });
    const auto settled = [this] {
        connecting = false;
        RefreshState();
    };
    connect(&transport, &RftTransport::Opened, this, settled);
    connect(&transport, &RftTransport::Closed, this, settled);
    connect(&transport, &RftTransport::ErrorOccurred, this, settled);
    connect(&transport, &RftTransport::UsbDevicesFound, this, &RftDebugDialog::OnUsbDevicesFound);
    connect(&rftSession, &RftSession::DeviceDiscovered, this, &RftDebugDialog::OnDeviceDiscovered);
}

void RftDebugDialog::ConnectBlufiSignals()
{
    connect(&rftBlufi, &RftBlufi::LogMessage, this, &RftDebugDialog::AppendLog);
    connect(&rftBlufi, &RftBlufi::StateChanged, this, [this](const QString &message, bool) {
        blufiLabel->setText(message);
        AppendLog(message);
    });
    connect(&rftBlufi, &RftBlufi::DeviceFound, this, &RftDebugDialog::OnBlufiDeviceFound);
}

void RftDebugDialog::OnBlufiDeviceFound(const QString &address, const QString &name, int rssi)
{
    const QString text = name + QStringLiteral(" @ ") + address + tr(", signal strength %1 dBm").arg(rssi);
    for (int i = 0; i < bleDeviceCombo->count(); ++i) {
        if (bleDeviceCombo->itemData(i).toString() == address) {
            bleDeviceCombo->setItemText(i, text);
            return;
        }
    }
    bleDeviceCombo->addItem(text, address);
}

void RftDebugDialog::ConnectSessionSignals()
{
    connect(&rftSession, &RftSession::LogMessage, this, &RftDebugDialog::AppendLog);
    connect(&rftSession, &RftSession::StateChanged, this, &RftDebugDialog::RefreshState);
    connect(&rftSession, &RftSession::InventoryReady, this, &RftDebugDialog::OnInventoryReady);
    connect(&rftSession, &RftSession::LedStateChanged, this,
            [this](const QString &epc, const QString &state) { lightingLabel->setText(epc + QLatin1Char(' ') + state); });
    connect(&rftSession, &RftSession::DeviceInfoChanged, deviceInfoLabel, &QLabel::setText);
    connect(&rftSession, &RftSession::PowerChanged, powerSpin, &QSpinBox::setValue);
    connect(&rftSession, &RftSession::RegionChanged, this, [this](int region) {
        const int index = bandCombo->findData(region);
        if (index < 0)
            AppendLog(tr("Unknown band code: %1").arg(region));
        else
            bandCombo->setCurrentIndex(index);
    });
    connect(&rftSession, &RftSession::WifiReady, this, [this](const QString &ip) {
        hostEdit->setText(ip);
        AppendLog(tr("Wired provisioning succeeded, device address: %1; switch the connection mode by hand for a "
                     "network connection")
                      .arg(ip));
    });
    connect(&rftSession, &RftSession::SnConfirmationRequested, this, [this](const QString &sn, const QString &device) {
        if (Confirm(tr("First product serial write"),
                    tr("Device: %1\nSerial: %2\nIt cannot be changed once written. Write it?").arg(device, sn)))
            rftSession.ConfirmSerialWrite();
    });
    connect(&rftSession, &RftSession::OtaProgressChanged, this, [this](const QString &message, int percent) {
        upgradeLabel->setText(message);
        upgradeProgress->setValue(percent);
        AppendLog(message);
    });
}

void RftDebugDialog::AppendLog(const QString &message)
{
    logView->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + message);
}

void RftDebugDialog::RefreshState()
{
    const bool connected = rftSession.IsConnected();
    const bool ready = connected && !rftSession.IsBusy();
    const QString state = rftSession.UpgradeState();
    connectionLabel->setText(connected    ? rftSession.Identity()
                             : connecting ? tr("Connecting…")
                                          : tr("Not connected"));
    const bool idle = !connected && !connecting;
    connectButton->setEnabled(idle);
    disconnectButton->setEnabled(!idle);
    connectionModeCombo->setEnabled(idle);
    usbDeviceCombo->setEnabled(idle);
    for (QPushButton *button : qAsConst(deviceButtons))
        button->setEnabled(ready);
    uploadButton->setEnabled(ready && state == QLatin1String("idle"));
    applyButton->setEnabled(ready && state == QLatin1String("ready"));
    cancelUpgradeButton->setEnabled(connected && state != QLatin1String("idle") &&
                                    state != QLatin1String("applying") &&
                                    state != QLatin1String("applicationUnknown"));
}

QString RftDebugDialog::ChooseFile(bool save, const QString &caption, const QString &filter)
{
    if (chooseFileHook)
        return chooseFileHook(save, caption, filter);
    QFileDialog dialog(this, caption, DialogFolders::startFolderFor(QStringLiteral("rftLog")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own dialog labels, translated with the program.
    dialog.setNameFilter(filter.isEmpty() ? tr("Log files (*.log)") : filter);
    if (save)
        dialog.selectFile(QStringLiteral("RFT调试日志.log"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool RftDebugDialog::Confirm(const QString &title, const QString &text)
{
    if (confirmHook)
        return confirmHook(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void RftDebugDialog::ExportLog()
{
    const QString path = ChooseFile(true, tr("Export RFT log"), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        AppendLog(tr("The log file cannot be written; check the path and permissions"));
        return;
    }
    // The user's own file: nobody else reads the protocol trace.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(logView->toPlainText().toUtf8());
}

void RftDebugDialog::OnConnectClicked()
{
    connecting = true;
    if (connectionModeCombo->currentIndex() != 0) {
        const QVariantMap device = usbDeviceCombo->currentData().toMap();
        if (device.isEmpty()) {
            connecting = false;
            AppendLog(tr("Choose a wired RFT device first"));
        } else {
            emit rftSession.transport.ConnectUsb(device.value(QStringLiteral("serial")).toString(),
                                                 device.value(QStringLiteral("path")).toString());
        }
    } else {
        const QString host = hostEdit->text().trimmed();
        const QHostAddress address(host);
        if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
            AppendLog(tr("Enter a valid device network address"));
            connecting = false;
        } else {
            emit rftSession.transport.ConnectTcp(host, portSpin->value());
        }
    }
    RefreshState();
}

void RftDebugDialog::OnUsbDevicesFound(const QVariantList &devices)
{
    usbDeviceCombo->clear();
    for (const QVariant &entry : devices) {
        const QVariantMap device = entry.toMap();
        usbDeviceCombo->addItem(device.value(QStringLiteral("serial")).toString() + QStringLiteral(" @ ") +
                                    device.value(QStringLiteral("path")).toString(),
                                device);
    }
    if (devices.isEmpty())
        AppendLog(tr("No accessible wired RFT device found; check the driver and other programs holding it"));
}

void RftDebugDialog::OnDeviceDiscovered(const QString &name, const QString &ip, int port, bool isBusy)
{
    int match = -1;
    for (int i = 0; i < networkDeviceCombo->count(); ++i)
        if (networkDeviceCombo->itemData(i, kNameRole).toString() == name)
            match = i;
    QString text = name + QStringLiteral(" @ ") + ip;
    if (isBusy)
        text += QString::fromUtf8(kBusyMark);
    const QVariantMap device{{QStringLiteral("ip"), ip}, {QStringLiteral("port"), port}};
    if (match < 0) {
        networkDeviceCombo->addItem(text, device);
        match = networkDeviceCombo->count() - 1;
    } else {
        networkDeviceCombo->setItemText(match, text);
        networkDeviceCombo->setItemData(match, device);
    }
    networkDeviceCombo->setItemData(match, name, kNameRole);
}

void RftDebugDialog::OnInventoryReady(const QStringList &epcs, bool cache)
{
    tagList->clear();
    tagList->addItems(epcs);
    inventoryLabel->setText(tr("%1: %2 tags, %3%4")
                                .arg(cache ? tr("Cache snapshot") : tr("Inventory"))
                                .arg(epcs.size())
                                .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
                                .arg(epcs.size() == kFullInventory
                                         ? tr(" (capacity limit reached, more tags may be present)")
                                         : QString()));
}

void RftDebugDialog::ProvisionOverWire()
{
    QByteArray body;
    try {
        body = RftCodec::EncodeWifiCredentials(ssidEdit->text(), passwordEdit->text());
    } catch (const std::exception &error) {
        AppendLog(QString::fromUtf8(error.what()));
        return;
    }
    rftSession.SendCommand(quint8(RftCommand::ProvisionWifi), body);
}

void RftDebugDialog::ChooseFirmware()
{
    const QString path = ChooseFile(false, tr("Choose the RFT application firmware"),
                                    tr("Application firmware (*.bin)"));
    if (!path.isEmpty())
        firmwarePathEdit->setText(path);
}

void RftDebugDialog::UploadFirmware()
{
    QFile file(firmwarePathEdit->text());
    // Bounded before anything is read: an image is at most 2 MiB.
    if (firmwarePathEdit->text().isEmpty() || !file.open(QIODevice::ReadOnly) ||
        file.size() > RftCodec::kMaxImageSize) {
        AppendLog(tr("The application firmware cannot be read, or the file exceeds 2 MiB"));
        return;
    }
    const QByteArray image = file.read(RftCodec::kMaxImageSize + 1);
    if (image.size() > RftCodec::kMaxImageSize) {
        AppendLog(tr("The application firmware cannot be read, or the file exceeds 2 MiB"));
        return;
    }
    QString version;
    try {
        version = RftCodec::CheckFirmwareImage(image);
    } catch (const std::exception &error) {
        AppendLog(QString::fromUtf8(error.what()));
        return;
    }
    const QString question = tr("Target device: %1\nVersion: %2\nBytes: %3\nCheck value: %4\nUpload and verify?")
                                 .arg(rftSession.Identity(), version)
                                 .arg(image.size())
                                 .arg(RftCodec::Crc32(image), 8, 16, QLatin1Char('0'));
    if (Confirm(tr("Upload firmware"), question))
        rftSession.StartFirmwareUpgrade(image);
}
