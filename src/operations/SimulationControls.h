#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class CpuStockSessions;
class ProjectManager;
class SimulationView;

namespace stocksim {
class DexelVisualizer;
}

// The milling simulation of a toolpath preview: the stock from above as the program cuts it,
// the run's status and move, and Play, Pause, Step, Stop and the speed. Works on the CPU, with
// or without the GPU preview worker; with it, the stock is also shown in 3D. GUI thread only.
class SimulationControls : public QWidget
{
    Q_OBJECT

public:
    // The 3D view shows the picture of `project`, which outlives the controls.
    explicit SimulationControls(ProjectManager &project, QWidget *parent = nullptr);
    ~SimulationControls() override;

    // Loads the program paused (an empty text only stops the run before).
    void loadProgram(const std::string &program);
    // Ends the run; the picture stays.
    void stopSimulation();
    // What the Play button does: plays on, or runs a stopped or finished program again, and
    // polls the run while it goes.
    void play();
    // Cuts on to the move (from the cached stock when it lies behind), polling meanwhile.
    void seekToMove(std::int32_t move);
    // What the frame timer does: status, move and picture brought up to date.
    void poll();
    stocksim::DexelVisualizer &visualizer() { return *m_visualizer; }
    // The tri-dexel sessions of the run's program the view's CPU preview and the work area's
    // stock layer share, and for checks how many were made.
    CpuStockSessions &cpuStockSessions() { return *m_cpuSessions; }
    int cpuSessionsMade() const;
    QString statusText() const;
    // The same in English, as the developer window shows it.
    std::string statusSourceText() const;
    SimulationView *view() const { return m_view; }

    // The "Controls" section: a run straight from a G-code file, the overlays, pause, the line
    // filters and the stock lighting. Hidden until switched on; its close button switches it
    // off again.
    void setShowSimulationControls(bool show);
    bool showSimulationControls() const { return m_showControls; }
    // "1. Select NC File": the file dialog (tests answer it; empty hook: the program's own).
    std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                          const QString &filter)>
        chooseProgramFile;
    const QString &selectedFile() const { return m_selectedFile; }
    // Tool and toolpath number -> drawn, as the section's boxes hold them.
    const std::map<std::int32_t, bool> &toolFilter() const { return m_toolFilter; }
    const std::map<std::int32_t, bool> &toolpathFilter() const { return m_toolpathFilter; }

    // What the section's widgets do; the developer window over the 3D view calls the same.
    // "1. Select NC File": the dialog; a file chosen drops the lines and the tool of the
    // program shown.
    void selectNcFile();
    // "2. Start Milling": a run of the chosen file; nothing while one started here runs.
    void startMilling();
    void toggleToolpath();
    bool showToolpath() const { return m_showToolpath; }
    void toggleDexelView();
    bool showMaterial() const { return m_showMaterial; }
    // Pauses a playing run; plays a paused, finished or stopped one.
    void togglePause();
    // Whether the pause toggle resumes: a program is loaded and nothing plays (paused,
    // finished, stopped or failed).
    bool pauseToggleResumes() const;
    // One number box of the tools (or toolpaths); "All" sets every entry to `on`, "None" to
    // the opposite. Either shows every entry of the other filter again.
    void setFilterEntry(bool tools, std::int32_t number, bool on);
    // Number boxes a row.
    static constexpr int kToolsPerRow = 6;
    static constexpr int kToolpathsPerRow = 4;
    void setFilterAll(bool tools, bool on);
    void setOnlyTraversed(bool only);
    bool onlyTraversed() const;
    // The presets' names, slowest first (English; the panel translates them).
    static const char *const kSpeedPresetNames[5];
    // 0 (slowest) ... 4; out of range is clamped.
    void setSpeedPreset(int preset);
    int speedPreset() const;
    // The stock lighting by slider: light direction X, Y, Z, global, fill and ambient
    // intensity, wrap diffuse. A value is clamped to its slider's range and kept to two
    // decimals.
    static constexpr int kLightSliderCount = 7;
    void setLightValue(int slider, float value);
    float lightValue(int slider) const;
    static float lightLow(int slider);
    static float lightHigh(int slider);
    // The largest G-code file the section reads.
    static constexpr qint64 kMaxProgramFileBytes = qint64(256) << 20;

signals:
    // A poll found the run moved on, paused, finished or failed. The run goes on after a
    // pause until its step ends, and the panel's own buttons move it: whoever else shows the
    // run (the work area's stock) hears of it here, not only from its own frames.
    void runMoved();

private:
    void refresh();
    void showBackend();
    void buildControlsSection(QGroupBox *box);
    // The filters filled with every number of the program shown, all drawn.
    void takeProgramFilters();
    // One section of number boxes: All, None and one box per number, `perRow` a row.
    void rebuildFilterBoxes(bool tools);
    void filterChanged(bool tools);
    void applyLighting();

    std::unique_ptr<stocksim::DexelVisualizer> m_visualizer;
    std::unique_ptr<CpuStockSessions> m_cpuSessions;
    QLabel *m_picture = nullptr;
    // Deleted before the visualizer, which it listens to.
    SimulationView *m_view = nullptr;
    QLabel *m_backend = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_move = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_step = nullptr;
    QPushButton *m_stop = nullptr;
    QComboBox *m_speed = nullptr;
    QTimer *m_timer = nullptr;

    bool m_showControls = false;
    QToolButton *m_controlsSwitch = nullptr;
    QGroupBox *m_controls = nullptr;
    QPushButton *m_selectFile = nullptr;
    QPushButton *m_startMilling = nullptr;
    QPushButton *m_toggleToolpath = nullptr;
    QPushButton *m_toggleDexelView = nullptr;
    QPushButton *m_togglePause = nullptr;
    QLabel *m_selectedLabel = nullptr;
    QCheckBox *m_onlyTraversed = nullptr;
    struct FilterSection
    {
        QLabel *title = nullptr;
        QCheckBox *all = nullptr;
        QCheckBox *none = nullptr;
        QWidget *boxes = nullptr;
        QGridLayout *grid = nullptr;
        std::vector<QCheckBox *> entries;
    };
    FilterSection m_toolBoxes;
    FilterSection m_toolpathBoxes;
    std::map<std::int32_t, bool> m_toolFilter;
    std::map<std::int32_t, bool> m_toolpathFilter;
    std::vector<QSlider *> m_lightSliders;
    std::vector<QLabel *> m_lightValues;
    QString m_selectedFile;
    // A status of the section's own ("File selected", ...) shown until the next run; null for
    // none.
    const char *m_panelStatus = nullptr;
    // A run started by "2. Start Milling" that has not ended.
    bool m_panelRunning = false;
    bool m_showToolpath = false;
    bool m_showMaterial = true;
    bool m_updatingBoxes = false;
};
