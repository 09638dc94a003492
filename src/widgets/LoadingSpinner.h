#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

class QPaintEvent;
class QTimer;

/// Busy indicator: a ring whose conical gradient fades from transparent to full colour and
/// turns at 120 degrees per second while running. Hidden and paints nothing while stopped.
/// GUI thread only.
class LoadingSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingSpinner(QWidget *parent = nullptr);
    ~LoadingSpinner() override;

    /// Shows the spinner and starts turning; does nothing while already running.
    void start();
    /// Stops and hides the spinner, keeping its angle for the next start.
    void stop();
    void setColor(const QColor &color);
    void setLineWidth(int width);

    /// The rotation `elapsedMs` milliseconds after `angle` (degrees), in [0, 360).
    static double advancedAngle(double angle, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();

    QTimer *m_pTimer = nullptr;
    QElapsedTimer m_elapsedTimer;
    double m_dAngle = 0.0;
    int m_nLineWidth = 2;
    QColor m_color;
    bool m_bRunning = false;
};
