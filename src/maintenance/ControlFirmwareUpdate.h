#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ControlUpdateLogDlg;
class LoadingSpinner;
class QFile;
class QLabel;
class QNetworkAccessManager;
class QProgressDialog;
class QPushButton;
class QTimer;

// The control page's "Firmware Update" page: the machine's model and firmware, the release
// service's current firmware for it, an online update (downloaded, its digest checked, handed
// on as bytes) and a local update (a chosen ".bin", handed on as a path). The page never talks
// to the machine; the control page uploads what it hands on.
class ControlFirmwareUpdate : public QWidget
{
    Q_OBJECT

public:
    // Longest wait for each service address, the release reply and the download.
    static constexpr int kPingTimeoutMs = 5000;
    static constexpr int kReplyTimeoutMs = 20000;
    static constexpr int kDownloadTimeoutMs = 60000;
    // A firmware image bigger than this is no image of ours.
    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

    // The boxes and the file dialog the page shows and waits for; tests answer them.
    struct Modals
    {
        std::function<void(QWidget *, const QString &title, const QString &text)> inform;
        // True for the affirmative answer.
        std::function<bool(QWidget *, const QString &title, const QString &text)> question;
        std::function<QString(QWidget *, const QString &caption, const QString &folder)> openFile;
        std::function<bool(const QUrl &url)> openUrl;
    };

    explicit ControlFirmwareUpdate(QWidget *parent = nullptr);
    ~ControlFirmwareUpdate() override;

    void setModals(Modals modals) { m_modals = std::move(modals); }
    // The service addresses; the constructor reads them from setting.ini beside the program.
    void setServerUrls(const QStringList &urls) { m_serverUrls = urls; }
    void setSslConfiguration(const QSslConfiguration &configuration);
    // Where the downloaded image is kept until the reset; the per-user folder by default.
    void setSavePath(const QString &path) { m_strSaveTarget = path; }

    void setPageEnabled(bool on);
    void setUpdateEnabled(bool idle);
    void resetVersionInfo();
    void setFirmwareVersion(const QString &version);
    void setMachineInfo(qint32 modelCode, const QString &version);
    void checkLatestVersion();
    QString statusVersion() const { return m_strStatusVersion; }
    void setStatusVersion(const QString &version) { m_strStatusVersion = version; }
    void setVersionInfo(const QString &version);
    void setControllerVersion(const QString &version) { m_strControllerVersion = version; }
    void setUsbConnected(bool usb) { m_bUsbConnected = usb; }
    void tipForSuccess();

    ControlUpdateLogDlg *updateLogDialog() const { return m_pLogDlg; }
    QString offeredVersion() const { return m_strOfferedVersion; }
    bool isChecking() const { return m_bChecking; }
    bool isDownloading() const { return m_pDownloadReply != nullptr; }

signals:
    void sigControlFirmware_isNeedUpdate(bool need);
    void sigUpdateFirmware(const QString &filePath);
    void sigUpdateFirmwareFromByteArray(const QByteArray &fileData);
    void sigResetFirmware();
    // A release check ended, with or without a release.
    void checkFinished();

private slots:
    void sltUrlUpdateBtnOnClicked();
    void sltUpdateBtnOnClicked();
    void sltUpdateNotesBtnOnClicked();
    void sltLatestVersionOnClicked();
    void sltUpdatesPostFinished();
    void sltOpenDownloadPage();
    void sltSelectDownloadFirmware();
    void sltCheckUpdateStartUp(int state);
    void sltControllerClicked();
    void sltFirmwareClicked();
    void sltUpdateUrlClicked();
    void onDownloadReadyRead();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onDownloadFinished();
    void onDownloadError(QNetworkReply::NetworkError error);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void inform(const QString &text);
    void pingNext(int index);
    void sendReleaseRequest();
    void endCheck();
    void showReleaseList(const QString &member);
    void applyNeed(bool need);
    QNetworkRequest request(const QUrl &url) const;
    void useEnvironmentProxy();

    Modals m_modals;
    ControlUpdateLogDlg *m_pLogDlg = nullptr;
    QString m_strDeviceType;
    QString m_strDeviceConfiguration;
    QString m_strProbeAddress;
    bool m_bUsbConnected = false;
    QString m_strControllerVersion = QStringLiteral("0.9.14");
    QString m_strInstalledVersion;
    QString m_strOfferedVersion;
    QString m_strStatusVersion;
    QString m_strMachineSerial;
    QStringList m_powerOnRecord;
    QNetworkAccessManager *m_pHttp = nullptr;
    QJsonObject m_jsonUpdateFormateInfo;
    QString m_strDownloadUrl;
    std::unique_ptr<QFile> m_pSaveFile;
    QPointer<QNetworkReply> m_pDownloadReply;
    QByteArray m_downloadBuffer;
    bool m_bDownloadTooBig = false;
    QProgressDialog *m_pDownloadDialog = nullptr;
    QString m_savePath;
    QString m_strSaveTarget;
    QString m_strExpectedMd5;
    QStringList m_serverUrls;
    QString m_strWebsite;
    QString m_strActiveServerUrl;
    QPointer<QProgressDialog> m_pPreparingDialog;
    LoadingSpinner *m_pSpinner = nullptr;
    bool m_bChecking = false;
    QSslConfiguration m_ssl;
    bool m_bHasSsl = false;

    QWidget *m_pInfoPanel = nullptr;
    QLabel *m_pLineScroll = nullptr;
    QLabel *m_pTitle = nullptr;
    QLabel *m_pDeviceImg = nullptr;
    QLabel *m_pModelCaption = nullptr;
    QLabel *m_pModelData = nullptr;
    QLabel *m_pCurrentCaption = nullptr;
    QLabel *m_pCurrentData = nullptr;
    QLabel *m_pLatestCaption = nullptr;
    QLabel *m_pLatestData = nullptr;
    QWidget *m_pLoadingPlace = nullptr;
    QPushButton *m_pBtnLatest = nullptr;
    QPushButton *m_pBtnUrlUpdate = nullptr;
    QPushButton *m_pBtnLocal = nullptr;
    QPushButton *m_pBtnNotes = nullptr;
};
