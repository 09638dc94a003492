#include "ImagePreviewDlg.h"

#include <machine/ConnectionManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <platform/AppDataPaths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A machine picture is a camera still; anything larger is not one.
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxImagePixels = 64 * 1024 * 1024;

} // namespace

ImagePreviewDlg::ImagePreviewDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImagePreviewDlg"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pLabel);
}

ImagePreviewDlg::~ImagePreviewDlg()
{
    if (!m_strCache.isEmpty())
        QFile::remove(m_strCache);
}

void ImagePreviewDlg::setMachineController(MachineController *controller)
{
    if (m_pMachineControl)
        disconnect(m_pMachineControl, nullptr, this, nullptr);
    m_pMachineControl = controller;
    if (controller)
        connect(controller, &MachineController::sigTransferFinished, this,
                &ImagePreviewDlg::onTransferFinished);
}

QString ImagePreviewDlg::cacheRoot()
{
    return AppDataPaths::path(QStringLiteral("ImagePreview"));
}

QString ImagePreviewDlg::cachePathFor(const QString &remotePath)
{
    const QString name = QString::fromStdString(
        FileSystemNetworkManager::unescapeArgument(remotePath.toStdString()))
                             .section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    const QString root = QDir::cleanPath(cacheRoot());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != root)
        return {};
    return path;
}

bool ImagePreviewDlg::loadRemoteImage(const QString &remotePath)
{
    ConnectionManager *link = m_pMachineControl ? m_pMachineControl->connectionManager() : nullptr;
    const QString cache = cachePathFor(remotePath);
    if (!link || cache.isEmpty() || isWaiting())
        return false;
    if (!QDir().mkpath(cacheRoot()))
        return false;
    // An old copy is never shown for a new request.
    QFile::remove(cache);
    const QString plain = QString::fromStdString(
        FileSystemNetworkManager::unescapeArgument(remotePath.toStdString()));
    if (!link->downloadFile(plain, cache, remotePath != plain ? remotePath : QString()))
        return false;
    m_strCache = cache;
    return true;
}

void ImagePreviewDlg::onTransferFinished(TransState state, const QString &, bool isUpload)
{
    if (isUpload || m_strCache.isEmpty())
        return;
    const QString cache = m_strCache;
    m_strCache.clear();
    QImage image;
    if (state == DOWNLOAD_SUCCESS && QFileInfo(cache).size() <= kMaxImageBytes) {
        QImageReader reader(cache);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() <= kMaxImagePixels)
            image = reader.read();
    }
    QFile::remove(cache);
    if (image.isNull())
        return;
    QSize limit(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        limit = screen->availableGeometry().size() * 0.6;
    m_image = image.size().boundedTo(limit) == image.size()
                  ? image
                  : image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pLabel->setPixmap(QPixmap::fromImage(m_image));
    resize(m_image.size());
    emit imageShown();
}
