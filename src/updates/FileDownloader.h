#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// Fetches one file over https into "<Downloads>/FenrikStudio". The bytes go to
// a temporary file beside the target, which is renamed only once the transfer
// is complete, so a failed download leaves nothing behind. One download at a
// time: a request while another runs is refused with downloadError.
class FileDownloader : public QObject
{
    Q_OBJECT

public:
    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    // The user's download location followed by "/FenrikStudio". Not created
    // here: the model bridge creates it.
    static QString downloadFolder();

    void downloadFile(const QString &url, const QString &fileName);

    // folder/name, or the first free folder/base(n).suffix for n = 1, 2, ...
    static QString uniqueFilePath(const QString &folder, const QString &fileName);
    // The last path part of a name from outside; "downloaded_file" for an
    // empty, "." or ".." name, so a name can never leave the folder.
    static QString plainFileName(const QString &fileName);

    // TLS settings for every request; the default is the system's. Tests pass
    // one that trusts their own loopback certificate.
    void setSslConfiguration(const QSslConfiguration &configuration);

signals:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(const QString &filePath);
    void downloadError(const QString &errorMessage);

private slots:
    void onReadyRead();
    void onFinished();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void releaseReply();

    QNetworkAccessManager *m_pNetwork = nullptr;
    QNetworkReply *m_pReply = nullptr;
    std::unique_ptr<QTemporaryFile> m_pFile;
    QString m_strFilePath;
    QString m_strWriteError;
    QSslConfiguration m_sslConfiguration;
};
