#include "ControlFirmwareUpdate.h"

#include "internal/ControlUpdateLogDlg.h"
#include "internal/FirmwareRelease.h"
#include "internal/FirmwareLog.h"

#include <machine/CNCStateManager.h>
#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>
#include <widgets/LoadingSpinner.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnclosableProgressDialog.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSysInfo>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

const char kShowUpdateKey[] = "StartUpCheckUpdate/show_update";
const char kSettingIni[] = "setting.ini";
const char kNoVersion[] = "******";

struct ModelLook
{
    qint32 code;
    const char *name;
    const char *picture;
};

const ModelLook kModels[] = {
    {0, "Sorvika",
     "border-image:url(:/images/MachineImage/Machine_Q5.svg); border-radius: 8px;"},
    {1, "Sorvika Vela",
     "border-image:url(:/images/MachineImage/Machine_QV5.svg); border-radius: 8px;"},
    {2, "Fenrik Q7",
     "border-image:url(:/images/MachineImage/Machine_Q7.svg); border-radius: 8px;"},
    {3, "Fenrik Q7Pro",
     "border-image:url(:/images/MachineImage/Machine_Q7.svg); border-radius: 8px;"},
};

QString settingIniPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kSettingIni);
}

QLabel *rowLabel(QWidget *parent, const char *name, int width, Qt::Alignment align)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedWidth(width);
    label->setAlignment(align);
    return label;
}

} // namespace

ControlFirmwareUpdate::ControlFirmwareUpdate(QWidget *parent)
    : QWidget(parent)
{
    m_pHttp = new QNetworkAccessManager(this);
    buildForm();
    m_pLogDlg = new ControlUpdateLogDlg(this);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigOpenDownloadPage, this,
            &ControlFirmwareUpdate::sltOpenDownloadPage);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigSelectDownloadFirmware, this,
            &ControlFirmwareUpdate::sltSelectDownloadFirmware);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigCheckUpdateStartUp, this,
            &ControlFirmwareUpdate::sltCheckUpdateStartUp);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigControllerClicked, this,
            &ControlFirmwareUpdate::sltControllerClicked);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigFirmwareClicked, this,
            &ControlFirmwareUpdate::sltFirmwareClicked);
    connect(m_pLogDlg, &ControlUpdateLogDlg::sigUpdateURL, this,
            &ControlFirmwareUpdate::sltUpdateUrlClicked);
    m_pLogDlg->setDownloadEnabled(true);
    m_pLogDlg->setUpdatesEnabled(false);
    {
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        config.setIniCodec("UTF-8");
        const int show = config.value(QLatin1String(kShowUpdateKey), 0).toInt();
        if (show != 0)
            m_pLogDlg->setCheckOnStartUp(show);
    }
    connect(m_pBtnLocal, &QPushButton::clicked, this, &ControlFirmwareUpdate::sltUpdateBtnOnClicked);
    connect(m_pBtnNotes, &QPushButton::clicked, this,
            &ControlFirmwareUpdate::sltUpdateNotesBtnOnClicked);
    connect(m_pBtnUrlUpdate, &QPushButton::clicked, this,
            &ControlFirmwareUpdate::sltUrlUpdateBtnOnClicked);
    connect(m_pBtnLatest, &QPushButton::clicked, this,
            &ControlFirmwareUpdate::sltLatestVersionOnClicked);
    m_pInfoPanel->hide();
    m_pLineScroll->hide();
    m_pBtnUrlUpdate->setEnabled(false);
    const FirmwareRelease::InstallationSettings installed =
        FirmwareRelease::readInstallationSettings(settingIniPath());
    m_serverUrls = installed.serverUrls;
    m_strWebsite = installed.website;
    if (!installed.version.isEmpty())
        m_strControllerVersion = installed.version;
}

ControlFirmwareUpdate::~ControlFirmwareUpdate()
{
    if (m_pDownloadReply)
        m_pDownloadReply->abort();
}

void ControlFirmwareUpdate::buildForm()
{
    setObjectName(QStringLiteral("ControlFirmwareUpdate"));
    resize(1390, 595);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget_ControlFirmwareUpdate"));
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(26);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(40, 26, 0, 0);
    m_pTitle = new QLabel(body);
    m_pTitle->setObjectName(QStringLiteral("label"));
    m_pTitle->setMinimumHeight(17);
    titleRow->addWidget(m_pTitle);
    column->addLayout(titleRow);
    auto *line = new QLabel(body);
    line->setObjectName(QStringLiteral("label_line"));
    line->setFixedHeight(1);
    column->addWidget(line);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("scrollArea_ControlFirmwareUpdate"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentColumn = new QVBoxLayout(contents);
    contentColumn->setSpacing(0);
    contentColumn->setContentsMargins(40, 24, 40, 40);
    scroll->setWidget(contents);
    column->addWidget(scroll, 1);

    m_pInfoPanel = new QWidget(contents);
    m_pInfoPanel->setObjectName(QStringLiteral("widget"));
    m_pInfoPanel->setFixedHeight(180);
    auto *panel = new QHBoxLayout(m_pInfoPanel);
    auto *picture = new QWidget(m_pInfoPanel);
    picture->setObjectName(QStringLiteral("wgtMachinePic"));
    auto *pictureLayout = new QHBoxLayout(picture);
    m_pDeviceImg = new QLabel(picture);
    m_pDeviceImg->setObjectName(QStringLiteral("lab_DeviceImg"));
    m_pDeviceImg->setFixedSize(120, 120);
    pictureLayout->addWidget(m_pDeviceImg);
    panel->addWidget(picture, 1);
    panel->addStretch(1);
    auto *version = new QWidget(m_pInfoPanel);
    version->setObjectName(QStringLiteral("wgtVersion"));
    version->setFixedWidth(260);
    auto *versionColumn = new QVBoxLayout(version);
    versionColumn->setContentsMargins(0, 30, 0, 30);
    auto addRow = [&](QLabel *&caption, const char *captionName, QLabel *&value,
                      const char *valueName) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        caption = rowLabel(version, captionName, 150, Qt::AlignRight | Qt::AlignVCenter);
        value = rowLabel(version, valueName, 100, Qt::AlignCenter);
        row->addWidget(caption);
        row->addWidget(value);
        versionColumn->addLayout(row);
    };
    addRow(m_pModelCaption, "lblModel", m_pModelData, "lblModelData");
    addRow(m_pCurrentCaption, "lblCurrentVersion", m_pCurrentData, "lblCurrentVersionData");
    addRow(m_pLatestCaption, "lblLatestVersion", m_pLatestData, "lblLatestVersionData");
    panel->addWidget(version, 2);
    panel->addStretch(1);
    auto *buttons = new QWidget(m_pInfoPanel);
    buttons->setObjectName(QStringLiteral("wgtBtns"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(20, 0, 0, 0);
    m_pLoadingPlace = new QWidget(buttons);
    m_pLoadingPlace->setObjectName(QStringLiteral("widgetLoading"));
    m_pLoadingPlace->setFixedSize(16, 16);
    buttonRow->addWidget(m_pLoadingPlace);
    auto button = [&](const char *name) {
        auto *b = new QPushButton(buttons);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(97, 32);
        buttonRow->addWidget(b);
        return b;
    };
    m_pBtnLatest = button("btnLatestVersion");
    m_pBtnUrlUpdate = button("btnMainURLUpdate");
    m_pBtnLocal = button("btnLocalUpdate");
    m_pBtnNotes = button("btnUpdateNotes");
    panel->addWidget(buttons, 2);
    contentColumn->addWidget(m_pInfoPanel);
    m_pLineScroll = new QLabel(contents);
    m_pLineScroll->setObjectName(QStringLiteral("label_line_scroll"));
    m_pLineScroll->setFixedHeight(1);
    contentColumn->addWidget(m_pLineScroll);
    contentColumn->addStretch(1);
    retranslate();
}

void ControlFirmwareUpdate::retranslate()
{
    setWindowTitle(tr("Form"));
    m_pTitle->setText(tr("Firmware Update"));
    m_pModelCaption->setText(tr("Current Model:"));
    m_pCurrentCaption->setText(tr("Current Version:"));
    m_pLatestCaption->setText(tr("Latest Version:"));
    m_pBtnLatest->setText(tr("Latest Version"));
    m_pBtnUrlUpdate->setText(tr("Update"));
    m_pBtnLocal->setText(tr("Local Update"));
    m_pBtnNotes->setText(tr("Release Notes"));
}

void ControlFirmwareUpdate::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ControlFirmwareUpdate::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_ssl = configuration;
    m_bHasSsl = true;
}

void ControlFirmwareUpdate::inform(const QString &text)
{
    if (m_modals.inform) {
        m_modals.inform(this, tr("Tips"), text);
        return;
    }
    MyMessageBox::information(this, tr("Tips"), text, QMessageBox::Ok);
}

void ControlFirmwareUpdate::setPageEnabled(bool on)
{
    m_pInfoPanel->setVisible(on);
    m_pLineScroll->setVisible(on);
    setEnabled(on);
}

void ControlFirmwareUpdate::setUpdateEnabled(bool idle)
{
    m_pBtnUrlUpdate->setEnabled(idle && !m_strOfferedVersion.isEmpty()
                                && m_strOfferedVersion != m_strInstalledVersion);
    m_pBtnLocal->setEnabled(idle);
}

void ControlFirmwareUpdate::resetVersionInfo()
{
    m_strOfferedVersion.clear();
    m_strInstalledVersion.clear();
    m_pInfoPanel->hide();
    m_pLineScroll->hide();
}

void ControlFirmwareUpdate::setFirmwareVersion(const QString &version)
{
    m_strInstalledVersion = version;
}

void ControlFirmwareUpdate::setMachineInfo(qint32 modelCode, const QString &version)
{
    QString name;
    for (const ModelLook &look : kModels) {
        if (look.code == modelCode) {
            name = QLatin1String(look.name);
            m_pDeviceImg->setStyleSheet(QLatin1String(look.picture));
        }
    }
    m_pModelData->setText(name);
    m_pCurrentData->setText(version);
    qCDebug(lcFirmware).noquote() << "# m_version_label = " << version;
    m_pInfoPanel->show();
    m_pLineScroll->show();
}

QNetworkRequest ControlFirmwareUpdate::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (m_bHasSsl)
        request.setSslConfiguration(m_ssl);
    return request;
}

void ControlFirmwareUpdate::useEnvironmentProxy()
{
    const QNetworkProxy proxy = FirmwareRelease::proxyFromEnvironment();
    if (proxy.type() != QNetworkProxy::NoProxy)
        m_pHttp->setProxy(proxy);
}

void ControlFirmwareUpdate::checkLatestVersion()
{
    // One check at a time: a second click while the first waits would only race it.
    if (m_bChecking) {
        qCDebug(lcFirmware) << "A release check is already running";
        return;
    }
    if (!m_pSpinner) {
        m_pSpinner = new LoadingSpinner(m_pLoadingPlace);
        const int side = m_pLoadingPlace->height();
        m_pSpinner->setFixedSize(side, side);
    }
    m_pSpinner->start();
    m_bChecking = true;
    m_strActiveServerUrl.clear();
    useEnvironmentProxy();
    pingNext(0);
}

void ControlFirmwareUpdate::pingNext(int index)
{
    if (index >= m_serverUrls.size()) {
        qCWarning(lcFirmware) << "Unable to connect to the server. The request for firmware "
                                 "update information failed!";
        endCheck();
        return;
    }
    const QString base = m_serverUrls.at(index);
    // Only https: the answer decides which firmware goes into the machine.
    if (!FirmwareRelease::isAllowedUrl(base + QStringLiteral("ping"))) {
        if (!base.isEmpty())
            qCWarning(lcFirmware).noquote() << "Release service address refused, not https:" << base;
        pingNext(index + 1);
        return;
    }
    QNetworkRequest ping = request(QUrl(base + QStringLiteral("ping")));
    ping.setTransferTimeout(kPingTimeoutMs);
    QNetworkReply *reply = m_pHttp->get(ping);
    connect(reply, &QNetworkReply::finished, this, [this, reply, base, index] {
        reply->deleteLater();
        const bool answered = reply->error() == QNetworkReply::NoError
                              && QString::fromUtf8(reply->readAll()).contains(QLatin1String("success"));
        if (!answered) {
            qCDebug(lcFirmware).noquote() << "No answer from" << base << reply->errorString();
            pingNext(index + 1);
            return;
        }
        m_strActiveServerUrl = base + QStringLiteral("StudioAccess");
        qCDebug(lcFirmware).noquote() << "# strUrl = " << m_strActiveServerUrl;
        qCDebug(lcFirmware) << "send post request";
        sendReleaseRequest();
    });
}

void ControlFirmwareUpdate::sendReleaseRequest()
{
    m_strOfferedVersion.clear();
    const CNCStatus status = CNCStateManager::instance().machineStatus();
    m_strDeviceType = QString::fromUtf8(status.info.modelName);
    m_strDeviceConfiguration = status.info.modelItem3;
    m_strProbeAddress = status.info.modelItem4;
    FirmwareRelease::RequestFields fields;
    fields.deviceType = m_strDeviceType;
    fields.controllerVersion = m_strControllerVersion;
    fields.firmwareVersion = m_strInstalledVersion;
    fields.deviceConfiguration = m_strDeviceConfiguration;
    fields.probeAddress = m_strProbeAddress;
    fields.osVersion = QSysInfo::prettyProductName();
    fields.usbConnected = m_bUsbConnected;
    const qint32 model = status.info.modelCode;
    if (model == 2 || model == 3)
        m_powerOnRecord = CNCStateManager::instance().sysTimeList();
    FirmwareRelease::fillMachineRecord(model, CNCStateManager::instance().machineSerialNumber(),
                                       m_powerOnRecord, fields);
    m_strMachineSerial = fields.machineSerial;
    const QJsonObject record = FirmwareRelease::requestRecord(fields);
    // The machine's identity stays out of the log.
    QJsonObject logged = record;
    for (const char *key : {"Machine_SN", "FIRST_POWER_ON", "TOTAL_POWER_ON", "TOTAL_RUNNING"})
        logged.insert(QLatin1String(key), QStringLiteral("..."));
    qCDebug(lcFirmware) << "POST dataObj : " << logged;
    QUrl url(m_strActiveServerUrl);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("AccessLog"), FirmwareRelease::encodeRecord(record));
    url.setQuery(query);
    QNetworkRequest post = request(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    post.setTransferTimeout(kReplyTimeoutMs);
    QNetworkReply *reply = m_pHttp->post(post, QByteArray());
    connect(reply, &QNetworkReply::finished, this, &ControlFirmwareUpdate::sltUpdatesPostFinished);
}

void ControlFirmwareUpdate::endCheck()
{
    if (m_pSpinner)
        m_pSpinner->stop();
    m_bChecking = false;
    emit checkFinished();
}

void ControlFirmwareUpdate::applyNeed(bool need)
{
    m_pLogDlg->setOnlineUpdateEnabled(need);
    m_pBtnUrlUpdate->setEnabled(need);
    m_pBtnNotes->setEnabled(true);
}

void ControlFirmwareUpdate::sltUpdatesPostFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        endCheck();
        return;
    }
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcFirmware).noquote() << "Update check error:" << reply->errorString();
    } else if (status != 200) {
        qCWarning(lcFirmware) << "Request succeeded but returned a different status:" << status;
    } else {
        const QJsonObject object = FirmwareRelease::decodeReply(reply->readAll());
        if (!object.isEmpty()) {
            m_pLogDlg->clearNotes();
            m_jsonUpdateFormateInfo = object;
            FirmwareRelease::Release release;
            if (FirmwareRelease::offeredRelease(object, m_strDeviceType, release)) {
                qCDebug(lcFirmware).noquote() << "Publish_Datetime:" << release.publishDatetime;
                qCDebug(lcFirmware).noquote() << "Type:" << release.type;
                qCDebug(lcFirmware).noquote() << "Version:" << release.version;
                m_pLatestData->setText(release.version);
                m_strExpectedMd5 = release.md5;
                m_pLogDlg->clearNotes();
                m_pLogDlg->appendNotes(release.releaseNote);
                m_strDownloadUrl = release.url;
                m_strOfferedVersion = release.version;
                // The service decides what is offered, an older release too.
                const bool need = m_strInstalledVersion != m_strOfferedVersion;
                emit sigControlFirmware_isNeedUpdate(need);
                applyNeed(need);
            }
        }
    }
    endCheck();
}

void ControlFirmwareUpdate::setVersionInfo(const QString &version)
{
    qCDebug(lcFirmware) << "ControlFirmwareUpdate::setVersionInfo";
    m_pCurrentData->setText(version);
    m_strInstalledVersion = version;
    if (!m_strOfferedVersion.isEmpty()) {
        applyNeed(m_strOfferedVersion != m_strInstalledVersion);
        return;
    }
    m_pLatestData->setText(QLatin1String(kNoVersion));
    m_pLogDlg->setOnlineUpdateEnabled(false);
    m_pBtnUrlUpdate->setEnabled(false);
    m_pBtnNotes->setEnabled(false);
}

void ControlFirmwareUpdate::showReleaseList(const QString &member)
{
    if (m_jsonUpdateFormateInfo.isEmpty()) {
        qCWarning(lcFirmware) << "#Error m_jsonUpdateFormateInfo is empty!";
        return;
    }
    for (const QString &paragraph :
         FirmwareRelease::releaseListParagraphs(m_jsonUpdateFormateInfo, member))
        m_pLogDlg->appendNotes(paragraph);
}

void ControlFirmwareUpdate::sltControllerClicked()
{
    m_pLogDlg->clearNotes();
    showReleaseList(QStringLiteral("Controller"));
    m_pLogDlg->scrollNotesToTop();
}

void ControlFirmwareUpdate::sltFirmwareClicked()
{
    m_pLogDlg->clearNotes();
    showReleaseList(QStringLiteral("Firmware"));
    m_pLogDlg->scrollNotesToTop();
}

void ControlFirmwareUpdate::sltUrlUpdateBtnOnClicked()
{
    sltUpdateUrlClicked();
}

void ControlFirmwareUpdate::sltUpdateBtnOnClicked()
{
    sltSelectDownloadFirmware();
}

void ControlFirmwareUpdate::sltUpdateNotesBtnOnClicked()
{
    if (m_pLogDlg)
        m_pLogDlg->exec();
}

void ControlFirmwareUpdate::sltLatestVersionOnClicked()
{
    checkLatestVersion();
}

void ControlFirmwareUpdate::sltUpdateUrlClicked()
{
    if (m_pDownloadReply)
        return;
    auto *preparing =
        new UnclosableProgressDialog(tr("Preparing for download..."), QString(), 0, 0, this);
    preparing->setObjectName(QStringLiteral("preparingDialog"));
    preparing->setMinimumDuration(0);
    preparing->setWindowTitle(tr("Firmware Upgrade"));
    preparing->setMinimumWidth(320);
    preparing->setAttribute(Qt::WA_DeleteOnClose);
    preparing->show();
    m_pPreparingDialog = preparing;
    auto closePreparing = [this] {
        if (m_pPreparingDialog)
            m_pPreparingDialog->close();
    };
    if (m_strDownloadUrl.isEmpty()) {
        inform(tr("The URL is Null!"));
        closePreparing();
        return;
    }
    // An image from anywhere but an https address could be anyone's.
    if (!FirmwareRelease::isAllowedUrl(m_strDownloadUrl)) {
        inform(tr("Invalid URL:") + m_strDownloadUrl);
        closePreparing();
        return;
    }
    if (m_pSaveFile) {
        m_pSaveFile->close();
        m_pSaveFile.reset();
    }
    m_downloadBuffer.clear();
    m_bDownloadTooBig = false;
    m_savePath = m_strSaveTarget.isEmpty() ? AppDataPaths::path(QStringLiteral("firmware.bin"))
                                           : m_strSaveTarget;
    qCDebug(lcFirmware).noquote() << "# m_savePath : " << m_savePath;
    m_pSaveFile = std::make_unique<QFile>(m_savePath);
    if (!m_pSaveFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        inform(tr("Could not open file for writing: ") + m_pSaveFile->errorString());
        m_pSaveFile.reset();
        closePreparing();
        return;
    }
    m_pSaveFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    useEnvironmentProxy();
    QNetworkRequest get = request(QUrl(m_strDownloadUrl));
    // Redirects only to https again.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setTransferTimeout(kDownloadTimeoutMs);
    if (!m_pDownloadDialog) {
        m_pDownloadDialog = new QProgressDialog;
        m_pDownloadDialog->setParent(this);
        m_pDownloadDialog->setObjectName(QStringLiteral("downloadDialog"));
        m_pDownloadDialog->setWindowFlags(Qt::Window);
        m_pDownloadDialog->setWindowModality(Qt::ApplicationModal);
        m_pDownloadDialog->setCancelButton(nullptr);
        m_pDownloadDialog->setWindowTitle(tr("Progressing..."));
        m_pDownloadDialog->setMinimumWidth(420);
        m_pDownloadDialog->setAutoClose(false);
        m_pDownloadDialog->close();
    }
    m_pDownloadReply = m_pHttp->get(get);
    qCDebug(lcFirmware) << "# start get request!";
    connect(m_pDownloadReply, &QNetworkReply::readyRead, this,
            &ControlFirmwareUpdate::onDownloadReadyRead);
    connect(m_pDownloadReply, &QNetworkReply::downloadProgress, this,
            &ControlFirmwareUpdate::onDownloadProgress);
    connect(m_pDownloadReply, &QNetworkReply::finished, this,
            &ControlFirmwareUpdate::onDownloadFinished);
    connect(m_pDownloadReply, &QNetworkReply::errorOccurred, this,
            &ControlFirmwareUpdate::onDownloadError);
}

void ControlFirmwareUpdate::onDownloadReadyRead()
{
    if (!m_pDownloadReply)
        return;
    const QByteArray bytes = m_pDownloadReply->readAll();
    if (m_downloadBuffer.size() + bytes.size() > kMaxImageBytes) {
        m_bDownloadTooBig = true;
        m_pDownloadReply->abort();
        return;
    }
    if (m_pSaveFile)
        m_pSaveFile->write(bytes);
    m_downloadBuffer.append(bytes);
    if (m_pPreparingDialog)
        m_pPreparingDialog->close();
}

void ControlFirmwareUpdate::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesReceived > 0 && bytesTotal > 0 && m_pDownloadDialog)
        m_pDownloadDialog->setValue(int(double(bytesReceived) / double(bytesTotal) * 100.0));
}

void ControlFirmwareUpdate::onDownloadError(QNetworkReply::NetworkError error)
{
    Q_UNUSED(error)
    if (m_pPreparingDialog)
        m_pPreparingDialog->close();
    if (m_pDownloadDialog)
        m_pDownloadDialog->close();
    qCWarning(lcFirmware) << "# Error!";
    if (!m_pDownloadReply)
        return;
    if (m_bDownloadTooBig)
        inform(tr("The firmware image is too big."));
    else
        inform(tr("URL DownLoad Failed : ") + m_pDownloadReply->errorString());
}

void ControlFirmwareUpdate::onDownloadFinished()
{
    if (!m_pDownloadReply)
        return;
    if (m_pDownloadReply->error() == QNetworkReply::NoError) {
        qCDebug(lcFirmware) << "# cache data size: " << m_downloadBuffer.size();
        if (FirmwareRelease::md5Matches(m_downloadBuffer, m_strExpectedMd5)) {
            if (m_pDownloadDialog)
                m_pDownloadDialog->close();
            emit sigUpdateFirmwareFromByteArray(m_downloadBuffer);
        } else {
            inform(tr("Url resource download error!"));
            if (m_pDownloadDialog)
                m_pDownloadDialog->close();
        }
    }
    if (m_pSaveFile)
        m_pSaveFile->close();
    m_pDownloadReply->deleteLater();
    m_pDownloadReply = nullptr;
}

void ControlFirmwareUpdate::sltSelectDownloadFirmware()
{
    const QString caption = tr("选择BIN文件");
    const QString firmware = QStringLiteral("firmware");
    const QString start = DialogFolders::startFolderFor(firmware);
    const QString path = m_modals.openFile ? m_modals.openFile(this, caption, start)
                                           : QFileDialog::getOpenFileName(
                                                 this, caption, start, tr("Binary Files (*.bin)"));
    DialogFolders::remember(firmware, path);
    if (path.isEmpty()) {
        qCDebug(lcFirmware) << "User cancelled the operation.";
        return;
    }
    // Nothing is sent that cannot be a firmware image.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxImageBytes) {
        inform(tr("The firmware file is empty or too big."));
        return;
    }
    const QString text = tr("File selected:\n") + path;
    const bool yes = m_modals.question
                         ? m_modals.question(this, tr("Success!"), text)
                         : MyMessageBox::question(this, tr("Success!"), text,
                                                  QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::No)
                               == QMessageBox::Yes;
    if (yes)
        emit sigUpdateFirmware(path);
    else
        inform(tr("User cancelled the operation."));
}

void ControlFirmwareUpdate::tipForSuccess()
{
    const QString text = tr("Confirm to reset machine?");
    const bool ok = m_modals.question
                        ? m_modals.question(this, tr("Information"), text)
                        : MyMessageBox::question(this, tr("Information"), text,
                                                 QMessageBox::Ok | QMessageBox::Cancel)
                              == QMessageBox::Ok;
    if (ok) {
        qCDebug(lcFirmware) << "确认重启";
        emit sigResetFirmware();
    } else {
        qCDebug(lcFirmware) << "取消重启";
    }
    if (!m_savePath.isEmpty() && QFile::exists(m_savePath)) {
        QFile::remove(m_savePath);
        m_savePath.clear();
    }
    qCDebug(lcFirmware) << "# " << "ControlFirmwareUpdate::tipForSuccess" << "goto!";
}

void ControlFirmwareUpdate::sltOpenDownloadPage()
{
    const QString site = m_strWebsite;
    const QUrl url(site + QStringLiteral("/pages/software"));
    const bool opened = !site.isEmpty()
                        && (m_modals.openUrl ? m_modals.openUrl(url) : QDesktopServices::openUrl(url));
    if (opened)
        return;
    auto *box = new MyMessageBox(this);
    box->setObjectName(QStringLiteral("boxBrowserFailed"));
    box->setWindowTitle(tr("Information"));
    box->setText(tr("Failed to open the browser!"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ControlFirmwareUpdate::sltCheckUpdateStartUp(int state)
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    if (state == Qt::Checked) {
        qCDebug(lcFirmware).noquote() << "Start up need check update!" << config.fileName();
        config.setValue(QLatin1String(kShowUpdateKey), 1);
    } else {
        qCDebug(lcFirmware) << "no check up!";
        config.setValue(QLatin1String(kShowUpdateKey), 0);
    }
    config.sync();
}
