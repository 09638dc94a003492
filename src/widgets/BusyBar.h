#pragma once

#include <QElapsedTimer>
#include <QProgressBar>

#include <functional>

/// A busy progress bar (range 0 to 0) whose style animation repaints it four times a second
/// instead of at the style's sixty. Every repaint of a widget composes its whole window again,
/// with any 3D view in it: on a software GL that took a core for as long as the bar ran.
/// GUI thread only.
class BusyBar : public QProgressBar
{
    Q_OBJECT

public:
    /// Least milliseconds between two repaints the animation asks for.
    static constexpr qint64 kFrameMs = 250;

    explicit BusyBar(QWidget *parent = nullptr);
    ~BusyBar() override;

    /// Milliseconds on a steady clock; a test passes its own.
    void setClock(std::function<qint64()> clock);

protected:
    bool event(QEvent *event) override;

private:
    QElapsedTimer m_started;
    std::function<qint64()> m_clock;
    qint64 m_lastFrame = 0;
    bool m_framed = false;
};
