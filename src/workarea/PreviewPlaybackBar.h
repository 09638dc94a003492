#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class MainWidget;
class PreviewSimulation;
class QButtonGroup;
class QPushButton;
class QSlider;
class QWidget;

// The bar over the 3D view while a toolpath preview is open: a loading indicator while the
// milling simulation prepares, then play and pause, the position slider and the speed
// buttons, which drive the simulation it holds. GUI thread only.
class PreviewPlaybackBar : public QObject
{
    Q_OBJECT

public:
    // What the bar asks of the page it serves.
    struct Hooks
    {
        // The preview is open: outside it the timers stop and the buttons do nothing.
        std::function<bool()> previewActive;
        // The dialog that showed the program being written goes.
        std::function<void()> closeProgress;
        // A warning for the user (loading failed).
        std::function<void(const QString &text)> warn;
    };

    // The bar is a child of page, placed over view; both outlive this object.
    PreviewPlaybackBar(QWidget *page, MainWidget *view, Hooks hooks);
    ~PreviewPlaybackBar() override;

    // The milling simulation it plays; null: the preview says none is there.
    void setSimulation(std::unique_ptr<PreviewSimulation> simulation);
    PreviewSimulation *simulation() const { return m_simulation.get(); }
    // The bar itself: the loading indicator, then play, position and speed.
    QWidget *bar() const { return m_bar; }
    bool isPlaying() const { return m_playing; }
    // 0 slowest to 4 fastest, as last passed to the simulation.
    int speedPreset() const { return m_speedPreset; }
    // Waiting for the simulation to show its program or become ready to play.
    bool isLoading() const { return m_loadingTimer.isActive(); }

    // Where the bar sits over a 3D view of that rectangle: its width 40 less, kept within
    // 246 to 700, centred, its bottom 100 above the view's; narrower and moved left to keep
    // clear of the view cube, or above the cube in a view too narrow for both side by side.
    static QRect geometryOver(const QRect &view);
    void place();
    // The bar and both its rows hidden.
    void hide();
    // A preview opens: playback stopped, the simulation reset at the fastest speed.
    void enter();
    // The simulation has its program: the loading indicator until it can play.
    void startLoading();
    // Timers off and nothing playing; the simulation reset when the preview was open.
    void stop(bool previewWasActive);
    // The slider back at the start.
    void rewind();
    // The preview panel's speed box: on, the fastest preset and its button; off, the slowest.
    void setFastest(bool fastest);

    // What the loading timer (every 50 ms) and the playback timer (every 100 ms) run.
    void pollLoading();
    void tick();

private:
    void setPlayIcon(bool playing);
    void checkSpeedButton();
    void playOrPause();
    void seek(int value);
    void changeSpeed(int id);

    QWidget *m_page;
    MainWidget *m_view;
    Hooks m_hooks;
    std::unique_ptr<PreviewSimulation> m_simulation;
    QTimer m_playbackTimer;
    QTimer m_loadingTimer;
    QWidget *m_bar = nullptr;
    QWidget *m_playbackRow = nullptr;
    QWidget *m_loadingRow = nullptr;
    QSlider *m_slider = nullptr;
    QButtonGroup *m_speedButtons = nullptr;
    QPushButton *m_playButton = nullptr;
    int m_speedPreset = 0;
    bool m_playing = false;
};
