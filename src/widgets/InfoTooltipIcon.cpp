#include "internal/InfoTooltipIcon.h"

#include "internal/BubbleTooltipWidget.h"

#include <QWheelEvent>

namespace {

constexpr int kInfoIconSize = 16;
// Gap between the icon's right edge and the bubble's arrow tip.
constexpr int kBubbleGap = 4;

} // namespace

InfoTooltipIcon::InfoTooltipIcon(const QString &text, QWidget *parent)
    : QLabel(parent), strText(text)
{
    setObjectName(QStringLiteral("label_info_tooltip_icon"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kInfoIconSize, kInfoIconSize);
    setAlignment(Qt::AlignCenter);
    if (strText.isEmpty())
        hide();
}

InfoTooltipIcon::~InfoTooltipIcon()
{
    if (bubble)
        bubble->deleteLater();
}

void InfoTooltipIcon::wheelEvent(QWheelEvent *event)
{
    if (bubble && bubble->isVisible())
        hideBubble();
    // Left to the parent so that a scrolling page scrolls and no bubble stays behind.
    event->ignore();
}

void InfoTooltipIcon::enterEvent(QEvent *event)
{
    if (strText.isEmpty())
        return;
    setCursor(Qt::PointingHandCursor);
    if (!bubble)
        bubble = new BubbleTooltipWidget(strText, window());
    bubble->adjustSize();
    const QPoint p = mapToGlobal(QPoint(width(), height() / 2));
    bubble->move(p.x() + kBubbleGap, p.y() - bubble->height() / 2);
    bubble->show();
    QLabel::enterEvent(event);
}

void InfoTooltipIcon::leaveEvent(QEvent *event)
{
    if (bubble)
        hideBubble();
    QLabel::leaveEvent(event);
}

void InfoTooltipIcon::hideEvent(QHideEvent *event)
{
    if (bubble && bubble->isVisible())
        hideBubble();
    QLabel::hideEvent(event);
}

void InfoTooltipIcon::hideBubble()
{
    bubble->hide();
    setCursor(Qt::ArrowCursor);
}
