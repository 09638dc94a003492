#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace stocksim {
class DexelVisualizer;
}

// The milling simulation of a toolpath preview: the stock from above as the program cuts it,
// the run's status and move, and Play, Pause, Step, Stop and the speed. Works on the CPU, with
// or without the GPU preview worker. GUI thread only.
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

private:
    void refresh();

    std::unique_ptr<stocksim::DexelVisualizer> m_visualizer;
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_move = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_step = nullptr;
    QPushButton *m_stop = nullptr;
    QComboBox *m_speed = nullptr;
    QTimer *m_timer = nullptr;
};
