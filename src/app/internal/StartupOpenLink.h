#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FileDownloader;
class QWidget;

// Carries out a "fenrik-studio://open" link: asks the user before downloading
// (showing host and file name, hidden controls replaced) and again before opening the
// downloaded file. Only https addresses without a user name or password are considered.
class OpenLinkHandler : public QObject
{
    Q_OBJECT

public:
    // `window` (not owned) parents the questions.
    explicit OpenLinkHandler(QWidget *window, QObject *parent = nullptr);

    FileDownloader *downloader() const { return m_pDownloader; }

public slots:
    void handleOpenLink(const QString &url, const QString &name);

signals:
    // The user agreed to open this downloaded file.
    void openFile(const QString &filePath);

private:
    void onDownloaded(const QString &filePath);
    void onDownloadError(const QString &message);

    QPointer<QWidget> m_pWindow;
    FileDownloader *m_pDownloader = nullptr;
};
