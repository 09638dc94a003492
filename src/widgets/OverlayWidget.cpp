#include "internal/OverlayWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

OverlayWidget::OverlayWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setBlockInput(true);
    hide();
}

OverlayWidget::~OverlayWidget() = default;

void OverlayWidget::setOpacity(float opacity)
{
    m_fOpacity = std::clamp(opacity, 0.0f, 1.0f);
    update();
}

void OverlayWidget::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void OverlayWidget::setBlockInput(bool block)
{
    m_bBlockInput = block;
    setAttribute(Qt::WA_TransparentForMouseEvents, !block);
    // The attribute only steers Qt's own dispatch inside this window; the window system still
    // sends the clicks on the screen to this window unless the window itself ignores input.
    if (windowFlags().testFlag(Qt::WindowTransparentForInput) == block) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowTransparentForInput, !block);
        // Changing window flags hides the window.
        if (wasVisible)
            show();
    }
}

void OverlayWidget::showOverlay()
{
    // The whole screen, not the available area: the task bar is dimmed too.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    show();
    raise();
    activateWindow();
}

void OverlayWidget::hideOverlay()
{
    hide();
}

void OverlayWidget::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(m_bBlockInput);
}

void OverlayWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor cover = m_color;
    cover.setAlpha(static_cast<int>(m_fOpacity * 255));
    painter.fillRect(rect(), cover);
}
