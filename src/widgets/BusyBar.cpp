#include "BusyBar.h"

#include <QEvent>

BusyBar::BusyBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 0);
    m_started.start();
    m_clock = [this] { return m_started.elapsed(); };
}

BusyBar::~BusyBar() = default;

void BusyBar::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    m_framed = false;
}

bool BusyBar::event(QEvent *event)
{
    if (event->type() == QEvent::StyleAnimationUpdate) {
        // The animation's step follows its own clock: a frame left out only makes the next
        // one jump further.
        const qint64 now = m_clock();
        if (m_framed && now - m_lastFrame < kFrameMs) {
            event->accept();
            return true;
        }
        m_framed = true;
        m_lastFrame = now;
    }
    return QProgressBar::event(event);
}
