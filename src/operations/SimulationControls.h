#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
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
    explicit SimulationControls(QWidget *parent = nullptr);
    ~SimulationControls() override;

    // Loads the program paused (an empty text only stops the run before).
    void loadProgram(const std::string &program);
    // Ends the run; the picture stays.
    void stopSimulation();
    // What the frame timer does: status, move and picture brought up to date.
    void poll();
    stocksim::DexelVisualizer &visualizer() { return *m_visualizer; }
    QString statusText() const;
    SimulationView *view() const { return m_view; }

private:
    void refresh();
    void showBackend();

    std::unique_ptr<stocksim::DexelVisualizer> m_visualizer;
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
};
