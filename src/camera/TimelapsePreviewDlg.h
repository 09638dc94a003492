#pragma once

#include "VideoPreviewManager.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class LinkClock;
class MachineController;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QThread;
class VideoOverlayWidget;

// Plays a time-lapse video stored on the connected machine: the picture, a play/pause toggle,
// a position slider in thousandths of the video and four seek buttons. The preview client runs
// on a thread of its own and is reached only through queued calls. The preview starts by
// itself once the dialog is shown and a machine controller is known.
class TimelapsePreviewDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSliderMax = 1000;
    static constexpr int kSeekStep = 200;
    static constexpr int kSeekReleaseMs = 300;
    static constexpr int kSpeedUpDebounceMs = 200;

    explicit TimelapsePreviewDlg(QWidget *parent = nullptr);
    ~TimelapsePreviewDlg() override;

    // Not owned; gives the address of the connection the preview is fetched from.
    void setMachineController(MachineController *controller);
    // "%1:%2:%3" hours, minutes, seconds, each at least two digits.
    static QString formatTime(qint64 ms);
    // The preview URL for a connection address: its host part on port 82; empty when the
    // host is not a plain name or address.
    static QString previewUrl(const QString &connectionAddress);
    // Shows a warning box; replaceable for tests.
    using WarningBox = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    void setWarningBox(WarningBox box) { m_warningBox = std::move(box); }
    // The clock of the seek release and the speed-up debounce; not owned, outlives the
    // dialog. Null puts the system clock back.
    void setClock(LinkClock *clock);
    VideoPreviewManager *previewManager() const { return m_previewManager; }
    // Whether a speed-up click of any dialog is still being debounced.
    static bool speedUpBusy() { return s_speedUpBusy; }
    QString host() const { return m_host; }

public slots:
    void handlePreviewVideoPath(const QString &path);
    void on_radioButton_PreviewVideo_clicked(bool checked);
    void onPreviewProgressChanged(float percent);
    void updateProgressUI(float percent);
    void onServerErrorReceived(const QString &errMessage);
    void onSeekAcknowledged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startPreview();
    void updateCurrentTimeLabel();
    void beginSeek();
    void scheduleSeekRelease();
    void seekTo(int value);
    void onDurationChanged(int durationMs);
    void onFrameReady(const QImage &image);
    void onPlayStateChanged(VideoPreviewManager::PlayState state);
    void setSeekControlsEnabled(bool enabled);
    void warn(const QString &title, const QString &text);
    void invoke(const char *method);

    std::unique_ptr<LinkClock> m_systemClock;
    LinkClock *m_clock = nullptr;
    QWidget *m_videoHost = nullptr;
    VideoPreviewManager *m_previewManager = nullptr;
    QThread *m_thread = nullptr;
    VideoOverlayWidget *m_overlay = nullptr;
    QString m_host = QStringLiteral("192.168.4.1");
    QPointer<MachineController> m_machineController;
    int m_totalMs = 0;
    bool m_seeking = false;
    bool m_awaitingSeekAck = false;
    int m_playState = VideoPreviewManager::Stopped;
    WarningBox m_warningBox;

    QSlider *m_slider = nullptr;
    QCheckBox *m_toggle = nullptr;
    QPushButton *m_toStart = nullptr;
    QPushButton *m_speedDown = nullptr;
    QPushButton *m_speedUp = nullptr;
    QPushButton *m_toEnd = nullptr;
    QLabel *m_currentTime = nullptr;
    QLabel *m_totalTime = nullptr;

    static bool s_speedUpBusy;
};
