/*
 * Turns an open link into a download and then an open request, asking the user before each step.
 * handleOpenLink() checks the address and starts the downloader, whose signals lead to
 * onDownloaded() or onDownloadError(); openFile is emitted only after the second yes.
 */
#include "internal/StartupOpenLink.h"

#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <updates/FileDownloader.h>
#include <widgets/MyMessageBox.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

OpenLinkHandler::OpenLinkHandler(QWidget *window, QObject *parent)
    : QObject(parent), m_pWindow(window), m_pDownloader(new FileDownloader(this))
{
    connect(m_pDownloader, &FileDownloader::downloadFinished, this,
            &OpenLinkHandler::onDownloaded);
    connect(m_pDownloader, &FileDownloader::downloadError, this,
            &OpenLinkHandler::onDownloadError);
}

void OpenLinkHandler::handleOpenLink(const QString &url, const QString &name)
{
    const QUrl address(url, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so "HTTPS" passes too. A refusal here is only logged, without a
    // box.
    if (!address.isValid() || address.scheme() != QLatin1String("https")
        || address.host().isEmpty()) {
        qCWarning(lcAppStartup) << "open link refused: only https addresses are downloaded";
        return;
    }
    // A name and password in a link are someone's credentials, sent to whoever the link
    // names; the program fetches nothing on their strength.
    if (!address.userName().isEmpty() || !address.password().isEmpty()) {
        qCWarning(lcAppStartup) << "open link refused: the address carries a user name or password";
        MyMessageBox::warning(
            m_pWindow, tr("Download file"),
            tr("The link was not opened: its address contains a user name or password."));
        return;
    }
    // Without a given name the last path segment serves: a path of /files/part.zip gives
    // "part.zip".
    const QString fileName =
        FileDownloader::plainFileName(name.isEmpty() ? address.fileName() : name);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is not
    // replaced by the host.
    const int answer = MyMessageBox::question(
        m_pWindow, tr("Download file"),
        tr("Download \"%1\" from %2?")
            .arg(DisplayText::safeName(fileName), DisplayText::safeName(address.host())),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        qCDebug(lcAppStartup) << "open link declined";
        return;
    }
    m_pDownloader->downloadFile(url, fileName);
}

void OpenLinkHandler::onDownloaded(const QString &filePath)
{
    // The question shows only the last path component, while openFile carries the full path.
    const int answer = MyMessageBox::question(
        m_pWindow, tr("Open file"),
        tr("Open the downloaded file \"%1\"?")
            .arg(DisplayText::safeName(QFileInfo(filePath).fileName())),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        emit openFile(filePath);
}

void OpenLinkHandler::onDownloadError(const QString &message)
{
    MyMessageBox::warning(m_pWindow, tr("Download file"), message);
}
