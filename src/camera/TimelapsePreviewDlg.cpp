/*
 * Shows a timelapse video streamed from the connected machine, with a slider and buttons to pause,
 * resume and seek. The dialog lives on the GUI thread and its preview manager on a worker thread,
 * so commands go out as queued calls by method name and frames, progress and states come back as
 * signals. Showing the dialog resets the times and starts the stream; closing it stops the stream
 * but keeps the thread for the next show. During a seek two flags hold back progress reports, so
 * that the slider does not jump back under the user.
 */
#include "TimelapsePreviewDlg.h"

#include "VideoOverlayWidget.h"
#include "VideoStreamManager.h"

#include <machine/ConnectionManager.h>
#include <machine/LinkClock.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcTimelapse, "fenrik.camera.timelapse")

constexpr char kUrlPattern[] = "%1://%2:%3/%4";
constexpr int kPreviewPort = 82;
constexpr char kPreviewPath[] = "ws_preview";
constexpr char kZeroTime[] = "00:00:00";
// Slider value the end button jumps to; the manager gets it as a fraction of kSliderMax.
constexpr int kToEndValue = 995;
// The peer's own sentence: shown as the machine words it.
constexpr char kOccupied[] = "The preview channel is currently occupied by another user. Please try again later.";

} // namespace

// One flag for all instances: a press of the forward button in one dialog also holds back the
// others until the debounce time is over.
bool TimelapsePreviewDlg::s_speedUpBusy = false;

// Builds the widgets first, then the manager and its thread, then the connections. The stream is
// not started here but from showEvent, once a machine controller may have been set.
TimelapsePreviewDlg::TimelapsePreviewDlg(QWidget *parent)
    : QDialog(parent), m_systemClock(LinkClock::system()), m_clock(m_systemClock.get())
{
    setObjectName(QStringLiteral("TimelapsePreviewDlg"));
    resize(814, 673);
    // The maximum equals the initial size, so the dialog cannot grow beyond the fixed 800 x 600
    // video area and its controls.
    setMaximumSize(814, 673);
    setWindowTitle(tr("Timelapse preview"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);

    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_6"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: rgb(229, 231, 233);"));
    column->addWidget(line);
    auto *videoRow = new QHBoxLayout;
    videoRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto *videoArea = new QWidget(this);
    videoArea->setObjectName(QStringLiteral("widget_video"));
    videoArea->setMinimumSize(800, 600);
    auto *grid = new QGridLayout(videoArea);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    videoRow->addWidget(videoArea);
    column->addLayout(videoRow);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("sliderVideoPreview"));
    m_slider->setMinimumSize(100, 14);
    m_slider->setMaximumHeight(16);
    m_slider->setRange(0, kSliderMax);
    column->addWidget(m_slider);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(69);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacerItem(new QSpacerItem(30, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The buttons get no text or icon here; the object name is what a style sheet can select them
    // by.
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(24, 24);
        return b;
    };
    m_toStart = button("btnPlayToStart");
    m_speedDown = button("btnPlaySpeedDown");
    m_toggle = new QCheckBox(this);
    m_toggle->setObjectName(QStringLiteral("radioButton_PreviewVideo"));
    m_toggle->setMinimumSize(24, 24);
    m_toggle->setMaximumWidth(24);
    m_speedUp = button("btnPlaySpeedUp");
    m_toEnd = button("btnPlayToEnd");
    for (QWidget *w : {static_cast<QWidget *>(m_toStart), static_cast<QWidget *>(m_speedDown),
                       static_cast<QWidget *>(m_toggle), static_cast<QWidget *>(m_speedUp),
                       static_cast<QWidget *>(m_toEnd)})
        buttons->addWidget(w);
    auto *times = new QHBoxLayout;
    times->setObjectName(QStringLiteral("horizontalLayout_21"));
    times->setSpacing(2);
    m_currentTime = new QLabel(QLatin1String(kZeroTime), this);
    m_currentTime->setObjectName(QStringLiteral("lblCurrentTime"));
    m_currentTime->setMinimumSize(60, 26);
    auto *slash = new QLabel(QStringLiteral("/"), this);
    slash->setObjectName(QStringLiteral("label_1"));
    slash->setMinimumSize(12, 26);
    m_totalTime = new QLabel(QLatin1String(kZeroTime), this);
    m_totalTime->setObjectName(QStringLiteral("lblTotalTime"));
    m_totalTime->setMinimumSize(60, 26);
    // Fully transparent text: the labels keep their place in the row and their text is still
    // updated, but this style draws nothing visible.
    for (QLabel *label : {m_currentTime, slash, m_totalTime}) {
        times->addWidget(label);
        label->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0);"));
    }
    buttons->addLayout(times);
    column->addLayout(buttons);

    m_videoHost = new QWidget(videoArea);
    m_videoHost->setObjectName(QStringLiteral("videoHost"));
    grid->addWidget(m_videoHost);
    m_videoHost->installEventFilter(this);
    // Keeps the picture at 4:3: a width of 800 gives a height of 800 * 3 / 4 = 600, which fills
    // the video area.
    const int w = videoArea->minimumWidth();
    m_videoHost->setFixedSize(w, w * 3 / 4);
    m_slider->installEventFilter(this);
    m_overlay = new VideoOverlayWidget(m_videoHost);
    m_overlay->setObjectName(QStringLiteral("videoOverlay"));
    m_overlay->hide();

    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. In place of a parent, the thread's finished signal deletes it.
    m_previewManager = new VideoPreviewManager;
    m_thread = new QThread(this);
    m_previewManager->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_previewManager, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);

    // The manager lives on the worker thread, so these signals are queued and the slots run on the
    // GUI thread, where widgets may be touched.
    connect(m_previewManager, &VideoPreviewManager::frameReady, this, &TimelapsePreviewDlg::onFrameReady);
    connect(m_previewManager, &VideoPreviewManager::playStateChanged, this, &TimelapsePreviewDlg::onPlayStateChanged,
            Qt::QueuedConnection);
    connect(m_previewManager, &VideoPreviewManager::seekAcknowledged, this, &TimelapsePreviewDlg::onSeekAcknowledged);
    connect(m_previewManager, &VideoPreviewManager::progressChanged, this,
            &TimelapsePreviewDlg::onPreviewProgressChanged);
    connect(m_previewManager, &VideoPreviewManager::durationChanged, this, &TimelapsePreviewDlg::onDurationChanged);
    connect(m_previewManager, &VideoPreviewManager::serverErrorReceived, this,
            &TimelapsePreviewDlg::onServerErrorReceived);

    connect(m_toggle, &QCheckBox::clicked, this, &TimelapsePreviewDlg::on_radioButton_PreviewVideo_clicked);
    connect(m_slider, &QSlider::sliderPressed, this, &TimelapsePreviewDlg::beginSeek);
    // The seek is sent on release, not during the drag, so one drag makes one request. While no
    // duration is known a position has no time to map to, and the release is ignored.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (!m_previewManager || m_totalMs <= 0)
            return;
        beginSeek();
        QMetaObject::invokeMethod(m_previewManager, "seekToPercent", Qt::QueuedConnection,
                                  Q_ARG(float, float(m_slider->value()) / kSliderMax));
        scheduleSeekRelease();
    });
    connect(m_slider, &QSlider::valueChanged, this, &TimelapsePreviewDlg::updateCurrentTimeLabel);
    // Steps back by kSeekStep and stops at 0, so a press near the start goes to the very start.
    connect(m_speedDown, &QPushButton::clicked, this, [this] {
        if (m_totalMs >= 1)
            seekTo(std::max(0, m_slider->value() - kSeekStep));
    });
    // Presses within kSpeedUpDebounceMs of an accepted one are dropped. The flag is set before the
    // duration is checked, so a press without a duration also starts the wait.
    connect(m_speedUp, &QPushButton::clicked, this, [this] {
        if (s_speedUpBusy)
            return;
        s_speedUpBusy = true;
        // Shared by every dialog, so it must clear even when this one is gone by then.
        m_clock->singleShot(kSpeedUpDebounceMs, QCoreApplication::instance(), [] { s_speedUpBusy = false; });
        if (m_totalMs >= 1)
            seekTo(std::min(kSliderMax, m_slider->value() + kSeekStep));
    });
    // Works without a known duration, as the start needs none. The label is set by hand because
    // setValue(0) emits no change when the slider is already at 0. The resume is queued after the
    // seek, so playback goes on from the start.
    connect(m_toStart, &QPushButton::clicked, this, [this] {
        if (!m_previewManager)
            return;
        beginSeek();
        QMetaObject::invokeMethod(m_previewManager, "seekToPercent", Qt::QueuedConnection, Q_ARG(float, 0.0f));
        m_slider->setValue(0);
        m_currentTime->setText(QLatin1String(kZeroTime));
        invoke("resume");
        scheduleSeekRelease();
    });
    connect(m_toEnd, &QPushButton::clicked, this, [this] {
        if (!m_previewManager || m_totalMs <= 0)
            return;
        m_slider->setValue(kToEndValue);
        // Must follow setValue, whose change signal writes the time for kToEndValue into the
        // label; this replaces it with the full duration.
        m_currentTime->setText(formatTime(m_totalMs));
        beginSeek();
        QMetaObject::invokeMethod(m_previewManager, "seekToPercent", Qt::QueuedConnection,
                                  Q_ARG(float, float(kToEndValue) / kSliderMax));
        scheduleSeekRelease();
    });
    m_overlay->setGeometry(m_videoHost->rect());
    m_overlay->raise();
    // Seeking stays off until a duration above zero or the Playing state arrives.
    setSeekControlsEnabled(false);
}

// Ends the worker before the widgets go. The blocking call waits until the manager has run stop on
// its own thread, which needs that thread's event loop still running, so quit may only come
// afterwards.
TimelapsePreviewDlg::~TimelapsePreviewDlg()
{
    if (m_previewManager)
        QMetaObject::invokeMethod(m_previewManager, "stop", Qt::BlockingQueuedConnection);
    if (m_thread->isRunning()) {
        m_thread->quit();
        // Never destroyed while running: the manager's stop already ran, so the loop ends.
        m_thread->wait();
    }
    // Deleting a child widget also removes it from its parent, so m_videoHost does not delete it a
    // second time.
    delete m_overlay;
}

// Replaces the clock behind the debounce and seek timers; null goes back to the system clock. The
// dialog does not own a clock given here, so it must stay alive while the dialog uses it.
void TimelapsePreviewDlg::setClock(LinkClock *clock)
{
    m_clock = clock ? clock : m_systemClock.get();
}

void TimelapsePreviewDlg::setMachineController(MachineController *controller)
{
    m_machineController = controller;
}

// Whole seconds as hh:mm:ss, the rest cut off: 3725999 ms gives 1 hour, (3725 - 3600) / 60 = 2
// minutes and 3725 - 62 * 60 = 5 seconds, so 01:02:05.
QString TimelapsePreviewDlg::formatTime(qint64 ms)
{
    const qint64 hours = ms / 3600000;
    const qint64 minutes = (ms / 1000 - hours * 3600) / 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

// Keeps what stands before the first colon of the connection address and puts the preview's own
// port and path behind it. Returns an empty string when the host is not a plain one, which
// startPreview takes as a refusal.
QString TimelapsePreviewDlg::previewUrl(const QString &connectionAddress)
{
    const QString host = connectionAddress.section(QLatin1Char(':'), 0, 0);
    if (!VideoStreamManager::isPlainHost(host))
        return {};
    return QString::fromLatin1(kUrlPattern)
        .arg(QStringLiteral("ws"), host)
        .arg(kPreviewPort)
        .arg(QLatin1String(kPreviewPath));
}

// Queues a parameterless call and returns before it has run. Calls posted from the GUI thread run
// in the order they were posted, which the seeks rely on: prepareSeek comes before seekToPercent.
// The name is looked up at run time, so renaming a manager method does not fail the build here.
void TimelapsePreviewDlg::invoke(const char *method)
{
    if (m_previewManager)
        QMetaObject::invokeMethod(m_previewManager, method, Qt::QueuedConnection);
}

// Uses m_warningBox when one is set, so a caller can replace the message box.
void TimelapsePreviewDlg::warn(const QString &title, const QString &text)
{
    if (m_warningBox)
        m_warningBox(this, title, text);
    else
        MyMessageBox::warning(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void TimelapsePreviewDlg::handlePreviewVideoPath(const QString &path)
{
    if (m_previewManager)
        QMetaObject::invokeMethod(m_previewManager, "setVideoPath", Qt::QueuedConnection, Q_ARG(QString, path));
}

// Does nothing without a controller or a connection manager. The start is only queued; its outcome
// arrives later through onPlayStateChanged or onServerErrorReceived.
void TimelapsePreviewDlg::startPreview()
{
    if (!m_machineController || !m_machineController->connectionManager())
        return;
    const QString address = QString::fromLatin1(m_machineController->connectionManager()->currentAddress());
    const QString url = previewUrl(address);
    // Only the host of the open connection, and only a plain one, is ever dialled.
    if (url.isEmpty()) {
        qCWarning(lcTimelapse) << "Preview refused for connection address" << address;
        return;
    }
    m_host = address.section(QLatin1Char(':'), 0, 0);
    QMetaObject::invokeMethod(m_previewManager, "start", Qt::QueuedConnection, Q_ARG(QString, url));
}

void TimelapsePreviewDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_slider->setValue(0);
    m_currentTime->setText(QLatin1String(kZeroTime));
    m_totalTime->setText(QLatin1String(kZeroTime));
    m_totalMs = 0;
    // Deferred to the next turn of the event loop, so the show event is finished first. With this
    // dialog as context, the call is dropped if the dialog is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        if (!m_machineController)
            return;
        // setChecked does not emit clicked, so the toggle's handler does not run and the stream is
        // started once, by the next line.
        m_toggle->setChecked(true);
        startPreview();
    });
}

void TimelapsePreviewDlg::closeEvent(QCloseEvent *event)
{
    invoke("stop");
    m_toggle->setChecked(false);
    m_overlay->hide();
    m_overlay->clearFrame();
    m_overlay->repaint();
    event->accept();
}

// Keeps the overlay as large as its host and makes a press on the slider jump to that point. The
// events are passed on, so the slider still handles the press itself and reports the release that
// sends the seek.
bool TimelapsePreviewDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoHost && event->type() == QEvent::Resize && m_overlay)
        m_overlay->setGeometry(m_videoHost->rect());
    if (watched == m_slider && event->type() == QEvent::MouseButtonPress && m_slider->width() > 0) {
        beginSeek();
        const auto *press = static_cast<QMouseEvent *>(event);
        // Multiplies before dividing, as integer division first would lose the position: a press
        // at x = 200 on a slider 800 wide gives a quarter of the range.
        m_slider->setValue(m_slider->minimum()
                           + (m_slider->maximum() - m_slider->minimum()) * press->pos().x() / m_slider->width());
        updateCurrentTimeLabel();
    }
    return QDialog::eventFilter(watched, event);
}

// The time at the slider's position: halfway through 90000 ms shows 00:00:45. Without a duration
// the label keeps its text.
void TimelapsePreviewDlg::updateCurrentTimeLabel()
{
    if (m_totalMs > 0)
        m_currentTime->setText(formatTime(qint64(float(m_slider->value()) / kSliderMax * m_totalMs)));
}

// Sets both flags that make onPreviewProgressChanged ignore reports. They are cleared separately:
// m_seeking by the timer of scheduleSeekRelease, m_awaitingSeekAck by the manager's
// acknowledgement.
void TimelapsePreviewDlg::beginSeek()
{
    m_seeking = true;
    m_awaitingSeekAck = true;
    invoke("prepareSeek");
}

void TimelapsePreviewDlg::scheduleSeekRelease()
{
    m_clock->singleShot(kSeekReleaseMs, this, [this] { m_seeking = false; });
}

// Moves the slider and label at once, without waiting for the manager. It does not clamp: callers
// pass a value from 0 to kSliderMax.
void TimelapsePreviewDlg::seekTo(int value)
{
    beginSeek();
    m_slider->setValue(value);
    updateCurrentTimeLabel();
    QMetaObject::invokeMethod(m_previewManager, "seekToPercent", Qt::QueuedConnection,
                              Q_ARG(float, float(value) / kSliderMax));
    scheduleSeekRelease();
}

void TimelapsePreviewDlg::on_radioButton_PreviewVideo_clicked(bool checked)
{
    if (!m_previewManager)
        return;
    // Stopped and Preempted need a new start with the address of the current connection; in the
    // other states the existing stream is resumed.
    if (checked && (m_playState == VideoPreviewManager::Stopped || m_playState == VideoPreviewManager::Preempted))
        startPreview();
    else if (checked)
        invoke("resume");
    else
        invoke("pause");
}

// Despite its name, percent is a fraction: 0.25 puts the slider at a quarter. A handle the user
// holds is left alone.
void TimelapsePreviewDlg::updateProgressUI(float percent)
{
    if (m_slider->isSliderDown() || !m_overlay)
        return;
    // Blocked so that valueChanged does not rewrite the time label, which the caller sets from the
    // unrounded fraction. An earlier block by someone else is left in place.
    const bool wasBlocked = m_slider->signalsBlocked();
    if (!wasBlocked)
        m_slider->blockSignals(true);
    m_slider->setValue(int(percent * kSliderMax));
    if (!wasBlocked)
        m_slider->blockSignals(false);
}

void TimelapsePreviewDlg::onPreviewProgressChanged(float percent)
{
    // Reports may still tell the position from before the seek, so they are dropped until the
    // timer has run and the acknowledgement has come.
    if (m_seeking || m_awaitingSeekAck)
        return;
    updateProgressUI(percent);
    m_currentTime->setText(formatTime(qint64(m_totalMs * double(percent))));
}

void TimelapsePreviewDlg::onDurationChanged(int durationMs)
{
    m_totalMs = durationMs;
    m_totalTime->setText(formatTime(durationMs));
    // A duration of 0 shows as 00:00:00 and leaves the controls as they are.
    if (durationMs > 0) {
        m_toggle->setEnabled(true);
        setSeekControlsEnabled(true);
    }
}

void TimelapsePreviewDlg::onFrameReady(const QImage &image)
{
    // The frame is handed over before the overlay is shown, so it does not appear without a
    // picture after closeEvent has cleared it.
    m_overlay->updateFrame(image);
    if (m_overlay->isHidden())
        m_overlay->show();
}

// Leaves out the play toggle, which must stay usable while paused to resume the stream.
void TimelapsePreviewDlg::setSeekControlsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_slider), static_cast<QWidget *>(m_toStart),
                       static_cast<QWidget *>(m_speedDown), static_cast<QWidget *>(m_speedUp),
                       static_cast<QWidget *>(m_toEnd)})
        w->setEnabled(enabled);
}

void TimelapsePreviewDlg::onPlayStateChanged(VideoPreviewManager::PlayState state)
{
    // Stored first, because the toggle's handler picks between start and resume by it.
    m_playState = state;
    switch (state) {
    case VideoPreviewManager::Stopped:
        m_toggle->setChecked(false);
        setSeekControlsEnabled(false);
        m_slider->setValue(0);
        m_currentTime->setText(QLatin1String(kZeroTime));
        break;
    case VideoPreviewManager::Connecting:
        // Keeps a click from queueing a pause or a resume while the connection is being made.
        m_toggle->setEnabled(false);
        setSeekControlsEnabled(false);
        break;
    case VideoPreviewManager::Playing:
        m_toggle->setChecked(true);
        m_toggle->setEnabled(true);
        setSeekControlsEnabled(true);
        break;
    case VideoPreviewManager::Paused:
        m_toggle->setChecked(false);
        setSeekControlsEnabled(false);
        break;
    // Another user has the channel. The unchecked toggle lets the next click start anew, as
    // m_playState is now Preempted.
    case VideoPreviewManager::Preempted:
        m_toggle->setChecked(false);
        setSeekControlsEnabled(false);
        qCDebug(lcTimelapse) << "Preview preempted, channel occupied";
        warn(tr("Preview Error"), tr("Error message: %1").arg(QLatin1String(kOccupied)));
        break;
    }
}

// Shows the machine's own words, then closes the dialog, and closeEvent stops the stream.
void TimelapsePreviewDlg::onServerErrorReceived(const QString &errMessage)
{
    warn(tr("Preview Error"), tr("Error message: %1").arg(errMessage));
    close();
}

// Progress may still be held back after this, until the release timer clears m_seeking.
void TimelapsePreviewDlg::onSeekAcknowledged()
{
    m_awaitingSeekAck = false;
}
