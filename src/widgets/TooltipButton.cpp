#include "TooltipButton.h"

#include <QPainter>

namespace {

constexpr int kCountRadius = 8;
constexpr int kOverflowRadius = 10;
constexpr int kMaxShownCount = 99;
const char kOverflowText[] = "99+";

} // namespace

TooltipButton::TooltipButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

TooltipButton::TooltipButton(QWidget *parent) : QPushButton(parent) {}

TooltipButton::~TooltipButton() = default;

void TooltipButton::setBadgeVisible(bool visible)
{
    bBadgeVisible = visible;
    update();
}

void TooltipButton::setBadgeCount(int count)
{
    nBadgeCount = count;
    bBadgeVisible = count > 0;
    update();
}

void TooltipButton::setBadgeColor(const QColor &color)
{
    badgeColour = color;
    update();
}

bool TooltipButton::isBadgeVisible() const
{
    return bBadgeVisible;
}

int TooltipButton::badgeCount() const
{
    return nBadgeCount;
}

QColor TooltipButton::badgeColor() const
{
    return badgeColour;
}

void TooltipButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!bBadgeVisible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColour);
    paintBadge(painter);
}

void TooltipButton::paintBadge(QPainter &painter)
{
    const int w = width();
    if (nBadgeCount <= 0) {
        const int r = nBadgeRadius;
        painter.drawEllipse(QPointF(w - 4 * r, 4 * r), r, r);
        return;
    }

    QString text;
    if (nBadgeCount > kMaxShownCount) {
        text = QString::fromLatin1(kOverflowText);
        nBadgeRadius = kOverflowRadius;
    } else {
        text = QString::number(nBadgeCount);
        nBadgeRadius = kCountRadius;
    }
    const int r = nBadgeRadius;
    painter.drawEllipse(QPointF(w - r, r), r, r);

    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(static_cast<int>(r * 0.6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(w - 2 * r, 0, 2 * r, 2 * r), Qt::AlignCenter, text);
}
