// The camera view of the monitor panel: the machine camera's live picture over the view.
#include "ControlWidgetDisplayPanel.h"

#include <camera/VideoOverlayWidget.h>
#include <camera/VideoStreamManager.h>
#include <machine/session/MachineController.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QUrl>

namespace {

// The category name lets Qt's logging rules switch these messages on or off apart from the rest of
// the log.
Q_LOGGING_CATEGORY(lcPanelVideo, "fenrik.monitor.video")

constexpr char kVideoUrlPattern[] = "ws://%1:82/ws_video";
// The camera's inset sits this far from the view's top-left corner, a third of its width wide.
constexpr int kVideoInsetMargin = 10;

} // namespace

// Needs viewTabs in place beforehand: the picture becomes its child and the event filter is
// installed on it.
void ControlWidgetDisplayPanel::buildCameraView(QBoxLayout *row)
{
    radioButton_OpenCamera = new QCheckBox(this);
    radioButton_OpenCamera->setObjectName(QStringLiteral("radioButton_OpenCamera"));
    // Stays disabled until onShowVideo offers the camera; startVideo reads this enabled state as
    // its permission.
    radioButton_OpenCamera->setEnabled(false);
    connect(radioButton_OpenCamera, &QCheckBox::clicked, this,
            &ControlWidgetDisplayPanel::on_radioButton_OpenCamera_clicked);
    // Goes in before the row's last item: in a row of three items the box lands at index 2 and the
    // old last item moves to 3.
    row->insertWidget(row->count() - 1, radioButton_OpenCamera);

    videoStreamManager = new VideoStreamManager(this);
    videoStreamManager->setObjectName(QStringLiteral("videoStreamManager"));
    // Lives in no layout, so layoutPreviewAndVideo has to set its geometry, in viewTabs
    // coordinates.
    videoOverlay = new VideoOverlayWidget(viewTabs);
    videoOverlay->setObjectName(QStringLiteral("videoOverlay"));
    videoOverlay->hide();
    viewTabs->installEventFilter(this);
    // A click on the picture swaps it between the inset over the view and the whole view.
    connect(videoOverlay, &VideoOverlayWidget::clicked, this, [this] {
        videoIsMainView = !videoIsMainView;
        layoutPreviewAndVideo();
    });

    connect(videoStreamManager, &VideoStreamManager::newFrameReceived, this, [this](const QImage &frame) {
        videoOverlay->updateFrame(frame);
        // QImage shares its pixels until one side writes, so keeping the frame costs no copy of
        // the picture.
        lastFrame = frame;
        ++frameCounter;
    });
    connect(videoStreamManager, &VideoStreamManager::connectionStatusChanged, this, [this](bool connected) {
        videoConnected = connected;
        if (connected) {
            videoOverlay->show();
            layoutPreviewAndVideo();
        } else if (!videoUserStopped) {
            // Lost while wanted: the stream reconnects on its own; the picture is stale.
            videoOverlay->clearFrame();
        } else {
            // Repeats the hiding of stopVideo for a disconnect that is reported after a wanted
            // stop; doing it twice changes nothing.
            videoOverlay->hide();
            videoIsMainView = false;
            viewTabs->raise();
        }
    });
}

bool ControlWidgetDisplayPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed, not consumed: unless drawerTileEvent takes the event, the tabs
    // still handle it themselves.
    if (watched == viewTabs && event->type() == QEvent::Resize)
        layoutPreviewAndVideo();
    if (drawerTileEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ControlWidgetDisplayPanel::retranslateCameraView()
{
    radioButton_OpenCamera->setText(tr("Camera"));
    radioButton_OpenCamera->setToolTip(tr("Show the machine camera's live picture"));
}

bool ControlWidgetDisplayPanel::cameraStreamOffered(ConnectionType type, int modelCode)
{
    // Both conditions must hold: a V3K reached by anything but Wi-Fi gets false, and so does a
    // Wi-Fi machine whose model is not listed.
    if (type != ConnectionType::Wifi)
        return false;
    switch (MachineModel(modelCode)) {
    case MachineModel::Q7:
    case MachineModel::Q7Pro:
    case MachineModel::V3KATC:
    case MachineModel::V3K: return true;
    default: return false;
    }
}

// Keeps the text before the first colon, so "host:8080" is stored as "host" and a text without a
// colon is stored whole. A running stream keeps its URL until the next startVideo.
void ControlWidgetDisplayPanel::setConnectAddress(std::string address)
{
    const QString raw = QString::fromStdString(address);
    deviceAddress = raw.section(QLatin1Char(':'), 0, 0);
    qCDebug(lcPanelVideo).noquote() << "[Video] setConnectAddress raw:" << raw << "-> ip:" << deviceAddress;
}

void ControlWidgetDisplayPanel::onShowVideo(bool showVideo)
{
    radioButton_OpenCamera->setEnabled(showVideo);
}

void ControlWidgetDisplayPanel::on_radioButton_OpenCamera_clicked(bool checked)
{
    // A null controller counts as not connected.
    const bool connected = machineController && machineController->isConnected();
    qCDebug(lcPanelVideo).noquote() << "[Video] OpenCamera clicked, checked:" << checked
                                    << "machineConnected:" << connected
                                    << "wbsocketAddress:" << deviceAddress;
    if (!connected)
        return;
    if (checked) {
        // setChecked does not emit clicked, so taking the tick back after a refused start does not
        // run this slot again.
        if (!startVideo(deviceAddress))
            radioButton_OpenCamera->setChecked(false);
    } else {
        stopVideo();
    }
}

// Both refusals come before any state changes, so false means that the stream, the flags and the
// picture are as they were.
bool ControlWidgetDisplayPanel::startVideo(const QString &ip)
{
    // Only the host of the Wi-Fi connection that offered the camera is streamed from.
    if (!radioButton_OpenCamera->isEnabled() || !VideoStreamManager::isPlainHost(ip)) {
        qCWarning(lcPanelVideo).noquote() << "[Video] startVideo refused, ip:" << ip;
        return false;
    }
    const QString url = QString::fromLatin1(kVideoUrlPattern).arg(ip);
    // Strict mode rejects a malformed URL where the default mode would try to repair it.
    if (!QUrl(url, QUrl::StrictMode).isValid())
        return false;
    qCDebug(lcPanelVideo).noquote() << "[Video] startVideo ip:" << ip << "url:" << url;
    // Cleared before the stream starts, so a connection lost from here on clears the picture
    // instead of hiding it.
    videoUserStopped = false;
    videoStreamManager->setUrl(url);
    videoStreamManager->startStream();
    videoOverlay->show();
    layoutPreviewAndVideo();
    return true;
}

void ControlWidgetDisplayPanel::stopVideo()
{
    // Set before stopStream, so a disconnect signalled during the stop takes the hiding branch of
    // the status handler.
    videoUserStopped = true;
    videoStreamManager->stopStream();
    videoOverlay->hide();
    // The next start begins as the inset again, even if the picture filled the view when stopped.
    videoIsMainView = false;
}

// The one place that positions the floating children of viewTabs. Both sides of the inset come
// from the view's width to keep 4:3: a view 900 wide gives an inset of 300 by 225.
void ControlWidgetDisplayPanel::layoutPreviewAndVideo()
{
    if (!videoOverlay || !viewTabs)
        return;
    const QRect view = viewTabs->rect();
    if (videoIsMainView)
        videoOverlay->setGeometry(view);
    else
        videoOverlay->setGeometry(kVideoInsetMargin, kVideoInsetMargin, view.width() / 3, view.width() / 4);
    videoOverlay->raise();
    if (thumbnailLabel) {
        thumbnailLabel->move(view.width() - kThumbnailWidth - kVideoInsetMargin, kVideoInsetMargin);
        // Raised after the video, so the program's picture stays visible even when the video fills
        // the view.
        thumbnailLabel->raise();
    }
}
